// The curves view of a class-marker result tab: the profiles of one class
// block's markers over the sample columns, the strip of per-sample
// confidence bars under them, and the presses of that view (display3.h).
//
// Plot geometry: the profiles run between H = vframepos0 + 25 and
// B = vframepos1 - 130 around their middle, p = -(B - H) / (2 S) pixels per
// unit, S the largest absolute marker value of the shown block (curvemode
// 0) or of all blocks (curvemode 1).  The strip below spans vframepos1 - 120
// .. vframepos1.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/clusterview/view_parts.h"

namespace {



// Without an owner the page counts as drawn for the screen.
bool picture(const Display3& p) { return p.owner && p.owner->pictureflag; }

// The band's background and the sample groups' columns.
void curvesground(Display3& p, int32_t top, int32_t bottom) {
    // Paints one horizontal band; the plot and the strip below it each call this with their own
    // limits. A picture gets plain white without group colours, while the screen gets shaded edges
    // and a colour per group. Separators and the hatching of unused groups appear in both.
    const int32_t w = p.layout.width;
    if (picture(p)) {
        cmfillrect(0, top, w, bottom, 0xFFFFFF);
    } else {
        cmfillrect(0, top, w, bottom, 0xF0F0F0);
        cmfillrect(4, top, 7, bottom, 0xEBEBEB);
        cmfillrect(w - 7, top, w - 4, bottom, 0xEBEBEB);
        cmfillrect(2, top, 4, bottom, 0xE0E0E0);
        cmfillrect(w - 4, top, w - 2, bottom, 0xE0E0E0);
        cmfillrect(0, top, 2, bottom, 0xC0C0C0);
        cmfillrect(w - 2, top, w, bottom, 0xC0C0C0);
    }
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) {
        const int32_t x0 = int32_t(p.layout.classx[size_t(g)]), x1 = int32_t(p.layout.classx[size_t(g + 1)]);
        if (!picture(p)) {
            p.SetGroupColour(g);
            grrectangle(x0, top, x1 + 1, bottom);
        }
        grsetcolor(0);
        grline(x0, top, x0, bottom);
        if (!p.classes.isused[size_t(g)]) {
            grsetcolor(0x404040);
            grhatch(1, x0, top, x1 + 1, bottom, false);
        }
    }
    grsetcolor(0);
    // The loop draws the left edge of each group only, so the right edge of the last one is added
    // here.
    const int32_t end = int32_t(p.layout.classx[size_t(p.classes.nbrclass)]);
    grline(end, top, end, bottom);
}

// The sub-blocks shown: all of the block, or the chosen one.
void shownsubs(const Display3& p, size_t* first, size_t* last) {
    // The range includes both ends. Without a valid chosen index it covers the whole block. An
    // empty block still yields 0 to 0, which is why callers also test the index against
    // subs.size(). The shown block must exist, so hasblock comes first.
    const cmclassblock& b = p.markers.clagrp[size_t(p.input.curshownclagrp)];
    if (p.input.curshownsubgroup >= 0 && size_t(p.input.curshownsubgroup) < b.subs.size()) {
        *first = *last = size_t(p.input.curshownsubgroup);
    } else {
        *first = 0;
        *last = b.subs.empty() ? 0 : b.subs.size() - 1;
    }
}

// Guards the direct accesses to clagrp in this view. It also demands at least one sub-block.
bool hasblock(const Display3& p) {
    return p.markers.nbrclassifs > 0 && p.input.curshownclagrp >= 0 &&
           p.input.curshownclagrp < p.markers.nbrclassifs &&
           size_t(p.input.curshownclagrp) < p.markers.clagrp.size() &&
           !p.markers.clagrp[size_t(p.input.curshownclagrp)].subs.empty();
}

// DrawCurves asks for the scale before it knows whether a block exists, hence the clamped index. A
// result of 0 means there is no usable scale; callers then take p as 0, which puts the curves flat
// on the middle instead of dividing by zero.
float curvescale(const Display3& p) {
    const size_t block = size_t(std::clamp(p.input.curshownclagrp, 0, kv_maxpagesamples - 1));
    const float s = p.curvemode == 1 ? p.markers.marksmax : p.markers.clagrpmax[block];
    return s > 0.0f ? s : 0.0f;
}

