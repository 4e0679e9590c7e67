/*
 * Shows the list of external programs in a dialog where the user can launch, add, edit or delete
 * them. Table rows and registry entries share their indices, so each change to the entries is
 * followed by a new row count, a new selection and fresh button states. The button states also
 * decide whether the Enter key and a double click may launch. Launching only prepares the run in
 * the registry and closes the dialog; the caller of ShowLauncher then looks at the registry's
 * selection.
 */
#include "engine/addons/addon_launcher.h"

#include <cstdio>
#include <cstring>

#include "engine/addons/addon_editor.h"
#include "engine/addons/addon_registry.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/explorer_painting.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr const char* launcherhelp = "HowTo/HowToLoadDataFromClip.htm";
constexpr const char* extension = ".zmext";
constexpr uint32_t black = 0x000000, grey = 0xB0B0B0, disabledtext = 0x707070, red = 0x0000FF;

struct span {
    int32_t x, w;
};

// The left edge is the sum of the fractions before the column, scaled to the row width less one
// pixel. With x0 = 0, x1 = 501 and fractions 0.4 and 0.1, column 1 starts at 200 and is 50 wide.
// Positions are cut to whole pixels only at the end, so rounding does not add up across columns.
span cellof(const KvTable& t, int32_t column, int32_t x0, int32_t x1) {
    const double w = x1 - x0 - 1;
    double x = x0;
    for (int32_t c = 0; c < column; ++c) x += w * t.columnwidths[static_cast<size_t>(c)];
    return {static_cast<int32_t>(x), static_cast<int32_t>(w * t.columnwidths[static_cast<size_t>(column)])};
}

// Accepts both kinds of separator. A path without one is returned whole, and a path that ends in
// one gives an empty name.
std::string afterlastslash(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

// ---- AddOnsTable -------------------------------------------------------------------

AddOnsTable::AddOnsTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, AddOnsWindow* w)
    : KvTable(columns, x, y, width, height), window(w) {
    const char* titles[6] = {"Description", "Vendor", "Java", "Output", "Input", "File Name"};
    for (int32_t i = 0; i < 6 && i < columns; ++i) SetColumnTitle(i, titles[i]);
    // Fractions of the table width, adding up to 1 for the six columns. The resize then matches
    // the list to the real column count, because cellof reads one width per column without a
    // bounds check.
    columnwidths = {0.4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f};
    columnwidths.resize(static_cast<size_t>(columns), 0.1f);
    selectionmode = 0;
    SetVeilWhenEmpty(true);
}

int32_t AddOnsTable::DoubleClick(int32_t, int32_t) {
    // The Launch button's style stands for "the selected row may be launched", so a double click
    // obeys the same rule as the button.
    if (window->launch.style == kvbuttondisabled) return 0;
    window->Launch(1);
    window->Close(1);
    return 1;
}

void AddOnsTable::DrawTag(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t cellwidth, int32_t rows) {
    const int32_t w = hostcb.getstringwidth(hostcb.getgrdevice(), text);
    // Centres the text with 6 pixels allowed for the margins. In a cell 60 wide, a text 24 wide
    // starts at x + 15 and its filled box runs from x + 13 to x + 43.
    const int32_t left = x + (cellwidth - w - 6) / 2;
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(left - 2, y + 1, left + w + 4, y + rows);
    grsetcolor(0xFFFFFF);
    // Drawing the text twice, one pixel apart, makes it look bold; the vendor column does the
    // same.
    grouttext(left, y, text);
    grouttext(left + 1, y, text);
}

void AddOnsTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    ExtAddOns* r = window->registry;
    // The row indexes the entries directly below, so a row without an entry must stop here.
    if (!r || row < 0 || row >= r->Count()) return;
    const OneAddOn& a = *r->entries[static_cast<size_t>(row)];
    // The selection colour wins over the stripes; otherwise odd rows are the darker ones.
    const uint32_t fill = row == selectedrow ? 0x68E8B7 : row % 2 == 1 ? 0xE0E0E0 : 0xF0F0F0;
    const uint32_t text = a.enabled ? black : disabledtext;
    for (int32_t col = 0; col < 6; ++col) {
        const span c = cellof(*this, col, x0, x1);
        drawcell(c.x, y0, c.w, y1, grey, fill);
        switch (col) {
        case 0:
            grsetcolor(a.color);
            grsetfill(grfillsolid, a.color);
            grcircle(c.x + 8, y0 + 7, 6);
            drawtext(c.x + 16, y0, a.description, text);
            break;
        case 1:
            drawtext(c.x + 2, y0, a.vendor, text);
            drawtext(c.x + 3, y0, a.vendor, text);
            break;
        case 2:
            if (a.java) DrawTag("Yes", 0x7F00, c.x, y0, c.w, rowheight);
            break;
        case 3:
            if (a.hasoutput) {
                static const char* const tags[5] = {"CSV", "ZMG", "ZMP", "LOG", "NOTES"};
                static const uint32_t colours[5] = {0x7F00, 0x7F0000, 0xFF, 0, 0x404040};
                // The type indexes both five-element arrays, so a value outside 0 to 4 gets no
                // tag.
                if (a.outputtype >= 0 && a.outputtype < 5)
                    DrawTag(tags[a.outputtype], colours[a.outputtype], c.x, y0, c.w, rowheight);
            }
            break;
        case 4:
            if (a.hasinput) DrawTag(a.inputtype == 0 ? "CL" : "CM", a.inputtype == 0 ? 0x7F00 : 0xFF, c.x, y0, c.w, rowheight);
            break;
        default:
            drawtext(c.x + 2, y0, a.filename, text);
            break;
        }
        // An entry that could not be read or is not valid gets a red diagonal through each cell,
        // drawn last so that it lies over the contents. An entry that is merely disabled only has
        // its text greyed.
        if (!a.fileread || !a.valid) {
            grsetcolor(red);
            grline(c.x, y0, c.x + c.w, y1);
        }
    }
}

// ---- AddOnsWindow -------------------------------------------------------------------

AddOnsWindow::AddOnsWindow(const char* title, int32_t width, int32_t height, ExtAddOns* r)
    : KvDialog(title, width, height, launcherhelp),
      launch(width - 70, height - 24, 50, 16, kvbuttonnormal, "Launch Selected Program Interface", "Launch"),
      close(width - 130, height - 24, 50, 16, kvbuttonnormal, "Close the dialog (ESC)", "Close"),
      help(10, height - 24, 50, 16, kvbuttonnormal, "Show Help (F1)", "   Help"),
      edit(width - 210, height - 24, 50, 16, kvbuttonnormal, "Edit the selected Program\n(Press 'E')", "Edit"),
      remove(width - 265, height - 24, 50, 16, kvbuttonnormal, "Delete the selected Program", "Delete"),
      add(width - 320, height - 24, 50, 16, kvbuttonnormal, "Add a Program Interface", "Add"),
      registry(r) {
    table = std::make_unique<AddOnsTable>(6, 10, 30, width - 20, 198, this);
    // A plain pointer to the table that the unique_ptr owns; if the table were ever replaced, this
    // pointer would have to be set again.
    forwardtable = table.get();
    forward.ondrag = forward.ondrop = forward.onwheel = childredraw::dialog;
    forward.wheelanywhere = true;
    // The order matters: the row count comes before the selection, and the buttons are updated
    // last because their styles depend on the selected row. The registry is used here without a
    // null test, so the window needs one.
    table->SetRowCount(registry->Count());
    if (registry->Count() > 0) table->SelectRow(0);
    UpdateButtons();
    hintbuttons = {&launch, &close, &help, &edit, &remove, &add};
}

AddOnsWindow::~AddOnsWindow() = default;

void AddOnsWindow::UpdateButtons() {
    const int32_t row = table->GetSelectedRow();
    const bool chosen = row >= 0 && row < registry->Count();
    const OneAddOn* a = chosen ? registry->entries[static_cast<size_t>(row)].get() : nullptr;
    // Launching needs an entry that is both valid and enabled. Edit and Delete need only a
    // selected row, so a broken entry can still be repaired or removed.
    launch.style = a && a->valid && a->enabled ? kvbuttonnormal : kvbuttondisabled;
    edit.style = chosen ? kvbuttonnormal : kvbuttondisabled;
    remove.style = chosen ? kvbuttonnormal : kvbuttondisabled;
    // Add is the one button that depends on the number of entries and not on the selection.
    add.style = registry->Count() < ExtAddOns::maxaddons ? kvbuttonnormal : kvbuttondisabled;
}

