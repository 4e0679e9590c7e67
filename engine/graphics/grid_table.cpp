/*
 * Paints a table whose columns have pixel widths and can scroll sideways, and turns mouse input
 * into resizing, scrolling or a cell hit. ColumnLeft combines the widths with the horizontal
 * offset, and painting, hit testing and resizing all start from it, so they agree on where a
 * column lies. Vertical positions come from the base table through FirstShownRow and DataRow. A
 * resize passes through MouseOk4Drag, which records the border, MouseDrag, which changes the width
 * and repaints, and MouseDrop, which also refreshes the scroll range.
 */
#include "engine/graphics/grid_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t greyclr = 0xB0B0B0;
constexpr float startwidth = 100;



void whitearea(int32_t l, int32_t t, int32_t r, int32_t b) {
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(l, t, r, b);
}

}  // namespace

// The base gets 16 pixels less, so `height` already excludes the horizontal bar, which starts at
// top + height. The base constructor leaves fractional widths behind; they must become pixels
// before UpdateScrollWidth sums them. Three columns give 300, hence a scroll total of 310.
KvFullTable::KvFullTable(int32_t columns, int32_t left_, int32_t top_, int32_t width_, int32_t height_)
    : KvTable(columns, left_, top_, width_, height_ - 16) {
    hscrollbar = std::make_unique<KvWScrollBar>(left, top + height, left + width - 16, top + height + 16, 2000);
    hscrollbar->SetLineSize(20);
    widthdrag = 0;
    std::fill(columnwidths.begin(), columnwidths.end(), startwidth);
    UpdateScrollWidth();
}

KvFullTable::~KvFullTable() = default;

// Here `height_` is still the full requested height, so top_ + height_ - 16 is the same line as
// top + height after the base call.
void KvFullTable::SetBounds(int32_t left_, int32_t top_, int32_t width_, int32_t height_) {
    KvTable::SetBounds(left_, top_, width_, height_ - 16);
    if (hscrollbar) hscrollbar->SetBounds(left_, top_ + height_ - 16, left_ + width_ - 16, top_ + height_);
}

// Needed after each change to `columnwidths`; otherwise the bar keeps scrolling over the old
// content width.
void KvFullTable::UpdateScrollWidth() {
    double sum = 0;
    for (float w : columnwidths) sum += w;
    hscrollbar->SetTotal(roundint(sum + 10));
}

// With left 10, offset 30 and widths of 100, column 2 starts at 10 - 30 + 200 = 180. A column past
// the end yields the right edge of the last one, and a negative column yields the start of column
// 0.
float KvFullTable::ColumnLeft(int32_t column) const {
    float pos = static_cast<float>(left - hscrollbar->Offset());
    for (int32_t c = 0; c < column && c < columncount; ++c) pos += columnwidths[static_cast<size_t>(c)];
    return pos;
}

bool KvFullTable::ScrollToRow(int32_t row) {
    if (row < 0 || row >= rowcount) return false;
    scrollrowintoview(row);
    return true;
}

int32_t KvFullTable::DoubleClick(int32_t, int32_t) { return 0; }

void KvFullTable::MouseWheel(int32_t delta) {
    scrollbar->MouseWheel(delta);
    DrawRows();
}

void KvFullTable::DrawCell(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t row, int32_t column) {
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0xA0A0FF);
    grrectangle(x0, y0, x1, y1);
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", row, column);
    grsetcolor(0x000000);
    grouttext(x0 + 2, y0 + 1, text);
}

void KvFullTable::Draw() {
    grgradientpanel(left + width - 16, top + height, left + width, top + height + 16);
    {
        // The block ends the lifetime of `keep` before the header and both bars are painted; the
        // horizontal bar lies below this clip rectangle.
        savedclip keep;
        hostcb.setgrclipping(left, top, left + width, top + height);
        grsetcolor(greyclr);
        grsetfill(rowcount == 0 && veilwhenempty ? grfillhalf : grfillsolid, 0xFFFFFF);
        grrectangle(left, top, left + width - 15, top + headerheight);
        DrawRows();
    }
    DrawHeader();
    scrollbar->Draw();
    hscrollbar->Draw();
}

void KvFullTable::DrawRows() {
    savedclip keep;
    // The clip stops 16 pixels short of the right edge, so a cell that is partly scrolled out
    // cannot paint over the vertical bar.
    hostcb.setgrclipping(left, top, left + width - 16, top + height);
    grsetcolor(greyclr);
    grsetfill(rowcount == 0 && veilwhenempty ? grfillhalf : grfillsolid, 0xFFFFFF);
    grrectangle(left, top + headerheight, left + width - 15, top + height);
    const float end = ColumnLeft(columncount);
    int32_t r = top + headerheight;
    for (int32_t i = FirstShownRow(); i < rowcount && r <= top + height; ++i, r += rowpitch) {
        const int32_t datarow = DataRow(i);
        float pos = ColumnLeft(0);
        for (int32_t c = 0; c < columncount; ++c) {
            const float next = pos + columnwidths[static_cast<size_t>(c)];
            // Columns outside the view are skipped, but `pos` still advances past them, since each
            // position depends on all widths before it.
            if (next > 0 && pos < static_cast<float>(left + width)) {
                DrawCell(roundint(pos), r, roundint(next), r + rowpitch, datarow, c);
            }
            pos = next;
        }
        // The columns may end before the vertical bar; the strip to their right is blanked for
        // each row, as no cell covers it.
        if (end < static_cast<float>(left + width - 16)) whitearea(roundint(end) + 1, r, left + width - 16, r + rowpitch);
    }
}

