/*
 * Edits, selects and draws plain text wrapped at a fixed number of columns. The text is one string
 * ending in a line feed, and lines indexes it by line start and first display row; an edit builds
 * a new string and hands it to replacetext, which rebuilds that index. Caret and selection end are
 * kept as column and row, with selstart and selendoffset as the matching offsets, the caret being
 * the start of a selection. ClampPositions brings positions and offsets back in step, so it has to
 * follow a change to the text, the caret or the selection before the offsets are used.
 */
#include "engine/graphics/text_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/key_codes.h"

namespace {

constexpr uint32_t caretcolour = 0xFF0000;    // blue
constexpr uint32_t selectcolour = 0x7F0000;   // dark blue
constexpr uint32_t greycolour = 0xB0B0B0;
constexpr int32_t clipboardsize = 1000000;

bool isseparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Division rounded towards minus infinity.
int32_t floordiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// CR LF pairs lose their CR; any other CR becomes a line feed.
std::string normaliselineends(const char* t) {
    std::string out;
    for (const char* p = t; *p; ++p) {
        // The line feed is copied on the next pass, so "a\r\nb\rc" becomes "a\nb\nc". Looking at
        // p[1] stays in bounds because at worst it is the terminator.
        if (*p == '\r' && p[1] == '\n') continue;
        out += *p == '\r' ? '\n' : *p;
    }
    return out;
}

}  // namespace

KvTextEditComponent::KvTextEditComponent(int32_t x_, int32_t y_, int32_t width_, int32_t height_)
    : KvView(x_, y_, width_, height_), text(std::make_unique<KvString>()) {
    // Starting value for all character codes; MeasureWidths later replaces only those for 32 to
    // 126.
    charoffsets.fill(8);
    // An empty text is one empty line: the final line feed is always there.
    AppendText("");
}

// ---- text and lines ---------------------------------------------------------------

bool KvTextEditComponent::replacetext(const std::string& s) {
    // The new string is complete before the old one goes, so a failed Append leaves text and index
    // as they were. On success the caret and selection may lie outside the new text until the
    // caller clamps them.
    auto fresh = std::make_unique<KvString>();
    if (!fresh->Append(s.c_str())) return false;
    text = std::move(fresh);
    IndexLines();
    return true;
}

// Clearing first matters: an empty editor already holds one line feed, so AppendText alone would
// put the new text on the second line.
void KvTextEditComponent::SetText(const char* t) {
    if (!t) return;
    text->Clear();
    AppendText(t);
}

void KvTextEditComponent::AppendText(const char* t) {
    if (!t) return;
    std::string s = text->text();
    s += normaliselineends(t);
    // Catches carriage returns already in the stored text, since InsertText adds its argument
    // unchanged.
    std::replace(s.begin(), s.end(), '\r', '\n');
    // IndexLines records a line only when it meets its line feed, so text after the last one would
    // be neither counted nor drawn.
    if (s.empty() || s.back() != '\n') s += '\n';
    replacetext(s);
    ClampPositions();
}

void KvTextEditComponent::IndexLines() {
    lines.clear();
    const char* s = text->text();
    const int32_t len = text->length();
    int32_t rows = 0, start = 0;
    for (int32_t i = 0; i < len; ++i) {
        if (s[i] != '\n') continue;
        const int32_t count = i - start;
        // Rounds up, with at least one row for an empty line: a line of exactly columns characters
        // takes one row, one character more takes two.
        const int32_t r = std::max(1, (count + columns - 1) / columns);
        lines.push_back(lineinfo{r, count, start, rows});
        rows += r;
        start = i + 1;
    }
    linecount = static_cast<int32_t>(lines.size());
    displayrows = rows;
    SetContentSize((columns + 1) * cellwidth, (displayrows + 2) * rowheight);
}

int32_t KvTextEditComponent::lineofrow(int32_t row) const {
    const auto it = std::upper_bound(lines.begin(), lines.end(), row,
                                     [](int32_t r, const lineinfo& l) { return r < l.firstrow; });
    return std::max(0, static_cast<int32_t>(it - lines.begin()) - 1);
}

