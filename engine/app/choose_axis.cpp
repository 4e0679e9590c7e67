/*
 * The dialog holds the item names and colours once and every list draws its rows from them, while
 * each table keeps its own selection. Clicks, and keys in a one-list dialog, go to the tables; the
 * handler then calls `UpdateApplyButton`, which compares the selections with `initial` and sets
 * the style of Apply. No method here writes `initial` after construction, so it serves both that
 * comparison and the bold row. The names must be set before the first drawing, or the rows appear
 * blank.
 */
#include "engine/app/choose_axis.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr const char* axistitles[3] = {"X Axis", "Y Axis", "Z Axis"};
constexpr uint32_t bold = 1;

}  // namespace

// ---- KvAxesTable ------------------------------------------------------------------

KvAxesTable::KvAxesTable(ChooseAxis* owner_, int32_t index_, int32_t left_, int32_t top_, int32_t width_,
                         int32_t height_)
    : KvTable(1, left_, top_, width_, height_), owner(owner_), index(index_) {
    selectionmode = 0;
    SetVeilWhenEmpty(false);
}

void KvAxesTable::ColumnHint(int32_t column, char* text) { KvTable::ColumnHint(column, text); }

// The background goes down first and the separator line, dot and text on top of it. A selected row
// takes precedence over a flagged one, and a flagged one over the stripes.
void KvAxesTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint32_t background, ink = 0xFFFFFF;
    if (row == selectedrow) {
        // The index stays within the three colours because the dialog clamps its table count to
        // 1..3.
        background = ChooseAxis::axiscolours[index];
    } else if (row >= 0 && static_cast<size_t>(row) < rowflags.size() && rowflags[static_cast<size_t>(row)]) {
        background = 0xA08080;
    } else {
        // Plain rows alternate, row 0 lighter than row 1, and need black ink; the two darker
        // backgrounds above keep the white default.
        background = (row & 1) ? 0xE0E0E0 : 0xF0F0F0;
        ink = 0x000000;
    }
    const int32_t right = x0 + (x1 - x0 - 1);
    grsetcolor(background);
    grsetfill(grfillsolid, background);
    grrectangle(x0, y0, right, y1);
    grsetcolor(0xB0B0B0);
    grline(x0, y0, x0, y1);
    int32_t tx = x0 + 2;
    // Once one item has a colour, every item has one, so all texts shift together: from x0 + 2 to
    // x0 + 12, clear of a dot that reaches from x0 + 3 to x0 + 11.
    if (!owner->itemcolours.empty() && row >= 0 && row < static_cast<int32_t>(owner->itemcolours.size())) {
        const uint32_t c = owner->itemcolours[static_cast<size_t>(row)];
        grsetcolor(c);
        grsetfill(grfillsolid, c);
        grcircle(x0 + 7, y0 + 7, 4);
        tx += 10;
    }
    // The font style outlasts this row, so it is set back after the text; otherwise the rows drawn
    // next would be bold too.
    const bool preselected = row == owner->initial[index];
    if (preselected) hostcb.fontstyle(bold);
    grsetcolor(ink);
    if (row >= 0 && row < static_cast<int32_t>(owner->itemnames.size()))
        grouttext(tx, y0, owner->itemnames[static_cast<size_t>(row)].c_str());
    if (preselected) hostcb.fontstyle(0);
}

int32_t KvAxesTable::DoubleClick(int32_t, int32_t) {
    // This way out does not look at Apply, so a one-list dialog can close with 1 while the
    // preselected item is still selected.
    if (owner->tablecount != 1) return 0;
    owner->Close(1);
    return 1;
}

// ---- ChooseAxis --------------------------------------------------------------------

ChooseAxis::ChooseAxis(const char* title_, int32_t width, int32_t height, int32_t tables_, int32_t items,
                       int32_t initialx, int32_t initialy, int32_t initialz)
    : KvDialog(title_, width, height, nullptr),
      tablecount(std::clamp(tables_, 1, 3)),
      itemcount(std::max(items, 0)),
      itemnames(static_cast<size_t>(std::max(items, 0))),
      initial{initialx, initialy, initialz} {
    // The clamped count makes the divisions by n valid. For w = 400 and n = 3 a column is 133
    // wide, which puts the lists at 5, 138 and 271, each 123 wide.
    const int32_t w = width, h = height, n = tablecount;
    apply = newbutton(w - 70, h - 24, 50, "Apply Changes (Return)", "Apply", kvbuttondisabled);
    cancel = newbutton(w - 130, h - 24, 50, "Close the dialog (ESC)", "Cancel");
    for (int32_t i = 0; i < n; ++i) {
        auto t = std::make_unique<KvAxesTable>(this, i, i * (w / n) + 5, 30, w / n - 10, h - 70);
        // The rows must exist before one is selected, and the selection must be set before the
        // list can scroll to it.
        t->SetRowCount(itemcount);
        t->SelectRow(initial[i]);
        t->ScrollToSelection();
        t->SetColumnTitle(0, axistitles[i]);
        // The raw pointer is taken before the move, which leaves `t` null. It stays valid
        // afterwards because `tables` owns the same heap object.
        forwardtables.push_back(t.get());
        tables.push_back(std::move(t));
    }
    forward.ondrop = childredraw::rows;
    SetCanResize(true);
    SetMinSize(200, 200);
    hintbuttons = {apply.get(), cancel.get()};
}

