/*
 * Shows the experiment attributes of a dataset as a grid and writes the changed version to the
 * file or the clipboard. The dialog owns the parsed dataset, the matrix and the sheet, while the
 * sheet reads and sets cells in its owner's matrix. Whoever changes the number of matrix lines
 * must call SetRowCount afterwards, because the sheet keeps its own row count. A save runs from
 * Rewrite through the progress window to RewriteJob; a result of 1 comes back the same way, closes
 * the dialog and makes runeditattributes return true.
 */
#include "engine/explorer/attribute_editor.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/dataset_file_save.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t bold = 1;
// Size of the Paste buffer in bytes. Paste accepts at most 10238 bytes, since a reported count of
// 10239 or more is refused.
constexpr int32_t pastecapacity = 10240;

}  // namespace

// ---- spreadsheet ---------------------------------------------------------------------

AttrSpreadSheet::AttrSpreadSheet(EditAttributes* owner, int32_t columns, int32_t left_, int32_t top_, int32_t width_,
                                 int32_t height_)
    : KvSpreadSheet(columns, left_, top_, width_, height_), owner_(owner) {
    // Experiments are numbered from 1 because column 0 holds the attribute names: three columns
    // are titled "Attribute name", "Exp 1" and "Exp 2".
    for (int32_t c = 0; c < columns; ++c) {
        char title[32];
        if (c == 0) std::snprintf(title, sizeof title, "Attribute name");
        else std::snprintf(title, sizeof title, "Exp %d", c);
        SetColumnTitle(c, title);
        columnwidths[c] = c == 0 ? 100.f : 50.f;
    }
    UpdateScrollWidth();
}

// The click position is not used. The edit applies to the current selection, which may span
// several cells.
int32_t AttrSpreadSheet::DoubleClick(int32_t, int32_t) {
    EditSelection();
    return 0;
}

// Paints the whole cell, background included. The selection colours win over the shading; without
// a selection odd rows are darker than even ones, and the name column is darker than the value
// columns.
void AttrSpreadSheet::DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) {
    const bool selected = IsCellSelected(column, row);
    uint32_t fill, outline = 0xB0B0B0, ink = 0;
    if (selected) {
        fill = outline = 0x007F00;
        ink = 0xFFFFFF;
    } else if (column == 0) {
        fill = (row & 1) ? 0xCFCFCF : 0xDFDFDF;
    } else {
        fill = (row & 1) ? 0xEFEFEF : 0xFFFFFF;
    }
    grsetcolor(outline);
    grsetfill(grfillsolid, fill);
    grrectangle(x0, y0, x1, y1);
    // A null pointer means a position outside the matrix, an empty optional a cell without text.
    // Both must be tested before the text is used, and both are drawn as "N/A".
    const auto* cell = owner_->matrix.cell(column, row);
    if (column == 0) hostcb.fontstyle(bold);
    if (cell && *cell) {
        grsetcolor(ink);
        grouttext(x0 + 2, y0 + 1, (*cell)->c_str());
    } else {
        grsetcolor(0x0000FF);
        grouttext(x0 + 2, y0 + 1, "N/A");
    }
    // The style is set on the host and not on this cell, so it is put back here or later text
    // would be drawn bold as well.
    if (column == 0) hostcb.fontstyle(0);
}

// Builds tab-separated rows from the selection. A cell without text becomes an empty field, which
// keeps the following fields in their columns: a row of "a", none and "b" gives a, two tabs, b.
void AttrSpreadSheet::Copy() {
    if (selection == noselection) return;
    std::string text;
    for (int32_t r = firstrow; r <= lastrow; ++r) {
        if (r > firstrow) text += '\n';
        for (int32_t c = firstcolumn; c <= lastcolumn; ++c) {
            if (c > firstcolumn) text += '\t';
            const auto* cell = owner_->matrix.cell(c, r);
            if (cell && *cell) text += **cell;
        }
    }
    // A single cell without text leaves the clipboard as it was. A larger selection without texts
    // still consists of tabs and line feeds and is copied.
    if (selection == onecell && text.empty()) return;
    hostcb.txt2clipboard(text.c_str());
}