// Same search by character offset; the line feed that ends a line belongs to that line.
int32_t KvTextEditComponent::lineofoffset(int32_t offset) const {
    const auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                                     [](int32_t o, const lineinfo& l) { return o < l.start; });
    return std::max(0, static_cast<int32_t>(it - lines.begin()) - 1);
}

// The line feed is not counted. A line of columns + 5 characters has rows of length columns and 5;
// a row outside the text has length 0.
int32_t KvTextEditComponent::RowLength(int32_t row) const {
    if (row < 0 || row >= displayrows || lines.empty()) return 0;
    const lineinfo& l = lines[static_cast<size_t>(lineofrow(row))];
    const int32_t r = row - l.firstrow;
    return r < l.rows - 1 ? columns : l.count - columns * (l.rows - 1);
}

// The column is not checked, so it should have been through ClampPosition. On the last row of a
// line, column RowLength is the offset of the line feed; on an earlier row, column columns is the
// same offset as column 0 of the next row.
int32_t KvTextEditComponent::OffsetOf(int32_t column, int32_t row) const {
    if (row < 0 || row >= displayrows || lines.empty()) return 0;
    const lineinfo& l = lines[static_cast<size_t>(lineofrow(row))];
    return l.start + columns * (row - l.firstrow) + column;
}

// Inverse of OffsetOf for any offset, as values outside the text are first held to its ends.
// Either output pointer may be null.
void KvTextEditComponent::PositionOf(int32_t offset, int32_t* column, int32_t* row) const {
    int32_t c = 0, r = 0;
    if (!lines.empty()) {
        offset = std::clamp(offset, 0, text->length() - 1);
        const lineinfo& l = lines[static_cast<size_t>(lineofoffset(offset))];
        const int32_t k = offset - l.start;
        // The line feed sits behind the last character. Dividing would go wrong for a line of
        // exactly columns characters: k / columns is 1, a row that belongs to the next line.
        if (k >= l.count) {
            r = l.firstrow + l.rows - 1;
            c = l.count - columns * (l.rows - 1);
        } else {
            r = l.firstrow + k / columns;
            c = k % columns;
        }
    }
    if (column) *column = c;
    if (row) *row = r;
}

// A row past the end goes to the end of the last row, whatever the column was; a row above the
// text becomes row 0 and keeps its column as far as that row reaches.
void KvTextEditComponent::ClampPosition(int32_t* column, int32_t* row) const {
    if (*row < 0) *row = 0;
    if (*column < 0) *column = 0;
    if (*row >= displayrows) {
        *row = std::max(displayrows - 1, 0);
        *column = RowLength(*row);
    } else {
        *column = std::min(*column, RowLength(*row));
    }
}

void KvTextEditComponent::ClampPositions() {
    ClampPosition(&caretcol, &caretrow);
    if (selactive) ClampPosition(&endcol, &endrow);
    selstart = OffsetOf(caretcol, caretrow);
    selendoffset = selactive ? OffsetOf(endcol, endrow) : selstart;
    // A selection must run forwards and hold at least one character, so one whose end meets or
    // passes the caret is dropped.
    if (selactive && selstart >= selendoffset) selactive = 0;
}

// Does nothing while a selection is active, which is why callers run DeleteSelection first.
void KvTextEditComponent::InsertText(const char* t) {
    if (selactive || !t) return;
    const int32_t at = OffsetOf(caretcol, caretrow);
    const std::string old = text->text();
    std::string s = old.substr(0, static_cast<size_t>(at));
    s += t;
    s += old.substr(static_cast<size_t>(at));
    if (!replacetext(s)) return;
    // Must come after replacetext, since the new text may wrap differently. Inserting 2 characters
    // at offset 3 puts the caret at offset 5.
    PositionOf(at + static_cast<int32_t>(std::strlen(t)), &caretcol, &caretrow);
    ClampPositions();
}

void KvTextEditComponent::DeleteText(int32_t offset, int32_t count) {
    // The >= protects the final line feed: in "ab\n", of length 3, deleting offset 1 is allowed
    // and offset 2 is refused. The 64-bit sum cannot overflow.
    if (offset < 0 || count <= 0 || int64_t{offset} + count >= text->length()) return;
    std::string s = text->text();
    s.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
    replacetext(s);
    ClampPositions();
}

