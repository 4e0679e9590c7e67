// Content extents of a class-marker page's heat map, the hit test of its
// columns and the selection of a gene, a marker row or a sample across the
// view (display3.h).
#include <algorithm>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/cm_tables.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/display3_draw.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/classmarkerview/marker_tables.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

namespace {


}  // namespace

// Adds up the content height and hands it to the scroll bar if there is one. On a result page a
// class with two sub-blocks, ten markers, rows 12 high and one separator takes 26 + 32 + 120 + 5 =
// 183. The 26, 16 and 5 must agree with `markerrowtop`, or scrolling to a selected row misses it.
int32_t Display3::UpdateVerticalExtent() {
    int32_t total = 0;
    if (ID == 0) {
        total = GetGeneCount() * layout.heatsizey + 20;
    } else {
        for (const cmclassblock& b : markers.clagrp) {
            total += 26 + 16 * int32_t(b.subs.size()) + layout.heatsizey * (b.last - b.first + 1);
            for (const cmsubblock& sb : b.subs) total += sb.hasseparator ? 5 : 0;
        }
        total += layout.heatsizey + 10;
    }
    if (vscroll) vscroll->SetTotal(total);
    return total;
}

// Sums sample columns, label columns and margins into the content width, gives it to the scroll
// bar and then lays out the rows again. Call it after a change of cell size, display mode, label
// preferences or shown groups, as all of these enter the sum.
int32_t Display3::UpdateHorizontalExtent() {
    const int32_t m = samplecount();
    float d = float(m) * layout.cellsizex + 16.0f;
    // On a result page the unused groups give up their columns while the check box is off: 50
    // samples at 8 pixels give 416, and an unused group of 5 brings that to 376. Without a check
    // box the full width stays.
    if (ID > 0 && controls.showunusedcb && !controls.showunusedcb->checked)
        for (int32_t g = 0; g < classes.nbrclass; ++g)
            if (!classes.isused[size_t(g)]) d -= layout.cellsizex * float(groupsize(g));
    const bool colouring = owner && owner->coloringtab > 0;
    float f;
    // Rows under 10 pixels, or a display mode other than 0, get no gene label columns, just a
    // fixed margin. Colouring by a result tab adds 12 pixels in both cases.
    if (dispmode != 0 || layout.heatsizey < 10) {
        f = colouring ? 28.0f : 16.0f;
    } else {
        const cmlabelprefs l = cmlabelpreferences();
        f = colouring ? 52.0f : 40.0f;
        if (l.showdesc) f += float(l.descwidth);
        if (l.showname) f += float(l.namewidth);
    }
    int32_t total = int32_t(d + f);
    if (dispmode == 1) total += 35;
    if (hscroll) hscroll->SetTotal(total);
    LayoutRows();
    return total;
}

// Looks up group and sample separately by x; the y is ignored. Both must be found, otherwise it
// returns false and leaves the outputs untouched. The comparisons are strict, so a point exactly
// on an edge belongs to neither neighbour. Either output pointer may be null.
bool Display3::CellAt(int32_t x, int32_t, int32_t* group, int32_t* sample) const {
    const float fx = float(x);
    int32_t g = -1, s = -1;
    for (int32_t i = 0; i < classes.nbrclass; ++i)
        if (layout.classx[size_t(i)] < fx && fx < layout.classx[size_t(i + 1)]) {
            g = i;
            break;
        }
    const int32_t m = samplecount();
    for (int32_t i = 0; i < m; ++i)
        if (layout.samplex[size_t(i)] < fx && fx < layout.samplex[size_t(i + 1)]) {
            s = i;
            break;
        }
    if (g < 0 || s < 0) return false;
    if (group) *group = g;
    if (sample) *sample = s;
    return true;
}

// Turns a gene into a table row and leaves the rest to `SelectRow`. On the master pane the row is
// the gene index itself, so a negative gene clears the selection. On a result page the first
// marker with that gene is taken, and a gene without a marker there leaves the selection as it
// was.
void Display3::SelectGene(int32_t gene, bool fromtable) {
    int32_t row = gene;
    if (ID > 0) {
        row = -1;
        for (size_t k = 0; k < markers.marks.size(); ++k)
            if (int32_t(markers.marks[k].gene) == gene) {
                row = int32_t(k);
                break;
            }
        if (row < 0) return;
    }
    SelectRow(row, fromtable);
}

