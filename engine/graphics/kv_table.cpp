/*
 * Lays out, paints and operates a table with a sortable header, fractional column widths and a
 * vertical scroll bar. Display rows count down the screen and data rows identify content; DataRow
 * converts between them, and painting and hit testing both start from FirstShownRow. MouseDown
 * decides what a press means and records it in `dragmode`, which MouseOk4Drag, MouseDrag and
 * MouseDrop then read, so they depend on a preceding MouseDown. The selection is held in
 * `selectedrow`, with `rowflags` and `range` describing a span of several rows.
 */
#include "engine/graphics/kv_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/timerclock.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t selectionclr = 0x68E8B7;
constexpr uint32_t greyclr = 0xB0B0B0;
constexpr uint32_t focusclr = 0x007F00;
// Relative widths after a border drag sum to this, not to 1: the last
// column then always reaches the scroll bar despite rounding.
constexpr float widthsum = 1.005f;



}  // namespace

// Static, so all tables share the last click. The position -500 lies far from ordinary
// coordinates, which keeps a first click from pairing up as a double click.
int64_t KvTable::lastclicktick = 0;
int32_t KvTable::lastclickx = -500;
int32_t KvTable::lastclicky = -500;

// Converts thousandths into sixtieths: a clock value of 500 becomes 30 ticks, and MouseDown's
// limit of 60 ticks is 1000 clock units.
int64_t KvTable::Ticks() { return timerclock::now() * 60 / 1000; }