void AddOnsWindow::Resize(int32_t w, int32_t h, uint8_t) {
    // The buttons keep the constructor's distances from the right and bottom edges; a change there
    // must be repeated here. In a 600 by 400 window Launch sits at x = 530 and y = 376.
    const int32_t y = h - 24;
    help.SetBounds(10, y, 50, 16);
    launch.SetBounds(w - 70, y, 50, 16);
    close.SetBounds(w - 130, y, 50, 16);
    edit.SetBounds(w - 210, y, 50, 16);
    remove.SetBounds(w - 265, y, 50, 16);
    add.SetBounds(w - 320, y, 50, 16);
    // Leaves 20 pixels above the table and 30 below it. At a height of 400 the table ends at 370,
    // just above the buttons at 376.
    table->SetBounds(0, 20, w, h - 50);
    Redraw();
}

void AddOnsWindow::DrawDialog() {
    const int32_t w = clientwidth, h = clientheight;
    grgradientpanel(0, 0, w, 50);
    grgradientpanel(0, h - 80, w, h);
    grhalotext(10, 6, "Choose an external program.", true);
    char line[300];
    // A long context word is cut to fit the buffer, terminator included.
    std::snprintf(line, sizeof line, "Context=%s", registry->contextword.c_str());
    grsetcolor(black);
    grouttext(200, 3, line);
    grouttext(201, 3, line);
    for (KvButton* b : {&launch, &close, &help, &edit, &remove, &add}) b->Draw();
    // The table comes after the two gradient panels because both reach into its area and would
    // paint over it.
    table->Draw();
}

// Returns true only when a run was prepared. Whether the entry is valid and enabled is not tested
// here, so callers check the Launch button's state first. Closing the dialog is also left to them.
bool AddOnsWindow::Launch(int32_t flag) {
    if (flag != 1) return false;
    const int32_t row = table->GetSelectedRow();
    if (row < 0 || row >= registry->Count()) return false;
    registry->PrepareRun(*registry->entries[static_cast<size_t>(row)]);
    return true;
}

void AddOnsWindow::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // Enter is used up here even when launching is disabled, so it does not reach the table.
    if (key == 13) {
        if (launch.style != kvbuttondisabled) {
            Launch(1);
            Close(1);
        }
        return;
    }
    if (key == 'E' || key == 'e') {
        BeginDraw();
        edit.Draw();
        EndDraw();
        if (table->GetSelectedRow() >= 0) EditProgram();
        return;
    }
    // A key that the table handled may have moved the selection, so the button states are worked
    // out again before the redraw.
    if (table->KeyDown(key, modifiers, x, y)) {
        UpdateButtons();
        Redraw();
    }
}

void AddOnsWindow::EditProgram() {
    const int32_t row = table->GetSelectedRow();
    if (row < 0 || row >= registry->Count()) return;
    {
        // The inner scope destroys the editor before the buttons and the list are refreshed. That
        // refresh is needed because an edit can change whether the entry may be launched.
        EditAddOnsWindow editor("Edit Program Properties", 500, 300, row, this);
        editor.SetCanResize(true);
        editor.SetMinSize(400, 300);
        editor.Show();
    }
    UpdateButtons();
    Redraw();
}

void AddOnsWindow::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    SelectDevice();
    // The tests form one chain, so a click triggers at most one button and reaches the table only
    // when no button took it.
    if (launch.Click(x, y)) {
        Launch(1);
        Close(1);
    } else if (remove.Click(x, y)) {
        DeleteProgram();
    } else if (add.Click(x, y)) {
        AddProgram();
    } else if (close.Click(x, y)) {
        Close(0);
    } else if (help.Click(x, y)) {
        hostcb.showhelp(launcherhelp);
    } else if (edit.Click(x, y)) {
        if (table->GetSelectedRow() >= 0) EditProgram();
    } else {
        int32_t row = -1;
        BeginDraw();
        const int32_t hit = table->MouseDown(x, y, &row);
        EndDraw();
        if (hit == kvtabledouble) return;  // the double click launched and closed
        if (hit != kvtablemissed) {
            UpdateButtons();
            Redraw();
        }
    }
}