// Without a selection nothing happens, so callers need not test for one. The caret is already at
// the start of the deleted range and stays there.
void KvTextEditComponent::DeleteSelection() {
    if (!selactive) return;
    DeleteText(selstart, selendoffset - selstart);
    selactive = 0;
    ClampPositions();
    ScrollToCaret();
}

void KvTextEditComponent::SelectAll() {
    caretcol = caretrow = 0;
    // The end is the offset of the final line feed, which is therefore not selected; in an empty
    // text both ends are 0 and ClampPositions drops the selection.
    PositionOf(text->length() - 1, &endcol, &endrow);
    selactive = 1;
    ClampPositions();
}

int32_t KvTextEditComponent::WordLeft(int32_t offset) const {
    if (offset < 3) return 0;
    const char* s = text->text();
    // Starting two back steps over the separator just before the caret. In "ab cd\n", offset 5
    // goes to 3, the start of "cd", and offset 3 goes to 0.
    int32_t i = std::min(offset - 2, text->length() - 1);
    while (i >= 0 && !isseparator(s[i])) --i;
    return std::min(i + 1, text->length() - 1);
}

int32_t KvTextEditComponent::WordRight(int32_t offset) const {
    const char* s = text->text();
    const int32_t len = text->length();
    int32_t i = std::max(offset, 0);
    while (i < len && !isseparator(s[i])) ++i;
    // Lands just behind the next separator, but never past the final line feed: in "ab cd\n",
    // offset 0 goes to 3 and offset 3 to 5.
    return std::min(i + 1, len - 1);
}

// Leaves the view alone while the row and the one below it are visible. Otherwise the row is aimed
// a quarter down the view when it was above and three quarters down when it was below: with height
// 400, a row at 1000 asks for offset 700.
void KvTextEditComponent::ScrollToRow(int32_t row) {
    const int32_t top = row * rowheight;
    const int32_t v = VOffset();
    if (top < v) {
        vbar->SetOffset(top - height / 4);
    } else if (top + 2 * rowheight > v + height) {
        vbar->SetOffset(top - 3 * height / 4);
    }
}

void KvTextEditComponent::ScrollToCaret() {
    // During a selection the moving end is usually not the caret, so the view is left where it is.
    if (!selactive) ScrollToRow(caretrow);
}

// ---- keys -------------------------------------------------------------------------

