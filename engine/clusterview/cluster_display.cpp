/*
 * Decides what the result windows show for a clustering solution and passes the drawing on to
 * their panes. chipgraphdisplay is the centre: it remembers the solution in `shown`, serves the
 * side windows, then draws the heat map, the 2D or the 3D view by `chipview.mode2d`. Panes are
 * reached through the replaceable table clusterwindowhooks. chipshowstatus feeds the progress
 * charts and requests a display limited to them. installclusterview has to run first, since it
 * registers these functions in the hook tables of other modules.
 */
#include "engine/clusterview/cluster_display.h"

#include <cfloat>

#include "engine/clusterview/closest_clusters.h"
#include "engine/clusterview/cluster_tabs_install.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/gene_table_rows.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/scene2d.h"
#include "engine/clusterview/view_events.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/view_background.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/population.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/data/chip_services.h"
#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/clusterview/view_parts.h"

clusterwindowstatetype clusterwindow;
// Raised by the `dataprepared` hook and cleared by the next chipgraphdisplay that gets that far,
// so the first-display work runs once per preparation of data.
uint8_t clusterfirstdisplay = 0;

namespace {

// The solution last given to chipgraphdisplay, not owned here. It has to be forgotten before that
// solution is destroyed, or later header, footer and axis calls would use a dead pointer.
chipindi* shown = nullptr;

// ---- stand-ins of the neighbours not built yet ----


// The panes of the heat-map mode below the header: the cluster panels at
// x 0, the profile panel, the two separators and the gene table.
void heatpanes(chipindi* indi, bool fast) {
    // The panels share one top edge, taken from the header's height, and `fast` is translated into
    // each pane's own mode value.
    const int32_t top = resultheaderheight();
    drawclusterpanels(indi, 0, top, fast ? kv_panelsfast : kv_panelsfull);
    if (resultparts.genescroll) resultparts.genescroll->Draw();
    drawprofilepanel(indi, top, fast ? 1 : 0);
    drawvseparator();
    drawhseparator();
    drawgenetablepane();
}
void profilepanel(chipindi* indi) { drawprofilepanel(indi, resultheaderheight(), 0); }
// Header and footer draw the remembered solution instead of an argument, so they do nothing until
// one has been displayed.
void headerdrawall() {
    if (resultparts.header && shown) resultparts.header->DrawAll(shown);
}
void headerdrawstrip() {
    if (resultparts.header && shown) resultparts.header->DrawStrip(shown, false);
}
void rawresize(int32_t w, int32_t h) {
    if (resultparts.rawwindow) resultparts.rawwindow->Resize(w, h);
}
void rawdraw() {
    if (resultparts.rawwindow) resultparts.rawwindow->Draw();
}
void rawshowgene(int32_t gene, int32_t flag) {
    if (resultparts.rawwindow) resultparts.rawwindow->SetGene(gene, flag != 0);
}
void footerdraw() {
    if (resultparts.footer && shown) resultparts.footer->Draw(shown);
}
void nothing() {}
void nosize(int32_t, int32_t) {}
void nosizeinterim(int32_t, int32_t, bool) {}
bool norequest() { return false; }
void notree(int32_t, int32_t, bool, bool) {}
void nosearch(bool) {}


// The current cluster by number, with the group record the gene table
// lists (null for none).
void setcurrentcluster(chipindi* indi, int32_t number) {
    // The upper bound is inclusive because chipgraphdisplay passes groupcapacity itself to reach
    // the record behind the numbered ones. With a capacity of 20, number 20 gives a record, while
    // 21 and -1 give null. The number is stored in each case.
    clusterwindow.currentcluster = number;
    currentgroup = indi && indi->groups && number >= 0 && uint32_t(number) <= indi->groupcapacity
                       ? &indi->groups[size_t(number)]
                       : nullptr;
}

// Filled by position, so the entries must keep the order of the struct's fields; several share a
// signature, and swapping those would still compile. Inert entries let callers run without a real
// pane: norequest, for instance, returns false, so chipgraphdisplay skips comparedraw.
constexpr clusterwindowhookstable defaulthooks{
    heatpanes,        // heatpanes
    profilepanel,     // profilepanel
    draw2dview,       // draw2dview
    headerdrawall,    // headerdrawall
    headerdrawstrip,  // headerdrawstrip
    footerdraw,       // footerdraw
    keepcurrentcluster,  // keepcurrentcluster
    refreshclosestclusters,  // closestclusters
    rawresize,        // rawresize
    rawdraw,          // rawdraw
    rawshowgene,      // rawshowgene
    nosizeinterim,    // compareresize
    norequest,        // comparewantsredraw
    nothing,          // comparedraw
    [](chipindi*, int32_t, int32_t) -> intptr_t { return 0; },             // comparemousedown
    [](int32_t, int32_t) -> intptr_t { return 0; },                        // comparemousehint
    [](uint8_t, uint8_t, int32_t, int32_t) {},                             // comparekeydown
    [](int32_t, int32_t) { return false; },                                // compareok4drag
    [](int32_t, int32_t, int32_t, int32_t, bool) {},                       // comparedrag
    [](int32_t, int32_t, int32_t) {},                                      // comparewheel
    [](chipindi*, int32_t, int32_t, const char**) -> int32_t { return 0; },  // comparepopup
    [](chipindi*, int32_t) {},                                             // comparepopupcommand
    notree,           // exptreeresize
    nothing,          // exptreedraw
    nosizeinterim,    // notesresize
    nothing,          // infotabsdraw
    nosearch,         // searchtabsdraw
    nosize,           // searchtabsresize
    nosizeinterim,    // mainctrlresize
    nothing,          // mainctrldraw
    [](int32_t, int32_t) -> intptr_t { return 0; },                          // cmmousedown
    [](uint8_t, uint8_t, int32_t, int32_t) -> int32_t { return 0; },        // cmkeydown
    [](int32_t, int32_t) -> const char* { return nullptr; },                // cmmousehint
    [](int32_t, int32_t, int32_t) { return false; },                         // cmmousewheel
    [] { return false; },                                                    // cmspendtime
    [](int32_t, int32_t) { return false; },                                  // cmmouseok4drag
    [](int32_t, int32_t, int32_t, int32_t) {},                               // cmmousedrag
    [](int32_t, int32_t, int32_t, int32_t) {},                               // cmmousedrop
    [](int32_t, int32_t, std::vector<std::string>&) { return false; },       // cmpopup
    [](int32_t, int32_t, int32_t) {},                                        // cmpopupcommand
};

// Gives 0.0 for a null individual and for a fitness that is not a Dfitness, so such entries count
// as zero in the chart statistics.
double fitnessvalue(const individual* indi) {
    const auto* f = indi ? dynamic_cast<const Dfitness*>(indi->fitness) : nullptr;
    return f ? f->value : 0.0;
}

// The three progress charts of window 3, then a repaint of that window.
void drawprogresscharts(chipindi* indi) {
    // The charts belong to a chipinstance. For another kind of instance the function leaves before
    // it touches the selected device; empty chart slots are skipped.
    auto* inst = dynamic_cast<chipinstance*>(indi->inst);
    if (!inst) return;
    grselectdevice(kv_winprogress);
    for (TaskCurves* c : inst->taskcurves)
        if (c) c->Draw(false);
    hostcb.repaint();
    grselectdevice(0);
}

// The best copy of the population is younger than 2 generations: a new best
// solution was found in this or the last generation.
bool newbest(chipindi* indi) {
    // A solution without a population of its own is judged by the current one. Ages 0 and 1 count
    // as new, and with no population at all the answer is false.
    const population* pop = indi && indi->pop ? indi->pop : curpopulation;
    return pop && pop->age < 2;
}

}  // namespace