// Returns 0 when the entry was deleted, 1 when the user declined and 2 when no row was selected.
int32_t AddOnsWindow::DeleteProgram() {
    const int32_t row = table->GetSelectedRow();
    if (row < 0 || row >= registry->Count()) return 2;
    if (!askyesno(-1, "Are you sure to want to delete the selected program interface ?")) return 1;
    // The file goes first because its path is stored in the entry, which the erase below destroys.
    // Later entries then move up by one, so row indices taken before this point are out of date.
    std::remove(registry->entries[static_cast<size_t>(row)]->path.c_str());
    registry->entries.erase(registry->entries.begin() + row);
    // The same row stays selected, or the new last one (none when empty).
    table->SetRowCount(registry->Count());
    // With three rows, deleting row 2 leaves a count of 2, so row 1 is selected; deleting the only
    // row passes -1.
    table->SelectRow(row < registry->Count() ? row : registry->Count() - 1);
    UpdateButtons();
    Redraw();
    return 0;
}

// Returns 0 both when a program was added and when the user cancelled or gave an empty name, so
// the result does not tell the two apart.
int32_t AddOnsWindow::AddProgram() {
    char answer[256];
    // The buffer is filled once, outside the loop, so after a refused name the prompt is handed
    // the buffer as it stands and not the default again.
    std::snprintf(answer, sizeof answer, "%s", "newfilter");
    std::string name;
    for (;;) {
        if (!hostcb.gettext("Choose a file name for this external program :", answer)) return 0;
        // Guarantees a terminator even if the callback filled the whole buffer.
        answer[sizeof answer - 1] = '\0';
        name = answer;
        if (name.empty()) return 0;
        const size_t n = std::strlen(extension);
        // The extension is added only when missing: "filter" becomes "filter.zmext", while
        // "filter.zmext" stays as it is. A bare ".zmext" is not longer than the extension, so it
        // gets a second one.
        if (!(name.size() > n && name.compare(name.size() - n, n, extension) == 0)) name += extension;
        // The name is a file of the add-on folder, never a path.
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            showmsg(-1, "A program interface name may hold neither '/' nor \"..\".");
            continue;
        }
        bool used = false;
        // Compares file names without their folders, and exactly, so two names that differ only in
        // case count as different.
        for (const auto& a : registry->entries)
            if (afterlastslash(a->path) == name) used = true;
        if (!used) break;
        showmsg(-1, "This name is already used.");
    }
    {
        // A temporary entry that only serves to write the starting file. It is written before the
        // listed entry is constructed from the same path below.
        OneAddOn fresh;
        // No separator is inserted, so the registry's folder must already end in one.
        fresh.path = registry->folder + name;
        fresh.filename = name;
        fresh.description = "New Program";
        fresh.executable = "$ZMEXTHOME/MyExe";
        fresh.Write();
    }
    registry->entries.push_back(std::make_unique<OneAddOn>(registry->folder + name, name));
    // The other entries got their context when the launcher opened; one added later needs its own
    // call, before the buttons are updated.
    registry->entries.back()->SetContext(registry->contextword);
    table->SetRowCount(registry->Count());
    table->SelectRow(registry->Count());
    UpdateButtons();
    Redraw();
    return 0;
}

// ---- the registry's launcher ------------------------------------------------------------

int32_t ExtAddOns::ShowLauncher() {
    // The context is taken anew at each opening and given to every entry before the window is
    // built, since the constructor already derives the button states from the entries.
    contextword = addoncontextword();
    for (auto& a : entries) a->SetContext(contextword);
    // Cleared first, so that closing the dialog without launching leaves nothing selected for the
    // caller.
    selected = nullptr;
    AddOnsWindow window("External Program Launcher", 600, 400, this);
    window.SetCanResize(true);
    window.SetMinSize(400, 200);
    // Replaces the constructor's choice of row 0 with the row remembered from the last time, which
    // is why the buttons must be updated once more.
    window.table->SelectRow(launcherrow);
    window.UpdateButtons();
    window.Show();
    // Read after Show returns; the table still exists because the window is a local object.
    launcherrow = window.table->GetSelectedRow();
    // An empty selection is remembered as row 0, so the next opening starts at the top of the
    // list.
    if (launcherrow < 0) launcherrow = 0;
    // The result is 0 whether or not something was launched; callers must test `selected`.
    return 0;
}