// The arrows of the shown block's class and of its shown sub-blocks'
// further classes, above the plot.
void blockarrows(Display3& p, int32_t y, uint32_t colour) {
    const cmclassblock& b = p.markers.clagrp[size_t(p.input.curshownclagrp)];
    p.DrawClassArrows(p.markers.marks[size_t(b.first)].cls, y, colour);
    size_t f = 0, l = 0;
    shownsubs(p, &f, &l);
    for (size_t i = f; i <= l && i < b.subs.size(); ++i) {
        // The first marker of a sub-block stands for the whole sub-block here. Its further classes
        // are drawn in grey, and -1 marks an empty entry.
        const markertype& lead = p.markers.marks[size_t(b.subs[i].first)];
        for (int32_t other : {lead.cls2, lead.cls3, lead.cls4})
            if (other != -1) p.DrawClassArrows(other, y, 0x404040);
    }
}

// The arrow faces of the footer's choices: kind 1 points left, 2 right.
void arrowface(int32_t right, int32_t y, int32_t kind) {
    // The button is drawn without text and the triangle is put on top. Its right edge, y and width
    // of 20 must match arrowpress, or the visible button and the pressed area drift apart.
    grbuttonface(right, y, 20, "", grbuttonnormal, 16, 0, 0);
    if (kind == 1) grfantrianglev(right - 16, y + 2, right - 6, y + 2, 11, 0x202020);
    else grfantrianglev(right - 5, y + 2, right - 15, y + 2, 11, 0x202020);
}

bool arrowpress(int32_t right, int32_t y, int32_t kind, int32_t px, int32_t py) {
    grarrowlabel a{};
    a.kind = char(kind);
    a.colour = 0x202020;
    // The label carries the raw bytes of the arrow description, not readable text. The buffer is
    // zeroed and one byte longer than the structure, so a terminating zero is sure to follow.
    char label[sizeof a + 1] = {};
    std::memcpy(label, &a, sizeof a);
    return grbuttonpress(right, y, 20, px, py, label, 16, 0);
}

void textbox(int32_t right, int32_t y, int32_t width, const char* text) {
    const int32_t l = right - width;
    cmfillrect(l, y - 5, right, y + 11, 0xFFFFFF);
    grbevelinverse(l, y - 5, right, y + 11);
    // Clipping keeps a long class name inside the frame. It has to be reset afterwards, or later
    // drawing would be cut to this box.
    hostcb.setgrclipping(l + 2, y - 4, right - 2, y + 10);
    grsetcolor(0);
    grouttext(l + 4, y - 3, text);
    hostcb.setgrclipping(0, 0, 0, 0);
}

// The hint of a press in the curves view; shared by all pages.
char curveshint[256];

}  // namespace