KvTable::KvTable(int32_t columns, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : left(left_), top(top_), width(width_), height(height_) {
    // The bar must exist before SetBounds runs, because SetBounds uses it without a null check.
    SetColumnCount(columns);
    scrollbar = std::make_unique<KvHScrollBar>(left + width - 16, top + headerheight, left + width, top + height, 0);
    scrollbar->SetLineSize(rowpitch);
    KvTable::SetBounds(left, top, width, height);
}

KvTable::~KvTable() = default;

// The upper limit is what the 16-bit `columncount` can hold. Existing widths and titles are
// discarded: four columns start at 0.25 each with empty titles, so titles and custom widths have
// to be set afterwards.
void KvTable::SetColumnCount(int32_t columns) {
    columns = std::clamp(columns, 0, 32767);
    columncount = static_cast<int16_t>(columns);
    columnwidths.assign(static_cast<size_t>(columns), columns > 0 ? 1.0f / static_cast<float>(columns) : 0.0f);
    columntitles.assign(static_cast<size_t>(columns), std::array<char, titlesize>{});
    if (sortcolumn >= columncount) sortcolumn = 0;
}

void KvTable::ClearColumnTitles() {
    for (auto& t : columntitles) t[0] = '\0';
}

void KvTable::SetColumnTitle(int32_t column, const char* title) {
    if (column < 0 || column >= columncount) return;
    // A title longer than titlesize - 1 characters is cut, and a null title becomes an empty one.
    std::snprintf(columntitles[static_cast<size_t>(column)].data(), titlesize, "%s", title ? title : "");
}

void KvTable::SetRowPitch(int32_t pitch) {
    // The pitch is a divisor in the row calculations, so it must not reach zero. The bar's total
    // counts pixels and has to follow every pitch change.
    rowpitch = std::max(pitch, 1);
    scrollbar->SetLineSize(rowpitch);
    scrollbar->SetTotal(rowcount * rowpitch);
}

void KvTable::SetColumns(std::initializer_list<column> columns) {
    int32_t c = 0;
    for (const column& col : columns) {
        // Surplus entries are ignored, and columns without an entry keep their title and width.
        // Widths are stored as given, without scaling them to a common sum.
        if (c >= columncount) break;
        SetColumnTitle(c, col.title);
        columnwidths[static_cast<size_t>(c)] = col.width;
        ++c;
    }
}

// Any span is dropped and the flags are rebuilt to one per row. A selected row that still exists
// stays selected on its own.
void KvTable::SetRowCount(int32_t rows) {
    rows = std::max(rows, 0);
    rowcount = rows;
    scrollbar->SetTotal(rows * rowpitch);
    range = 0;
    rowflags.assign(static_cast<size_t>(rows), 0);
    // A selection the rows no longer reach would point past the row flags.
    if (selectedrow >= rows) {
        selectedrow = -1;
        selectedcount = 0;
    } else if (selectedrow >= 0) {
        selectedcount = 1;
    }
    if (dragendrow >= rows) dragendrow = -1;
    if (clickedrow >= rows) clickedrow = -1;
}

void KvTable::SetBounds(int32_t left_, int32_t top_, int32_t width_, int32_t height_) {
    left = left_;
    top = top_;
    width = width_;
    height = height_;
    scrollbar->SetBounds(left + width - 16, top + headerheight, left + width, top + height);
}

bool KvTable::HitTest(int32_t x, int32_t y) const {
    return x >= left && x <= left + width && y >= top && y <= top + height;
}

int32_t KvTable::contentoffset() const { return scrollbar->Offset(); }

// Rounds up, so a row partly scrolled out at the top is skipped and the first painted row starts
// right under the header. With a pitch of 20, offset 30 gives 49 / 20 = 2, and offset 40 also
// gives 2.
int32_t KvTable::FirstShownRow() const { return (contentoffset() + rowpitch - 1) / rowpitch; }

// The mapping is its own inverse: with 10 rows in reversed order, display row 2 is data row 7, and
// 7 maps back to 2.
int32_t KvTable::DataRow(int32_t displayrow) const {
    return reversed ? rowcount - 1 - displayrow : displayrow;
}

// Only the header side and the row count are checked; a `y` below the table can still return a
// row, so callers test the bounds themselves.
int32_t KvTable::RowAt(int32_t y) const {
    const int32_t dy = y - top - headerheight;
    if (dy < 0) return -1;
    const int32_t display = FirstShownRow() + dy / rowpitch;
    if (display >= rowcount) return -1;
    return DataRow(display);
}

int32_t KvTable::ColumnAt(int32_t x) const {
    float pos = static_cast<float>(left);
    // Uses width - 17 as DrawRow does, so hits match the painted cells; the header works with
    // width - 16. A pixel exactly on a border belongs to no column.
    const float w = static_cast<float>(width - 17);
    for (int32_t c = 0; c < columncount; ++c) {
        const float next = pos + w * columnwidths[static_cast<size_t>(c)];
        if (x > roundint(pos) && x < roundint(next)) return c;
        pos = next;
    }
    return -1;
}

// `text` must hold titlesize + 16 bytes. The sort wording adds 10 characters to the title, which
// fits.
void KvTable::ColumnHint(int32_t column, char* text) {
    if (!text) return;
    if (column < 0 || column >= columncount) {
        text[0] = '\0';
        return;
    }
    const char* title = columntitles[static_cast<size_t>(column)].data();
    if (sortable) {
        std::snprintf(text, titlesize + 16, "Sort by \"%s\"", title);
    } else {
        std::snprintf(text, titlesize + 16, "%s", title);
    }
}

void KvTable::HeaderHint(int32_t x, int32_t y, char* text) {
    if (!text) return;
    text[0] = '\0';
    if (!HitTest(x, y) || !(y > top && y < top + headerheight)) return;
    float pos = static_cast<float>(left);
    const float w = static_cast<float>(width - 16);
    for (int32_t c = 0; c < columncount; ++c) {
        const float next = pos + w * columnwidths[static_cast<size_t>(c)];
        if (x > roundint(pos) && x < roundint(next)) {
            ColumnHint(c, text);
            return;
        }
        pos = next;
    }
    // Reached when no column contains x, as over the order button right of the last column.
    std::snprintf(text, titlesize + 16, "%s", "Invert sort order");
}

int32_t KvTable::GetSelectedRow() { return selectedrow; }

void KvTable::SelectRow(int32_t row) {
    if (row >= 0 && row < rowcount) {
        selectedrow = row;
        selectedcount = 1;
    } else {
        selectedrow = -1;
        selectedcount = 0;
    }
}

void KvTable::SortByColumn(int32_t, bool) {}
int32_t KvTable::DoubleClick(int32_t, int32_t) { return 0; }

void KvTable::MouseWheel(int32_t delta) {
    scrollbar->MouseWheel(delta);
    DrawRows();
}

void KvTable::Draw() {
    DrawHeader();
    DrawRows();
}

// `c` is the row's pixel position in display order. Suppose height 240, header 20, pitch 20 and
// offset 0: row 15 has c = 300, which exceeds 240 - 20 - 40 = 180, so the offset becomes 300 - 240
// + 20 + 40 = 120. The row then starts 180 pixels into the 220-pixel body, with one full row of
// space below it.
void KvTable::scrollrowintoview(int32_t row) {
    if (row < 0 || row >= rowcount) return;
    const int32_t c = rowpitch * (reversed ? rowcount - row - 1 : row);
    const int32_t o = contentoffset();
    const int32_t t = (o % rowpitch == 0) ? o : o - rowpitch;
    const bool above = reversed ? c <= t : c - rowpitch < t;
    if (above) {
        scrollbar->SetOffset(c);
    } else if (c - o > height - headerheight - 2 * rowpitch) {
        scrollbar->SetOffset(c - height + headerheight + 2 * rowpitch);
    }
}

void KvTable::ScrollToSelection() {
    // A span of rows has no single row to aim for, so the view stays put.
    if (selectedrow < 0 || range) return;
    scrollrowintoview(selectedrow);
}

int32_t KvTable::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    // The arrows follow the screen. In reversed order with 10 rows, row 7 is displayed third; Up
    // is swapped to Down, selects row 8, and the highlight moves up one line. The page keys need
    // no swap because the bar already works in display positions.
    if (reversed) {
        if (key == 30) {
            key = 31;
        } else if (key == 31) {
            key = 30;
        }
    }
    switch (key) {
        case 11:
        case 12:
            scrollbar->PageStep(key == 11);
            return 1;
        case 30:
        case 31: {
            // Returning 0 tells the caller that the key was not used. At the first or last row the
            // clamp keeps the selection in place, and the key still counts as used.
            if (selectedrow < 0 || range || rowcount <= 0) return 0;
            const int32_t next = selectedrow + (key == 30 ? -1 : 1);
            selectedrow = std::clamp(next, 0, rowcount - 1);
            selectedcount = 1;
            ScrollToSelection();
            DrawRows();
            return 1;
        }
        default:
            return 0;
    }
}