// A mutable copy of the defaults, so single entries can be replaced at run time and
// resetclusterwindowhooks can put them all back.
clusterwindowhookstable clusterwindowhooks = defaulthooks;
void resetclusterwindowhooks() { clusterwindowhooks = defaulthooks; }

chipindi* displayedsolution() { return shown; }
void forgetdisplayedsolution() { shown = nullptr; }

void rawwinshowgene(int32_t gene, int32_t flag) {
    if (resultparts.rawwindow) clusterwindowhooks.rawshowgene(gene, flag);
}

void showsearchwindow() { hostcb.winstate(kv_winsearchtabs, 1, 1); }

// The header keeps its own copy of the view mode, which must be brought up to date before it
// draws.
void refreshheader() {
    if (resultparts.header) resultparts.header->mode2d = chipview.mode2d;
    clusterwindowhooks.headerdrawall();
}

// The bracket is a local object, so it lives until every pane has been drawn. Device 0 is selected
// again at the end for the caller.
void drawmainpanes(chipindi* indi, bool fast) {
    const datascalebracket scale;
    refreshheader();
    clusterwindowhooks.heatpanes(indi, fast);
    rawwinshowgene(chipview.selectedgene, 0);
    grselectdevice(0);
}

// Works through a fixed sequence of steps and returns 0 on each path. Class marker mode skips the
// hull reset, progress charts, comparison and closest clusters, and in view mode 0 it draws
// through mainctrldraw instead of the heat map panes.
intptr_t chipgraphdisplay(chipindi* indi) {
    if (!indi) return 0;
    const datascalebracket scale;
    const bool classmarker = classmarkermode.load() != 0;
    // 1, 2.
    if (!classmarker && shown != indi) resetclusterhull();
    // Assigned only after the test above, which needs the previous solution to notice that the
    // display has changed.
    shown = indi;
    // A contrast of zero or below keeps the old factor and avoids dividing by zero. A contrast of
    // 3.5 gives a factor of 2.
    if (clusterwindow.contrast > 0.0f) clusterwindow.contrastfactor = 7.0f / clusterwindow.contrast;
    // 3.
    if (clusterfirstdisplay) {
        if (!classmarker) drawprogresscharts(indi);
        rawwinshowgene(chipview.selectedgene, 0);
        if (chipprepared.exptree) clusterwindowhooks.exptreedraw();
        if (chipprepared.notes) {
            int32_t w = 0, h = 0;
            hostcb.getwinhw(kv_winnotes, &w, &h);
            clusterwindowhooks.notesresize(w, h, false);
        }
        grselectdevice(0);
        // The closest-clusters window shows the new data at once.
        resultview.closestrefresh = 1;
        clusterfirstdisplay = 0;
    }
    // 4.
    if (!classmarker && resultparts.comperator && clusterwindowhooks.comparewantsredraw()) {
        grselectdevice(kv_wincompare);
        clusterwindowhooks.comparedraw();
        hostcb.repaint();
        grselectdevice(0);
    }
    // 5.
    if (resultparts.infotabs) clusterwindowhooks.infotabsdraw();
    if (resultparts.searchtab) clusterwindowhooks.searchtabsdraw(newbest(indi));
    // 6.
    if (!classmarker && clusterprogressonly) {
        // A status update ends here, before the main view is redrawn. A refresh wanted by the
        // closest-clusters window stays pending until a full display.
        drawprogresscharts(indi);
        return 0;
    }
    // 7.
    if (!classmarker) {
        // Called on each full display, yet refreshclosestclusters, the default entry, repaints
        // only when its flag is set.
        clusterwindowhooks.closestclusters(indi, false);
        clusterwindowhooks.keepcurrentcluster(indi);
    }
    // A gene is selected while no cluster is current, so the record at index groupcapacity becomes
    // the current group and the gene table has one to list.
    if (clusterwindow.currentcluster == -1 && chipview.selectedgene != -1)
        setcurrentcluster(indi, int32_t(indi->groupcapacity));
    // 8.
    grselectdevice(0);
    if (resultparts.header) resultparts.header->mode2d = chipview.mode2d;
    // 0 is the heat map, 1 the 2D view and 2 the 3D view; other values draw nothing. The 2D case
    // draws the header after the view, the 3D case before it.
    switch (chipview.mode2d) {
    case 0:
        if (classmarker) {
            clusterwindowhooks.mainctrldraw();
        } else {
            drawmainpanes(indi, false);
            clusterwindowhooks.footerdraw();
        }
        break;
    case 1:
        clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, false);
        refreshheader();
        break;
    case 2:
        refreshheader();
        draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, false);
        clusterwindowhooks.footerdraw();
        break;
    default:
        break;
    }
    grselectdevice(0);
    return 0;
}

