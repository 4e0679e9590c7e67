/*
 * Lets the user untick experiments of a dataset and produces the dataset's text without them. The
 * window loads the file once on construction and keeps one flag and one name per experiment, both
 * indexed by table row. Clicks and the space key flip flags in place, and the buttons are then
 * enabled or disabled from the flags. Copying and saving share one builder: it opens a progress
 * window, which calls the builder again, and that inner call writes the text using the output and
 * delimiter held in members.
 */
#include "engine/explorer/exclude_exp.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/chip_db.h"
#include "engine/explorer/csv_field_copier.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t bold = 1;

void setenabled(KvButton& b, bool enabled) { b.style = enabled ? kvbuttonnormal : kvbuttondisabled; }

}  // namespace

std::vector<std::string> emittedfields(const char* line, int32_t n) {
    std::string all;
    if (line && n > 0) copycsvfields(line, 0, n, all, nullptr);
    // Every field is followed by one comma; a re-emitted quoted field ends at
    // the quote before its comma, a doubled quote inside it standing for one.
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < all.size() && static_cast<int32_t>(fields.size()) < n) {
        size_t end = at;
        if (all[at] == '"') {
            end = at + 1;
            while (end < all.size()) {
                // The doubled quote must be tested before the closing one: in `"a"",b"` the second
                // inner quote is followed by a comma and would otherwise end the field early.
                if (all[end] == '"' && end + 1 < all.size() && all[end + 1] == '"') end += 2;
                else if (all[end] == '"' && end + 1 < all.size() && all[end + 1] == ',') break;
                else ++end;
            }
            end = std::min(end + 1, all.size());
            if (end < all.size() && all[end] != ',') end = all.find(',', end);
        } else {
            end = all.find(',', at);
        }
        if (end == std::string::npos) end = all.size();
        fields.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    // Pads short lines with empty fields so that callers can index up to n - 1; a null `line`
    // gives n empty fields.
    fields.resize(static_cast<size_t>(std::max(0, n)));
    return fields;
}

// ---- table ------------------------------------------------------------------------------

KvExcludeTable::KvExcludeTable(ExcludeExp* owner_, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvTable(3, left_, top_, width_, height_), owner(owner_), check(0, 0, 16, 16, true, "Select Unselect Experiment", nullptr) {
    SetColumns({{"Num", 0.2f}, {"Name", 0.6f}, {"Keep", 0.205f}});
    selectionmode = 0;
}

// The second click's flip is done in MouseDown on `kvtabledouble`, so nothing is left to do here.
int32_t KvExcludeTable::DoubleClick(int32_t, int32_t) { return 0; }

int32_t KvExcludeTable::MouseDown(int32_t x, int32_t y, int32_t* row) {
    // The base class handles the press first, since the flag flipped below is that of the selected
    // row, not of `*row`.
    const int32_t r = KvTable::MouseDown(x, y, row);
    if ((r == kvtablerow || r == kvtabledouble) && ColumnAt(x) == 2) {
        const int32_t s = GetSelectedRow();
        // Flags must stay 0 or 1: UpdateButtons counts the ones.
        if (s >= 0 && s < owner->experiments()) owner->keep[static_cast<size_t>(s)] ^= 1;
    }
    return r;
}

void KvExcludeTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (row < 0 || row >= owner->experiments()) return;
    const bool kept = owner->keep[static_cast<size_t>(row)] != 0;
    uint32_t fill = row % 2 == 1 ? 0xE0E0E0 : 0xF0F0F0, ink = 0;
    if (row == selectedrow) fill = 0xA06060, ink = 0xFFFFFF;
    else if (kept) fill = 0xA08080, ink = 0xFFFFFF;
    grsetcolor(fill);
    grsetfill(grfillsolid, fill);
    grrectangle(x0, y0, x1, y1);
    // The columns share the row's width less one: 501 pixels give 500, split into 100, 300 and
    // 102, so the separators fall at 0, 100 and 400.
    const float cell = static_cast<float>(x1 - x0 - 1);
    const int32_t w0 = static_cast<int32_t>(cell * columnwidths[0]), w1 = static_cast<int32_t>(cell * columnwidths[1]);
    const int32_t w2 = static_cast<int32_t>(cell * columnwidths[2]);
    grsetcolor(0xB0B0B0);
    for (int32_t at : {x0, x0 + w0, x0 + w0 + w1}) grline(at, y0, at, y1);
    char number[32];
    const int32_t n = std::snprintf(number, sizeof number, "%d", row + 1);
    const int32_t offset = (w0 - 8 - 3 * n) / 2;
    grsetcolor(ink);
    hostcb.fontstyle(bold);
    grouttext(x0 + std::max(0, offset), y0, number);
    hostcb.fontstyle(0);
    grouttext(x0 + w0 + 5, y0, owner->names[static_cast<size_t>(row)].c_str());
    // One check box serves all rows: its state and place are set again before each draw, and the
    // real flag stays in `keep`. In a 102 pixel column the 16 pixel box starts 43 pixels in.
    check.checked = kept ? 1 : 0;
    check.x = x0 + w0 + w1 + (w2 - 16) / 2;
    check.y = y0;  // the stored top: the given y (row top - 1) plus one
    check.Draw();
}

