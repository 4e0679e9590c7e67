// The mixture criterion of `zm2indi` and the density hooks through which the
// distance cache fills a mixture individual's lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "engine/core/bound_once.h"
#include "engine/mixture/log_sums.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

namespace {

constexpr double neginf = -std::numeric_limits<double>::infinity();

// A weighted density from its log as the records keep it: 1e300 above
// e^600, 0 below e^-600.
double plaindensity(double e) {
    if (e > 600.0) return 1e300;
    if (e < -600.0) return 0.0;
    return std::exp(e);
}

float gaussianlogdensity(chipindidata* indi, chipinfo* info, uint32_t i, const float* owncentre) {
    auto* z = zm2infoof(info);
    if (!z || !indi->distprofiles || i >= indi->objectcount()) return kv_gmixunlikely;
    if (!z->valid) z->recompute();
    const float* centre = indi->arcsinevalues ? z->mean.asinmean : z->mean.mean;
    if (!centre) return kv_gmixunlikely;
    float out = 0.0f;
    if (indi->correlated && z->cov && z->invcov)
        fulllogdensity(&out, centre, z->cov, owncentre, indi->distprofiles[i], z->invcov, z->logoffset);
    else if (z->variances)
        diagonallogdensity(&out, centre, z->variances, indi->distprofiles[i], z->logoffset);
    else
        return kv_gmixunlikely;
    return out;
}

// A whole line of diagonal log-densities: the genes wanted are gathered
// once, then measured four at a time.  Full covariances go gene by gene.
bool gaussianlogdensityline(chipindidata* indi, chipinfo* info, float* line, uint32_t n, bool refill) {
    auto* z = zm2infoof(info);
    if (!z || !indi->distprofiles || n > indi->objectcount()) return false;
    if (!z->valid) z->recompute();
    const float* centre = indi->arcsinevalues ? z->mean.asinmean : z->mean.mean;
    if (!centre || (indi->correlated && z->cov && z->invcov) || !z->variances) return false;
    thread_local std::vector<uint32_t> threadgenes;
    std::vector<uint32_t>& genes = boundonce(threadgenes);
    genes.clear();
    for (uint32_t i = 0; i < n; ++i)
        if (!refill || ismissing(line[i])) genes.push_back(i);
    diagonallogdensities(line, genes.data(), uint32_t(genes.size()), indi->distprofiles, centre, z->variances,
                         z->logoffset);
    return true;
}

// What `gaussianlogdensityline` reads of the cluster: the centre, the
// variances, the offset, and which centre it is.
uint32_t gaussianlinekey(chipindidata* indi, chipinfo* info, float* key, uint32_t room) {
    auto* z = zm2infoof(info);
    const uint32_t d = curmatrix.nbrmeasures;
    if (!z || !z->valid || !indi->distprofiles || room < 2 * d + 3) return 0;
    if (indi->correlated && z->cov && z->invcov) return 0;
    const float* centre = indi->arcsinevalues ? z->mean.asinmean : z->mean.mean;
    if (!centre || !z->variances) return 0;
    std::memcpy(key, centre, sizeof(float) * d);
    std::memcpy(key + d, z->variances, sizeof(float) * d);
    std::memcpy(key + 2 * d, &z->logoffset, sizeof(double));
    key[2 * d + 2] = indi->arcsinevalues ? 1.0f : 0.0f;
    return 2 * d + 3;
}

float countdensity(chipindidata* indi, chipinfo* info, uint32_t i) {
    auto* z = zm2infoof(info);
    if (!z || !z->mean.mean || !indi->distprofiles || i >= indi->objectcount()) return 0.0f;
    const objdatatype* gene = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
    float out = 0.0f;
    countloglikelihood(&out, z->mean.mean, z->variances, indi->distprofiles[i], gene ? gene->ratiosum : 1.0);
    return out;
}

// A clustering project keeps the noise settings of a mixture model, so
// that reading it back skips the noise estimation.
bool mixtureparamsof(chipindi* indi, int32_t* usenoise, double* noisep, double* singletonp) {
    auto* z = dynamic_cast<zm2indi*>(indi);
    if (!z || !z->mixturemodel) return false;
    *usenoise = gmixnoisemode;
    *noisep = gmixmodel.noisedensity;
    *singletonp = gmixmodel.singletondensity;
    return true;
}

// Stores `value` unless the hook holds it already: a scratch individual
// made at its first use installs the hooks while slaves read them.
template <typename T>
void sethook(T& hook, T value) {
    if (hook != value) hook = value;
}

}  // namespace