void KvTable::DrawFocusFrame(bool active) {
    const uint32_t c = active ? focusclr : greyclr;
    grsetcolor(c);
    // Both outlines lie outside the table, one and two pixels out, so the surroundings must leave
    // room for them. An inactive frame is repainted grey over the green one.
    grsetfill(grfillhollow, c);
    grrectangle(left - 1, top - 1, left + width + 1, top + height + 1);
    grrectangle(left - 2, top - 2, left + width + 2, top + height + 2);
}

// The ends may come in either order: 7 and 3 flag rows 3 to 7 and count 5. Equal ends flag one row
// but leave `range` 0. `selectedrow` is not changed, so it can serve as the anchor of later spans.
void KvTable::setrange(int32_t a, int32_t b) {
    if (rowcount <= 0) return;
    a = std::clamp(a, 0, rowcount - 1);
    b = std::clamp(b, 0, rowcount - 1);
    if (a > b) std::swap(a, b);
    std::fill(rowflags.begin(), rowflags.end(), 0);
    for (int32_t i = a; i <= b; ++i) rowflags[static_cast<size_t>(i)] = 1;
    range = a != b ? 1 : 0;
    selectedcount = b - a + 1;
}

// ---- painting ---------------------------------------------------------------------

void KvTable::DrawHeaderCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool highlighted, int32_t column) {
    if (highlighted) {
        grgradientpaneldark(x0, y0, x1, y1);
    } else {
        grgradientpanel(x0, y0, x1, y1);
        grbevel(x0, y0, x1, y1);
    }
    // A negative column means the order button: its triangle points down when the order is
    // reversed and up otherwise.
    if (column < 0) {
        int16_t px[3], py[3];
        if (reversed) {
            px[0] = static_cast<int16_t>(x0 + 3), py[0] = static_cast<int16_t>(y0 + 3);
            px[1] = static_cast<int16_t>(x0 + 13), py[1] = static_cast<int16_t>(y0 + 3);
            px[2] = static_cast<int16_t>(x0 + 8), py[2] = static_cast<int16_t>(y0 + 14);
        } else {
            px[0] = static_cast<int16_t>(x0 + 3), py[0] = static_cast<int16_t>(y0 + 12);
            px[1] = static_cast<int16_t>(x0 + 13), py[1] = static_cast<int16_t>(y0 + 12);
            px[2] = static_cast<int16_t>(x0 + 8), py[2] = static_cast<int16_t>(y0 + 2);
        }
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, 0x0000FF);
        grpolygon(px, py, 3);
        grsetcolor(0xEBE3DD);
        grline(x0 + 2, y0 + 6, x0 + 13, y0 + 6);
        grline(x0 + 2, y0 + 9, x0 + 13, y0 + 9);
        return;
    }
    if (column >= columncount) return;
    const char* title = columntitles[static_cast<size_t>(column)].data();
    grsetcolor(0x000000);
    grouttext(x0 + 3, y0 + 1, title);
    // The second copy, one pixel to the right, makes the title look bold.
    grouttext(x0 + 4, y0 + 1, title);
}

