// Window 0 of the clustering result window (view_events_parts.h): presses,
// drags, wheel, keys and hints of its header, footer, heat-map panes and
// 2D/3D scene.
#include "engine/clusterview/view_events_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/view_background.h"
#include "engine/clusterview/view_selection.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/timerclock.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace viewevents {

// Set by the press, or by clusterwindowok4drag for the gene table, read by each heat-map drag step
// and cleared by the drop. The 2D and 3D views leave it at 0 and go by the start point, the colour
// strip and `dragkind`.
int32_t dragmode = 0;
// Counts the camera drag steps. It is also the write position in `frameticks`, taken modulo 10.
int32_t dragsteps = 0;

namespace {

constexpr float pi = 3.1415927f;

int32_t dragkind = 0;  // 3D: 0 rotate, 1 move centre, 2 perspective
// Ring of the draw times of the last ten rotation frames, in ticks of 1/60 second.
uint32_t frameticks[10] = {};
// The view as it was at the press. Drag steps add the whole mouse offset to this copy, not to the
// current view, so rounding and snapping do not pile up from step to step.
struct cameracopy {
    float teta1, teta2, teta3, deltax, deltay, perspec;
} camera{};
// Gene picking in the scene: the last click's time and place.
int64_t lastpick = -1000;
// Start values that the first click cannot match, so that it never counts as the second of a pair.
int32_t lastpickx = -100, lastpicky = -100;

// Milliseconds to ticks of 1/60 second: 500 ms give 30 ticks, the limit used for a second click.
int64_t ticksnow() { return timerclock::now() * 60 / 1000; }

// ---- mouse down ---------------------------------------------------------------------

intptr_t heatmousedown(chipindi* indi, int32_t x, int32_t y) {
    // The areas are asked in a fixed order and the first one that takes the press ends the search:
    // colour strip, gene scroll bar, profile panel, gene table, cluster panels, then the
    // separators.
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (cs) {
        const int32_t r = cs->MouseDown(x, y, indi);
        if (r) {
            // Result 2 also calls for the gene table to be placed again, which has to happen
            // before the panes are drawn.
            if (r == 2) placegenetable();
            drawmainpanes(indi, false);
            hostcb.repaint();
            return 0;
        }
    }
    if (resultparts.genescroll && resultparts.genescroll->Click(x, y)) {
        drawpanels(indi, false);
        hostcb.repaint();
        return 0;
    }
    std::string text;
    if (profilepanelclick(indi, x, y, &text)) return hint(text);
    if (KvZMTable* t = resultparts.genetable.get()) {
        int32_t row = -1;
        switch (t->MouseDown(x, y, &row)) {
        case kvtableheader:
            t->Draw();
            hostcb.repaint();
            return 0;
        case kvtableborder:
            // Nothing is drawn yet. Mode 3 hands the following drag steps to the table.
            dragmode = 3;
            return 0;
        case kvtablescrolled:
            hostcb.repaint();
            return 0;
        case kvtablerow:
        case kvtabledouble:
            // The selection is kept as a gene number, not as a row, so the row is translated here.
            // Without a selected row the old gene stays.
            if (t->selectedrow >= 0) chipview.selectedgene = t->RowGene(t->selectedrow);
            drawmainpanes(indi, false);
            hostcb.repaint();
            return 0;
        default:
            break;
        }
    }
    int32_t cluster = -1, gene = -1;
    if (clusterpanelhit(indi, x, y, &cluster, &gene)) {
        // The header is refreshed only when selectcluster reports true. The gene selection and the
        // redraw below happen in either case.
        if (selectcluster(indi, cluster)) {
            if (resultparts.header) {
                resultparts.header->ShowCurrentCluster(indi, true);
                resultparts.header->DrawStrip(indi, false);
            }
        }
        selectgene(indi, gene);
        drawpanels(indi, false);
        drawsidepanes(indi, false);
        hostcb.repaint();
        // A second click on the gene within half a second: its raw values.
        const int64_t now = ticksnow();
        // Both clicks must lie less than 3 pixels apart in x and in y. The gene itself is not
        // compared, and the second click has already selected its own gene above.
        if (now - lastpick < 30 && std::abs(x - lastpickx) < 3 && std::abs(y - lastpicky) < 3)
            hostcb.winstate(kv_winrawdata, 1, 1);
        // The click is stored even when it completed a pair, so a third quick click pairs with the
        // second one.
        lastpick = now;
        lastpickx = x;
        lastpicky = y;
        return hint(genehint(indi, gene));
    }
    // The separators come last, so a gene hit in the cluster panels wins over a separator at the
    // same point.
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    if (onvseparator(x, y)) {
        dragmode = 1;
        return hint("Drag to move separator");
    }
    if (onhseparator(x, y)) {
        dragmode = 2;
        return hint("Drag to move separator");
    }
    // The corner box lies right of the vertical and above the horizontal separator. With W = 300
    // and S = 400 it covers x 306..324 and y 381..399.
    if (x >= W + 6 && x <= W + 24 && y >= S - 19 && y <= S - 1) dragmode = 4;
    return 0;
}

// Order of the tests: rotation pane (3D only), colour strip, hulls (3D only), then genes. Each one
// that takes the press returns.
intptr_t scenemousedown(chipindi* indi, int32_t x, int32_t y) {
    const int32_t H = header();
    if (chipview.mode2d == 2) {
        const int32_t open = chipview.stripmovevisible ? 1 : 0;
        // The toggle is 19 pixels wide while the pane is closed and 159 while it is open, so with
        // an open pane its whole title row closes it. clusterwindowhint repeats these rectangles
        // and must change with them.
        if (x >= 1 && x <= open * 140 + 19 && y >= H + 1 && y <= H + 19) {
            chipview.stripmovevisible = open ? 0 : 1;
            if (chipview.stripmovevisible)
                drawrotationpane(true, 0, 0);
            else
                redrawscene(indi, false);
            hostcb.repaint();
            return 0;
        }
        if (open && y >= H + 22 && y <= H + 48) {
            // Four buttons 40 pixels apart, each 29 wide: x 7..35, 47..75, 87..115 and 127..155. A
            // press in a gap matches none of them and goes on to the tests below.
            for (int32_t i = 0; i < 4; ++i) {
                if (x < 40 * i + 7 || x > 40 * i + 35) continue;
                // One press plays eight steps of pi/32, a turn of 45 degrees in all, and draws
                // each step before returning. The last step is drawn with `rotationbutton` already
                // 0, so the final picture carries no active button.
                for (int32_t step = 0; step < 8; ++step) {
                    clusterdisplay.rotationbutton = step < 7 ? i + 1 : 0;
                    clusterdisplay.rotationstep = step;
                    // The first two buttons change `teta1`, the last two `teta2`. Even buttons
                    // turn negative, odd ones positive.
                    float& angle = i < 2 ? chipview.teta1 : chipview.teta2;
                    angle += (i % 2 == 0 ? -1.0f : 1.0f) * pi / 32.0f;
                    resetclusterhull();
                    chipgraphdisplay(indi);
                    hostcb.repaint();
                }
                clusterdisplay.rotationbutton = 0;
                return 0;
            }
        }
    }
    if (ColorScheme* cs = chipprepared.colorschemes.get(); cs && cs->MouseDown(x, y, indi)) {
        requestfullredraw(indi);
        return 0;
    }
    // Hulls are tested before genes. While hulls are shown, a gene that lies under one cannot be
    // picked by a click.
    if (chipview.mode2d == 2 && chipview.showhulls && y > H) {
        const int32_t g = hullat(x, y);
        // The hull's number is used as an index into `groups`, so it has to stay below
        // `groupcapacity`.
        if (g >= 0 && indi->groups && uint32_t(g) < indi->groupcapacity) {
            selectcluster(indi, g);
            if (resultparts.header) {
                resultparts.header->ShowCurrentCluster(indi, true);
                resultparts.header->DrawStrip(indi, false);
            }
            hostcb.repaint();
            char text[96];
            std::snprintf(text, sizeof text, " Grp %d \n Size %u ", g, indi->groups[g].count);
            return hint(text);
        }
    }
    const int32_t gene = geneat(indi, x, y);
    if (gene < 0) return 0;
    rawwinshowgene(gene, 0);
    // `groupof` may be null before any assignment, hence the test. A gene without a group carries
    // a number of at least `groupcapacity`.
    if (curmatrix.nbrmeasures > 2 && indi->groupof) selectcluster(indi, int32_t(indi->groupof[gene]));
    const int64_t now = ticksnow();
    // Same pair test as in the heat map, with the same stored click, but the rightmost 16 pixels
    // never open the raw values.
    if (now - lastpick < 30 && std::abs(x - lastpickx) < 3 && std::abs(y - lastpicky) < 3 &&
        x < resultlayout.drawwidth - 16)
        hostcb.winstate(kv_winrawdata, 1, 1);
    lastpick = now;
    lastpickx = x;
    lastpicky = y;
    if (resultparts.header) {
        resultparts.header->ShowCurrentCluster(indi, true);
        resultparts.header->DrawStrip(indi, false);
    }
    hostcb.repaint();
    return hint(genehint(indi, gene));
}

// ---- drags -------------------------------------------------------------------------

void separatordrag(chipindi* indi, int32_t x, int32_t y, bool drop) {
    // The inner max keeps the bounds of std::clamp in order, since a lower bound above the upper
    // one is undefined. A height of 800 allows 180..700; a height of 250 would give 180..150 and
    // is held at 180.
    const int32_t h = resultlayout.drawheight;
    // The drag's own limits, then the layout's, so that the next layout
    // keeps the separator where the user left it.
    auto clampy = [&](int32_t v) { return clampsplity(std::clamp(v, 180, std::max(180, h - 100)), h); };
    if (dragmode == 1 || dragmode == 4) {
        // The offsets undo the place of the corner box beside the separators: a grab at y = S - 10
        // gives S again and does not make the horizontal separator jump.
        resultlayout.splitx = int16_t(std::clamp(dragmode == 4 ? x - 10 : x, 100, 500));
        if (dragmode == 4) {
            resultlayout.splity = int16_t(clampy(y + 10));
            // Moving the horizontal separator by hand ends the enlarged profile state. A drag of
            // the vertical one alone leaves it.
            clusterwindow.profileenlarge = 0;
        }
        // The table is placed after the separators have their new values and before anything is
        // drawn from them. Steps draw in fast mode, the drop draws in full.
        placegenetable();
        drawpanels(indi, !drop);
        drawsidepanes(indi, !drop);
    } else if (dragmode == 2) {
        // Only the height changes here, so the cluster panels are not drawn again.
        resultlayout.splity = int16_t(clampy(y));
        clusterwindow.profileenlarge = 0;
        placegenetable();
        drawsidepanes(indi, !drop);
    }
}

// Writes on top of the picture, so it has to follow redrawscene, which would otherwise paint over
// it. The second line is always black.
void camerastatus(const char* line1, const char* line2, uint32_t colour) {
    grsetcolor(colour);
    grouttext(10, resultlayout.drawheight - 38, line1);
    if (line2) {
        grsetcolor(0x000000);
        grouttext(10, resultlayout.drawheight - 52, line2);
    }
}

void cameradrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    char text[200];
    if (dragkind == 0) {
        // pi/360 is half a degree per pixel: 180 pixels to the right add 90 degrees to `teta2`.
        chipview.teta2 = camera.teta2 + float(x - x0) * pi / 360.0f;
        chipview.teta1 = camera.teta1 + float(y - y0) * pi / 360.0f;
        redrawscene(indi, true);
        // Read after the redraw, so that it holds the time of the frame just drawn.
        frameticks[dragsteps % 10] = clusterdisplay.drawticks;
        // Until ten steps are done the ring still holds zeros or times of an earlier drag, so no
        // rate is shown.
        if (dragsteps < 10) {
            std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective.");
        } else {
            // Ten frames in `sum` ticks of 1/60 second make 600 / sum frames per second: a sum of
            // 20 shows 30.00. The max avoids a division by zero when all frames took less than a
            // tick.
            uint32_t sum = 0;
            for (uint32_t t : frameticks) sum += t;
            std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective. (%.2f frames per second)",
                          600.0 / double(std::max<uint32_t>(sum, 1)));
        }
        camerastatus(text, "Shift + Alt: Full Repaint", 0x000000);
    } else if (dragkind == 1) {
        float dx = camera.deltax + float(x - x0), dy = camera.deltay + float(y - y0);
        // Snapping works on each axis alone. From a centre of 25, a drag of 20 pixels to the left
        // gives 5 and snaps to 0; at 36 pixels it is -11 and free again, because the offset still
        // counts from the press.
        if (std::fabs(dx) < 10.0f) dx = 0.0f;
        if (std::fabs(dy) < 10.0f) dy = 0.0f;
        chipview.deltax = dx;
        chipview.deltay = dy;
        redrawscene(indi, true);
        std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective. Center x=%.0f y=%.0f",
                      double(dx), double(dy));
        // Green tells the user that both axes sit exactly at the centre.
        camerastatus(text, nullptr, dx == 0.0f && dy == 0.0f ? 0x007F00 : 0x00007F);
    } else {
        // A pixel counts 0.01: from 1.0, 30 pixels down give 1.3. The clamp comes before the snap
        // to 1, and the text shows the distance from 1, here 0.300.
        float p = std::clamp(camera.perspec + float(y - y0) * 0.01f, 0.0f, 1.7f);
        if (std::fabs(p - 1.0f) < 0.05f) p = 1.0f;
        chipview.perspec = p;
        redrawscene(indi, true);
        std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective. Perspective %.3f",
                      double(p - 1.0f));
        camerastatus(text, nullptr, p == 1.0f ? 0x007F00 : 0x00007F);
    }
    ++dragsteps;
}