// ---- progress ---------------------------------------------------------------------------

ExcProgressWin::ExcProgressWin(ExcludeExp* owner)
    : StdProgressWin("Excluding experiments", "Working", 200, 50, nullptr), owner_(owner) {}

void ExcProgressWin::Run() {
    // Set before the work starts; Build tests it after Show to avoid running the job twice.
    ran = true;
    owner_->Build(*owner_->output, owner_->delimiter);
}

// ---- window -------------------------------------------------------------------------------

ExcludeExp::ExcludeExp(const char* title_, int32_t width, int32_t height, const std::string& path_,
                       const std::string& name_, ChipDB* controller_)
    : KvDialog(title_, width, height, nullptr),
      controller(controller_),
      path(path_),
      name(name_),
      save(newbutton(60, "Save dataset", "Save")),
      close(newbutton(60, "Close the dialog (ESC)", "Close")),
      help(newbutton(50, "Display help on this window", "Help")),
      clipboard(newbutton(60, "Copy new dataset to clipboard", "Clipboard")) {
    if (data.Load(path.c_str(), 0) == 0 && data.linecount > 0) {
        // The first two fields are not experiments, so 5 columns give 3 flags. A failed load
        // leaves both vectors empty and the table without rows.
        const int32_t n = std::max(0, data.columncount - 2);
        keep.assign(static_cast<size_t>(n), 1);
        names = emittedfields(data.lines[0].start, data.columncount);
        names.erase(names.begin(), names.begin() + std::min<size_t>(2, names.size()));
        names.resize(static_cast<size_t>(n));
    }
    table = std::make_unique<KvExcludeTable>(this, 0, 45, width, height - 80);
    table->SetRowCount(experiments());
    if (experiments() > 0) table->SelectRow(0);
    forwardtable = table.get();
    forward.bracketok4drag = true;
    SetCanResize(true);
    SetMinSize(400, 200);
    layout();
    UpdateButtons(false);
    hintbuttons = {save.get(), close.get(), help.get(), clipboard.get()};
}

ExcludeExp::~ExcludeExp() = default;

void ExcludeExp::layout() {
    const int32_t w = clientwidth, h = clientheight;
    save->SetBounds(w - 80, h - 23 - 1, 60, 16);
    clipboard->SetBounds(w - 150, h - 23 - 1, 60, 16);
    close->SetBounds(w - 230, h - 23 - 1, 60, 16);
    help->SetBounds(10, h - 23 - 1, 50, 16);
    // The 80 pixels are the 45 of the upper panel and the 35 of the lower: at height 400 the table
    // ends at 365, where the lower panel begins.
    table->SetBounds(0, 45, w, h - 80);
}

void ExcludeExp::UpdateButtons(bool draw) {
    const int32_t kept = static_cast<int32_t>(std::count(keep.begin(), keep.end(), 1));
    // With five experiments, 2 to 4 kept enable the buttons, while 5 would remove nothing and do
    // not; with two or fewer experiments they stay disabled.
    const bool enabled = kept >= 2 && kept < experiments();
    setenabled(*save, enabled);
    setenabled(*clipboard, enabled);
    if (!draw) return;
    BeginDraw();
    save->Draw();
    clipboard->Draw();
    EndDraw();
}

void ExcludeExp::DrawContents() {
    const int32_t w = clientwidth, h = clientheight;
    BeginDraw();
    grgradientpanel(0, 0, w, 45);
    grgradientpanel(0, h - 35, w, h);
    grhalotext(20, 10, "File Path", true);
    hostcb.fontstyle(bold);
    grsetcolor(0);
    grouttext(80, 7, path.c_str());
    hostcb.fontstyle(0);
    grhalotext(20, 26, "Uncheck the experiments you want to discard.", true);
    for (KvButton* b : {save.get(), close.get(), help.get(), clipboard.get()}) b->Draw();
    table->Draw();
    EndDraw();
    Repaint();
}