// Moves table, view and gene window to one row. A negative row clears the selection; a row past
// the end is ignored and changes nothing.
void Display3::SelectRow(int32_t row, bool fromtable) {
    cmresetdevice();
    KvTable& table = ID > 0 ? static_cast<KvTable&>(*marktable) : static_cast<KvTable&>(*genetable);
    if (row < 0) {
        chipview.selectedgene = -1;
        table.SelectRow(-1);
        if (tablemode == 0) table.Draw();
        if (dispmode == 0 || dispmode == 2) DrawMarkerLabels();
        else if (dispmode == 1 && ID > 0) DrawViewArea(0);
        return;
    }
    if (ID > 0 && size_t(row) >= markers.marks.size()) return;
    if (ID == 0 && row >= GetGeneCount()) return;
    // The selection is kept as a gene, not as a row. It must be set before the drawing below,
    // because `DrawMarkerLabels` reads it to decide where to scroll.
    chipview.selectedgene = ID > 0 ? int32_t(markers.marks[size_t(row)].gene) : row;
    // If the table already stands on the row, as it may when the call comes from the table itself,
    // it is neither scrolled nor redrawn.
    if (table.GetSelectedRow() != row) {
        table.SelectRow(row);
        table.ScrollToSelection();
        if (tablemode == 0) table.Draw();
    }
    if (dispmode == 0 || dispmode == 2) {
        DrawMarkerLabels();
    } else if (dispmode == 1) {
        // In display mode 1 a choice made in the table also brings up the class block holding the
        // row; first and last are inclusive. With blocks 0..9 and 10..19, row 12 shows block 1.
        if (ID > 0 && tablemode == 0 && fromtable) {
            for (int32_t b = 0; b < markers.nbrclassifs; ++b)
                if (markers.clagrp[size_t(b)].first <= row && row <= markers.clagrp[size_t(b)].last) {
                    input.showblock(b);
                    break;
                }
        }
        DrawViewArea(0);
    }
    rawwinshowgene(chipview.selectedgene, 0);
    cmresetdevice();
}

// The selected sample is shared by the pages, so the experiment tables of all of them follow,
// including pages not visible yet. With `redraw` false just the state changes. Since an unchanged
// sample returns at once, repeating the call with `redraw` true paints nothing.
void Display3::SelectSample(int32_t sample, bool redraw) {
    if (!owner || sample == owner->selectedcol) return;
    for (int32_t i = 0; i < KvMainControl::pagecount; ++i) {
        Display3* p = owner->page(i);
        if (!p || !p->exptable) continue;
        p->exptable->SelectRow(sample);
        p->exptable->ScrollToSelection();
    }
    // Set before the drawing below, and after the tables have moved.
    owner->selectedcol = sample;
    if (!redraw) return;
    cmresetdevice();
    if (tablemode == 1) exptable->Draw();
    DrawClassBar();
    if (dispmode == 3) DrawViewArea(0);
    hostcb.repaint();
}

namespace {

// The content y of marker k's row in the marker heat map, -1 when it is
// not a marker of the page.
int32_t markerrowtop(const Display3& p, int32_t k) {
    int32_t y = 0;
    for (const cmclassblock& b : p.markers.clagrp) {
        y += 26;
        for (const cmsubblock& sb : b.subs) {
            y += 16;
            for (int32_t i = sb.first; i <= sb.last; ++i) {
                // The gap goes in front of the first separated row and so shifts that row and
                // those after it. With rows 12 high and `firstseparator` 3 in the first sub-block,
                // row 2 lies at 26 + 16 + 24 = 66 and row 3 at 78 + 5 = 83.
                if (i == sb.firstseparator) y += 5;
                if (i == k) return y;
                y += p.layout.heatsizey;
            }
        }
    }
    return -1;
}

}  // namespace

// Scrolls the selected gene's marker into sight if necessary, then redraws the whole view area,
// not just the labels. Without a matching marker the scroll position stays.
void Display3::DrawMarkerLabels() {
    if (ID == 0) {
        DrawGeneLabels();
        return;
    }
    const int32_t gene = chipview.selectedgene;
    int32_t k = -1;
    for (size_t i = 0; i < markers.marks.size(); ++i)
        if (int32_t(markers.marks[i].gene) == gene) {
            k = int32_t(i);
            break;
        }
    // A selected row out of sight comes to the middle of the map.
    if (k >= 0) {
        const int32_t top = markerrowtop(*this, k);
        const int32_t visible = layout.vframepos1 - layout.vframepos0 - 5;
        const int32_t offset = vscroll->Offset();
        // A row cut off at either edge counts as out of sight. With 300 visible pixels and offset
        // 0, a row at 500 moves the offset to 350; near the top the offset stops at 0.
        if (top >= 0 && (top < offset || top + layout.heatsizey > offset + visible))
            vscroll->SetOffset(std::max(0, top - visible / 2));
    }
    DrawViewArea(0);
}

// The master pane's counterpart of `DrawMarkerLabels`: rows have equal height, so the position is
// computed directly. Gene 100 with rows 12 high lies at 1202. In reorder mode it returns without
// drawing.
void Display3::DrawGeneLabels() {
    if (reordermode) return;
    const int32_t gene = chipview.selectedgene;
    if (gene >= 0 && gene < GetGeneCount()) {
        const int32_t top = 2 + gene * layout.heatsizey;
        const int32_t visible = layout.vframepos1 - layout.vframepos0 - 5;
        const int32_t offset = vscroll->Offset();
        if (top < offset || top + layout.heatsizey > offset + visible)
            vscroll->SetOffset(std::max(0, top - visible / 2));
    }
    DrawViewArea(0);
}