void flip(int32_t& v) { v = v ? 0 : 1; }

}  // namespace

intptr_t clusterwindowmousedown(chipindi* indi, int32_t x, int32_t y) {
    // Taken at each press, wherever it lands, so a camera drag has a fresh starting view.
    camera = {chipview.teta1, chipview.teta2, chipview.teta3, chipview.deltax, chipview.deltay, chipview.perspec};
    // Clears a mode left over from a press that was not followed by a drop. The handlers below may
    // set a new one.
    dragmode = 0;
    if (y < header()) {
        if (resultparts.header) resultparts.header->MouseDown(indi, x, y);
        return 0;
    }
    if (y > footertop()) {
        if (resultparts.footer) resultparts.footer->MouseDown(indi, x, y);
        return 0;
    }
    return chipview.mode2d == 0 ? heatmousedown(indi, x, y) : scenemousedown(indi, x, y);
}

// Decides whether a drag may start, and also fixes what it will do: it sets mode 3 for the table
// and `dragkind` for the camera. It relies on the press having run first.
bool clusterwindowok4drag(chipindi* indi, int32_t x, int32_t y) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (y > footertop()) return false;
    if (chipview.mode2d == 0) {
        // The press already found a separator or the table border, so no area needs to be asked
        // again.
        if (dragmode != 0) return true;
        if (y < header()) return resultparts.header && resultparts.header->MouseOk4Drag(indi, x, y);
        if (resultparts.genescroll && resultparts.genescroll->MouseDown(x, y)) return true;
        if (resultparts.genetable && resultparts.genetable->MouseOk4Drag(x, y)) {
            dragmode = 3;
            return true;
        }
        // Without a colour scheme the drag is allowed. With one, only the answer 1 allows it here,
        // while 2D also takes 0 and 3D refuses only 2.
        return !(cs && cs->MouseOk4Drag(x, y) != 1);
    }
    if (y < header()) return resultparts.header && resultparts.header->MouseOk4Drag(indi, x, y);
    if (chipview.mode2d == 1) return !cs || cs->MouseOk4Drag(x, y) == 0 || cs->MouseOk4Drag(x, y) == 1;
    const uint32_t m = getmodifierkeys();
    // Only the exact values 1 (Shift) and 4 (Alt) change the kind. Any other value, such as that
    // of several keys held together, rotates.
    dragkind = m == 1 ? 1 : m == 4 ? 2 : 0;
    return !(cs && cs->MouseOk4Drag(x, y) == 2);
}

void clusterwindowdrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (chipview.mode2d == 0) {
        if (dragmode == 0) {
            // An empty branch on purpose: a nonzero result means the header used the drag, and the
            // scroll bar and colour strip must not see it too.
            if (resultparts.header && resultparts.header->MouseDrag(indi, x0, y0, x, y) != 0) {
            } else if (resultparts.genescroll && resultparts.genescroll->MouseDrag(x, y)) {
                drawpanels(indi, false);
            } else if (cs && cs->stripenabled && cs->dragging) {
                cs->MouseDrag(x0, y0, x, y);
            }
        } else if (dragmode == 3) {
            if (resultparts.genetable) resultparts.genetable->MouseDrag(x0, y0, x, y);
        } else {
            separatordrag(indi, x, y, false);
        }
        hostcb.repaint();
        return;
    }
    // The start point, not the current one, picks the owner, so a drag begun in the header stays
    // there when the pointer leaves it.
    if (y0 < header()) {
        if (resultparts.header) resultparts.header->MouseDrag(indi, x0, y0, x, y);
    } else if (cs && cs->dragging) {
        cs->MouseDrag(x0, y0, x, y);
    } else if (chipview.mode2d == 2) {
        cameradrag(indi, x0, y0, x, y);
    }
    hostcb.repaint();
}

void clusterwindowdrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (chipview.mode2d == 0) {
        if (dragmode == 1 || dragmode == 2 || dragmode == 4) {
            // Same placement as in a drag step, but with the full drawing in place of the fast
            // one.
            separatordrag(indi, x, y, true);
        } else {
            // Mode 0 does not record which part took the drag, so each of them is told of the
            // drop.
            if (resultparts.header) resultparts.header->MouseDrop(indi, x0, y0, x, y);
            if (resultparts.genescroll && resultparts.genescroll->MouseUp()) drawpanels(indi, false);
            if (resultparts.genetable && resultparts.genetable->MouseDrop(x0, y0, x, y))
                drawprofilepanel(indi, header(), 0);
            if (cs && cs->dragging) cs->MouseDrop(x0, y0, x, y);
        }
        // Cleared only now, because the branches above still read it.
        dragmode = 0;
        hostcb.repaint();
        return;
    }
    dragmode = 0;
    if (y0 < header()) {
        if (resultparts.header) resultparts.header->MouseDrop(indi, x0, y0, x, y);
    } else if (cs && cs->dragging) {
        cs->MouseDrop(x0, y0, x, y);
    } else if (chipview.mode2d == 2) {
        // One more step brings the view to the release point before the hulls are reset and the
        // scene is drawn in full.
        cameradrag(indi, x0, y0, x, y);
        resetclusterhull();
        if (dragkind == 0) {
            // The snapshot moves to the view just reached, so that a later offset counts from
            // there.
            camera = {chipview.teta1, chipview.teta2, chipview.teta3, chipview.deltax, chipview.deltay, chipview.perspec};
            requestfullredraw(indi);
        } else {
            redrawscene(indi, false);
        }
    }
    hostcb.repaint();
}