void KvTable::DrawHeader() {
    if (!headershown) return;
    savedclip keep;
    hostcb.setgrclipping(left, top, left + width, top + height);
    float pos = static_cast<float>(left);
    const float w = static_cast<float>(width - 16);
    for (int32_t c = 0; c < columncount; ++c) {
        // Positions are carried as floats and rounded only for painting, so each cell ends on the
        // pixel where the next begins and rounding errors do not pile up.
        const float next = pos + w * columnwidths[static_cast<size_t>(c)];
        if (columnwidths[static_cast<size_t>(c)] != 0) {
            DrawHeaderCell(roundint(pos), top, roundint(next), top + headerheight, sortable && c == sortcolumn, c);
        }
        pos = next;
    }
    DrawHeaderCell(left + width - 16, top, left + width, top + headerheight, false, -1);
}

void KvTable::DrawRows() {
    savedclip keep;
    hostcb.setgrclipping(left, top, left + width, top + height);
    grsetcolor(greyclr);
    if (rowcount == 0 && veilwhenempty) {
        grsetfill(grfillhalf, 0xFFFFFF);
    } else {
        grsetfill(grfillsolid, 0xFFFFFF);
    }
    // The whole body is cleared first, since rows may not fill it. The loop below also paints a
    // row that fits only partly, and the clip rectangle cuts it off.
    grrectangle(left, top + headerheight, left + width - 15, top + height);
    int32_t r = top + headerheight;
    for (int32_t i = FirstShownRow(); i < rowcount && r <= top + height; ++i, r += rowpitch) {
        DrawRow(DataRow(i), left, r, left + width - 16, r + rowpitch);
    }
    scrollbar->Draw();
}

void KvTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t, int32_t y1) {
    // Stripes depend on the data row, so a row keeps its shade while scrolling and when the order
    // is reversed.
    const uint32_t fill = row == selectedrow ? selectionclr : ((row & 1) ? 0xE0E0E0u : 0xF0F0F0u);
    float pos = static_cast<float>(x0);
    const float w = static_cast<float>(width - 17);
    char text[32];
    for (int32_t c = 0; c < columncount; ++c) {
        const float next = pos + w * columnwidths[static_cast<size_t>(c)];
        grsetcolor(fill);
        grsetfill(grfillsolid, fill);
        grrectangle(roundint(pos), y0, roundint(next), y1);
        if (c == 0) {
            std::snprintf(text, sizeof text, "Num %d", row);
        } else {
            std::snprintf(text, sizeof text, "%s", "Hello");
        }
        grsetcolor(0x000000);
        grouttext(roundint(pos) + 3, y0, text);
        pos = next;
    }
}

// ---- mouse ---------------------------------------------------------------------------

