// The controls of a result tab's 3D view: the header's view tabs, axis rows
// and check boxes, and the view area's splitter buttons and sample pick
// (display3.h).  Every button acts only when released over it (the press
// loop of `grbuttonpress`).
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/app/choose_axis.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Draws the header of the 3D view and answers mouse presses there and in the view area. Drawing
// and press handling each spell out the same button positions, so a position changed in one must
// change in the other. A header press alters the axis selections or display flags, resets the hull
// where the plotted coordinates change, then redraws and repaints. A press in the view area works
// the splitter buttons or is compared with the screen points that Draw3DView stored, so picking
// follows the last picture drawn.
constexpr int32_t krowy[3] = {95, 113, 131};
constexpr uint32_t krowcolour[3] = {0x007F00, 0x7F0000, 0x00007F};

grarrowlabel arrow(char kind, uint32_t colour) {
    grarrowlabel a{};
    a.kind = kind;
    a.colour = colour;
    return a;
}

// Gives an empty string for an index past the matrix, a null entry or a null name, so callers can
// print the result without a test.
const char* genenameof(uint32_t gene) {
    const objdatatype* o = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
    return o && o->name ? o->name : "";
}

}  // namespace

// The text of an axis row's label button.
static std::string axislabel(const Display3& p, int32_t n) {
    char text[300];
    if (p.controls.showpcaaxiscb->checked) {
        if (n < 0 || n >= p.view3d.pcadim) return "";
        std::snprintf(text, sizeof text, "PCA %d [ %.1f %% ]", n, 100.0 * p.view3d.pcadata[size_t(n)].weight);
        // Sixteen characters just hold a one-digit component: weight 0.453 of component 0 gives
        // "PCA 0 [ 45.3 % ]". Component 10 with the same weight loses its closing bracket.
        return std::string(text).substr(0, 16);
    }
    if (n < 0 || n >= p.markers.nbrmarks) return "";
    std::snprintf(text, sizeof text, "   %s", genenameof(p.markers.marks[size_t(n)].gene));
    // The three leading blanks count towards the 14, which leaves 11 characters of the gene name;
    // the class circle is drawn at that end of the button.
    return std::string(text).substr(0, 14);
}

void Display3::Draw3DHeader() {
    // Has to precede the axis labels, which read pcadim and pcadata.
    if (!view3d.pcavalid) Build3DData();
    hostcb.setgrclipping(0, 0, 0, 0);
    grgradientpanel(0, 84, layout.width, 148);
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(0, 84, layout.width, 148);
    DrawViewTabs();
    // The splitter strip with its maximise and minimise buttons.
    grgradientpanel(0, layout.vframepos1, layout.width, layout.vframepos1 + 16);
    grbuttonface(17, layout.vframepos1 + 5, 16, nullptr, layout.maxminstate == 1 ? grbuttondefault : grbuttonnormal,
                 16, 0, 0);
    grbuttonface(32, layout.vframepos1 + 5, 16, nullptr, layout.maxminstate == 2 ? grbuttondefault : grbuttonnormal,
                 16, 0, 0);
    // Arrow heads from apex to base: maximise points down, minimise up.
    grfantriangleh(8, layout.vframepos1 + 12, 8, layout.vframepos1 + 4, 7, 0x202020);
    grfantriangleh(23, layout.vframepos1 + 3, 23, layout.vframepos1 + 11, 7, 0x202020);
    DrawScrollCorner();
    // The three axis rows: step buttons with arrow heads in the axis colour
    // and the axis name, a marker's with its class colour.
    const int32_t fields[3] = {view3d.selectx, view3d.selecty, view3d.selectz};
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t ry = krowy[row];
        // The x of a button is its right edge: 400 with width 20 covers 380 to 400, around the
        // arrow head from 384 to 394.
        grbuttonface(400, ry, 20, nullptr, grbuttonnormal, 16, 0, 0);
        grfantrianglev(384, ry + 3, 394, ry + 3, 9, krowcolour[row]);
        grbuttonface(502, ry, 100, axislabel(*this, fields[row]).c_str(), grbuttonnormal, 16, 0, 0);
        grbuttonface(524, ry, 20, nullptr, grbuttonnormal, 16, 0, 0);
        grfantrianglev(519, ry + 3, 509, ry + 3, 9, krowcolour[row]);
        const int32_t n = fields[row];
        if (!controls.showpcaaxiscb->checked && n >= 0 && n < markers.nbrmarks) {
            // The unsigned remainder keeps the index within 0 to 14 even for a negative class;
            // class 17 takes colour 2.
            const uint32_t colour = grpalette[uint32_t(markers.marks[size_t(n)].cls) % 15u];
            grsetcolor(colour);
            grsetfill(grfillsolid, colour);
            grcircle(409, ry + 3, 5);
        }
    }
    controls.showpcaaxiscb->Draw();
    controls.showpointscb->Draw();
    controls.showhullscb->Draw();
    controls.showlegendcb->Draw();
}