// Draws the values of one marker as a line over the visible columns. The factor p is negative, so
// larger values lie higher on the screen, and negative mirrors the curve around the middle.
// CurveHit repeats this geometry, so a change here has to be made there too.
void Display3::DrawMarkerCurve(int32_t index, float p, int32_t top, int32_t bottom, uint32_t colour, bool thin,
                               bool negative, bool highlight) {
    if (markers.marksdata.empty() || index < 0 || size_t(index) >= markers.marksdata.size()) return;
    const std::vector<float>& v = markers.marksdata[size_t(index)];
    // The shorter of sample count and data length limits the loop, so a short row of values is not
    // read past its end.
    const int32_t m = std::min(samplecount(), int32_t(v.size()));
    const int32_t mid = bottom - (bottom - top) / 2;
    const int32_t c = int32_t(layout.cellwidth / 2.0f);
    // A missing value is passed on without changing its sign, since ismissing has to recognise it
    // afterwards.
    const auto value = [&](int32_t s) { return negative && !ismissing(v[size_t(s)]) ? -v[size_t(s)] : v[size_t(s)]; };
    const auto px = [&](int32_t s) { return int32_t(layout.samplex[size_t(s)]) + c; };
    const auto py = [&](int32_t s) { return mid + int32_t(value(s) * p); };
    // Reads the edge after column s, so samplex needs one entry more than there are samples.
    const auto hasw = [&](int32_t s) { return layout.samplex[size_t(s + 1)] > layout.samplex[size_t(s)]; };
    grsetcolor(colour);
    const auto segment = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // The highlighted line is drawn five times, shifted by one pixel in each direction, which
        // makes it about three pixels thick.
        if (highlight) {
            grline(x1, y1, x2, y2);
            grline(x1, y1 - 1, x2, y2 - 1);
            grline(x1, y1 + 1, x2, y2 + 1);
            grline(x1 - 1, y1, x2 - 1, y2);
            grline(x1 + 1, y1, x2 + 1, y2);
        } else if (thin) {
            grline2(x1, y1, x2, y2);
        } else {
            grline(x1, y1, x2, y2);
        }
    };
    const auto tick = [&](int32_t s) {
        const int32_t x = px(s), y = py(s);
        for (int32_t d = highlight ? -1 : 0; d <= (highlight ? 1 : 0); ++d) grline(x - 3, y + d, x + 4, y + d);
    };
    // The previous drawn column; hidden columns (zero width) never become it.
    int32_t prev = -1;
    for (int32_t s = 0; s < m; ++s) {
        if (!hasw(s)) continue;
        // Stops only when the previous column is already right of the window, so the segment that
        // crosses the edge is still drawn.
        if (prev >= 0 && px(prev) > layout.width) break;
        const bool here = !ismissing(value(s));
        const bool before = prev >= 0 && !ismissing(value(prev));
        // A segment needs two neighbouring values, so a missing one leaves a gap. Segments that
        // end left of the window are skipped.
        if (here && before && px(s) > 0) segment(px(prev), py(prev), px(s), py(s));
        // A value with no neighbour on either side belongs to no segment and would be invisible,
        // so it gets a short tick. For the values 1, missing, 2, missing, 3, 4 there are ticks at
        // the first and third columns and one segment at the end.
        if (here && !before) {
            int32_t next = s + 1;
            while (next < m && !hasw(next)) ++next;
            if (next >= m || ismissing(value(next))) tick(s);
        }
        // A visible column with a missing value does become the previous one; this is what keeps
        // the line from bridging the gap.
        prev = s;
    }
}

// Returns the marker index if the point lies on its curve and -1 if not. It walks the columns as
// DrawMarkerCurve does, skipping hidden ones and breaking at missing values.
int32_t Display3::CurveHit(int32_t marker, float p, int32_t top, int32_t bottom, bool negative, int32_t x,
                           int32_t y) const {
    if (markers.marksdata.empty() || marker < 0 || size_t(marker) >= markers.marksdata.size()) return -1;
    const std::vector<float>& v = markers.marksdata[size_t(marker)];
    const int32_t m = std::min(samplecount(), int32_t(v.size()));
    // The column offset below reads samplex[1], so at least one sample is required.
    if (m == 0) return -1;
    const int32_t mid = bottom - (bottom - top) / 2;
    const int32_t c = int32_t((layout.samplex[1] - layout.samplex[0]) / 2.0f);
    const auto value = [&](int32_t s) { return negative && !ismissing(v[size_t(s)]) ? -v[size_t(s)] : v[size_t(s)]; };
    const auto px = [&](int32_t s) { return float(int32_t(layout.samplex[size_t(s)]) + c); };
    const auto py = [&](int32_t s) { return float(mid + int32_t(value(s) * p)); };
    const auto colw = [&](int32_t s) { return layout.samplex[size_t(s + 1)] - layout.samplex[size_t(s)]; };
    int32_t prev = -1;
    for (int32_t s = 0; s < m; ++s) {
        if (!(colw(s) > 0.0f)) continue;
        if (prev >= 0 && px(prev) > float(layout.width)) break;
        const bool here = !ismissing(value(s));
        const bool before = prev >= 0 && !ismissing(value(prev));
        // Segments ending in a column of 2 pixels or less are not tested.
        if (here && before && colw(s) > 2.0f) {
            const float x1 = px(prev), x2 = px(s);
            if (float(x) >= x1 - 1.0f && float(x) <= x2 + 1.0f) {
                // Interpolates the height of the segment at x and compares vertically, with less
                // than 4 pixels allowed. From (100, 200) to (120, 180), a press at (110, 193)
                // gives t = 0.5 and height 190, which is 3 off and so a hit. The check of x2
                // against x1 avoids a division by zero.
                const float t = x2 > x1 ? std::clamp((float(x) - x1) / (x2 - x1), 0.0f, 1.0f) : 0.0f;
                const float at = py(prev) + t * (py(s) - py(prev));
                if (std::fabs(at - float(y)) < 4.0f) return marker;
            }
        }
        // The first value after a gap is also tested as a point, within a radius of 3 pixels. This
        // is how a lone value shown as a tick can be hit.
        if (here && !before) {
            const float dx = px(s) - float(x), dy = py(s) - float(y);
            if (std::sqrt(dx * dx + dy * dy) < 3.0f) return marker;
        }
        prev = s;
    }
    return -1;
}