void KvFullTable::DrawHeader() {
    if (!headershown) return;
    savedclip keep;
    hostcb.setgrclipping(left, top, left + width, top + height);
    float pos = ColumnLeft(0);
    for (int32_t c = 0; c < columncount; ++c) {
        const float w = columnwidths[static_cast<size_t>(c)];
        const float next = pos + w;
        // Zero-width columns get no header cell. The final cell, with column -1, is the order
        // button above the vertical bar.
        if (w != 0 && next > 0 && pos < static_cast<float>(left + width)) {
            DrawHeaderCell(roundint(pos), top, roundint(next), top + headerheight, sortable && c == sortcolumn, c);
        }
        pos = next;
    }
    if (pos < static_cast<float>(left + width - 16)) whitearea(roundint(pos), top, left + width - 16, top + headerheight);
    DrawHeaderCell(left + width - 16, top, left + width, top + headerheight, false, -1);
}

// The order button is tested first, then the bars, then the cells. A press elsewhere in the header
// ends as kvtablemissed, because borders are grabbed through MouseOk4Drag instead.
int32_t KvFullTable::MouseDown(int32_t x, int32_t y, int32_t* row) {
    if (row) *row = -1;
    clickedcolumn = -1;
    clickedrow = -1;
    widthdrag = 0;
    if (x > left + width - 16 && x < left + width && y > top && y < top + headerheight) {
        reversed = reversed ? 0 : 1;
        Draw();
        return kvtableheader;
    }
    if (scrollbar->Click(x, y)) return kvtablescrolled;
    if (hscrollbar->Click(x, y)) return kvgridhscrolled;
    if (!(x > left && x < left + width - 16 && y > top + headerheight && y < top + height)) return kvtablemissed;
    // Integer division picks the row: with a pitch of 20, a click 45 pixels below the header is in
    // the third shown row (45 / 20 = 2). DataRow then allows for reversed order.
    const int32_t display = FirstShownRow() + (y - top - headerheight) / rowpitch;
    if (display < 0 || display >= rowcount) return kvtablemissed;
    float pos = ColumnLeft(0);
    for (int32_t c = 0; c < columncount; ++c) {
        const float next = pos + columnwidths[static_cast<size_t>(c)];
        // Both comparisons are strict, so a click exactly on a border, or right of the last
        // column, hits no cell.
        if (static_cast<float>(x) > pos && static_cast<float>(x) < next) {
            clickedcolumn = c;
            clickedrow = DataRow(display);
            return kvgridcell;
        }
        pos = next;
    }
    return kvtablemissed;
}

bool KvFullTable::MouseOk4Drag(int32_t x, int32_t y) {
    widthdrag = 0;
    if (y > top && y < top + headerheight) {
        const int32_t limit = left + width - 16;
        for (int32_t c = 1; c < columncount; ++c) {
            const int32_t edge = roundint(ColumnLeft(c));
            const float right = ColumnLeft(c + 1);
            // A border at 100 can be grabbed from 98 to 102. The first match from the left wins,
            // and borders hidden under the vertical bar are excluded by `limit`.
            if (edge < limit && right > 0 && std::abs(x - edge) < 3) {
                grabbedcolumn = c;
                widthdrag = 1;
                return true;
            }
        }
        // The right edge of the last column has no column after it, so the loop misses it; it is
        // stored as grabbedcolumn = columncount.
        if (columncount > 0) {
            const int32_t edge = roundint(ColumnLeft(columncount));
            if (edge < limit && edge > 0 && std::abs(x - edge) < 3) {
                grabbedcolumn = columncount;
                widthdrag = 1;
                return true;
            }
        }
        return false;
    }
    if (scrollbar->MouseDown(x, y)) return true;
    return hscrollbar->MouseDown(x, y);
}

// The resized column is the one left of the grabbed border. Its left edge does not depend on its
// own width, so repeated drags add up no error. With that edge at 110, x = 250 gives 140, while x
// = 100 gives -10, raised to 8. Later columns shift and keep their widths.
void KvFullTable::setgrabbedwidth(int32_t x) {
    const int32_t c = grabbedcolumn - 1;
    if (c < 0 || c >= columncount) return;
    const float w = static_cast<float>(x) - ColumnLeft(c);
    columnwidths[static_cast<size_t>(c)] = std::max(w, static_cast<float>(minimumcolumnwidth));
}

bool KvFullTable::MouseDrag(int32_t, int32_t, int32_t x, int32_t y) {
    if (widthdrag) {
        // The scroll total stays as it was during the drag; MouseDrop updates it once the width is
        // final.
        setgrabbedwidth(x);
        Draw();
        return true;
    }
    if (scrollbar->dragging) {
        scrollbar->MouseDrag(x, y);
        Draw();
        return true;
    }
    if (hscrollbar->dragging) {
        hscrollbar->MouseDrag(x, y);
        Draw();
        return true;
    }
    return false;
}

bool KvFullTable::MouseDrop(int32_t, int32_t, int32_t x, int32_t) {
    if (widthdrag) {
        setgrabbedwidth(x);
        widthdrag = 0;
        UpdateScrollWidth();
        Draw();
        return true;
    }
    if (scrollbar->MouseUp() || hscrollbar->MouseUp()) {
        Draw();
        return true;
    }
    return false;
}