// ---- wheel, keys, hints --------------------------------------------------------------

void clusterwindowwheel(chipindi* indi, int32_t x, int32_t y, int32_t delta) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (y < header()) {
        if (resultparts.header) resultparts.header->MouseWheel(indi, x, y, delta);
        return;
    }
    if (chipview.mode2d == 0) {
        // Left of the vertical separator the wheel scrolls the clusters, below the horizontal one
        // the gene table, and elsewhere it goes to the colour strip.
        if (x < resultlayout.splitx) {
            if (resultparts.genescroll) resultparts.genescroll->MouseWheel(delta);
            drawpanels(indi, false);
        } else if (y > resultlayout.splity && resultparts.genetable) {
            resultparts.genetable->MouseWheel(delta);
        } else if (cs && cs->stripenabled) {
            cs->MouseWheel(x, y, delta);
        }
        hostcb.repaint();
        return;
    }
    if (cs && cs->MouseWheel(x, y, delta)) {
        hostcb.repaint();
        return;
    }
    if (chipview.mode2d != 2) return;
    // A positive delta lowers `dscreen` by 60 per unit: 1200 becomes 1140. The clamp keeps it
    // within 120..3600, the same range as for the + and - keys.
    chipview.dscreen = std::clamp(chipview.dscreen - float(delta) * 60.0f, 120.0f, 3600.0f);
    resetclusterhull();
    redrawscene(indi, false);
    if (resultparts.header) {
        // The header's zoom control holds its own copy of the value and has to follow.
        resultparts.header->zoom->value = chipview.dscreen;
        resultparts.header->zoom->Draw();
    }
    hostcb.repaint();
}