void Display3::DrawCurves(int32_t fast) {
    const int32_t top = layout.vframepos0 + 5, bottom = layout.vframepos1 - 120;
    curvesground(*this, top, bottom);
    const int32_t m = samplecount();
    const int32_t h = layout.vframepos0 + 25, b = layout.vframepos1 - 130;
    const int32_t x0 = int32_t(layout.samplex[0]), end = int32_t(layout.samplex[size_t(m)]);
    grsetcolor(0);
    grline(x0, h, end, h);
    grline(x0, b, end, b);
    const float scale = curvescale(*this);
    // With h = 100, b = 300 and a scale of 2, p is -200 / 4 = -50. The value 2 then lands 100
    // pixels above the middle, on the upper line, and -2 on the lower one.
    const float p = scale > 0.0f ? -float(b - h) / (2.0f * scale) : 0.0f;
    // A plot of 20 pixels or less gets frame and labels but no curves; CurveAt applies the same
    // limit.
    if (hasblock(*this) && b - h > 20) {
        const cmclassblock& blk = markers.clagrp[size_t(input.curshownclagrp)];
        blockarrows(*this, h - 10, grpalette[uint32_t(markers.marks[size_t(blk.first)].cls) % 15u]);
        size_t f = 0, l = 0;
        shownsubs(*this, &f, &l);
        const bool colouring = owner && owner->coloringtab > 0;
        int32_t selected = -1;
        bool selectedneg = false;
        for (size_t i = f; i <= l && i < blk.subs.size(); ++i) {
            const cmsubblock& sb = blk.subs[i];
            // Fast drawing and sub-blocks of more than 20 markers use the thin line.
            const bool thin = fast != 0 || sb.last - sb.first + 1 > 20;
            for (int32_t k = sb.first; k <= sb.last; ++k) {
                const markertype& mk = markers.marks[size_t(k)];
                if (mk.couple && !controls.showaddmarkerscb->checked) continue;
                // The selected marker is held back and drawn after the loop, so that no other
                // curve covers it. If several shown markers belong to that gene, the last one is
                // highlighted.
                if (int32_t(mk.gene) == chipview.selectedgene) {
                    selected = k;
                    selectedneg = mk.negative != 0;
                    continue;
                }
                uint32_t colour;
                if (colouring) {
                    // A gene beyond the colour table is treated like one without a colour and
                    // drawn in black.
                    const int8_t gc = mk.gene < owner->genecolor.size() ? owner->genecolor[mk.gene] : int8_t(-1);
                    colour = gc >= 0 ? grpalette[uint32_t(gc) % 15u] : 0;
                } else {
                    // Without gene colours the curves of one sub-block share a palette colour,
                    // which repeats after 15 sub-blocks.
                    colour = mk.couple ? 0x404040 : grpalette[uint32_t(i + 1) % 15u];
                }
                DrawMarkerCurve(k, p, h, b, colour, thin, mk.negative != 0, false);
            }
        }
        if (selected >= 0) DrawMarkerCurve(selected, p, h, b, 0xFFFF00, false, selectedneg, true);
    }
    // The zero line with its ticks at the column bounds.
    const int32_t mid = b - (b - h) / 2;
    grsetcolor(0);
    grline(x0, mid, end, mid);
    if (x0 > 5) grfantriangleh(x0, h - 6, x0, h, 7, 0);
    if (end < layout.width) grfantrianglev(end + 6, mid, end, mid, 7, 0);
    // Runs up to and including m, because the right edge of the last column needs a tick as well.
    for (int32_t s = 0; s <= m; ++s) {
        const int32_t x = int32_t(layout.samplex[size_t(s)]);
        grline(x, mid - 3, x, mid + 4);
    }
    char text[48];
    grsetcolor(0);
    grouttext(end + 10, mid - 7, "0.0");
    std::snprintf(text, sizeof text, "%.3f", double(scale));
    grouttext(end + 10, h - 3, text);
    grouttext(end + 10, b - 13, "-");
    grouttext(end + 20, b - 13, text);
    // Hidden samples under a translucent red.
    for (int32_t s = 0; s < m; ++s) {
        if (ispersonvisible[size_t(s)]) continue;
        grsetcolor(0x0000FF);
        grsetfill(grfillhalf, 0x0000FF);
        grrectangle(int32_t(layout.samplex[size_t(s)]), h, int32_t(layout.samplex[size_t(s + 1)]), b);
    }
    // Puts the fill back to solid, so that the half fill does not carry over into later drawing.
    grsetfill(grfillsolid, 0);
}