int32_t KvTextEditComponent::KeyDown(uint8_t key, uint8_t modifiers) {
    const bool ctrl = kvevhasctrl(modifiers);
    const bool shift = kvevhasshift(modifiers);
    // Ctrl or Alt turns character steps into word steps, and Home and End into jumps to the start
    // or end of the text.
    const bool word = ctrl || kvevhasalt(modifiers);
    const int32_t last = text->length() - 1;  // the final line feed
    if (ctrl) {
        switch (key) {
            case 'A':
            case 'a':
                SelectAll();
                ClampPositions();
                ScrollToCaret();
                return 1;
            case 'C':
            case 'c':
            case 'X':
            case 'x':
                if (selactive) {
                    // Copied out before DeleteSelection, which replaces the string these offsets
                    // refer to.
                    const std::string part(text->text() + selstart, static_cast<size_t>(selendoffset - selstart));
                    hostcb.txt2clipboard(part.c_str());
                    if (key == 'X' || key == 'x') DeleteSelection();
                }
                ClampPositions();
                ScrollToCaret();
                return 1;
            case 'V':
            case 'v': {
                // The clipboard is read before the selection goes, so a
                // refused paste leaves the user's selection in place.
                std::vector<char> buffer(clipboardsize, '\0');
                const int32_t n = hostcb.clipboard2txt(buffer.data(), clipboardsize);
                // Ends the string inside the buffer whatever the host wrote, since
                // normaliselineends reads up to the terminator.
                buffer[clipboardsize - 1] = '\0';
                if (n > pastemax || n <= 0) {
                    showmsg(0, "Too many or no data in clipboard");
                    return 0;
                }
                DeleteSelection();
                InsertText(normaliselineends(buffer.data()).c_str());
                ClampPositions();
                ScrollToCaret();
                return 1;
            }
            // Other Ctrl keys go on to the switch below, which handles Ctrl with Home, End and the
            // arrows.
            default: break;
        }
    }

    bool scroll = true;
    // Right and Down without Shift end a selection at its far end.
    const auto collapsetoend = [this] {
        selactive = 0;
        caretcol = endcol;
        caretrow = endrow;
    };
    switch (key) {
        case kvkeyhome:
            // The old caret becomes the far end and the caret moves to the front; with a selection
            // already there, only its start moves.
            if (shift && !selactive) {
                endcol = caretcol;
                endrow = caretrow;
                selactive = 1;
            } else if (!shift) {
                selactive = 0;
            }
            if (word) caretrow = 0;
            caretcol = 0;
            break;
        case kvkeyend:
            if (!shift) {
                if (word) {
                    selactive = 0;
                    PositionOf(last, &caretcol, &caretrow);
                } else if (selactive) {
                    selactive = 0;
                } else {
                    caretcol = RowLength(caretrow);
                }
            } else if (word) {
                PositionOf(last, &endcol, &endrow);
                selactive = 1;
            } else if (!selactive) {
                endcol = RowLength(caretrow);
                endrow = caretrow;
                selactive = 1;
            } else {
                caretcol = RowLength(caretrow);
            }
            break;
        case kvkeybackspace:
            if (selactive) {
                DeleteSelection();
            } else {
                const int32_t at = OffsetOf(caretcol, caretrow);
                if (at > 0) {
                    DeleteText(at - 1, 1);
                    // Looked up after the deletion, because removing a line feed joins two lines
                    // and shifts the rows.
                    PositionOf(at - 1, &caretcol, &caretrow);
                }
            }
            break;
        case kvkeypageup:
        case kvkeypagedown:
            // The page move is the point of the key: the view is not pulled
            // back to the caret afterwards.
            vbar->PageStep(key == kvkeypageup);
            scroll = false;
            break;
        case kvkeyenter:
            DeleteSelection();
            InsertText("\n");
            break;
        case kvkeyleft:
            if (!selactive) {
                const int32_t at = OffsetOf(caretcol, caretrow);
                PositionOf(word ? WordLeft(at) : std::max(at - 1, 0), &caretcol, &caretrow);
            } else if (!shift) {
                selactive = 0;
            } else {
                // Shift moves the far end and keeps the caret; once the end reaches the caret,
                // ClampPositions drops the selection.
                PositionOf(word ? WordLeft(selendoffset) : selendoffset - 1, &endcol, &endrow);
            }
            break;
        case kvkeyright:
            if (!shift) {
                if (selactive) {
                    collapsetoend();
                } else {
                    const int32_t at = OffsetOf(caretcol, caretrow);
                    PositionOf(word ? WordRight(at) : std::min(at + 1, last), &caretcol, &caretrow);
                }
            } else if (!selactive) {
                // Selects one character. At the final line feed PositionOf holds the end at the
                // caret, so no selection remains.
                PositionOf(OffsetOf(caretcol, caretrow) + 1, &endcol, &endrow);
                selactive = 1;
            } else {
                PositionOf(word ? WordRight(selendoffset) : selendoffset + 1, &endcol, &endrow);
            }
            break;
        case kvkeyup:
            if (!shift) {
                if (selactive) {
                    selactive = 0;
                } else {
                    // May become -1, which the ClampPositions after the switch turns back into 0.
                    --caretrow;
                }
            } else if (selactive) {
                --endrow;
                ClampPosition(&endcol, &endrow);
                // ScrollToCaret ignores an active selection, so the moving end is brought into
                // view here, after clamping.
                ScrollToRow(endrow);
            } else {
                endcol = caretcol;
                endrow = caretrow;
                selactive = 1;
                --caretrow;
            }
            break;
        case kvkeydown:
            if (!shift) {
                if (selactive) {
                    collapsetoend();
                } else {
                    // From the last row this runs past the text, and ClampPositions then puts the
                    // caret at the very end.
                    ++caretrow;
                }
            } else if (selactive) {
                ++endrow;
            } else {
                endcol = caretcol;
                endrow = caretrow + 1;
                selactive = 1;
            }
            break;
        case kvkeydelete:
            if (selactive) {
                DeleteSelection();
            } else {
                DeleteText(OffsetOf(caretcol, caretrow), 1);
            }
            break;
        default: {
            if (key == 0) break;  // no character to insert
            // A typed character replaces the selection.
            DeleteSelection();
            const char one[2] = {static_cast<char>(key), '\0'};
            InsertText(one);
            break;
        }
    }
    ClampPositions();
    if (scroll) ScrollToCaret();
    return 1;
}

