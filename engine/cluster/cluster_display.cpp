/*
 * Remembers which clustering solution the result window shows and redraws its progress charts or
 * its 3D scene. Display requests meet in chipgraphdisplay: a run's status arrives there through
 * the host with clusterprogressonly set, and a new choice of axes calls it directly. The solution
 * shown is shared state that decides when the hull list is emptied and which solution gets new
 * axes. installclusterview puts these functions into the hooks through which the individuals reach
 * the window.
 */
#include "engine/cluster/cluster_display.h"

#include "engine/cluster/main_window_layout.h"

#include <cfloat>

#include "engine/cluster/cluster_scene.h"
#include "engine/cluster/view_background.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/population.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/model/chipindi.h"
#include "engine/model/chipindi_hooks.h"
#include "engine/model/chipinstance.h"
#include "engine/model/data_preparation.h"
#include "engine/model/gene_matrix.h"
#include "engine/model/result_window_parts.h"

uint8_t clusterprogressonly = 0;
uint8_t clusterfirstdisplay = 0;

namespace {

// Borrowed, never deleted here: it must be forgotten before the solution is freed, since setaxes
// would still use it.
chipindi* shown = nullptr;

// A null individual or another kind of fitness counts as 0.0, also in the population's minimum and
// mean.
double fitnessvalue(const individual* indi) {
    const auto* f = indi ? dynamic_cast<const Dfitness*>(indi->fitness) : nullptr;
    return f ? f->value : 0.0;
}

void drawprogresscharts(chipindi* indi) {
    auto* inst = dynamic_cast<chipinstance*>(indi->inst);
    if (!inst) return;
    grselectdevice(3);
    for (TaskCurves* c : inst->taskcurves)
        if (c) c->Draw(false);
    hostcb.repaint();
    grselectdevice(0);
}

}  // namespace

bool clustersceneshown() { return chipview.mode2d >= 0 && chipview.mode2d <= 2; }

chipindi* displayedsolution() { return shown; }
void forgetdisplayedsolution() { shown = nullptr; }

intptr_t chipgraphdisplay(chipindi* indi) {
    if (!indi) return 0;
    // Has to compare before `shown` is overwritten, or a change of solution would go unnoticed.
    if (shown != indi) resetclusterhull();
    shown = indi;
    // Draws the charts once for a new dataset, then goes on to the normal display.
    if (clusterfirstdisplay) {
        drawprogresscharts(indi);
        grselectdevice(0);
        clusterfirstdisplay = 0;
    }
    if (clusterprogressonly) {
        drawprogresscharts(indi);
        return 0;
    }
    grselectdevice(0);
    if (resultparts.header) resultparts.header->mode2d = chipview.mode2d;
    if (clustersceneshown()) draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, false);
    grselectdevice(0);
    return 0;
}

void chipshowstatus(chipindi* indi) {
    if (!indi) return;
    population* pop = indi->pop ? indi->pop : curpopulation;
    auto* inst = dynamic_cast<chipinstance*>(indi->inst);
    if (pop && pop->age < 2) {
        resetclusterhull();
        resultview.closestrefresh = 1;
    }
    if (inst) {
        const float cost = float(fitnessvalue(indi));
        if (inst->taskcurves[0]) inst->taskcurves[0]->AddValues(&cost);
        // The size test also protects the division for the mean. Fitnesses 0.2, 0.5 and 0.8 are
        // sent as lowest 0.2, mean 0.5, highest 0.8.
        if (pop && pop->generation >= 0 && pop->nbrindis > 0 && inst->taskcurves[1]) {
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
    grselectdevice(3);
    // The flag is up just during the call, so the host has to finish the display before
    // graphrequest returns for it to count.
    clusterprogressonly = 1;
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(indi)), 0, 0);
    clusterprogressonly = 0;
    grselectdevice(0);
}

namespace {

// A negative `which` chooses the best view; otherwise it is the position of the cluster to
// isolate. The axes go in as the current ones and are stored before the redisplay, which reads
// them.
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
void chipisolatecluster(chipindi* indi, int32_t position) {
    // A negative position must stop here, because setaxes would take it as a request for the best
    // view.
    if (position >= 0) setaxes(indi, position);
}

namespace {

const int32_t* activescheme() {
    ColorScheme* cs = chipprepared.colorschemes.get();
    return cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
}

const char* genename(int32_t g) {
    if (g < 0 || size_t(g) >= curmatrix.objdata.size() || !curmatrix.objdata[size_t(g)]) return nullptr;
    return curmatrix.objdata[size_t(g)]->name;
}

}  // namespace

void installclusterview() {
    sethulllabelpainter(grdrawlabel);
    sethullcolourscheme(activescheme);
    sethullobjectname(genename);
    // The lambda reads `shown` at each call, so the hook follows later changes.
    chipviewhooks.displayed = []() -> individual* { return shown; };
    chipviewhooks.forgetdisplayed = []() { shown = nullptr; };
    chipviewhooks.resetdisplay = []() { resetclusterhull(); };
    chipviewhooks.graphdisplay = chipgraphdisplay;
    chipviewhooks.winsize = clusterwinsize;
    chipviewhooks.runstatus = chipshowstatus;
}