void Display3::DrawCurvesFooter() {
    const int32_t top = layout.vframepos1 - 120, bottom = layout.vframepos1;
    curvesground(*this, top, bottom);
    grsetcolor(0);
    grline(0, layout.vframepos1 - 120, layout.width, layout.vframepos1 - 120);
    grline(0, layout.vframepos1 - 100, layout.width, layout.vframepos1 - 100);
    const int32_t m = samplecount();
    const int32_t end = int32_t(layout.samplex[size_t(m)]);
    // Without a positive value there are no bars and no "Max" text, but the buttons below are
    // still drawn.
    if (run.maxvalidation > 0.0f) {
        for (int32_t g = 0; g < classes.nbrclass; ++g) {
            const int32_t gx0 = int32_t(layout.classx[size_t(g)]), gx1 = int32_t(layout.classx[size_t(g + 1)]);
            // Unused groups, and hidden samples further down, show only two grey lines at the
            // upper and lower limits of the bars.
            if (!classes.isused[size_t(g)]) {
                grsetcolor(0xB0B0B0);
                grline(gx0, layout.vframepos1 - 90, gx1, layout.vframepos1 - 90);
                grline(gx0, layout.vframepos1 - 10, gx1, layout.vframepos1 - 10);
                continue;
            }
            for (int32_t s = classes.begclass[size_t(g)]; s < classes.begclass[size_t(g + 1)] && s < m; ++s) {
                const int32_t a = int32_t(layout.samplex[size_t(s)]), z = int32_t(layout.samplex[size_t(s + 1)]);
                if (z < 0 || a > layout.width) continue;
                if (!ispersonvisible[size_t(s)]) {
                    grsetcolor(0xB0B0B0);
                    grline(a, layout.vframepos1 - 90, z + 1, layout.vframepos1 - 90);
                    grline(a, layout.vframepos1 - 10, z + 1, layout.vframepos1 - 10);
                    continue;
                }
                const double v = run.validationval[size_t(s)];
                // A negative value gets neither bar nor frame.
                if (v < 0.0) continue;
                const bool right = run.validationtag[size_t(s)] == 1;
                grsetcolor(right ? 0x007F00 : 0x00007F);
                grsetfill(grfillsolid, right ? 0x00B000 : 0x0000FF);
                // The value 1.0 fills the full 80 pixels. A value of 0.75 gives a bar of 60, from
                // vframepos1 - 70 down to vframepos1 - 10. The black frame drawn next shows the
                // full height for comparison.
                grrectangle(a, layout.vframepos1 - 10 - int32_t(80.0 * v), z + 1, layout.vframepos1 - 10);
                grsetcolor(0);
                grline(a, layout.vframepos1 - 90, z, layout.vframepos1 - 90);
                grline(z, layout.vframepos1 - 90, z, layout.vframepos1 - 10);
                grline(z, layout.vframepos1 - 10, a, layout.vframepos1 - 10);
                grline(a, layout.vframepos1 - 10, a, layout.vframepos1 - 90);
            }
        }
        if (end < layout.width) {
            char text[48];
            std::snprintf(text, sizeof text, "Max %.2f %%", double(run.maxvalidation) * 100.0);
            grsetcolor(0);
            grouttext(end + 5, layout.vframepos1 - 58, text);
        }
    }
    const int32_t y = layout.vframepos1 - 113;
    // The positions of these buttons and of the arrows below are repeated in CurvesMouseDown and
    // have to be changed in both places.
    grbuttonface(49, y, 45, "  Full", curvemode == 0 ? grbuttondefault : grbuttonnormal, 16, 0, 0);
    grbuttonface(99, y, 45, "Normal", curvemode == 1 ? grbuttondefault : grbuttonnormal, 16, 0, 0);
    if (hasblock(*this)) {
        const cmclassblock& blk = markers.clagrp[size_t(input.curshownclagrp)];
        arrowface(150, y, 1);
        // ClassLabel returns a shared buffer, so the text is drawn at once and not kept.
        textbox(252, y, 100, ClassLabel(markers.marks[size_t(blk.first)].cls));
        arrowface(274, y, 2);
        if (blk.subs.size() >= 2) {
            grsetcolor(0);
            grouttext(290, y - 3, "Sub groups");
            // The same text one pixel further right makes it look bold.
            grouttext(291, y - 3, "Sub groups");
            arrowface(370, y, 1);
            char text[64];
            if (input.curshownsubgroup >= 0 && size_t(input.curshownsubgroup) < blk.subs.size()) {
                const cmsubblock& sb = blk.subs[size_t(input.curshownsubgroup)];
                // The index is shown counting from 1, and the size includes both ends: markers 10
                // to 16 of the second sub-block read "Sub 2 Size 7".
                std::snprintf(text, sizeof text, "Sub %d Size %d", input.curshownsubgroup + 1, sb.last - sb.first + 1);
            } else {
                std::snprintf(text, sizeof text, "All");
            }
            textbox(472, y, 100, text);
            arrowface(494, y, 2);
            // The strip moves with the splitter, so the box is placed again before it is drawn.
            controls.showaddmarkerscb->y = layout.vframepos1 - 119 + 1;
            controls.showaddmarkerscb->Draw();
        }
    }
    grbuttonface(16, layout.vframepos1 + 5, 16, "", layout.maxminstate == 1 ? grbuttondefault : grbuttonnormal,
                 16, 0, 0);
    grbuttonface(31, layout.vframepos1 + 5, 16, "", layout.maxminstate == 2 ? grbuttondefault : grbuttonnormal,
                 16, 0, 0);
    grfantriangleh(8, layout.vframepos1 + 12, 8, layout.vframepos1 + 4, 9, 0x202020);
    grfantriangleh(23, layout.vframepos1 + 3, 23, layout.vframepos1 + 11, 9, 0x202020);
    DrawScrollCorner();
}