int32_t KvTable::MouseDown(int32_t x, int32_t y, int32_t* row) {
    if (row) *row = -1;
    clickedrow = -1;
    dragmode = 0;
    if (!HitTest(x, y)) return kvtablemissed;
    // The bar comes first because it lies inside the table's rectangle; its presses must not be
    // taken for row clicks.
    if (scrollbar->Click(x, y)) {
        DrawRows();
        return kvtablescrolled;
    }
    if (headershown && y > top && y < top + headerheight) {
        lastclicktick = Ticks();
        // Forgetting the position keeps a header click from forming a double click with a
        // following click in the body.
        lastclickx = lastclicky = -500;
        const float w = static_cast<float>(width - 16);
        float pos = static_cast<float>(left);
        for (int32_t c = 0; c < columncount; ++c) {
            // Borders are tried before titles, so a press within 2 pixels of one starts a resize.
            // The table's left edge matches at c = 0 but separates no two columns, so the search
            // ends there.
            if (std::abs(x - roundint(pos)) < 3) {
                if (c > 0) {
                    dragmode = 1;
                    grabbedborder = static_cast<int16_t>(c);
                    return kvtableborder;
                }
                break;
            }
            pos += w * columnwidths[static_cast<size_t>(c)];
        }
        int32_t hit = -1;
        pos = static_cast<float>(left);
        for (int32_t c = 0; c < columncount; ++c) {
            const float next = pos + w * columnwidths[static_cast<size_t>(c)];
            if (x > roundint(pos) && x < roundint(next)) {
                hit = c;
                break;
            }
            pos = next;
        }
        if (hit < 0) {
            // No title was hit, so the order flips, and scrolling follows the selected row to its
            // mirrored place.
            reversed = reversed ? 0 : 1;
            ScrollToSelection();
        } else if (hit != sortcolumn || resort) {
            // `sortcolumn` is set before the call, so SortByColumn already sees the new column. A
            // click on the current sort column gets here only when `resort` is set.
            sortcolumn = static_cast<int16_t>(hit);
            SortByColumn(hit, true);
        }
        return kvtableheader;
    }
    const int64_t now = Ticks();
    if (now - lastclicktick < 60 && std::abs(x - lastclickx) < 2 && std::abs(y - lastclicky) < 2 &&
        x < left + width - 16) {
        DoubleClick(x, y);
        return kvtabledouble;
    }
    lastclicktick = now;
    lastclickx = x;
    lastclicky = y;
    if (!(y > top + headerheight && y < top + height && x > left && x < left + width - 16) || rowcount <= 0) {
        return kvtablemissed;
    }
    const int32_t display = FirstShownRow() + (y - top - headerheight) / rowpitch;
    if (display < 0 || display >= rowcount) return kvtablemissed;
    const int32_t datarow = DataRow(display);
    if (selectionmode == 1) {
        dragmode = 2;
        // No data row equals -1, so the first drag movement over a row counts as a change and
        // builds the span.
        dragendrow = -1;
    }
    // Any held modifier extends the selection when a row is already selected, but only in
    // selection mode 1. With row 4 selected, a modified click on row 8 flags 4 to 8.
    if (getmodifierkeys() != 0 && selectedrow >= 0 && selectedrow < rowcount) {
        if (selectionmode != 1) return kvtablemissed;
        const int32_t t = RowAt(y);
        if (t < 0) return kvtablemissed;
        if (!range) {
            setrange(selectedrow, t);
        } else {
            // The present span is read back from the flags. Rows 3 to 5 with a click on 9 become 3
            // to 9; a click on 4, already inside, changes nothing.
            int32_t first = -1, last = -1;
            for (int32_t i = 0; i < rowcount; ++i) {
                if (rowflags[static_cast<size_t>(i)]) {
                    if (first < 0) first = i;
                    last = i;
                }
            }
            if (first < 0 || first == last || (t >= first && t <= last)) return kvtablemissed;
            // The range grows to include t; the anchor stays where it was.
            setrange(std::min(first, t), std::max(last, t));
        }
        DrawRows();
        hostcb.repaint();
        return kvtablerow;
    }
    // `clickedrow` is set for every plain row click, while `*row` receives the row only when the
    // selection changes; otherwise it stays -1.
    clickedrow = datarow;
    if (datarow != selectedrow) {
        range = 0;
        selectedcount = 1;
        std::fill(rowflags.begin(), rowflags.end(), 0);
        selectedrow = datarow;
        if (row) *row = datarow;
        DrawRows();
        hostcb.repaint();
    }
    return kvtablerow;
}