// ---- mouse ------------------------------------------------------------------------

void KvTextEditComponent::pointposition(int32_t px, int32_t py, int32_t* column, int32_t* row) const {
    *column = floordiv(px + HOffset() - (x - 1), cellwidth);
    *row = floordiv(py + VOffset() - (y - 1), rowheight);
}

int32_t KvTextEditComponent::MouseDown(int32_t px, int32_t py, bool shift) {
    if (!(x <= px && px < x + width && y <= py && py < y + height)) return KvView::MouseDown(px, py) ? 1 : 0;
    int32_t col = 0, row = 0;
    pointposition(px, py, &col, &row);
    ClampPosition(&col, &row);
    if (!shift) {
        selactive = 0;
        caretcol = col;
        caretrow = row;
    } else {
        const int32_t click = OffsetOf(col, row);
        // A Shift click only grows a selection: 10..20 becomes 10..30 for a click at 30 and 4..20
        // for one at 4, while a click at 15 changes nothing. Without a selection the caret offset
        // serves as both ends.
        const int32_t a = selactive ? selstart : OffsetOf(caretcol, caretrow);
        const int32_t b = selactive ? selendoffset : a;
        PositionOf(std::min(a, click), &caretcol, &caretrow);
        PositionOf(std::max(b, click), &endcol, &endrow);
        selactive = 1;
    }
    ClampPositions();
    return 2;
}

bool KvTextEditComponent::MouseOk4Drag(int32_t px, int32_t py) {
    // The base view is asked first, and a text selection starts only if it declines the drag.
    if (KvView::MouseOk4Drag(px, py)) return true;
    if (x < px && px < x + width && y < py && py < y + height) {
        seldragging = 1;
        return true;
    }
    return false;
}

bool KvTextEditComponent::MouseDrag(int32_t x0, int32_t y0, int32_t px, int32_t py) {
    if (!seldragging) return KvView::MouseDrag(x0, y0, px, py);
    // Only the end follows the pointer; the caret set by MouseDown stays as the anchor.
    pointposition(px, py, &endcol, &endrow);
    selactive = 1;
    offsetspending = 1;
    ClampPositions();
    ScrollToRow(endrow);
    Draw(false);
    return true;
}

bool KvTextEditComponent::MouseDrop(int32_t x0, int32_t y0, int32_t px, int32_t py) {
    const bool released = KvView::MouseDrop(x0, y0, px, py);
    if (released) {
        const int32_t v = VOffset();
        // Rounds the offset down to a whole row, so the view does not stop with a row cut at its
        // top.
        const int32_t snapped = v - v % rowheight;
        if (snapped != v) {
            vbar->SetOffset(snapped);
            Draw(false);
        }
    }
    const bool wasselecting = seldragging != 0;
    seldragging = 0;
    return released || wasselecting;
}

// ---- drawing ----------------------------------------------------------------------

void KvTextEditComponent::MeasureWidths() {
    // Set before measuring, since the widths depend on the font.
    hostcb.fontstyle(0);
    for (int32_t c = 32; c <= 126; ++c) {
        const char one[2] = {static_cast<char>(c), '\0'};
        const int32_t w = hostcb.getstringwidth(grenv.device, one);
        // Centres the glyph in its cell. One as wide as the cell gives floordiv(-1, 2) = -1 and
        // starts a pixel to the left, where plain division would give 0.
        charoffsets[static_cast<size_t>(c)] = floordiv(cellwidth - w - 1, 2);
    }
    measured = 1;
}

