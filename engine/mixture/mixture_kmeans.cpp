// The mixture k-means: a distance k-means on the Gaussian-space values
// places the clusters (unless the grouping is already fitted), missing
// clusters get seeds, and fast assignment passes (mixture_fast_pass.cpp)
// move the genes until the grouping and the mixing weights settle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/messages.h"
#include "engine/clustering/farthest_seeds.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "engine/core/bound_once.h"
#include "engine/mixture/mixture_fit_common.h"
#include "engine/mixture/wide_exp.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

using mixturefit::aborting;
using mixturefit::neginf;

namespace {

// Upper bound on assignment passes; it also starts the countdown behind the pass figure in the
// final report.
constexpr uint32_t kmeanpasses = 100;

}  // namespace

// Three routes share this method. A refinement keeps the grouping and runs one evaluation pass
// that moves no gene; a fresh fit starts with the distance k-means; an aftermove call keeps the
// existing grouping and goes straight to cluster count and weights. The return value is the number
// of groups, or 0 without a grouporder. An abort returns early, with the grouping as it stands and
// no report.
uint32_t zm2indi::kmeans(uint32_t presetcount, bool firstinit, bool saveseeds, bool keepsingletons,
                         bool presetseeds, bool aftermove, bool reseed, int32_t spare) {
    // 1. The classic criterion.
    if (!mixturemodel)
        return chipindi::kmeans(presetcount, firstinit, saveseeds, keepsingletons, presetseeds, aftermove, reseed,
                                spare);
    claimthreaddata();
    if (!grouporder) return 0;
    const uint32_t n = nbrobj;
    // G doubles as the group index for genes in no cluster, which is also where the noise
    // component puts its genes.
    const uint32_t G = groupcapacity;
    const bool refine = classrefine != 0;

    if (refine) {
        // 2. A classification's grouping is refined under Gaussian evaluation.
        gaussianeval = 1;
        // Distances cached under the previous evaluation mode must not be read under the Gaussian
        // one.
        dropdistancecache();
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {0.0, -1};
        for (uint32_t p = 0; p < groupcount; ++p)
            if (zm2info* z = zm2infoof(infoat(p))) {
                z->valid = 0;
                z->recompute();
            }
    } else if (!aftermove) {
        // 3. A distance k-means on the Gaussian-space values places the
        // clusters first.
        const uint8_t keepeval = gaussianeval, keepasin = arcsinevalues;
        gaussianeval = 0;
        arcsinevalues = 0;
        // Short-circuiting means forcearccos is touched only when arcsinevalues was on; the
        // matching restore below has the same condition.
        const bool keeparccos = keepasin && forcearccos(true);
        dropdistancecache();
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {double(kv_missing), -1};
        usealtvalues();
        chipindi::kmeans(presetcount, firstinit, saveseeds, keepsingletons, presetseeds, aftermove, reseed, spare);
        gaussianeval = keepeval;
        arcsinevalues = keepasin;
        if (keepasin) forcearccos(keeparccos);
        usemainvalues();
        // The second drop discards distances computed on the alternative values, now that the main
        // values are back.
        dropdistancecache();
        for (uint32_t p = 0; p < groupcount; ++p)
            if (zm2info* z = zm2infoof(infoat(p))) z->valid = 0;
    }

    // 4. Cluster count.
    const uint32_t target = refine ? presetcount : targetk();
    // Walking down from the end means a dissolve that shortens or reorders grouporder cannot hide
    // a group not yet visited.
    if (!keepsingletons)
        for (uint32_t p = groupcount; p-- > 0;)
            if (grouporder[p].grp->count == 1) grouporder[p].grp->dissolve();
    while (groupcount > target) grouporder[randomdraw(groupcount)].grp->dissolve();

    // 5. Seeds for missing clusters.
    bool seeded = false;
    if (groupcount < target && n > 0) {
        const uint32_t j = target - groupcount;
        std::vector<uint32_t> places(n + 1);
        if (presetseeds && work.objects) {
            std::copy(work.objects, work.objects + std::min(presetcount, n), places.begin());
            // Preset seeds fill the front and only the shortfall is drawn. With j = 5 and
            // presetcount = 3, places[3] and places[4] are random.
            if (presetcount < j) {
                workprintf("*** SoSo new means ***");
                for (uint32_t k = presetcount; k < j; ++k) places[k] = randomdraw(n);
            }
        } else {
            for (uint32_t k = 0; k < n; ++k) places[k] = objorder[k];
            const auto* ci = dynamic_cast<const chipinstance*>(inst);
            // Farthest seeds are used only when no cluster exists yet, and they need the stored
            // distance matrix; otherwise the random draw takes over.
            bool farthest = groupcount == 0 && runsettings.farthestseeds;
            if (farthest && !hasstoredmatrix(ci, n)) {
                txtprintf(255, "Data too large for farthest cluster seeds (no SMAT).\n");
                farthest = false;
            }
            // The random branch is a partial shuffle: step k swaps in an entry from the part not
            // yet fixed, so the first j places are distinct. With n = 10 and j = 3 the picks come
            // from positions 0-9, 1-9 and 2-9.
            if (farthest)
                farthestseeds(ci, places.data(), n, j, randomdraw(n));
            else
                for (uint32_t k = 0; k < j && k < n; ++k) std::swap(places[k], places[k + randomdraw(n - k)]);
        }
        for (uint32_t p = 0; p <= G; ++p)
            if (chipinfo* ci = infoat(p)) ci->changed = 0;
        // Means are recomputed once after all seeds are in, using the changed marks cleared just
        // above. Each seed opens a new cluster because groupcount, the index used here, advances
        // as the previous group gains its first gene.
        bulkmove = 1;
        for (uint32_t k = 0; k < j && groupcount < G; ++k)
            if (places[k] < n) grouporder[groupcount].grp->addobject(places[k]);
        bulkmove = 0;
        recomputechangedmeans();
        if (saveseeds) {
            // The seed buffer is reallocated only when its size differs from target. If allocation
            // fails, seedcount becomes 0 and saving is skipped while the fit goes on.
            if (!seeds || seedcount != target) {
                seeds.reset(new (std::nothrow) uint32_t[target ? target : 1]);
                seedcount = seeds ? target : 0;
            }
            if (seeds) std::copy(places.begin(), places.begin() + std::min(target, n), seeds.get());
        }
        seeded = true;
    }

    // 6. Mixing weights.
    const bool noise = gmixnoisemode == 1;
    // Noise counts as one more component: 4 clusters with noise get 0.2 each, without it 0.25.
    // With no component at all the divisor is 1.
    const double equal = 1.0 / double(groupcount + (noise ? 1 : 0) ? groupcount + (noise ? 1 : 0) : 1);
    double total = noise ? noiseweight : 0.0;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p))) total += z->weight;
    // Existing weights are kept in proportion only if no new cluster was seeded and their sum is
    // not vanishing. Weights 0.3 and 0.1 with noise 0.1 sum to 0.5 and become 0.6, 0.2 and 0.2.
    const bool normalise = aftermove && !seeded && total >= 1e-38;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p))) z->weight = normalise ? z->weight / total : equal;
    if (noise) noiseweight = normalise ? noiseweight / total : equal;

    // 7-8. Assignment passes until stable.
    std::vector<fitrecord> rec(n);
    std::vector<assignrecord> records(n);
    std::vector<uint32_t> newsizes(size_t(G) + 1);
    // Starting change at 1.0 keeps the convergence test from passing before a pass has run.
    // Leaving the loop early takes both two passes without moves and a change below 1e-6.
    change = 1.0;
    uint32_t stable = 0, pass = 0, countdown = kmeanpasses + 1;
    while ((stable < 2 || change >= 1e-6) && pass < kmeanpasses) {
        if (aborting()) return groupcount;
        --countdown;
        for (uint32_t i = 0; outgid && i < n; ++i) outgid[i] = {0.0, int32_t(G)};
        if (gaussianeval) {
            fastpass(rec.data(), pass, refine);
        } else {
            for (uint32_t i = 0; i < n; ++i) records[i] = {double(kv_missing), int32_t(groupof[i])};
            chipindi::nearestgroupof(records.data(), pass);
            // The distance route yields a single group per gene, so the second choice is filled
            // with value 0 and index G.
            for (uint32_t i = 0; i < n; ++i) rec[i] = {records[i].distance, records[i].group, 0.0, int32_t(G)};
        }
        ++pass;
        if (noise && gaussianeval) {
            // The noise competes with the same denominator as the clusters.
            const double q = noiseweight * noisedensity;
            // A noise weight or density of zero gives neginf, which leaves qi at 0 for every gene.
            const double lq = q > 0.0 ? std::log(q) : neginf;
            constexpr double ln2 = 0.69314718055994530942;
            // The exponentials at once where the wide ones serve: each is
            // the value the gene would take, whether or not it takes it.
            thread_local std::vector<double> threadnoiseterms, threadnoiseexps;
            std::vector<double>& noiseterms = boundonce(threadnoiseterms);
            std::vector<double>& noiseexps = boundonce(threadnoiseexps);
            bool exps = false;
#ifdef ZM_WIDEEXP
            if (lq != neginf && profilewidekernelson() && wideexpready()) {
                noiseterms.resize(n);
                noiseexps.resize(n);
                // A gene with density neginf gets neginf here instead of the infinity the
                // subtraction would give; its result is not read below.
                for (uint32_t i = 0; i < n; ++i)
                    noiseterms[i] = totaldensities[i] == neginf ? neginf : lq - totaldensities[i];
                expornothingarray(noiseexps.data(), noiseterms.data(), n);
                exps = true;
            }
#endif
            for (uint32_t i = 0; i < n; ++i) {
                const double l = totaldensities[i];
                const bool unassigned = groupof[i] == G;
                // The noise's weighted density matters only above the gene's
                // second value s; below 2^k <= s it changes nothing, so its
                // exponential is not taken under k ln 2 (less a margin far
                // wider than the roundings), and 0 stands in for it.
                double qi = 0.0;
                if (l != neginf && lq != neginf) {
                    const double x = lq - l, s2 = rec[i].secondvalue;
                    bool below = false;
                    if (!(refine && unassigned) && s2 >= 0x1p-1000) {
                        uint64_t bits;
                        // The exponent bits give k without a logarithm. For s2 = 0.3 the field is
                        // 1021, so k = -2 and the limit is about -1.386: any lower x has an
                        // exponential under 0.25, hence under 0.3. The 2^-1000 floor keeps zero
                        // and subnormals, whose exponent field is 0, out of this.
                        std::memcpy(&bits, &s2, sizeof bits);
                        below = x < double(int((bits >> 52) & 0x7FF) - 1023) * ln2 - 1e-9;
                    }
                    if (!below) qi = exps ? noiseexps[i] : expornothing(x);
                }
                // A gene already outside the clusters does not face the noise in a refinement; its
                // best cluster is reported as the alternative.
                if (refine && unassigned) {
                    if (outgid) outgid[i] = {rec[i].bestvalue, rec[i].best};
                } else if (qi > rec[i].bestvalue) {
                    // Normally the beaten best becomes second: best 0.5 in group 2 against qi 0.6
                    // leaves G best and group 2 second, and outgid gets {0.5, 2}. In a refinement
                    // where the gene's own group was best, the noise is entered as the rival too.
                    if (refine && rec[i].best == int32_t(groupof[i]))
                        rec[i].secondvalue = qi, rec[i].second = int32_t(G);
                    else
                        rec[i].secondvalue = rec[i].bestvalue, rec[i].second = rec[i].best;
                    rec[i].bestvalue = qi;
                    rec[i].best = int32_t(G);
                    if (outgid) outgid[i] = refine ? outgidtype{qi, int32_t(G)} : outgidtype{rec[i].secondvalue, rec[i].second};
                } else if (qi > rec[i].secondvalue && (!refine || !unassigned)) {
                    rec[i].secondvalue = qi;
                    rec[i].second = int32_t(G);
                    if (outgid) outgid[i] = {qi, int32_t(G)};
                }
            }
        }
        // Refinement ends here, before any gene is moved.
        if (refine) break;
        std::fill(newsizes.begin(), newsizes.end(), 0u);
        bool differs = false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t b = uint32_t(rec[i].best);
            records[i] = {rec[i].bestvalue, rec[i].best};
            // A best of -1 turns into a huge unsigned number, so this bound keeps it from indexing
            // past newsizes, whose last slot is G.
            if (b <= G) ++newsizes[b];
            if (b != groupof[i]) differs = true;
        }
        if (differs) {
            movetonearest(records.data(), newsizes.data());
            if (aborting()) return groupcount;
            // Only groups whose membership changed lose their valid mark; the others keep their
            // fitted state for the next pass.
            for (uint32_t p = 0; p < groupcount; ++p)
                if (zm2info* z = zm2infoof(infoat(p)))
                    if (z->changed) z->valid = 0;
        } else {
            ++stable;
        }
    }

    // 9. Report.
    char text[32];
    // The loop's own condition is repeated so that settling exactly on the last allowed pass is
    // not reported as hitting the limit. The countdown starts one above the limit, so KMG shows
    // passes minus one: 7 passes print 6.
    if ((stable < 2 || change >= 1e-6) && pass >= kmeanpasses)
        std::snprintf(text, sizeof text, "LooplimitG%u", kmeanpasses);
    else
        std::snprintf(text, sizeof text, "KMG %u", kmeanpasses - countdown);
    workprintf("%s", text);
    return groupcount;
}