void zm2indi::installdensityhooks() {
    sethook(g2omodel.logdensity, &gaussianlogdensity);
    sethook(g2omodel.logdensityline, &gaussianlogdensityline);
    sethook(g2omodel.linekey, &gaussianlinekey);
    sethook(g2omodel.countloglikelihood, &countdensity);
    sethook(chipviewhooks.mixtureparams, &mixtureparamsof);
}

FITTYPE* zm2indi::evaluate() {
    auto* value = dynamic_cast<Dfitness*>(criterion);
    if (abortflag.load() || fastabortflag.load()) {
        if (value) value->value = 0.0;
        return criterion;
    }
    claimthreaddata();
    if (!mixturemodel) return chipindi::evaluate();

    const uint32_t n = nbrobj;
    const uint32_t phantom = groupcapacity;
    if (objworth) std::fill(objworth, objworth + n, 0.0);
    if (genedetail && logdensities) std::fill(logdensities, logdensities + n, 0.0);
    if (bestother) std::fill(bestother, bestother + n, bestothertype{0.0, 0});
    if (owndensities) std::fill(owndensities, owndensities + n, 0.0);
    // Per gene the log-sum of its weighted densities over the clusters in
    // group order, then the noise.
    thread_local std::vector<double> threadtops, threadsums, threadterms;
    std::vector<double>& tops = boundonce(threadtops);
    std::vector<double>& sums = boundonce(threadsums);
    std::vector<double>& terms = boundonce(threadterms);
    tops.assign(n, neginf);
    sums.assign(n, 0.0);
    terms.resize(n);
    const double far = farrescale(groupcount + 1);
    const bool wide = profilewidekernelson();
    // The best other cluster's density is the first largest of the others'
    // plaindensity(e), in group order.  It is kept by its log-density: a
    // term well away from the kept one (within the range where the
    // exponential keeps every such difference) is decided on the logs, one
    // nearer or outside that range on the densities themselves; the
    // density is taken once at the end.  Below -600 a density counts as 0,
    // which never beats the cleared record.
    thread_local std::vector<double> threadotherlog;
    std::vector<double>& otherlog = boundonce(threadotherlog);
    if (bestother) otherlog.assign(n, neginf);
    // The weighted log-density of the gene's own component (its cluster, or
    // the noise for an unassigned gene): against the gene's log-sum it gives
    // the membership probability the result table writes.
    thread_local std::vector<double> threadownlog;
    std::vector<double>& ownlog = boundonce(threadownlog);
    if (nonborobjworth) ownlog.assign(n, neginf);
    auto offerother = [&](uint32_t i, double e, int32_t k) {
        const double b = otherlog[i];
        const bool plain = e >= -600.0 && e < 590.0 && (b == neginf || (b >= -600.0 && b < 590.0));
        bool better;
        if (plain && (b == neginf || e > b + 1e-9))
            better = true;
        else if (plain && e < b - 1e-9)
            better = false;
        else
            better = plaindensity(e) > (b == neginf ? 0.0 : plaindensity(b));
        if (better) {
            otherlog[i] = e;
            bestother[i].group = k;
        }
    };

    const double s = gmixmodel.scalefactor;
    const uint32_t d = curmatrix.nbrmeasures;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        const uint32_t k = g->number;
        zm2info* z = zinfo(k);
        if (!z) continue;
        const double lw = z->weight > 0.0 ? std::log(z->weight) : neginf;
        const float* line = nullptr;
        if (gaussianeval) {
            if (sagemode && z->weight < 1e-100) continue;
            line = cache ? cache->getline(k, this, true) : nullptr;
            if (!line) continue;
        } else if (!z->emmeans || !z->emvariances) {
            continue;
        }
        // The slow path's constant: 1/2 sum ln v + ln normaliser.
        double slowconst = 0.0;
        if (!gaussianeval) {
            for (uint32_t j = 0; j < d; ++j) slowconst += 0.5 * std::log(double(z->emvariances[j]));
            slowconst += gmixmodel.halflognormaliser;
        }
        if (gaussianeval) {
            logsumcolumn(terms.data(), line, lw, false, tops.data(), sums.data(), n, far, wide);
        } else {
            for (uint32_t i = 0; i < n; ++i) {
                const objdatatype* gene = curmatrix.objdata[i];
                const float* x = gmixasin ? gene->asindata : gene->data;
                const double f = gmixasin ? 1.0 : s;
                double q = 0.0;
                for (uint32_t j = 0; j < d; ++j) {
                    if (ismissing(x[j]) || ismissing(z->emmeans[j])) continue;
                    const double y = f * (double(x[j]) - z->emmeans[j]);
                    q += y * y / z->emvariances[j];
                }
                terms[i] = lw - 0.5 * q - slowconst;
                addlogterm(tops[i], sums[i], terms[i], far);
            }
        }
        for (uint32_t i = 0; i < n; ++i) {
            const double e = terms[i];
            if (groupof[i] == k) {
                if (owndensities) owndensities[i] = plaindensity(e);
                if (nonborobjworth) ownlog[i] = e;
            } else if (bestother) {
                offerother(i, e, int32_t(k));
            }
        }
    }
    if (bestother)
        for (uint32_t i = 0; i < n; ++i)
            if (otherlog[i] != neginf) bestother[i].density = plaindensity(otherlog[i]);

    if (gmixnoisemode == 1) {
        const double q = noiseweight * noisedensity;
        const double lq = q > 0.0 ? std::log(q) : neginf;
        for (uint32_t i = 0; i < n; ++i) {
            addlogterm(tops[i], sums[i], lq, far);
            if (groupof[i] == phantom) {
                if (owndensities) owndensities[i] = q;
                if (nonborobjworth) ownlog[i] = lq;
            } else if (bestother && q > bestother[i].density) {
                bestother[i] = {q, int32_t(phantom)};
            }
        }
    }

    double sum = 0.0;
    double lowestlog = HUGE_VAL;
    for (uint32_t i = 0; i < n; ++i) {
        const double l = logsumvalue(tops[i], sums[i]);
        if (objworth) objworth[i] = l > kv_gmixmaxlog ? 1e300 : (l == neginf ? 0.0 : std::exp(l));
        if (nonborobjworth)
            nonborobjworth[i] = l == neginf || ownlog[i] == neginf ? 0.0 : std::min(1.0, std::exp(ownlog[i] - l));
        if (l == neginf) {
            // No component explains the gene at all.
            sum += -1e30 / double(n);
        } else {
            sum += l;
            lowestlog = std::min(lowestlog, l);
        }
    }
    if (genedetail && logdensities) {
        const double fill = lowestlog == HUGE_VAL ? 1e300 : lowestlog;
        for (uint32_t i = 0; i < n; ++i) {
            const double l = logsumvalue(tops[i], sums[i]);
            logdensities[i] = l == neginf ? fill : l;
        }
        if (owndensities && n > 0) {
            lowestown = *std::min_element(owndensities, owndensities + n);
            highestown = *std::max_element(owndensities, owndensities + n);
        }
    }
    if (value) value->value = sum;
    markinjectable();
    return criterion;
}