int32_t Display3::View3DHeaderMouseDown(int32_t x, int32_t y) {
    // 1.
    if (y < 68 || y > layout.vframepos0 + 5) return 0;
    if (!view3d.pcavalid) Build3DData();
    auto redraw = [this] {
        grselectdevice(0);
        grenv.pencolor = grnocolor;
        DrawClassBar();
        DrawViewArea(0);
        hostcb.repaint();
    };
    // 2.
    static const char* const tabs[4] = {" Heat", "Curves", "   3D", "  Info"};
    // Mode 2 has no tab here, so the tab index cannot stand in for the mode: the third tab sets
    // mode 3.
    static const uint8_t modes[4] = {0, 1, 3, 4};
    // Until the result is computed, only the first tab reacts.
    for (int32_t i = 0; i < (iscomputed ? 4 : 1); ++i)
        if (grbuttonpress(50 * (i + 1), 95, 45, x, y, tabs[i], 16, 0)) {
            SetViewMode(modes[i], true);
            hostcb.repaint();
            return 0;
        }
    // 3.
    const bool pca = controls.showpcaaxiscb->checked;
    const int32_t n = pca ? view3d.pcadim : markers.nbrmarks;
    // Pointers, so that a row's change is written straight into the view's selection.
    int32_t* fields[3] = {&view3d.selectx, &view3d.selecty, &view3d.selectz};
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t ry = krowy[row];
        const std::string label = axislabel(*this, *fields[row]);
        if (grbuttonpress(502, ry, 100, x, y, label.c_str(), 16, 0)) {
            // The dialog offers at most the first 20 components, while the arrow buttons step
            // through all pcadim of them.
            const int32_t items = pca ? std::min(view3d.pcadim, 20) : markers.nbrmarks;
            if (items > 0) {
                ChooseAxis d("Choose graph axes", 600, 400, 3, items, view3d.selectx, view3d.selecty, view3d.selectz);
                for (int32_t i = 0; i < items; ++i) {
                    char text[600];
                    if (pca) {
                        std::snprintf(text, sizeof text, "PCA %d [ %.1f %% ]", i,
                                      100.0 * view3d.pcadata[size_t(i)].weight);
                    } else {
                        const markertype& mk = markers.marks[size_t(i)];
                        std::snprintf(text, sizeof text, "%s %s", genenameof(mk.gene), ClassLabel(mk.cls));
                        d.SetItemColor(i, grpalette[uint32_t(mk.cls) % 15u]);
                    }
                    d.SetItemName(i, text);
                }
                if (d.Show() == 1) {
                    for (int32_t t = 0; t < 3; ++t) {
                        const int32_t chosen = d.tables[size_t(t)]->GetSelectedRow();
                        // A table without a selected row leaves its axis as it was.
                        if (chosen >= 0) *fields[t] = chosen;
                    }
                    // Hull vertices are taken from the selected axes, and Draw3DView refills them
                    // only when the hull is not built. Without the reset the old axes' hulls would
                    // stay.
                    if (view3d.hull) view3d.hull->Reset();
                }
            }
            redraw();
            return 0;
        }
        // Both arrow descriptions are passed by address through the label parameter, so they must
        // live until the press calls return.
        const grarrowlabel left = arrow(1, krowcolour[row]), right = arrow(2, krowcolour[row]);
        bool moved = false;
        // Steps wrap at both ends: with n = 5, left from 0 gives 4 and right from 4 gives 0.
        if (grbuttonpress(400, ry, 20, x, y, reinterpret_cast<const char*>(&left), 16, 0)) {
            *fields[row] = *fields[row] - 1 < 0 ? n - 1 : *fields[row] - 1;
            moved = true;
        } else if (grbuttonpress(524, ry, 20, x, y, reinterpret_cast<const char*>(&right), 16, 0)) {
            *fields[row] = *fields[row] + 1 >= n ? 0 : *fields[row] + 1;
            moved = true;
        }
        if (moved) {
            // No coordinate at all leaves the axis at 0.
            *fields[row] = std::max(*fields[row], 0);
            if (view3d.hull) view3d.hull->Reset();
            redraw();
        }
    }
    // 4.
    if (controls.showpointscb->Click(x, y)) {
        view3d.initpoints = controls.showpointscb->checked;
        redraw();
    }
    if (controls.showhullscb->Click(x, y)) {
        view3d.inithulls = controls.showhullscb->checked;
        redraw();
    }
    if (controls.showlegendcb->Click(x, y)) {
        view3d.initlegend = controls.showlegendcb->checked;
        redraw();
    }
    if (controls.showpcaaxiscb->Click(x, y)) {
        // The switch changes both the source and the scale of the coordinates, so the hulls must
        // be rebuilt.
        if (view3d.hull) view3d.hull->Reset();
        view3d.initpca = controls.showpcaaxiscb->checked;
        // Components are sorted by falling weight, so 0, 1 and 2 are the strongest three.
        // Switching back to markers keeps the indices, and Draw3DView clamps them to the
        // coordinates available.
        if (view3d.initpca) view3d.selectx = 0, view3d.selecty = 1, view3d.selectz = 2;
        redraw();
    }
    // 5.
    return 0;
}