void KvTextEditComponent::DrawContent(int32_t x_, int32_t y_, int32_t, int32_t height_, int32_t hoffset,
                                      int32_t voffset, bool) {
    if (!measured) MeasureWidths();
    if (offsetspending && selactive) {
        selstart = OffsetOf(caretcol, caretrow);
        selendoffset = OffsetOf(endcol, endrow);
    }
    offsetspending = 0;
    for (int32_t i = 0; i < linecount; ++i) {
        const lineinfo& l = lines[static_cast<size_t>(i)];
        const int32_t t = y_ + rowheight * l.firstrow - voffset + 3;
        // A row's cell runs from t - 3 to t + 9.
        if (t + rowheight - 3 > y_ + height_) break;
        // Skips lines that end above the view; a long line that starts above it but reaches in is
        // still drawn.
        if (t - 3 + rowheight * l.rows > y_) DrawLine(i, l.firstrow, x_ - hoffset + 5, t);
    }
    grsetcolor(greycolour);
    const int32_t margin = x_ + columns * cellwidth - hoffset + 6;
    grline(margin, y_, margin, y_ + height_);
}

void KvTextEditComponent::DrawLine(int32_t line, int32_t firstrow, int32_t left, int32_t top) {
    const lineinfo& l = lines[static_cast<size_t>(line)];
    const char* s = text->text();
    const int32_t rowwidth = columns * cellwidth;
    for (int32_t r = 0; r < l.rows; ++r) {
        const int32_t row = firstrow + r;
        const int32_t rowtop = top + rowheight * r;
        const int32_t rowstart = l.start + columns * r;
        const int32_t rowlength = r < l.rows - 1 ? columns : l.count - columns * r;

        // Selection background: whole rows inside a selection, the first
        // row of a longer one from its start column, cells on the end rows.
        bool whiterow = false, cellboxes = false;
        if (selactive) {
            if (caretrow < row && row < endrow) {
                grsetcolor(selectcolour);
                grsetfill(grfillsolid, selectcolour);
                grrectangle(left, rowtop - 2, left + rowwidth, rowtop + 10);
                whiterow = true;
            } else if (row == caretrow && caretrow < endrow) {
                grsetcolor(selectcolour);
                grsetfill(grfillsolid, selectcolour);
                grrectangle(left + cellwidth * caretcol, rowtop - 2, left + rowwidth, rowtop + 10);
            } else if (row == caretrow || row == endrow) {
                // The last row of a selection, and one that lies within a single row, are coloured
                // character by character, because the fill must not run on to the right edge.
                cellboxes = true;
            }
        }

        for (int32_t c = 0; c < rowlength; ++c) {
            const int32_t at = rowstart + c;
            const auto ch = static_cast<uint8_t>(s[at]);
            // The end offset itself is not selected.
            const bool selected = selactive && selstart <= at && at < selendoffset;
            const int32_t cx = left + cellwidth * c;
            if (selected && cellboxes) {
                grsetcolor(selectcolour);
                grsetfill(grfillsolid, selectcolour);
                grrectangle(cx, rowtop - 2, cx + cellwidth, rowtop + 10);
            }
            // A tab takes one cell and draws no glyph; a selected one has its background by now.
            if (ch == '\t') continue;
            grsetcolor(selected || whiterow ? 0xFFFFFF : 0x000000);
            const char one[2] = {static_cast<char>(ch), '\0'};
            grouttext(cx + charoffsets[ch], rowtop - 3, one);
        }

        // The caret is a bar 2 pixels wide left of its cell, shown only without a selection.
        if (!selactive && row == caretrow) {
            const int32_t cx = left + cellwidth * caretcol;
            grsetcolor(caretcolour);
            grsetfill(grfillsolid, caretcolour);
            grrectangle(cx - 2, rowtop - 2, cx, rowtop + 10);
        }

        // Numbers count from 1 and label every tenth row: row 9 shows "# 10". Row 99 in a line
        // starting at offset 45678 shows "# 100 (45 K)".
        if (row > 0 && (row + 1) % 10 == 0) {
            char marker[48];
            if ((row + 1) % 100 == 0) {
                std::snprintf(marker, sizeof marker, "# %d (%d K)", row + 1, l.start / 1000);
            } else {
                std::snprintf(marker, sizeof marker, "# %d", row + 1);
            }
            grsetcolor(selectcolour);
            grouttext(left + 62 * cellwidth, rowtop - 3, marker);
        }
        // A short dash right of the text marks a row whose line continues on the next one.
        if (r < l.rows - 1) {
            grsetcolor(greycolour);
            grline(left + rowwidth + 5, rowtop + 3, left + rowwidth + 11, rowtop + 3);
        }
    }
}