void AttrSpreadSheet::Paste() {
    // Nothing selected: no place to paste to.
    if (selection == noselection) return;
    std::vector<char> buffer(pastecapacity, '\0');
    int32_t n = hostcb.clipboard2txt(buffer.data(), pastecapacity);
    // Tested before any parsing, so a refused text changes no cell.
    if (n <= 0 || n >= pastecapacity - 1) {
        showmsg(-1, "Too many data in clipboard");
        return;
    }
    // The text ends at the first zero byte, even if the host reports a larger count.
    const std::string text(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(n)));
    // Lines end at LF (at CR where the text has no LF); a line feed after a
    // carriage return is skipped.
    std::vector<std::vector<std::string>> lines;
    const char breaker = text.find('\n') != std::string::npos ? '\n' : '\r';
    size_t at = 0;
    // A line end that closes the text opens no further line: for "a" plus LF, `at` becomes 2,
    // which is the text size, and the loop stops with one line. An empty line between others is
    // kept as a line with one empty field.
    while (at < text.size()) {
        size_t end = text.find(breaker, at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        size_t from = 0;
        // Even an empty line yields one field. The use of f.back() further down relies on this.
        for (;;) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        lines.push_back(std::move(fields));
        at = end + 1;
    }
    if (lines.empty()) return;
    attributematrix& m = owner_->matrix;
    const int32_t height = static_cast<int32_t>(lines.size());
    // The first line sets the width of the block. Later lines with more fields lose the surplus,
    // and shorter ones repeat their last field: below a first line of three fields, a line with x
    // and y is written as x, y, y.
    const int32_t width = static_cast<int32_t>(lines[0].size());
    // A single value fills the whole selection, not just its first cell.
    if (height == 1 && width == 1) {
        for (int32_t r = firstrow; r <= lastrow; ++r)
            for (int32_t c = firstcolumn; c <= lastcolumn; ++c) m.set(c, r, lines[0][0]);
        return;
    }
    // The block starts at the first selected cell and may be larger than the selection, but it has
    // to fit the matrix. With 5 matrix lines, 3 pasted lines fit from row 2 (2 + 3 = 5) but not
    // from row 3. Since the test comes before the loop, a block that does not fit is not written
    // in part.
    if (firstrow + height > m.lines() || firstcolumn + width > m.columns()) {
        showmsg(-1, "Could not paste. Selection is too big to fit position.");
        return;
    }
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            const std::vector<std::string>& f = lines[r];
            const std::string& value = c < static_cast<int32_t>(f.size()) ? f[c] : f.back();
            m.set(firstcolumn + c, firstrow + r, value);
        }
    // Leaves the written block selected, so a following copy or edit applies to the pasted cells.
    SelectRange(firstcolumn, firstrow, firstcolumn + width - 1, firstrow + height - 1);
}

void AttrSpreadSheet::EditSelection() {
    if (selection == noselection) return;
    attributematrix& m = owner_->matrix;
    // Both corners must lie inside the matrix, and then the cells between them do too. This is
    // also why `first` can be dereferenced below without a null test.
    if (!m.cell(firstcolumn, firstrow) || !m.cell(lastcolumn, lastrow)) return;
    char answer[512] = {};
    const auto* first = m.cell(firstcolumn, firstrow);
    // Only the first cell supplies the suggested text, even for a larger selection. Text beyond
    // 511 bytes is cut to leave room for the terminator.
    if (*first) std::snprintf(answer, sizeof answer, "%s", (*first)->c_str());
    if (!hostcb.gettext(selection == onecell ? "New string:" : "Change multiple strings:", answer)) return;
    // Makes sure the buffer ends in a zero byte whatever the prompt has put into it, since set
    // reads it as a zero-terminated text.
    answer[sizeof answer - 1] = '\0';
    for (int32_t r = firstrow; r <= lastrow; ++r)
        for (int32_t c = firstcolumn; c <= lastcolumn; ++c) m.set(c, r, answer);
}

// ---- progress window -----------------------------------------------------------------------

EditAttrProgressWin::EditAttrProgressWin(EditAttributes* owner, bool clipboard)
    : StdProgressWin("Editing attributes", "Working", 200, 50, nullptr), owner_(owner), clipboard_(clipboard) {}

