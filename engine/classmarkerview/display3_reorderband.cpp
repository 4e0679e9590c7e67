// The reorder band of the master pane (display3.h): the sample groups in
// their present order along the top, in the pending order along the
// bottom, joined by connectors; a group being dragged floats at the
// pointer with guide lines to the slot where it would land (`dropgroup`).
#include <algorithm>

#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/display3_paint.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"

namespace {


// Sets the pen to 0 before the outline, so the frame doesn't depend on the colour left by earlier
// drawing. The pen is still 0 on return, which is why the connector code sets its own colour
// afterwards.
void box(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
    grsetcolor(0);
    grsetfill(grfillsolid, colour);
    grrectangle(l, t, r, b);
    grbevel(l, t, r, b);
}

// Colours repeat after fifteen groups: group 16 gets entry 1, like group 1. The unsigned cast
// keeps the index within 0..14 even for a negative g.
uint32_t groupcolour(int32_t g) { return grpalette[uint32_t(g) % 15u]; }

}  // namespace

// Paints the band from back to front and, during a drag, also works out the landing slot:
// `input.dropgroup` is written here as a side effect of drawing, so it is as fresh as the last
// call with a pointer position. With `dragging` set and x at -1 neither the floating box nor the
// button bar is painted, and `dropgroup` keeps its old value.
void Display3::DrawReorderBand(bool dragging, int32_t x, int32_t y) {
    const int32_t t = layout.vframepos0, v = layout.vframepos1;
    // The band's clip reaches to v + 16 so that it includes the splitter row under the frame. It
    // is a lambda because the group names set a narrower clip of their own, and the band's clip
    // has to be put back after each of them.
    const auto clipband = [&] { hostcb.setgrclipping(0, t + 5, layout.width, v + 16); };
    clipband();
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    // 2.
    cmfillrect(0, t + 5, layout.width, v - 21, 0xF0F0F0);
    cmfillrect(4, t + 5, 7, v - 21, 0xEBEBEB);
    cmfillrect(2, t + 5, 4, v - 21, 0xE0E0E0);
    cmfillrect(0, t + 5, 2, v - 21, 0xC0C0C0);
    // 3. The present order.
    for (int32_t g = 0; g < classes.nbrclass; ++g) {
        // samplex holds column edges, so a group spans from the edge of its first sample to the
        // edge of the next group's first sample. This reads begclass at nbrclass for the last
        // group, so that end entry must exist.
        const int32_t x0 = int32_t(layout.samplex[size_t(classes.begclass[size_t(g)])]);
        const int32_t x1 = int32_t(layout.samplex[size_t(classes.begclass[size_t(g + 1)])]);
        // A group wholly left of the view is skipped, but one starting right of it ends the loop,
        // as the groups run from left to right and later ones lie further out.
        if (x1 < 0) continue;
        if (x0 > layout.width) break;
        grsetcolor(0);
        grline(x0, t + 5, x0 + 3, t + 8);
        grline(x1, t + 5, x1 - 3, t + 8);
        box(x0 + 3, t + 8, x1 - 3, t + 24, groupcolour(g));
        // The name needs a group wider than 30 pixels. Its clip ends inside the box, so a long
        // name is cut off there and doesn't run into the neighbour.
        if (x1 - x0 > 30) {
            hostcb.setgrclipping(x0 + 5, t + 8, x1 - 6, t + 24);
            grhalotext(x0 + 6, t + 12, classes.classname[size_t(g)].c_str(), false);
            clipband();
        }
    }
    // 4. The pending order; a dragged group leaves its slot.
    int32_t s = 0, c = 0;
    // s counts the samples already placed in the pending order and turns a group's rank into
    // column edges. With sizes 3, 2 and 4 the groups start at columns 0, 3 and 5.
    for (int32_t k = 0; k < classes.nbrclass; ++k) {
        const int32_t g = grouporder[size_t(k)];
        const int32_t n = groupsize(g);
        const int32_t x0 = int32_t(layout.samplex[size_t(s)]), x1 = int32_t(layout.samplex[size_t(s + n)]);
        if (dragging && g == input.draggroup) {
            // c is the width of the floating box, the slot less 3 pixels on both sides: edges 100
            // and 180 give 74. Leaving s unchanged makes the later groups close the gap. c stays 0
            // if `draggroup` isn't in the order.
            c = (x1 - 3) - (x0 + 3);
            continue;
        }
        if (IsGroupReordered(g)) {
            grsetcolor(0);
            grsetfill(grfillsolid, 0x0000FF);
            grrectangle(x0 + 3, v - 64, x0 + 16, v - 50);
            grhalotext(x0 + 5, v - 61, "R", false);
        }
        box(x0 + 3, v - 50, x1 - 3, v - 34, groupcolour(g));
        const uint32_t colour = groupcolour(g);
        // mp is the group's centre in the present order and mb its centre in the pending one. The
        // connector drops straight from mp, slants across to mb between t + 44 and v - 72, then
        // drops to the lower box. A group that hasn't moved gets a vertical connector.
        const int32_t mp = int32_t((layout.samplex[size_t(classes.begclass[size_t(g)])] +
                                    layout.samplex[size_t(classes.begclass[size_t(g + 1)])]) /
                                   2);
        const int32_t mb = (x0 + x1) / 2;
        cmfillrect(mp - 1, t + 24, mp + 1, t + 44, colour);
        cmfillrect(mb - 1, v - 72, mb + 1, v - 52, colour);
        grsetcolor(colour);
        grline2(mb - 1, v - 72, mp - 1, t + 44);
        grline2(mb, v - 72, mp, t + 44);
        grfantriangleh(mb, v - 51, mb, v - 59, 16, colour);
        if (x1 - x0 > 30) {
            hostcb.setgrclipping(x0 + 5, v - 50, x1 - 6, v - 34);
            grhalotext(x0 + 6, v - 46, classes.classname[size_t(g)].c_str(), false);
            clipband();
        }
        s += n;
    }
    // 5. The floating box and its landing slot.
    if (dragging && x != -1) {
        input.dropgroup = -1;
        int32_t fy = y;
        // Keeps the floating box, 8 pixels up and down from fy, above the lower row: with v = 300
        // a pointer at y = 270 gives fy = 264 and a box bottom of 272. The upper limit is applied
        // second, so it wins when the band is too low for both.
        if (v - 28 < y + 8) fy = v - 36;
        fy = std::max(fy, t + 20);
        // Centres the box on the pointer; e is its left edge.
        const int32_t e = x - (c >> 1);
        int32_t landing = -1;
        s = 0;
        // Walks the same closed-up layout as the drawing loop above, without the dragged group, so
        // the slot found matches what is on screen. k still counts the dragged group's rank: with
        // order 0, 1, 2 and group 0 dragged, a pointer over group 2 gives `dropgroup` 2.
        for (int32_t k = 0; k < classes.nbrclass; ++k) {
            const int32_t g = grouporder[size_t(k)];
            if (g == input.draggroup) continue;
            const int32_t n = groupsize(g);
            const float xs = layout.samplex[size_t(s)], xe = layout.samplex[size_t(s + n)];
            if (xs < float(x) && float(x) < xe) {
                input.dropgroup = k;
                landing = int32_t(xs);
                break;
            }
            s += n;
        }
        // If no slot was hit, s is now the end of the remaining groups. A pointer beyond it means
        // "after the last group", stored as nbrclass. Left of the first column `dropgroup` stays
        // -1: the box is still drawn, but without guide lines.
        if (input.dropgroup == -1 && float(x) > layout.samplex[size_t(s)]) {
            input.dropgroup = classes.nbrclass;
            landing = int32_t(layout.samplex[size_t(s)]);
        }
        if (input.dropgroup != -1) {
            grsetcolor(0x0000FF);
            grline(landing - 1, v - 34, landing - 1, fy);
            grline(landing, v - 34, landing, fy);
            grline(landing - 1, fy, e, fy);
            grline(landing - 1, fy + 1, e, fy + 1);
            // The second guide runs from the selected group's present box to the floating one. The
            // range test protects the reads of begclass at selclass and selclass + 1.
            if (classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
                const int32_t m = int32_t((layout.samplex[size_t(classes.begclass[size_t(classes.selclass)])] +
                                           layout.samplex[size_t(classes.begclass[size_t(classes.selclass + 1)])]) /
                                          2);
                grline(m - 1, t + 24, m - 1, fy);
                grline(m, t + 24, m, fy);
                grline(m - 1, fy, e, fy);
                grline(m - 1, fy + 1, e, fy + 1);
            }
        }
        grsetcolor(0);
        // The shadow is the box's own rectangle moved by 4 pixels both ways. It has to be painted
        // before the box, which then covers all but its right and lower rim.
        grsetfill(grfillhalf, 0);
        grrectangle(e + 4, fy - 4, e + c + 4, fy + 12);
        box(e, fy - 8, e + c, fy + 8, groupcolour(std::max(input.draggroup, 0)));
        if (c > 30 && classes.selclass >= 0 && classes.selclass < classes.nbrclass) {
            hostcb.setgrclipping(e + 2, fy - 8, e + c - 3, fy + 8);
            grhalotext(e + 3, fy - 4, classes.classname[size_t(classes.selclass)].c_str(), false);
            clipband();
        }
    } else if (!dragging) {
        // 6. The button bar and the splitter row.
        grsetcolor(0x303030);
        grgradientpanel(0, v - 20, layout.width, v, 0);
        grsetcolor(0x404040);
        grline(0, v - 21, layout.width, v - 21);
        // The two button faces reflect `canapplyorder` and `canresetorder`; nothing is decided
        // here.
        grbuttonface(100, v - 13, 90, " Apply Changes", controls.canapplyorder ? grbuttonnormal : grbuttondisabled, 16,
                     0, 0);
        grbuttonface(210, v - 13, 90, "Reset Position", controls.canresetorder ? grbuttonnormal : grbuttondisabled, 16,
                     0, 0);
        grsetcolor(0x303030);
        grgradientpanel(layout.width - 16, v, layout.width, v + 16, 0);
        grgradientpanel(0, v, 42, v + 16, 0);
        grbuttonface(16, v + 5, 16, " ", layout.maxminstate == 1 ? grbuttondefault : grbuttonnormal, 16, 0, 0);
        grfantriangleh(8, v + 12, 8, v + 4, 9, 0x202020);
        grbuttonface(31, v + 5, 16, " ", layout.maxminstate == 2 ? grbuttondefault : grbuttonnormal, 16, 0, 0);
        grfantriangleh(23, v + 3, 23, v + 11, 9, 0x202020);
        hscroll->Draw();
        DrawScrollCorner();
    }
    // Replaces the band's clip, so that later drawing elsewhere in the window isn't confined to
    // it.
    hostcb.setgrclipping(0, 0, 0, 0);
}