// Returns the index of the first shown marker whose curve lies under the point, or -1. Where
// curves overlap, the lower index wins. It also draws the frame lines and class arrows again, so
// it is more than a query and needs a device ready for drawing.
int32_t Display3::CurveAt(int32_t x, int32_t y) {
    const int32_t h = layout.vframepos0 + 25, b = layout.vframepos1 - 130;
    const int32_t m = samplecount();
    grsetcolor(0);
    grline(int32_t(layout.samplex[0]), h, int32_t(layout.samplex[size_t(m)]), h);
    grline(int32_t(layout.samplex[0]), b, int32_t(layout.samplex[size_t(m)]), b);
    if (!hasblock(*this)) return -1;
    blockarrows(*this, h - 10, grpalette[uint32_t(input.curshownclagrp) % 15u]);
    if (b - h <= 20) return -1;
    const float scale = curvescale(*this);
    // Must be the factor DrawCurves used, or the hits would not lie on the visible curves.
    const float p = scale > 0.0f ? -float(b - h) / (2.0f * scale) : 0.0f;
    const cmclassblock& blk = markers.clagrp[size_t(input.curshownclagrp)];
    size_t f = 0, l = 0;
    shownsubs(*this, &f, &l);
    for (size_t i = f; i <= l && i < blk.subs.size(); ++i)
        for (int32_t k = blk.subs[i].first; k <= blk.subs[i].last; ++k) {
            const markertype& mk = markers.marks[size_t(k)];
            // Markers left out of the drawing must not be hit either.
            if (mk.couple && !controls.showaddmarkerscb->checked) continue;
            if (CurveHit(k, p, h, b, mk.negative != 0, x, y) >= 0) return k;
        }
    return -1;
}