// Sets `ran` before the job starts, which keeps Rewrite from starting the job a second time. Run
// returns nothing, so the outcome is left in `result` for Rewrite to pick up.
void EditAttrProgressWin::Run() {
    ran = true;
    result = owner_->RewriteJob(clipboard_, this);
}

// ---- editor ---------------------------------------------------------------------------------

EditAttributes::EditAttributes(const char* title_, int32_t width, int32_t height, const std::string& path_,
                               const std::string& name_)
    : KvDialog(title_, width, height, nullptr), path(path_), name(name_) {
    save = newbutton(60, "Overwrite File (Return)", "Save");
    addline = newbutton(80, "Add one attribute", "Add Line");
    dellines = newbutton(80, "Remove Selected Lines", "Del Line(s)");
    close = newbutton(50, "Close the dialog (ESC)", "Close");
    clipboard = newbutton(60, "Copy results to clipboard", "Clipboard");
    help = newbutton(50, "Display help on this window", "Help");
    SetCanResize(true);
    SetMinSize(500, 150);
    // After a failed load the matrix stays without columns and loaded() is false. The rest of the
    // constructor still runs, which is why the sheet below gets at least one column.
    if (data.Load(path.c_str(), 0) == 0) matrix.read(data);
    sheet = std::make_unique<AttrSpreadSheet>(this, std::max(1, matrix.columns()), 0, 22, width, height - 54);
    forwardtable = sheet.get();
    forward.wheel = false;
    sheet->SetRowCount(matrix.lines());
    layout();
    hintbuttons = {save.get(), help.get(), addline.get(), dellines.get(), clipboard.get(), close.get()};
}

EditAttributes::~EditAttributes() = default;

// The sheet lies between a top strip of 22 pixels and a bottom strip of 32, hence h - 54. Save,
// Clipboard and Close keep their distance to the right edge, the other buttons to the left one. At
// a client width of 500, Del Line(s) ends at 250 and Close starts at 280, so the two groups do not
// meet.
void EditAttributes::layout() {
    const int32_t w = clientwidth, h = clientheight;
    sheet->SetBounds(0, 22, w, h - 54);
    save->SetBounds(w - 80, h - 22, 60, 16);
    clipboard->SetBounds(w - 150, h - 22, 60, 16);
    close->SetBounds(w - 220, h - 22, 50, 16);
    addline->SetBounds(80, h - 22, 80, 16);
    dellines->SetBounds(170, h - 22, 80, 16);
    help->SetBounds(10, h - 22, 50, 16);
}

void EditAttributes::DrawContents() {
    const int32_t w = clientwidth, h = clientheight;
    BeginDraw();
    // The strips are painted first because the buttons and the title are drawn on top of them.
    grgradientpanel(0, 0, w, 22);
    grgradientpanel(0, h - 32, w, h);
    for (KvButton* b : {save.get(), addline.get(), dellines.get(), close.get(), clipboard.get(), help.get()}) b->Draw();
    sheet->Draw();
    grhalotext(10, 6, "File", true);
    hostcb.fontstyle(bold);
    grsetcolor(0);
    grouttext(40, 3, name.c_str());
    hostcb.fontstyle(0);
    EndDraw();
    Repaint();
}

void EditAttributes::Resize(int32_t, int32_t, uint8_t) {
    layout();
    DrawContents();
}

void EditAttributes::FormCreate() { DrawContents(); }

// Appends a row of cells without text at the end and then tells the sheet about it.
void EditAttributes::AddLine() {
    matrix.addline();
    sheet->SetRowCount(matrix.lines());
}

