// The run status with its progress charts, the direct save of the project
// and the developer menu "Zelmarinth2" of the mixture individual.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/task_curves.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/data_preparation.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/profile_distance.h"
#include "engine/clustering/project_writer.h"
#include "engine/data/dataset_reader.h"
#include "engine/stats/result_window_parts.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2instance.h"

namespace {

double valueof(const individual* indi) {
    const auto* f = indi ? dynamic_cast<const Dfitness*>(indi->fitness) : nullptr;
    return f ? f->value : 0.0;
}

float chartvalue(double v) { return float(std::fmax(-FLT_MAX, std::fmin(double(FLT_MAX), v))); }

}  // namespace

bool populationchartvalues(individual* const* members, size_t count, bool largest, float out[3]) {
    double best = largest ? -double(FLT_MAX) : double(FLT_MAX);
    double worst = -best, sum = 0.0;
    uint32_t counted = 0;
    for (size_t k = 0; members && k < count; ++k) {
        const individual* m = members[k];
        if (!m || !m->initialised) continue;
        const double v = valueof(m);
        if (largest ? v > best : v < best) best = v;
        if (largest ? v < worst : v > worst) worst = v;
        sum += v;
        ++counted;
    }
    if (counted == 0) return false;
    out[0] = chartvalue(best);
    out[1] = chartvalue(sum / counted);
    out[2] = chartvalue(worst);
    return true;
}

// ---- run status -----------------------------------------------------------------------------

void zm2indi::showstatus(int32_t n) {
    if (!mixturemodel) {
        chipindi::showstatus(n);
        return;
    }
    individual::showstatus(n);
    population* p = pop ? pop : curpopulation;
    // A new run: the window builds its hulls afresh and refreshes its
    // closest-clusters view.
    if (p && p->generation < 2) {
        if (chipprepared.hull3dlist) chipprepared.hull3dlist->Reset();
        resultview.closestrefresh = 1;
    }
    if (auto* ci = dynamic_cast<chipinstance*>(inst)) {
        const float own = chartvalue(valueof(this));
        if (ci->taskcurves[0]) ci->taskcurves[0]->AddValues(&own);
        float values[3];
        // The mixture maximises its log-likelihood.  While the population
        // is being initialised (generation -1) slave threads are still
        // writing members: the chart waits for the first generation.
        if (p && p->generation >= 0 && ci->taskcurves[1] && populationchartvalues(p->indi.data(), std::min<size_t>(p->nbrindis, p->indi.size()),
                                                            mixturemodel != 0, values))
            ci->taskcurves[1]->AddValues(values);
        if (p && ci->taskcurves[2]) {
            const float ages[2] = {float(p->generation), float(p->maxage)};
            ci->taskcurves[2]->AddValues(ages);
        }
    }
    clusterprogressonly = 1;
    hostcb.graphrequest(reinterpret_cast<intptr_t>(static_cast<individual*>(this)), 0, 0);
    clusterprogressonly = 0;
}

// ---- saving ---------------------------------------------------------------------------------

bool zm2indi::saveproject(const char* path) { return saveclusteringproject(this, path); }

int32_t zm2indi::savesolutionas(const char* path) {
    if (!path || !haszmgext(path)) return -1;
    return saveproject(path) ? 0 : 1;
}

bool zm2indi::savesolutiondirect() {
    auto* ci = dynamic_cast<chipinstance*>(inst);
    if (ci && !ci->clusteringprojectpath.empty()) {
        // A copy: the writer sets the instance's path again.
        const std::string path = ci->clusteringprojectpath;
        if (saveproject(path.c_str()))
            showmsg(-1, "Error while saving %s", path.c_str());
        else
            showmsg(-1, "Project %s saved", path.c_str());
    } else {
        beforesavesolution();
    }
    return true;
}

// ---- developer menu ------------------------------------------------------------------------

namespace {

// "Multiply noise density on next load": a positive finite factor is kept
// for the next noise estimate; an empty answer, 0, or a value that would
// make the density negative or not a number leaves the factor as it was.
void asknoisemultiplier() {
    char value[256] = "";
    if (!hostcb.gettext("Multiplication factor:", value)) return;
    value[sizeof value - 1] = '\0';
    if (!value[0]) return;
    const double v = std::strtod(value, nullptr);
    if (std::isfinite(v) && v > 0.0) gmixmodel.noisemultiplier = v;
}

void clipmaingraph(bool clip) {
    grselectdevice(0);
    if (clip)
        hostcb.setgrclipping(100, 100, 400, 400);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    const int32_t result = hostcb.getgrclipping(&left, &top, &right, &bottom);
    txtprintf(0, "Clipping (%d): %d, %d, %d, %d.\n", result, left, top, right, bottom);
}

}  // namespace

intptr_t zm2indi::calluserfunc() {
    if (!mixturemodel) return chipindi::calluserfunc();
    txtprintf(0, "%u getdists\n", distancecalls());
    menutype menu = menucreate("Zelmarinth2", "User menu");
    if (!menu) return 0;
    menusetoptions(menu, "Gaussian Mixture variances", "Multiply noise density on next load",
                   "Graph compare with this", "Graph do not compare", "Clip main graph", "Unclip main graph",
                   "Zelmarinth1 user function", "Quit", static_cast<const char*>(nullptr));
    for (;;) {
        const int32_t choice = menuchoose(menu);
        if (choice < 0 || choice > 6) break;
        switch (choice) {
            case 0:
                if (nbrobj > 0) printdetails();
                break;
            case 1: asknoisemultiplier(); break;
            case 2: {
                // The copy lives in this thread's scratch entry of the
                // mixture layer, after the chip layer's.
                claimthreaddata();
                auto* copy = dynamic_cast<zm2indi*>(getscratch(chipindi::scratchcount() - individual::scratchcount()));
                if (copy && copy != this) {
                    copy->copyfromzm2indi(this);
                    compareindividual = copy;
                    chipviewhooks.setcompared(copy);
                }
                break;
            }
            case 3:
                compareindividual = nullptr;
                chipviewhooks.setcompared(nullptr);
                break;
            case 4: clipmaingraph(true); break;
            case 5: clipmaingraph(false); break;
            case 6: chipindi::calluserfunc(); break;
            default: break;
        }
        if (!menurepeats()) break;
    }
    menufree(menu);
    return 0;
}
