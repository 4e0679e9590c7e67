#include "engine/clusterview/view_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/cube_position.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/scene_pictures.h"
#include "engine/clusterview/view_background.h"
#include "engine/clusterview/view_selection.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/timerclock.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/project_notes_win.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/result_window_parts.h"

namespace {

constexpr float pi = 3.1415927f;

int32_t dragmode = 0;
int32_t dragkind = 0;  // 3D: 0 rotate, 1 move centre, 2 perspective
int32_t dragsteps = 0;
uint32_t frameticks[10] = {};
struct cameracopy {
    float teta1, teta2, teta3, deltax, deltay, perspec;
} camera{};
std::string hinttext;
// The popup: its kind in window 0 (0 gene menu, 1 table menu, 2 side area,
// 3 scene, 4 header, 5 strip), the scene kind, its group and item.
int32_t popupmenu = -1, scenekind = 1, popupgroup = -1, popupitem = -1, popupclosest = -1;
std::vector<std::string> popuptexts;
// Gene picking in the scene: the last click's time and place.
int64_t lastpick = -1000;
int32_t lastpickx = -100, lastpicky = -100;

int64_t ticksnow() { return timerclock::now() * 60 / 1000; }

// Events act on the displayed solution, whichever individual received them;
// without one they do nothing.
chipindi* target(chipindi*) { return displayedsolution(); }

intptr_t hint(const std::string& text) {
    hinttext = text;
    return hinttext.empty() ? 0 : reinterpret_cast<intptr_t>(hinttext.c_str());
}

int32_t header() { return resultheaderheight(); }
int32_t footertop() { return resultlayout.drawheight - 22; }

void placegenetable() {
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    if (resultparts.genescroll)
        resultparts.genescroll->SetBounds(W - 16, header(), W, resultlayout.drawheight - resultfooterheight());
    if (resultparts.genetable)
        resultparts.genetable->SetBounds(W + 5, S + 5, resultlayout.drawwidth - (W + 5),
                                         resultlayout.drawheight - (S + 5) - resultfooterheight());
}

void drawpanels(chipindi* indi, bool fast) {
    drawclusterpanels(indi, 0, header(), fast ? kv_panelsfast : kv_panelsfull);
    if (resultparts.genescroll) resultparts.genescroll->Draw();
}

void drawsidepanes(chipindi* indi, bool fast) {
    drawprofilepanel(indi, header(), fast ? 1 : 0);
    drawvseparator();
    drawhseparator();
    drawgenetablepane();
}

void redrawscene(chipindi* indi, bool fast) {
    if (chipview.mode2d == 1)
        clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, fast);
    else
        draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, fast);
}

// The first gene whose drawn point lies within 4 pixels, or -1.
int32_t geneat(chipindi* indi, int32_t x, int32_t y) {
    const std::vector<int16_t>& p = clusterdisplay.screenpoints;
    for (uint32_t g = 0; g < indi->nbrobj && 2 * size_t(g) + 1 < p.size(); ++g) {
        const int32_t px = p[2 * size_t(g)], py = p[2 * size_t(g) + 1];
        if (px == 0 && py == 0) continue;
        if (std::abs(px - x) <= 4 && std::abs(py - y) <= 4) return int32_t(g);
    }
    return -1;
}

// The cluster whose hull lies under the point in the 3D view, or -1.
int32_t hullat(int32_t x, int32_t y) {
    if (chipview.mode2d != 2 || !chipview.showhulls) return -1;
    ConvexHull3D& hull = clusterhull();
    if (!hull.IsBuilt()) return -1;
    Render3D r;
    int32_t v = 0;
    setupscenerender(r, &v);
    hull.SetRender(&r, v);
    const int32_t g = hull.GroupAt(x, y);
    hull.SetRender(nullptr, v);
    return g;
}

const char* genename(int32_t g) {
    const objdatatype* rec = g >= 0 && size_t(g) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(g)] : nullptr;
    return rec && rec->name ? rec->name : "";
}

// ---- mouse down ---------------------------------------------------------------------