void EditAttributes::DeleteLines() {
    if (sheet->selection == KvSpreadSheet::noselection) {
        showmsg(-1, "Select a cell first");
        return;
    }
    // The selection is limited to lines the matrix has: rows 2 to 9 selected in a matrix of 5
    // lines give last = 4 and count = 3. In an empty matrix count drops to 0 or below and nothing
    // is asked.
    const int32_t first = sheet->firstrow, last = std::min(sheet->lastrow, matrix.lines() - 1);
    const int32_t count = last - first + 1;
    if (count <= 0) return;
    const bool yes = sheet->selection == KvSpreadSheet::onecell
                         ? askyesno(-1, "This will delete 1 line. Continue ?")
                         : askyesno(-1, "This will delete %d line(s). Continue ?", count);
    if (!yes) return;
    // Runs from the bottom up, because each deletion moves the lines below it up by one. Going
    // down from the first line would skip every second line.
    for (int32_t r = last; r >= first; --r) matrix.deleteline(r);
    // The selected row numbers now stand for other lines or for none, so the selection is dropped.
    sheet->selection = KvSpreadSheet::noselection;
    sheet->SetRowCount(matrix.lines());
}

// Returns 1 only for a written file; a filled clipboard gives 0 as well as a refusal or a failure.
// The new text is built completely in memory first, so a failure while building it touches neither
// the file nor the clipboard.
int32_t EditAttributes::RewriteJob(bool toclipboard, StdProgressWin* progress) {
    if (!toclipboard && !askyesno(-1, "This will overwrite current dataset. Ok to continue ?")) return 0;
    std::string text;
    if (!rewritedataset(data, matrix, toclipboard, text)) {
        showmsg(-1, "Unable to generate file");
        return 0;
    }
    if (progress) progress->SetProgress(data.linecount, data.linecount, true);
    if (toclipboard) {
        hostcb.txt2clipboard(text.c_str());
        return 0;
    }
    return savedatasettext(path, text) ? 1 : 0;
}

int32_t EditAttributes::Rewrite(bool toclipboard) {
    int32_t result = 0;
    {
        EditAttrProgressWin progress(this, toclipboard);
        // Without a window for the progress the job runs at once.
        if (progress.HasWindow()) progress.Show();
        if (!progress.ran) progress.Run();
        // The result is copied out before the block ends, because the progress window is destroyed
        // there, ahead of the message below.
        result = progress.result;
    }
    if (toclipboard) showmsg(-1, "Clipboard filled");
    return result;
}

void EditAttributes::OnClose(bool) {}

// The sheet gets the key first, and only the sheet is redrawn if it used the key. Return therefore
// saves only when the sheet leaves it alone, and the dialog stays open when Rewrite gives 0.
void EditAttributes::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    if (sheet->KeyDown(key, modifiers)) {
        BeginDraw();
        sheet->Draw();
        EndDraw();
        Repaint();
        return;
    }
    if (key == 13 && Rewrite(false)) {
        OnClose(true);
        Close(1);
    }
}

void EditAttributes::MouseDown(int32_t x, int32_t y, int32_t, uint8_t modifiers) {
    BeginDraw();
    if (KvButton* hit =
            Pressed({help.get(), addline.get(), dellines.get(), clipboard.get(), save.get(), close.get()}, x, y)) {
        if (hit == help.get()) {
            hostcb.showhelp("ProjectExplorer/EditAttributes.htm");
        } else if (hit == addline.get()) {
            AddLine();
            DrawContents();
        } else if (hit == dellines.get()) {
            DeleteLines();
            DrawContents();
        } else if (hit == clipboard.get()) {
            Rewrite(true);
        } else if (hit == save.get()) {
            if (Rewrite(false)) {
                OnClose(true);
                Close(1);
            }
        } else {
            OnClose(false);
            Close(0);
        }
        return;
    }
    // The sheet's MouseDown has no parameter for the modifier keys, so they are stored in the
    // sheet before the call.
    sheet->clickmodifiers = modifiers;
    int32_t row = -1;
    const int32_t r = sheet->MouseDown(x, y, &row);
    if (r != kvtablemissed) sheet->Draw();
    EndDraw();
    if (r != kvtablemissed) DrawContents();
}

// Tests loaded() before Show, so the dialog is not shown for a dataset without attribute columns.
// Only the closing code 1, given after a successful save, counts as rewritten.
bool runeditattributes(const std::string& path, const std::string& name) {
    EditAttributes editor("Edit file attributes", 600, 400, path, name);
    // A dataset that cannot be read has nothing to edit (its reader said why).
    if (!editor.loaded()) return false;
    return editor.Show() == 1;
}