void ExcludeExp::Resize(int32_t, int32_t, uint8_t) {
    layout();
    DrawContents();
}

void ExcludeExp::FormCreate() { DrawContents(); }

void ExcludeExp::Build(std::string& out, char delim) {
    // The outer call has no progress window yet: it stores its arguments for Run and opens one.
    // Run calls Build again with `progress` set, which leads to buildjob.
    if (!progress) {
        output = &out;
        delimiter = delim;
        ExcProgressWin window(this);
        progress = &window;
        if (window.HasWindow()) window.Show();
        if (!window.ran) window.Run();
        // `window` is a local, so the pointer must be cleared before it goes; otherwise the next
        // Build would take the inner path with a dead window.
        progress = nullptr;
        return;
    }
    buildjob();
}

void ExcludeExp::buildjob() {
    std::string& out = *output;
    out.clear();
    if (data.linecount <= 0) return;
    const int32_t n = data.columncount;
    auto appendline = [&](int32_t i) {
        const std::vector<std::string> f = emittedfields(data.lines[static_cast<size_t>(i)].start, n);
        out += f[0];
        out += delimiter;
        out += f.size() > 1 ? f[1] : std::string();
        for (int32_t e = 0; e < experiments(); ++e) {
            if (!keep[static_cast<size_t>(e)]) continue;
            out += delimiter;
            // Experiment e is field e + 2: flags 1, 0, 1 on g,d,5,6,7 give g,d,5,7.
            out += f[static_cast<size_t>(e + 2)];
        }
    };
    appendline(0);
    for (int32_t i = 1; i < data.linecount; ++i) {
        progress->SetProgress(i, data.linecount, false);
        // Skipped before the newline is added, so a line without a key leaves no blank line
        // behind.
        if (!data.lines[static_cast<size_t>(i)].key) continue;
        out += '\n';
        appendline(i);
    }
}

void ExcludeExp::CopyToClipboard() {
    std::string text;
    Build(text, '\t');
    hostcb.txt2clipboard(text.c_str());
    showmsg(-1, "Clipboard filled");
}

int32_t ExcludeExp::SaveDataset(int32_t flag) {
    if (flag != 1) return 0;
    std::string text;
    Build(text, ',');
    // Copied before the dialog opens, so the text goes to the clipboard even when the save is
    // cancelled.
    hostcb.txt2clipboard(text.c_str());
    const std::string folder = controller ? controller->FolderPath() : std::string();
    ExpFilteredSaveDialog dialog("Save modified dataset options", 360, 220, text, folder, "Excluded.csv");
    return dialog.Show() != 0 ? 1 : 0;
}

void ExcludeExp::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (KvButton* hit = Pressed({clipboard.get(), save.get(), close.get(), help.get()}, x, y)) {
        if (hit == clipboard.get()) CopyToClipboard();
        else if (hit == save.get()) {
            // A cancelled save leaves the window open with its flags as they were; 1 is the result
            // runexcludeexp looks for.
            if (SaveDataset(1) == 1) Close(1);
        } else if (hit == close.get()) Close(0);
        else hostcb.showhelp("ProjectExplorer/POExclude.htm");
        return;
    }
    int32_t row = -1;
    const int32_t r = table->MouseDown(x, y, &row);
    if (r == kvtableheader || r == kvtablerow || r == kvtabledouble) table->Draw();
    EndDraw();
    if (r != kvtablemissed) {
        // UpdateButtons draws within its own BeginDraw and EndDraw pair, so it comes after the one
        // above has ended.
        UpdateButtons(true);
        Repaint();
    }
}

void ExcludeExp::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 13) {
        if (save->style != kvbuttondisabled && SaveDataset(1) == 1) Close(1);
        return;
    }
    if (key == 32) {
        const int32_t s = table->GetSelectedRow();
        if (s >= 0 && s < experiments()) keep[static_cast<size_t>(s)] ^= 1;
        BeginDraw();
        table->Draw();
        EndDraw();
        UpdateButtons(true);
        Repaint();
        return;
    }
    BeginDraw();
    const bool handled = table->KeyDown(key, modifiers, x, y) != 0;
    if (handled) table->Draw();
    EndDraw();
    if (handled) Repaint();
}

bool runexcludeexp(ChipDB* controller, const std::string& path, const std::string& name) {
    ExcludeExp window("Remove experiments", 500, 400, path, name, controller);
    // The constructor does the loading, so the result is known here, before the window is shown.
    if (!window.data.loaded) return false;
    return window.Show() == 1;
}