// Tries the strip's controls first, then the curves and bars, and leaves the rest to the scroll
// bar. The result is a hint text in curveshint, which the next hint overwrites, or nullptr.
const char* Display3::CurvesMouseDown(int32_t x, int32_t y) {
    const int32_t by = layout.vframepos1 - 113;
    const auto redraw = [this] {
        cmresetdevice();
        DrawViewArea(0);
        hostcb.repaint();
    };
    if (grbuttonpress(49, by, 45, x, y, "  Full", 16, 0)) {
        curvemode = 0;
        redraw();
        return nullptr;
    }
    if (grbuttonpress(99, by, 45, x, y, "Normal", 16, 0)) {
        curvemode = 1;
        redraw();
        return nullptr;
    }
    if (markers.nbrclassifs > 0) {
        if (arrowpress(150, by, 1, x, y)) {
            // The choice wraps at both ends: with four blocks, left from block 0 goes to block 3,
            // and right from block 3 goes to block 0.
            input.showblock(input.curshownclagrp <= 0 ? markers.nbrclassifs - 1 : input.curshownclagrp - 1);
            redraw();
            return nullptr;
        }
        if (arrowpress(274, by, 2, x, y)) {
            input.showblock(input.curshownclagrp + 1 >= markers.nbrclassifs ? 0 : input.curshownclagrp + 1);
            redraw();
            return nullptr;
        }
    }
    if (hasblock(*this)) {
        const int32_t subs = int32_t(markers.clagrp[size_t(input.curshownclagrp)].subs.size());
        if (subs > 1) {
            if (arrowpress(370, by, 1, x, y)) {
                // The cycle has one extra stop at -1, which stands for the whole block. With three
                // sub-blocks, going left runs 0, -1, 2, 1, 0, and going right from 2 leads to -1
                // and then 0.
                input.curshownsubgroup = input.curshownsubgroup - 1 < -1 ? subs - 1 : input.curshownsubgroup - 1;
                redraw();
                return nullptr;
            }
            if (arrowpress(494, by, 2, x, y)) {
                input.curshownsubgroup = input.curshownsubgroup + 1 >= subs ? -1 : input.curshownsubgroup + 1;
                redraw();
                return nullptr;
            }
            if (controls.showaddmarkerscb->Click(x, y)) {
                redraw();
                return nullptr;
            }
        }
    }
    // The splitter buttons as in the heat map.
    if (x < 40 && layout.vframepos1 < y && y < layout.vframepos1 + 16) return nullptr;
    // Covers the plot and the bars. The row of controls between them is left out, so a press that
    // misses its buttons does not select a sample.
    if ((layout.vframepos1 - 100 < y && y < layout.vframepos1 - 16) || y < layout.vframepos1 - 120) {
        const int32_t k = CurveAt(x, y);
        if (k < 0) {
            // A press beside the curves drops the marker selection first, even if CellAt then
            // finds no sample there.
            SelectRow(-1, false);
            hostcb.repaint();
            int32_t g = -1, s = -1;
            if (!CellAt(x, y, &g, &s)) return nullptr;
            // The sample is counted from 1 in the text, its name is cut to 50 characters, and a
            // value of 0.75 reads 75.00%.
            std::snprintf(curveshint, sizeof curveshint, "Sample (%d) %.50s\n  Confidence %.2f%%", s + 1,
                          tabattribname[size_t(s)].c_str(), 100.0 * run.validationval[size_t(s)]);
            SelectSample(s, true);
            SelectClassShown(g);
            hostcb.repaint();
            return curveshint;
        }
        SelectRow(k, false);
        const markertype& mk = markers.marks[size_t(k)];
        // The gene index may lie beyond the matrix, and the object, its name or its description
        // may be null; the hint then shows empty lines.
        const objdatatype* o = mk.gene < curmatrix.objdata.size() ? curmatrix.objdata[mk.gene] : nullptr;
        std::snprintf(curveshint, sizeof curveshint, "%.50s\n%.50s", o && o->name ? o->name : "",
                      o && o->description ? o->description : "");
        hostcb.repaint();
        return curveshint;
    }
    HScrollClick(x, y);
    return nullptr;
}