void clusterwindowkeydown(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // Folds letters to upper case for the tests here. The gene table gets the key as typed.
    const uint8_t k = key >= 'a' && key <= 'z' ? uint8_t(key - 32) : key;
    if (k >= '1' && k <= '3') {
        // '1', '2' and '3' become modes 0, 1 and 2: heat map, 2D and 3D.
        if (resultparts.header) resultparts.header->SetDisplayMode(indi, k - '1');
        return;
    }
    if (k == 'A') {
        showallclusters(indi);
        return;
    }
    if (k == 'I') {
        invertclusters(indi);
        return;
    }
    // In the heat map all remaining keys belong to the gene table, so the letter commands below
    // work in 2D and 3D only.
    if (chipview.mode2d == 0) {
        KvZMTable* t = resultparts.genetable.get();
        if (!t || !t->KeyDown(key, modifiers, x, y)) return;
        if (t->selectedrow >= 0) chipview.selectedgene = t->RowGene(t->selectedrow);
        drawpanels(indi, false);
        drawprofilepanel(indi, header(), 0);
        if (key != 30 && key != 31) drawsidepanes(indi, false);
        rawwinshowgene(chipview.selectedgene, 0);
        hostcb.repaint();
        return;
    }
    const bool threed = chipview.mode2d == 2;
    // The hulls are reset before the redraw is requested, since the options changed below alter
    // what is shown.
    auto full = [&] {
        resetclusterhull();
        requestfullredraw(indi);
    };
    switch (k) {
    case 'B': chipchooseviewaxes(indi); return;
    case 'C':
        flip(chipview.showpca);
        // PCA and variances exclude each other: switching PCA on turns the variances off, and V
        // does nothing while PCA is on.
        if (chipview.showpca) chipview.showvariances = 0;
        resetclusterhull();
        chipchooseviewaxes(indi);
        full();
        return;
    case 'E': flip(chipview.drawhulledges); full(); return;
    case 'H': flip(chipview.showhulls); full(); return;
    case 'L': flip(chipview.showlines); full(); return;
    case 'M':
        // Cycles through 1..5. From 5, or from a value below 1, it goes back to 1.
        chipview.simplepoints = chipview.simplepoints >= 5 || chipview.simplepoints < 1 ? 1 : chipview.simplepoints + 1;
        if (resultparts.header) resultparts.header->SetPointModeLabel(chipview.simplepoints);
        full();
        return;
    case 'N': flip(chipview.showcenters); full(); return;
    case 'P': flip(chipview.showpoints); full(); return;
    // Cycles through 0..3: after 3 comes 0.
    case 'T': chipview.translucent3D = chipview.translucent3D >= 3 ? 0 : chipview.translucent3D + 1; full(); return;
    case 'U': flip(chipview.showunass); full(); return;
    case 'V':
        if (!chipview.showpca) {
            flip(chipview.showvariances);
            full();
        }
        return;
    case 'X': {
        // The hull under the pointer goes first. Without one, the group of the gene under the
        // pointer is taken; an unassigned gene leaves -1 and nothing is hidden.
        int32_t number = threed && chipview.showhulls ? hullat(x, y) : -1;
        if (number < 0) {
            const int32_t g = geneat(indi, x, y);
            if (g >= 0 && indi->groupof && indi->groupof[g] < indi->groupcapacity) number = int32_t(indi->groupof[g]);
        }
        chipinfo* info = number >= 0 ? indi->infoof(uint32_t(number)) : nullptr;
        if (info && info->visible) {
            info->visible = 0;
            full();
        }
        return;
    }
    default: break;
    }
    // The keys below change the 3D camera or open the search window, so 2D stops here.
    if (!threed) return;
    switch (k) {
    case 'F': showsearchwindow(); return;
    case '+':
    case '-':
        chipview.dscreen = std::clamp(chipview.dscreen + (k == '+' ? 60.0f : -60.0f), 120.0f, 3600.0f);
        full();
        return;
    case 28:
    case 29:
        // pi/16 is 11.25 degrees per key press.
        chipview.teta2 += (k == 28 ? -1.0f : 1.0f) * pi / 16.0f;
        resetclusterhull();
        redrawscene(indi, false);
        hostcb.repaint();
        return;
    case 30:
    case 31:
        chipview.teta1 += (k == 30 ? -1.0f : 1.0f) * pi / 16.0f;
        resetclusterhull();
        redrawscene(indi, false);
        hostcb.repaint();
        return;
    default: return;
    }
}