// Returns the name of the picked sample, or null when nothing was picked. The text belongs to
// curmatrix, so the caller must not free it.
const char* Display3::View3DMouseDown(int32_t x, int32_t y) {
    // 1.
    if (y < layout.vframepos0 + 5 || y > layout.vframepos1 + 16) return nullptr;
    // 2. The splitter buttons: maximise (state 1) and minimise (state 2).
    if (x < 40 && layout.vframepos1 < y && y < layout.vframepos1 + 16) {
        const int32_t top = layout.vframepos1 + 5;
        uint8_t state = 0;
        if (grbuttonpress(17, top, 16, x, y, " ", 16, 0)) state = 1;
        else if (grbuttonpress(32, top, 16, x, y, " ", 16, 0)) state = 2;
        if (state) {
            // The layout changes first, since the controls and all the drawing after it depend on
            // the new splitter position.
            layout.togglemaximised(state);
            LayoutControls();
            DrawClassBar();
            DrawViewArea(0);
            DrawSplitter();
            DrawTableTabs();
            hostcb.repaint();
        }
        return nullptr;
    }
    // 3. The first sample within 4 pixels.
    for (size_t i = 0; i < view3d.pcapoints.size(); ++i) {
        // Each point packs x in the low and y in the high 16 bits: 0x00C80064 is x 100, y 200. The
        // signed casts restore negative positions.
        const int32_t px = int16_t(view3d.pcapoints[i] & 0xFFFF), py = int16_t(view3d.pcapoints[i] >> 16);
        // Zero marks a sample that was not placed in the last drawing.
        if (view3d.pcapoints[i] == 0) continue;
        // Where points overlap, the lowest sample index wins, not the nearest or frontmost sphere.
        if (px - 4 <= x && x <= px + 4 && py - 4 <= y && y <= py + 4) {
            if (owner) owner->selectedcol = int32_t(i);
            // Redrawing moves the cross-hair to the new selection and rewrites pcapoints, so only
            // the index i is used afterwards.
            DrawViewArea(0);
            hostcb.repaint();
            return i < curmatrix.expnames.size() ? curmatrix.expnames[i].c_str() : nullptr;
        }
    }
    return nullptr;
}