// Adds a point to the progress charts, then requests a display limited to them. Chart 0 takes this
// solution's cost, chart 1 the lowest, mean and highest cost of the population, and chart 2 its
// age beside maxage.
void chipshowstatus(chipindi* indi) {
    if (!indi) return;
    population* pop = indi->pop ? indi->pop : curpopulation;
    auto* inst = dynamic_cast<chipinstance*>(indi->inst);
    // A new best solution makes the hull and the closest-clusters window out of date. The
    // charts-only request below stops short of that window, so the flag waits for the next full
    // display.
    if (newbest(indi)) {
        resetclusterhull();
        resultview.closestrefresh = 1;
    }
    if (inst) {
        const float cost = float(fitnessvalue(indi));
        if (inst->taskcurves[0]) inst->taskcurves[0]->AddValues(&cost);
        // Needs at least one individual, because the mean divides by nbrindis.
        if (pop && pop->generation >= 0 && pop->nbrindis > 0 && inst->taskcurves[1]) {
            // The extremes start at opposite ends, so the first cost replaces both. Costs 2, 4 and
            // 9 give the chart values 2, 5 and 9.
            double lo = FLT_MAX, hi = -FLT_MAX, sum = 0.0;
            for (uint32_t k = 0; k < pop->nbrindis; ++k) {
                const double v = fitnessvalue(pop->indi[k]);
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
                sum += v;
            }
            const float values[3] = {float(lo), float(sum / pop->nbrindis), float(hi)};
            inst->taskcurves[1]->AddValues(values);
        }
        if (pop && inst->taskcurves[2]) {
            const float ages[2] = {float(pop->age), float(pop->maxage)};
            inst->taskcurves[2]->AddValues(ages);
        }
    }
    grselectdevice(kv_winprogress);
    // Set just around the request, so it limits only a display made before graphrequest returns;
    // later ones draw in full.
    clusterprogressonly = 1;
    // Converted to individual* first, so the integer carries the base pointer. A receiver has to
    // turn it back into individual* before casting down to chipindi.
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
    clusterprogressonly = 0;
    grselectdevice(0);
}