intptr_t clusterwindowhint(int32_t x, int32_t y) {
    if (y < header()) {
        const char* h = resultparts.header ? resultparts.header->HintAt(x, y) : nullptr;
        // An empty text becomes the hint word 0, so a null from the header or footer means no
        // hint.
        return hint(h ? h : "");
    }
    if (y > footertop()) {
        const char* h = resultparts.footer ? resultparts.footer->MouseHint(x, y) : nullptr;
        return hint(h ? h : "");
    }
    const int32_t w = resultlayout.drawwidth, S = resultlayout.splity, H = header();
    if (chipview.mode2d == 0) {
        // Two boxes at the right end, just above the horizontal separator. With a width of 1000
        // they cover x 982..996 and 962..976.
        if (y >= S - 17 && y <= S - 3) {
            if (x >= w - 18 && x <= w - 4) return hint("Maximize profile graph");
            if (x >= w - 38 && x <= w - 24) return hint("Maximize gene list");
        }
        if (KvZMTable* t = resultparts.genetable.get()) {
            // Zeroed first, so that `text[0]` stays 0 when HeaderHint writes nothing.
            char text[KvTable::titlesize + 32] = {};
            t->HeaderHint(x, y, text);
            if (text[0]) return hint(text);
        }
    } else if (chipview.mode2d == 2) {
        const int32_t open = chipview.stripmovevisible ? 1 : 0;
        if (x >= 1 && x <= open * 140 + 19 && y >= H + 1 && y <= H + 19)
            return hint(open ? "Hide rotation pane" : "Show rotation pane");
        // One hint covers the whole button row, including the gaps where a press turns nothing.
        if (open && x >= 7 && x <= 155 && y >= H + 22 && y <= H + 48) return hint("Rotate the view");
    }
    if (ColorScheme* cs = chipprepared.colorschemes.get()) {
        std::string text;
        cs->MouseHint(x, y, text);
        return hint(text);
    }
    return 0;
}

}  // namespace viewevents