// Depends on the mode left by the last MouseDown; the bar is asked only when no border or row drag
// is under way.
bool KvTable::MouseOk4Drag(int32_t x, int32_t y) { return dragmode != 0 || scrollbar->MouseDown(x, y); }

bool KvTable::MouseDrag(int32_t, int32_t, int32_t x, int32_t y) {
    if (scrollbar->dragging) {
        scrollbar->MouseDrag(x, y);
        DrawRows();
        return true;
    }
    if (dragmode == 1) {
        const int32_t b = grabbedborder;
        const float w = static_cast<float>(width - 16);
        // A table narrower than its scroll bar has no width to share out.
        if (b < 1 || b >= columncount || w <= 0) return true;
        float l = static_cast<float>(left);
        for (int32_t c = 0; c < b - 1; ++c) l += w * columnwidths[static_cast<size_t>(c)];
        // `l` and `r` are the outer edges of the two columns beside the border, and each keeps at
        // least 10 pixels unless they are too narrow together.
        const float r = l + w * (columnwidths[static_cast<size_t>(b - 1)] + columnwidths[static_cast<size_t>(b)]);
        float fx = static_cast<float>(x);
        if (fx < l + 10) fx = l + 10;
        if (fx > r - 10) fx = r - 10;
        columnwidths[static_cast<size_t>(b - 1)] = (fx - l) / w;
        columnwidths[static_cast<size_t>(b)] = (r - fx) / w;
        // The last column takes whatever is left. With w = 300 and three equal columns, dragging
        // border 1 to 150 pixels from the left gives 0.5 and about 0.167, and the last becomes
        // 1.005 - 0.667 = 0.338.
        float others = 0;
        for (int32_t c = 0; c + 1 < columncount; ++c) others += columnwidths[static_cast<size_t>(c)];
        columnwidths[static_cast<size_t>(columncount - 1)] = widthsum - others;
        Draw();
        return true;
    }
    if (dragmode == 2 && selectionmode == 1) {
        // Floor division: above the body the rows before the first shown.
        const int32_t dy = y - top - headerheight;
        // Plain division would round -1 / 20 to 0 and take a point above the body for the first
        // shown row. Here, with a pitch of 20, dy -1 and -20 both give -1, and dy -21 gives -2.
        const int32_t display = FirstShownRow() + (dy >= 0 ? dy / rowpitch : -((rowpitch - 1 - dy) / rowpitch));
        if (display < 0 || display >= rowcount) return true;
        if (y > top + height) {
            // A pointer below the table is passed on as a click near the lower end of the bar, and
            // one above the table as a click near the upper end.
            scrollbar->Click(left + width - 8, top + height - 8);
            DrawRows();
        } else if (y < top) {
            scrollbar->Click(left + width - 8, top + 24);
            DrawRows();
        } else {
            const int32_t datarow = DataRow(display);
            // Repaints only when the pointer reaches another row. The span runs from
            // `selectedrow`: with row 5 selected, dragging to 8 and then to 2 gives 5 to 8, then 2
            // to 5.
            if (datarow != dragendrow && selectedrow >= 0 && selectedrow < rowcount) {
                dragendrow = datarow;
                setrange(selectedrow, datarow);
                DrawRows();
            }
        }
        return true;
    }
    return dragmode != 0;
}

bool KvTable::MouseDrop(int32_t, int32_t, int32_t, int32_t) {
    // MouseUp is called before any return so that a thumb drag ends whatever the mode.
    const bool thumb = scrollbar->MouseUp();
    if (!thumb && dragmode == 0) return false;
    dragmode = 0;
    // In selection mode 1 the result tells whether a span of several rows exists; in other modes
    // any finished drag returns true.
    return selectionmode == 1 ? range != 0 : true;
}
