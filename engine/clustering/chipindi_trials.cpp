// Move trials of the local searches: the k-means that settles a tried move
// decides its genes by bounds (trial_bounds.h) instead of whole distance
// lines.
#include <limits>
#include <vector>

#include "engine/clustering/chipindi.h"
#include "engine/clustering/trial_bounds.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/profile_distance.h"

uint8_t chipindi::boundedtrials = 1;

namespace {

// The thread's reference, kept across trials: it rests on the centres and
// lines of the grouping it was taken from, so a trial on an unchanged
// grouping (every rejected move is taken back) reuses it.
struct trialstate {
    trialbounds bounds;
    linescancontext context;
    bool open = false;
};

trialstate& threadtrial() {
    thread_local trialstate state;
    return state;
}

std::vector<uint32_t>& numbersof(const chipindi& c) {
    thread_local std::vector<uint32_t> numbers;
    numbers.resize(c.groupcount ? c.groupcount : 1);
    for (uint32_t p = 0; p < c.groupcount; ++p) numbers[p] = c.grouporder[p].number;
    return numbers;
}

}  // namespace

void chipindi::beginmovetrial() {
    trialstate& t = threadtrial();
    t.open = false;
    // Bounds hold for the classic distances only.
    if (!boundedtrials || !cache || !grouporder || !distprofiles || gaussianeval || sagemode || mixturemodel ||
        groupcount == 0)
        return;
    const trialbounds::metric kind = !curmatrix.unitnormactive ? trialbounds::metric::euclidean
                                     : arccosactive()          ? trialbounds::metric::arccos
                                                               : trialbounds::metric::linear;
    const uint32_t m = curmatrix.nbrmeasures;
    const linescancontext context = linecontext();
    const std::vector<uint32_t>& numbers = numbersof(*this);
    const float* const* centres = groupcentres();
    // A reference taken on the same centres (a rejected move was taken
    // back) still holds: its lines are functions of those centres.
    if (!(t.context == context && t.bounds.matches(kind, numbers.data(), centres, groupcount, nbrobj, m))) {
        const float* const* lines = collectgrouplines();
        t.bounds.take(kind, lines, numbers.data(), centres, groupcount, nbrobj, m, groupcapacity + 1, distprofiles,
                      context.generation);
        t.context = context;
    }
    if (!t.bounds.holds()) return;
    t.open = true;
    cache->memberentries = 1;
}

void chipindi::endmovetrial() {
    threadtrial().open = false;
    if (cache) cache->memberentries = 0;
}

bool chipindi::trialassign(assignrecord* records) {
    trialstate& t = threadtrial();
    if (!t.open || !grouporder || !cache || !(t.context == linecontext())) return false;
    const uint32_t N = nbrobj, k = groupcount;
    thread_local std::vector<int32_t> nearest;
    nearest.resize(N ? N : 1);
    const std::vector<uint32_t>& numbers = numbersof(*this);
    if (!t.bounds.assign(numbers.data(), groupcentres(), k, nearest.data())) return false;
    for (uint32_t o = 0; o < N; ++o) {
        // A gene the bounds decide takes its group.  A record nearer than
        // every entry keeps its group: only the exact comparison can tell.
        if (nearest[o] >= 0 && records[o].distance >= double(kv_missing)) {
            records[o].group = nearest[o];
            continue;
        }
        float best;
        const int32_t at = t.bounds.nearestof(o, distprofiles[o], &best);
        if (at >= 0 && records[o].distance > double(best)) {
            records[o].distance = best;
            records[o].group = int32_t(numbers[at]);
        }
    }
    return true;
}