namespace {

// Works on the displayed solution if there is one and on the argument otherwise. The current axes
// are passed in and changed in place, then stored and shown by a full display. A negative `which`
// chooses axes for the whole scene, other values isolate that cluster.
void setaxes(chipindi* indi, int32_t which) {
    chipindi* target = shown ? shown : indi;
    if (!target) return;
    const clusterscene scene = scenefromchipindi(target, chipview.selectx, chipview.selecty, chipview.selectz);
    int32_t axes[3] = {chipview.selectx, chipview.selecty, chipview.selectz};
    if (which < 0)
        chooseviewaxes(scene, chipview.showpca != 0, axes);
    else
        isolatecluster(scene, chipview.showpca != 0, which, axes);
    chipview.selectx = axes[0];
    chipview.selecty = axes[1];
    chipview.selectz = axes[2];
    chipgraphdisplay(target);
    hostcb.repaint();
}

}  // namespace

void chipchooseviewaxes(chipindi* indi) { setaxes(indi, -1); }
// A negative position is dropped here, because setaxes would take it as a request to choose axes
// for the whole scene.
void chipisolatecluster(chipindi* indi, int32_t position) {
    if (position >= 0) setaxes(indi, position);
}

namespace {

// Handed over as a function, so each call reads the scheme active at that moment; null means that
// none is.
const int32_t* activescheme() {
    ColorScheme* cs = chipprepared.colorschemes.get();
    return cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
}

// Null for an index outside the matrix, for a gene without a record and for a record without a
// name.
const char* genename(int32_t g) {
    if (g < 0 || size_t(g) >= curmatrix.objdata.size() || !curmatrix.objdata[size_t(g)]) return nullptr;
    return curmatrix.objdata[size_t(g)]->name;
}

}  // namespace

// Registers this module's functions with the hook tables of the others. The lambdas capture
// nothing and read `shown` when they are called, so they follow later changes of the displayed
// solution.
void installclusterview() {
    sethulllabelpainter(grdrawlabel);
    sethullcolourscheme(activescheme);
    sethullobjectname(genename);
    chipviewhooks.displayed = []() -> individual* { return shown; };
    chipviewhooks.forgetdisplayed = []() { shown = nullptr; };
    chipviewhooks.resetdisplay = []() {
        resetclusterhull();
        // Clears the cluster number and the group record together, so the gene table does not keep
        // a pointer into a solution that is gone.
        setcurrentcluster(nullptr, -1);
        clusterwindow.rememberedcount = 0;
        clusterwindow.remembered.clear();
    };
    chipviewhooks.graphdisplay = chipgraphdisplay;
    chipviewhooks.winsize = clusterwinsize;
    chipviewhooks.runstatus = chipshowstatus;
    // Only raises the flag; the side windows are drawn by the next chipgraphdisplay.
    chipviewhooks.dataprepared = []() { clusterfirstdisplay = 1; };
    installresultparts();
    installgenetablerows();
    installviewevents();
    installclustertabs();
    resultwindow.refreshclosestclusters = [](individual* indi) {
        // The displayed solution, if any, takes precedence over the one passed in. Without it, an
        // individual that is not a chipindi casts to null and nothing is drawn.
        chipindi* c = dynamic_cast<chipindi*>(indi);
        if (shown) c = shown;
        if (c) refreshclosestclusters(c, false);
    };
    chipservices.drawbackground = [](int32_t window, int32_t width, int32_t height) {
        // The hook gets the window first, while the painter expects it last.
        grdrawbackground(width, height, window);
    };
}