intptr_t heatmousedown(chipindi* indi, int32_t x, int32_t y) {
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (cs) {
        const int32_t r = cs->MouseDown(x, y, indi);
        if (r) {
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
            dragmode = 3;
            return 0;
        case kvtablescrolled:
            hostcb.repaint();
            return 0;
        case kvtablerow:
        case kvtabledouble:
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
        if (now - lastpick < 30 && std::abs(x - lastpickx) < 3 && std::abs(y - lastpicky) < 3)
            hostcb.winstate(kv_winrawdata, 1, 1);
        lastpick = now;
        lastpickx = x;
        lastpicky = y;
        return hint(genehint(indi, gene));
    }
    const int32_t W = resultlayout.splitx, S = resultlayout.splity;
    if (onvseparator(x, y)) {
        dragmode = 1;
        return hint("Drag to move separator");
    }
    if (onhseparator(x, y)) {
        dragmode = 2;
        return hint("Drag to move separator");
    }
    if (x >= W + 6 && x <= W + 24 && y >= S - 19 && y <= S - 1) dragmode = 4;
    return 0;
}

intptr_t scenemousedown(chipindi* indi, int32_t x, int32_t y) {
    const int32_t H = header();
    if (chipview.mode2d == 2) {
        const int32_t open = chipview.stripmovevisible ? 1 : 0;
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
            for (int32_t i = 0; i < 4; ++i) {
                if (x < 40 * i + 7 || x > 40 * i + 35) continue;
                for (int32_t step = 0; step < 8; ++step) {
                    clusterdisplay.rotationbutton = step < 7 ? i + 1 : 0;
                    clusterdisplay.rotationstep = step;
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
    if (chipview.mode2d == 2 && chipview.showhulls && y > H) {
        const int32_t g = hullat(x, y);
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
    if (curmatrix.nbrmeasures > 2 && indi->groupof) selectcluster(indi, int32_t(indi->groupof[gene]));
    const int64_t now = ticksnow();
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

// Window 0 belongs to the class-marker tab control in the heat-map mode of a
// class-marker analysis.
bool classmarkerview() { return classmarkermode.load() && chipview.mode2d == 0; }

intptr_t mousedn(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDown(x, y);
        return 0;
    }
    if (window == kv_winclosest) return hint(closestclustersclick(indi, x, y));
    if (window == kv_wincompare) return clusterwindowhooks.comparemousedown(indi, x, y);
    if (window == kv_winnotes) {
        // Presses carry no modifiers here: a press never extends the selection.
        if (chipprepared.notes) chipprepared.notes->MouseDown(x, y, false);
        return 0;
    }
    if (window != 0) return 0;
    if (classmarkerview()) return clusterwindowhooks.cmmousedown(x, y);
    camera = {chipview.teta1, chipview.teta2, chipview.teta3, chipview.deltax, chipview.deltay, chipview.perspec};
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

// ---- drags -------------------------------------------------------------------------

bool mouseok4drag(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    dragsteps = 0;
    if (!indi || indi->nbrobj == 0) return false;
    if (window == kv_winrawdata) return resultparts.rawwindow && resultparts.rawwindow->MouseOk4Drag(x, y);
    if (window == kv_winnotes) return chipprepared.notes && chipprepared.notes->MouseOk4Drag(x, y);
    if (window == kv_wincompare) return clusterwindowhooks.compareok4drag(x, y);
    if (window != 0) return false;
    if (classmarkerview()) return clusterwindowhooks.cmmouseok4drag(x, y);
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (y > footertop()) return false;
    if (chipview.mode2d == 0) {
        if (dragmode != 0) return true;
        if (y < header()) return resultparts.header && resultparts.header->MouseOk4Drag(indi, x, y);
        if (resultparts.genescroll && resultparts.genescroll->MouseDown(x, y)) return true;
        if (resultparts.genetable && resultparts.genetable->MouseOk4Drag(x, y)) {
            dragmode = 3;
            return true;
        }
        return !(cs && cs->MouseOk4Drag(x, y) != 1);
    }
    if (y < header()) return resultparts.header && resultparts.header->MouseOk4Drag(indi, x, y);
    if (chipview.mode2d == 1) return !cs || cs->MouseOk4Drag(x, y) == 0 || cs->MouseOk4Drag(x, y) == 1;
    const uint32_t m = getmodifierkeys();
    dragkind = m == 1 ? 1 : m == 4 ? 2 : 0;
    return !(cs && cs->MouseOk4Drag(x, y) == 2);
}

void separatordrag(chipindi* indi, int32_t x, int32_t y, bool drop) {
    const int32_t h = resultlayout.drawheight;
    // The drag's own limits, then the layout's, so that the next layout
    // keeps the separator where the user left it.
    auto clampy = [&](int32_t v) { return clampsplity(std::clamp(v, 180, std::max(180, h - 100)), h); };
    if (dragmode == 1 || dragmode == 4) {
        resultlayout.splitx = int16_t(std::clamp(dragmode == 4 ? x - 10 : x, 100, 500));
        if (dragmode == 4) {
            resultlayout.splity = int16_t(clampy(y + 10));
            clusterwindow.profileenlarge = 0;
        }
        placegenetable();
        drawpanels(indi, !drop);
        drawsidepanes(indi, !drop);
    } else if (dragmode == 2) {
        resultlayout.splity = int16_t(clampy(y));
        clusterwindow.profileenlarge = 0;
        placegenetable();
        drawsidepanes(indi, !drop);
    }
}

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
        chipview.teta2 = camera.teta2 + float(x - x0) * pi / 360.0f;
        chipview.teta1 = camera.teta1 + float(y - y0) * pi / 360.0f;
        redrawscene(indi, true);
        frameticks[dragsteps % 10] = clusterdisplay.drawticks;
        if (dragsteps < 10) {
            std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective.");
        } else {
            uint32_t sum = 0;
            for (uint32_t t : frameticks) sum += t;
            std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective. (%.2f frames per second)",
                          600.0 / double(std::max<uint32_t>(sum, 1)));
        }
        camerastatus(text, "Shift + Alt: Full Repaint", 0x000000);
    } else if (dragkind == 1) {
        float dx = camera.deltax + float(x - x0), dy = camera.deltay + float(y - y0);
        if (std::fabs(dx) < 10.0f) dx = 0.0f;
        if (std::fabs(dy) < 10.0f) dy = 0.0f;
        chipview.deltax = dx;
        chipview.deltay = dy;
        redrawscene(indi, true);
        std::snprintf(text, sizeof text, "Drag with Shift: move center, Alt: perspective. Center x=%.0f y=%.0f",
                      double(dx), double(dy));
        camerastatus(text, nullptr, dx == 0.0f && dy == 0.0f ? 0x007F00 : 0x00007F);
    } else {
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

void mousedrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDrag(x0, y0, x, y);
        return;
    }
    if (window == kv_wincompare) return clusterwindowhooks.comparedrag(x0, y0, x, y, false);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->MouseDrag(x0, y0, x, y);
        return;
    }
    if (window != 0) return;
    if (classmarkerview()) {
        clusterwindowhooks.cmmousedrag(x0, y0, x, y);
        return;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (chipview.mode2d == 0) {
        if (dragmode == 0) {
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
    if (y0 < header()) {
        if (resultparts.header) resultparts.header->MouseDrag(indi, x0, y0, x, y);
    } else if (cs && cs->dragging) {
        cs->MouseDrag(x0, y0, x, y);
    } else if (chipview.mode2d == 2) {
        cameradrag(indi, x0, y0, x, y);
    }
    hostcb.repaint();
}

void mousedrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->MouseDrop(x0, y0, x, y);
        return;
    }
    if (window == kv_wincompare) return clusterwindowhooks.comparedrag(x0, y0, x, y, true);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->MouseDrop(x0, y0, x, y);
        return;
    }
    if (window != 0) return;
    if (classmarkerview()) {
        clusterwindowhooks.cmmousedrop(x0, y0, x, y);
        return;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (chipview.mode2d == 0) {
        if (dragmode == 1 || dragmode == 2 || dragmode == 4) {
            separatordrag(indi, x, y, true);
        } else {
            if (resultparts.header) resultparts.header->MouseDrop(indi, x0, y0, x, y);
            if (resultparts.genescroll && resultparts.genescroll->MouseUp()) drawpanels(indi, false);
            if (resultparts.genetable && resultparts.genetable->MouseDrop(x0, y0, x, y))
                drawprofilepanel(indi, header(), 0);
            if (cs && cs->dragging) cs->MouseDrop(x0, y0, x, y);
        }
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
        cameradrag(indi, x0, y0, x, y);
        resetclusterhull();
        if (dragkind == 0) {
            camera = {chipview.teta1, chipview.teta2, chipview.teta3, chipview.deltax, chipview.deltay, chipview.perspec};
            requestfullredraw(indi);
        } else {
            redrawscene(indi, false);
        }
    }
    hostcb.repaint();
}

// ---- wheel, keys, hints --------------------------------------------------------------

void mousewheel(chipindi* indi, int32_t x, int32_t y, int32_t window, int32_t delta) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    grselectdevice(uint8_t(window));
    if (window == kv_winrawdata && resultparts.rawwindow) resultparts.rawwindow->MouseWheel(x, y, delta);
    if (window == kv_winclosest) closestclusterswheel(indi, x, y, delta);
    if (window == kv_winnotes && chipprepared.notes) chipprepared.notes->MouseWheel(x, y, delta);
    if (window == kv_wincompare) clusterwindowhooks.comparewheel(x, y, delta);
    if (window != 0) {
        grselectdevice(0);
        return;
    }
    if (classmarkerview()) {
        clusterwindowhooks.cmmousewheel(x, y, delta);
        return;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (y < header()) {
        if (resultparts.header) resultparts.header->MouseWheel(indi, x, y, delta);
        return;
    }
    if (chipview.mode2d == 0) {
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
    chipview.dscreen = std::clamp(chipview.dscreen - float(delta) * 60.0f, 120.0f, 3600.0f);
    resetclusterhull();
    redrawscene(indi, false);
    if (resultparts.header) {
        resultparts.header->zoom->value = chipview.dscreen;
        resultparts.header->zoom->Draw();
    }
    hostcb.repaint();
}

void flip(int32_t& v) { v = v ? 0 : 1; }

void keydn(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    if (window == kv_winrawdata) {
        if (resultparts.rawwindow) resultparts.rawwindow->KeyDown(key, modifiers, x, y);
        return;
    }
    if (window == kv_winclosest) {
        closestclusterskey(indi, key);
        return;
    }
    if (window == kv_wincompare) return clusterwindowhooks.comparekeydown(key, modifiers, x, y);
    if (window == kv_winnotes) {
        if (chipprepared.notes) chipprepared.notes->KeyDown(key, modifiers);
        return;
    }
    if (window == 0 && classmarkerview()) {
        clusterwindowhooks.cmkeydown(key, modifiers, x, y);
        return;
    }
    if (window != 0) return;
    const uint8_t k = key >= 'a' && key <= 'z' ? uint8_t(key - 32) : key;
    if (k >= '1' && k <= '3') {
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
    auto full = [&] {
        resetclusterhull();
        requestfullredraw(indi);
    };
    switch (k) {
    case 'B': chipchooseviewaxes(indi); return;
    case 'C':
        flip(chipview.showpca);
        if (chipview.showpca) chipview.showvariances = 0;
        resetclusterhull();
        chipchooseviewaxes(indi);
        full();
        return;
    case 'E': flip(chipview.drawhulledges); full(); return;
    case 'H': flip(chipview.showhulls); full(); return;
    case 'L': flip(chipview.showlines); full(); return;
    case 'M':
        chipview.simplepoints = chipview.simplepoints >= 5 || chipview.simplepoints < 1 ? 1 : chipview.simplepoints + 1;
        if (resultparts.header) resultparts.header->SetPointModeLabel(chipview.simplepoints);
        full();
        return;
    case 'N': flip(chipview.showcenters); full(); return;
    case 'P': flip(chipview.showpoints); full(); return;
    case 'T': chipview.translucent3D = chipview.translucent3D >= 3 ? 0 : chipview.translucent3D + 1; full(); return;
    case 'U': flip(chipview.showunass); full(); return;
    case 'V':
        if (!chipview.showpca) {
            flip(chipview.showvariances);
            full();
        }
        return;
    case 'X': {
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

int32_t cmdkeydn(chipindi*, uint8_t key, uint8_t modifiers) {
    if (!(modifiers & 8) && !(modifiers & 16)) return 0;
    const uint8_t k = key >= 'a' && key <= 'z' ? uint8_t(key - 32) : key;
    if (k == 'F') {
        showsearchwindow();
        return 1;
    }
    if (k == 'I') {
        hostcb.winstate(kv_wininfotabs, 1, 1);
        return 1;
    }
    return 0;
}

intptr_t mousehint(chipindi* indi, int32_t x, int32_t y, int32_t window) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == 0 && classmarkerview()) return intptr_t(clusterwindowhooks.cmmousehint(x, y));
    if (window == 3) {
        if (y < 140) return hint("Progress of all-time best");
        if (y < 280)
            return hint("Quality of population:\n - Green: best in population\n - Blue:  average\n - Red:   worst");
        return hint("Generations since last best solution");
    }
    if (window == kv_winrawdata) {
        const char* h = resultparts.rawwindow ? resultparts.rawwindow->MouseHint(x, y) : nullptr;
        return hint(h ? h : "");
    }
    if (window == kv_winclosest) return hint(closestclustershint(indi, x, y));
    if (window == kv_wincompare) return clusterwindowhooks.comparemousehint(x, y);
    if (window != 0) return 0;
    if (y < header()) {
        const char* h = resultparts.header ? resultparts.header->HintAt(x, y) : nullptr;
        return hint(h ? h : "");
    }
    if (y > footertop()) {
        const char* h = resultparts.footer ? resultparts.footer->MouseHint(x, y) : nullptr;
        return hint(h ? h : "");
    }
    const int32_t w = resultlayout.drawwidth, S = resultlayout.splity, H = header();
    if (chipview.mode2d == 0) {
        if (y >= S - 17 && y <= S - 3) {
            if (x >= w - 18 && x <= w - 4) return hint("Maximize profile graph");
            if (x >= w - 38 && x <= w - 24) return hint("Maximize gene list");
        }
        if (KvZMTable* t = resultparts.genetable.get()) {
            char text[KvTable::titlesize + 32] = {};
            t->HeaderHint(x, y, text);
            if (text[0]) return hint(text);
        }
    } else if (chipview.mode2d == 2) {
        const int32_t open = chipview.stripmovevisible ? 1 : 0;
        if (x >= 1 && x <= open * 140 + 19 && y >= H + 1 && y <= H + 19)
            return hint(open ? "Hide rotation pane" : "Show rotation pane");
        if (open && x >= 7 && x <= 155 && y >= H + 22 && y <= H + 48) return hint("Rotate the view");
    }
    if (ColorScheme* cs = chipprepared.colorschemes.get()) {
        std::string text;
        cs->MouseHint(x, y, text);
        return hint(text);
    }
    return 0;
}

// ---- popups --------------------------------------------------------------------------

int32_t fill(const char** items, const std::vector<std::string>& texts) {
    popuptexts = texts;
    size_t n = std::min<size_t>(popuptexts.size(), 32);
    for (size_t i = 0; i < n; ++i) items[i] = popuptexts[i].c_str();
    items[n] = nullptr;
    return n > 0 ? 1 : 0;
}

int32_t popup(chipindi* indi, int32_t x, int32_t y, int32_t window, const char** items) {
    indi = target(indi);
    popupmenu = -1;
    popupitem = -1;
    popupclosest = -1;
    items[0] = nullptr;
    if (!indi || indi->nbrobj == 0) return 0;
    if (window == 1) {
        popupmenu = 10;
        return fill(items, {"Save Image Area"});
    }
    if (window == 2) {
        if (!resultparts.rawwindow || resultparts.rawwindow->table.gene < 0) return 0;
        popupmenu = 11;
        return fill(items, {"Copy data to clipboard"});
    }
    if (window == kv_wincompare) {
        popupmenu = 12;
        return clusterwindowhooks.comparepopup(indi, x, y, items);
    }
    if (window != 0) return 0;
    if (classmarkerview()) {
        std::vector<std::string> texts;
        if (!clusterwindowhooks.cmpopup(x, y, texts)) return 0;
        popupmenu = 13;
        return fill(items, texts);
    }
    const int32_t H = header();
    if (y < H) {
        if (!resultparts.header || classmarkermode.load()) return 0;
        popupmenu = 4;
        return resultparts.header->PopupMenu(indi, x, y, items) > 0 ? 1 : 0;
    }
    ColorScheme* cs = chipprepared.colorschemes.get();
    if (y >= H && cs && cs->stripenabled && cs->HitArea(x, y) >= 5) {
        popupmenu = 5;
        return fill(items, {"Rename coloring scheme", "Save coloring scheme"});
    }
    if (chipview.mode2d != 0) {
        if (y < H) return 0;
        popupmenu = 3;
        popupitem = geneat(indi, x, y);
        popupgroup = -1;
        if (popupitem >= 0) {
            const uint32_t g = indi->groupof ? indi->groupof[popupitem] : indi->groupcapacity;
            scenekind = g >= indi->groupcapacity ? 3 : 0;
            popupgroup = int32_t(g);
        } else {
            popupgroup = hullat(x, y);
            scenekind = popupgroup >= 0 ? 2 : 1;
        }
        return fill(items, scenepopupitems(scenekind, chipview.mode2d == 2));
    }
    if (y < H) return 0;
    int32_t cluster = -1, gene = -1;
    if (clusterpanelhit(indi, x, y, &cluster, &gene)) {
        popupmenu = 0;
        popupitem = gene;
        char first[300];
        std::snprintf(first, sizeof first, "Select Item (%s)", genename(gene));
        return fill(items, {first, "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard", "-",
                            "Save Image Area"});
    }
    if (KvZMTable* t = resultparts.genetable.get(); t && t->HitTest(x, y)) {
        const int32_t row = t->RowAt(y);
        if (row < 0) return 0;
        const int32_t gene2 = t->RowGene(row);
        if (gene2 < 0) return 0;
        chipview.selectedgene = gene2;
        t->SelectRow(gene2);
        drawmainpanes(indi, false);
        hostcb.repaint();
        popupmenu = 1;
        popupitem = gene2;
        popupclosest = t->SelectedClosestCluster();
        char first[300];
        std::snprintf(first, sizeof first, "Isolate Item in 3D (%s)", genename(gene2));
        return fill(items, {first, "-", "Show this Cluster in Closest Clusters", "-", "Gene list to Clipboard",
                            "Query databases for this gene"});
    }
    if (x > resultlayout.splitx + 5 && y > H && y < resultlayout.splity) {
        popupmenu = 2;
        return fill(items, {"Save Image Area"});
    }
    return 0;
}

void genelisttoclipboard(chipindi* indi, int32_t number) {
    chipinfo* info = number >= 0 ? indi->infoof(uint32_t(number)) : nullptr;
    if (info) info->copytoclipboard();
}

void scenecommand(chipindi* indi, int32_t option) {
    const std::vector<std::string> texts = scenepopupitems(scenekind, chipview.mode2d == 2);
    if (option < 0 || size_t(option) >= texts.size()) return;
    const std::string& item = texts[size_t(option)];
    if (item == "Select Item") {
        if (popupitem < 0) return;
        selectgene(indi, popupitem);
        requestfullredraw(indi);
    } else if (item == "Hide group (X)") {
        chipinfo* info = popupgroup >= 0 ? indi->infoof(uint32_t(popupgroup)) : nullptr;
        if (info && info->visible) {
            info->visible = 0;
            resetclusterhull();
            requestfullredraw(indi);
        }
    } else if (item == "Best point of view from this cluster") {
        for (uint32_t p = 0; p < indi->groupcount; ++p)
            if (int32_t(indi->groupat(p)->number) == popupgroup) chipisolatecluster(indi, int32_t(p));
    } else if (item == "Show this Cluster in Closest Clusters") {
        sendtoclosest(indi, popupgroup, popupitem);
    } else if (item == "Show All (A)") {
        showallclusters(indi);
    } else if (item == "Invert Selection (I)") {
        invertclusters(indi);
    } else if (item == "Copy 3D Cube position") {
        copycubeposition();
    } else if (item == "Paste 3D Cube position") {
        pastecubeposition(indi);
    } else if (item == "Reset 3D Cube parameters") {
        resetcubeposition(indi);
    } else if (item == "Save Image Area") {
        if (chipview.mode2d == 2)
            generate3d(indi);
        else
            save2dimage(indi);
    }
}

// The menu built by the last `popup` decides, whatever the point now.
void popupcommand(chipindi* indi, int32_t x, int32_t y, int32_t, int32_t option) {
    indi = target(indi);
    if (!indi || indi->nbrobj == 0) return;
    const bool running = hostcb.ggastate() != 0;
    switch (popupmenu) {
    case 13:  // a class-marker page
        clusterwindowhooks.cmpopupcommand(x, y, option);
        return;
    case 0:  // a gene of the panes
        if (popupitem < 0) return;
        if (option == 0) {
            selectgene(indi, popupitem);
            requestfullredraw(indi);
        } else if (option == 1) {
            const uint32_t g = indi->groupof[popupitem];
            if (g >= indi->groupcapacity)
                showmsg(-1, "Not applicable to unclassified genes.");
            else
                sendtoclosest(indi, int32_t(g), popupitem);
        } else if (option == 3) {
            const int32_t g = int32_t(indi->groupof[popupitem]);
            setcurrentclusterof(indi, g);
            if (resultparts.genetable) resultparts.genetable->Fill(indi, false);
            requestfullredraw(indi);
            genelisttoclipboard(indi, g);
        } else if (option == 5) {
            if (running) {
                showmsg(-1, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
                return;
            }
            if (resultdialoghooks.saveheatmap(indi)) requestfullredraw(indi);
        }
        return;
    case 1: {  // a row of the gene table
        if (popupitem < 0) return;
        const uint32_t g = indi->groupof[popupitem];
        if (option == 0) {
            if (clusterwindow.currentcluster < 0) {
                showmsg(-1, "Cluster has been modified\rRetry operation");
                return;
            }
            for (uint32_t p = 0; p < indi->groupcount; ++p)
                if (chipinfo* info = indi->infoof(indi->groupat(p)->number)) info->visible = 0;
            resetclusterhull();
            chipview.showpoints = 1;
            chipview.showhulls = 0;
            if (g >= indi->groupcapacity) {
                chipview.showunass = 1;
            } else {
                if (chipinfo* info = indi->infoof(g)) info->visible = 1;
                if (popupclosest >= 0)
                    if (chipinfo* info = indi->infoof(uint32_t(popupclosest))) info->visible = 1;
            }
            chipview.mode2d = 2;
            if (resultparts.header) resultparts.header->SetDisplayMode(indi, 2);
            chipchooseviewaxes(indi);
            requestfullredraw(indi);
        } else if (option == 2) {
            if (g >= indi->groupcapacity)
                showmsg(-1, "Not applicable to unclassified genes.");
            else
                sendtoclosest(indi, int32_t(g), popupitem);
        } else if (option == 4) {
            genelisttoclipboard(indi, int32_t(g));
        }
        return;
    }
    case 2:
        if (option == 0) saveprofilesimage(indi);
        return;
    case 3:
        scenecommand(indi, option);
        return;
    case 4:
        if (resultparts.header) resultparts.header->PopupCommand(indi, option);
        return;
    case 5: {
        ColorScheme* cs = chipprepared.colorschemes.get();
        if (!cs || cs->curselscheme < 0) return;
        if (option == 0) {
            char name[256];
            std::snprintf(name, sizeof name, "%s", cs->DisplayName(false).c_str());
            if (hostcb.gettext("New name for this coloring scheme :", name) && name[0]) {
                cs->schemes[size_t(cs->curselscheme)].name = name;
                cs->Draw();
                hostcb.repaint();
            }
        } else if (option == 1) {
            cs->SaveSchemeFile(cs->curselscheme);
        }
        return;
    }
    case 10:
        if (option == 0) saveclosestimage(indi);
        return;
    case 11:
        if (option == 0 && resultparts.rawwindow)
            hostcb.txt2clipboard(rawvaluestext(indi, resultparts.rawwindow->table.gene).c_str());
        return;
    case 12:
        clusterwindowhooks.comparepopupcommand(indi, option);
        return;
    default:
        return;
    }
}

// ---- idle ------------------------------------------------------------------------------

void spendtime(chipindi* indi) {
    indi = target(indi);
    if (!indi || clusterfirstdisplay) return;
    if (classmarkermode.load()) {
        grselectdevice(0);
        if (clusterwindowhooks.cmspendtime()) hostcb.repaint();
        return;
    }
    if (!resultparts.footer) return;
    GraphFooter& f = *resultparts.footer;
    f.Tick();
    grselectdevice(0);
    if (f.DrawState(indi, true)) hostcb.repaint();
}

}  // namespace

int32_t currentdragmode() { return dragmode; }

void installviewevents() {
    chipeventhooks.mousedn = mousedn;
    chipeventhooks.mousehint = mousehint;
    chipeventhooks.mousewheel = mousewheel;
    chipeventhooks.keydn = keydn;
    chipeventhooks.cmdkeydn = cmdkeydn;
    chipeventhooks.mouseok4drag = mouseok4drag;
    chipeventhooks.mousedrag = mousedrag;
    chipeventhooks.mousedrop = mousedrop;
    chipeventhooks.popup = popup;
    chipeventhooks.popupcommand = popupcommand;
    chipeventhooks.spendtime = spendtime;
}