ChooseAxis::~ChooseAxis() = default;

void ChooseAxis::SetItemName(int32_t item, const char* text) {
    // An index out of range is ignored, and a null text is stored as an empty name.
    if (item < 0 || item >= itemcount) return;
    itemnames[static_cast<size_t>(item)] = text ? text : "";
}

void ChooseAxis::SetItemColor(int32_t item, uint32_t colour) {
    if (item < 0 || item >= itemcount) return;
    // The array is sized for all items at once, so later calls only overwrite an entry and
    // `DrawRow` can index it by row.
    if (itemcolours.empty()) itemcolours.assign(static_cast<size_t>(itemcount), 0);
    itemcolours[static_cast<size_t>(item)] = colour;
}

void ChooseAxis::SetTableTitle(int32_t table, const char* text) {
    if (table < 0 || table >= tablecount) return;
    tables[static_cast<size_t>(table)]->SetColumnTitle(0, text);
}

void ChooseAxis::SetPrompt(const char* text) { prompt = text ? text : ""; }

// Only the style changes here; callers draw the button themselves. With initial items 0, 1, 2 and
// selections 0, 1, 3, Apply becomes normal and the result is false; choosing 2 again in the third
// list disables it.
bool ChooseAxis::UpdateApplyButton() {
    bool changed = false;
    for (int32_t i = 0; i < tablecount; ++i)
        changed = changed || tables[static_cast<size_t>(i)]->GetSelectedRow() != initial[i];
    apply->style = changed ? kvbuttonnormal : kvbuttondisabled;
    return !changed;
}

void ChooseAxis::DrawContents() {
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(20, 10, prompt.empty() ? defaultprompt : prompt.c_str(), true);
    apply->Draw();
    cancel->Draw();
    for (auto& t : tables) t->Draw();
}

// All controls move with the new size, so the whole client area is painted again before it is
// shown.
void ChooseAxis::Resize(int32_t w, int32_t h, uint8_t) {
    const int32_t n = tablecount;
    for (int32_t i = 0; i < n; ++i) tables[static_cast<size_t>(i)]->SetBounds(i * (w / n) + 5, 30, w / n - 10, h - 60);
    apply->SetBounds(w - 70, h - 23, 50, 16);
    cancel->SetBounds(w - 130, h - 23, 50, 16);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void ChooseAxis::DrawDialog() { DrawContents(); }

void ChooseAxis::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 13) {
        // Enter does not pass through the button, so the disabled state has to be tested here. The
        // return below keeps Enter from reaching the list in either case.
        if (apply->style != kvbuttondisabled) Close(1);
        return;
    }
    // With several lists nothing tells which one a key is meant for, so keys other than Enter are
    // dropped.
    if (tablecount != 1) return;
    BeginDraw();
    const bool handled = tables[0]->KeyDown(key, modifiers, x, y) != 0;
    if (handled) {
        tables[0]->DrawRows();
        UpdateApplyButton();
        apply->Draw();
    }
    EndDraw();
    if (handled) Repaint();
}

void ChooseAxis::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (KvButton* b = Pressed({apply.get(), cancel.get()}, x, y)) {
        Close(b == apply.get() ? 1 : 0);
        return;
    }
    for (auto& t : tables) {
        int32_t row = -1;
        // The first list that does not report a miss takes the click and ends the search; only
        // that list is redrawn.
        if (t->MouseDown(x, y, &row) == kvtablemissed) continue;
        t->Draw();
        break;
    }
    // The selection may have changed in the loop above, so the button is brought up to date after
    // it and before the repaint.
    UpdateApplyButton();
    apply->Draw();
    EndDraw();
    Repaint();
}

// Only Apply is refreshed, and no drawing bracket is opened here, so the button lands on whatever
// device is current.
void ChooseAxis::TableDropped(KvTable&) {
    UpdateApplyButton();
    apply->Draw();
}
