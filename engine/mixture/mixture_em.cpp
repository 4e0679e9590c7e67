// EM of the mixture individual: with diagonal variances (`em`) and with
// full covariances (`emc`, correlated Gaussians), the expectation step both
// share, and the hard grouping both end in.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/mixture_fit_common.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

using mixturefit::aborting;
using mixturefit::neginf;

// ---- EM with diagonal variances ----------------------------------------------------

// One expectation step shared by `em` and `emc`: every gene's
// responsibilities (log-sum-exp, so no density overflows), the unnormalised
// weights of the clusters and of the noise, and the responsibility-weighted
// means (missing values skipped).  Returns the largest mean movement
// relative to the attribute ranges.
namespace {

// Per experiment j the posterior-weighted sum of term(j, x_ij) and the
// posterior mass over the genes with x_ij present.  The genes are walked in
// row order (one vector at a time); each experiment's sum still runs over
// the genes in order.
template <class Term>
void posteriorsums(const double* posterior, uint32_t n, uint32_t d,
                   const std::function<const float*(uint32_t)>& values, Term term, std::vector<double>& sums,
                   std::vector<double>& masses) {
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(masses.begin(), masses.end(), 0.0);
    for (uint32_t i = 0; i < n; ++i) {
        const double p = posterior[i];
        if (p == 0.0) continue;
        const float* x = values(i);
        if (!x) continue;
        for (uint32_t j = 0; j < d; ++j) {
            if (ismissing(x[j])) continue;
            sums[j] += p * term(j, x[j]);
            masses[j] += p;
        }
    }
}

}  // namespace

double zm2indi::estep(const std::vector<zm2info*>& clusters, bool noise,
                      const std::function<double(size_t, uint32_t)>& logweighted,
                      const std::function<const float*(uint32_t)>& values) {
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const double q = noise ? noiseweight * noisedensity : 0.0;
    const double lq = q > 0.0 ? std::log(q) : neginf;
    for (uint32_t i = 0; i < n; ++i) {
        double top = lq;
        for (size_t c = 0; c < clusters.size(); ++c) {
            zm2info* z = clusters[c];
            z->posterior[i] = logweighted(c, i);
            top = std::max(top, z->posterior[i]);
        }
        if (top == neginf) {
            for (zm2info* z : clusters) z->posterior[i] = 0.0;
            noiseresp[i] = 0.0;
            continue;
        }
        double sum = lq == neginf ? 0.0 : expornothing(lq - top);
        for (zm2info* z : clusters) sum += z->posterior[i] == neginf ? 0.0 : expornothing(z->posterior[i] - top);
        const double logtotal = top + std::log(sum);
        for (zm2info* z : clusters)
            z->posterior[i] = z->posterior[i] == neginf ? 0.0 : expornothing(z->posterior[i] - logtotal);
        noiseresp[i] = lq == neginf ? 0.0 : expornothing(lq - logtotal);
    }
    for (zm2info* z : clusters) {
        double w = 0.0;
        for (uint32_t i = 0; i < n; ++i) w += z->posterior[i];
        z->weight = w;
    }
    if (noise) {
        double w = 0.0;
        for (uint32_t i = 0; i < n; ++i) w += noiseresp[i];
        noiseweight = w;
    }
    double movement = 0.0;
    // Means.
    std::vector<double> sums(d), masses(d);
    for (zm2info* z : clusters) {
        posteriorsums(z->posterior, n, d, values, [](uint32_t, float x) { return double(x); }, sums, masses);
        for (uint32_t j = 0; j < d; ++j) {
            const double sum = sums[j], mass = masses[j];
            if (!(mass > 0.0)) continue;
            const double m = sum / mass;
            const double r = gmixmodel.attrrange[j] > 0.0f ? gmixmodel.attrrange[j] : 1.0;
            movement = std::max(movement, std::fabs(m - z->emmeans[j]) / r);
            z->emmeans[j] = float(m);
        }
    }
    return movement;
}

void zm2indi::startweights(const std::vector<zm2info*>& clusters, bool noise, int32_t startmode) {
    if (startmode == 0 || startmode == 1) {
        const double equal = 1.0 / double(std::max<size_t>(1, clusters.size() + (noise ? 1 : 0)));
        for (zm2info* z : clusters) z->weight = equal;
        if (noise) noiseweight = equal;
    } else {
        double sum = noise ? noiseweight : 0.0;
        for (zm2info* z : clusters) sum += z->weight;
        if (sum > 0.0) {
            for (zm2info* z : clusters) z->weight /= sum;
            if (noise) noiseweight /= sum;
        }
    }
    if (!noise) noiseweight = 0.0;
}

void zm2indi::weightsasfractions(const std::vector<zm2info*>& clusters) {
    for (zm2info* z : clusters) z->weight /= double(nbrobj);
    noiseweight /= double(nbrobj);
}

uint32_t zm2indi::em(int32_t startmode, bool densityonly) {
    workprintf("EM<-");
    claimthreaddata();
    if (!grouporder) return groupcount;
    bindfitvectors();
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const bool asin = gmixasin != 0;
    const bool noise = gmixnoisemode == 1;
    // Means, variances and densities are all taken over the same values:
    // the arcsine vectors with asin (unscaled), else the working values
    // times the scale factor.
    const double s = asin ? 1.0 : gmixmodel.scalefactor;
    auto values = [&](uint32_t i) -> const float* {
        const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        if (!g) return nullptr;
        return asin && g->asindata ? g->asindata : g->data;
    };
    std::vector<zm2info*> clusters;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p)); z && z->emmeans && z->emvariances && z->posterior)
            clusters.push_back(z);

    auto startfrom = [&](zm2info* z) {
        if (!z->valid) z->recompute();
        const float* c = asin && z->mean.asinmean ? z->mean.asinmean : z->mean.mean;
        for (uint32_t j = 0; j < d; ++j) {
            z->emvariances[j] = z->variances ? z->variances[j] : 1.0f;
            z->emmeans[j] = c ? c[j] : 0.0f;
        }
    };
    // Per cluster, refreshed before every expectation step: ln w, and per
    // experiment 1 / variance and ln variance (the logs are taken once per
    // pass, not once per gene).
    std::vector<double> logw(clusters.size()), inverse(clusters.size() * d), logvar(clusters.size() * d);
    auto tabulate = [&] {
        for (size_t c = 0; c < clusters.size(); ++c) {
            const zm2info* z = clusters[c];
            logw[c] = z->weight > 0.0 ? std::log(z->weight) : neginf;
            for (uint32_t j = 0; j < d; ++j) {
                const double v = z->emvariances[j];
                inverse[c * d + j] = 1.0 / v;
                logvar[c * d + j] = std::log(v);
            }
        }
    };
    const double ln2pi = std::log(2.0 * std::acos(-1.0));
    // ln(w f(x_i)) of cluster c over the experiments present in x_i.
    auto logweighted = [&](size_t c, uint32_t i) {
        const float* x = values(i);
        if (!x || logw[c] == neginf) return neginf;
        const float* mean = clusters[c]->emmeans;
        const double* inv = &inverse[c * d];
        const double* lv = &logvar[c * d];
        double q = 0.0, logv = 0.0;
        uint32_t used = 0;
        for (uint32_t j = 0; j < d; ++j) {
            if (ismissing(x[j]) || ismissing(mean[j])) continue;
            const double y = s * (double(x[j]) - mean[j]);
            q += y * y * inv[j];
            logv += lv[j];
            ++used;
        }
        return logw[c] - 0.5 * q - 0.5 * logv - 0.5 * double(used) * ln2pi;
    };

    if (densityonly) {
        txtprintf(255, "Unsupported getnoisegaussps.\n");
        if (!clusters.empty()) {
            zm2info* z = clusters[0];
            startfrom(z);
            tabulate();
            for (uint32_t i = 0; i < n; ++i) {
                const double e = logweighted(0, i);
                z->posterior[i] = e > 600.0 ? 1e300 : (e < -600.0 ? 0.0 : std::exp(e));
            }
        }
        return 1;
    }

    // Start.
    if (startmode == 0)
        for (zm2info* z : clusters) startfrom(z);
    startweights(clusters, noise, startmode);

    uint32_t passes = 0;
    bool normalised = true;
    for (uint32_t pass = 0; pass < 300; ++pass) {
        if (aborting()) break;
        ++passes;
        // 1. Variance floors, decided on the log determinant (a product of
        // hundreds of small variances underflows; its log does not).
        for (zm2info* z : clusters) {
            float top = 0.0f;
            for (uint32_t j = 0; j < d; ++j) top = std::max(top, z->emvariances[j]);
            double l = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                z->emvariances[j] = std::max(z->emvariances[j], 0.01f * top);
                l += z->emvariances[j] > 0.0f ? std::log(double(z->emvariances[j])) : neginf;
            }
            if (!(l > gmixmodel.logmindeterminant))
                for (uint32_t j = 0; j < d; ++j) {
                    const double sr = gmixmodel.scalefactor * gmixmodel.attrrange[j];
                    z->emvariances[j] = std::max(z->emvariances[j], float(sr * sr * gmixmodel.minvarfactor));
                }
        }
        // 2-6. Responsibilities, weights and means.
        tabulate();
        double movement = estep(clusters, noise, logweighted, values);
        normalised = false;
        // 7. Converged, or the last pass.
        if (pass == 299 || movement * gmixmodel.scalefactor < 0.00001) break;
        // 8. Variances.
        std::vector<double> sums(d), masses(d);
        for (zm2info* z : clusters) {
            const float* mean = z->emmeans;
            posteriorsums(
                z->posterior, n, d, values,
                [&](uint32_t j, float x) {
                    const double y = s * (double(x) - mean[j]);
                    return y * y;
                },
                sums, masses);
            for (uint32_t j = 0; j < d; ++j)
                z->emvariances[j] = masses[j] > 0.0 ? float(sums[j] / masses[j]) : 0.0f;
        }
        // 9. Weights as fractions.
        weightsasfractions(clusters);
        normalised = true;
    }
    if (!normalised) {
        weightsasfractions(clusters);
    }
    workprintf("EM->");

    finalassignment(clusters.data(), uint32_t(clusters.size()));
    workprintf("EM %3u", passes);
    return groupcount;
}

void zm2indi::finalassignment(zm2info* const* clusters, uint32_t count) {
    const uint32_t n = nbrobj;
    const uint32_t G = groupcapacity;
    const bool noise = gmixnoisemode == 1;
    std::vector<uint32_t> target(n);
    std::vector<uint32_t> wanted(size_t(G) + 1, 0);
    for (uint32_t i = 0; i < n; ++i) {
        double best = 0.0;
        target[i] = groupof[i];
        for (uint32_t c = 0; c < count; ++c)
            if (clusters[c]->posterior[i] > best) {
                best = clusters[c]->posterior[i];
                target[i] = clusters[c]->entry->grp->number;
            }
        if (noise && best < noiseresp[i]) target[i] = G;
        ++wanted[target[i]];
    }
    for (bool moved = true; moved;) {
        moved = false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t current = groupof[i];
            if (current == target[i]) continue;
            // The last gene of a cluster that other genes still head for
            // waits, so that the cluster is not closed under them.
            if (current != G && groups[current].count < 2 && wanted[current] != 0) continue;
            groups[target[i]].addobject(i);
            moved = true;
        }
    }
    markchanged(1);
}

// ---- EM with full covariances --------------------------------------------------------

namespace {

// Inverse and log determinant of the symmetric matrix a (d x d) through its
// Cholesky factor; false when a is not positive definite.
bool choleskyinverse(double* const* a, uint32_t d, double** inv, double* logdet) {
    std::vector<double> l(size_t(d) * d, 0.0);
    for (uint32_t i = 0; i < d; ++i)
        for (uint32_t j = 0; j <= i; ++j) l[i * d + j] = a[i][j];
    if (!matcholesky(int32_t(d), l.data(), logdet)) return false;
    // Columns of L^-1, then inv = L^-T L^-1.
    std::vector<double> li(size_t(d) * d, 0.0);
    for (uint32_t c = 0; c < d; ++c)
        for (uint32_t i = c; i < d; ++i) {
            double v = i == c ? 1.0 : 0.0;
            for (uint32_t k = c; k < i; ++k) v -= l[i * d + k] * li[k * d + c];
            li[i * d + c] = v / l[i * d + i];
        }
    for (uint32_t i = 0; i < d; ++i)
        for (uint32_t j = 0; j < d; ++j) {
            double v = 0.0;
            for (uint32_t k = std::max(i, j); k < d; ++k) v += li[k * d + i] * li[k * d + j];
            inv[i][j] = v;
        }
    return true;
}

}  // namespace

uint32_t zm2indi::emc(int32_t startmode, bool densityonly) {
    workprintf("EMc<-");
    claimthreaddata();
    if (!grouporder) return groupcount;
    bindfitvectors();
    const uint32_t n = nbrobj;
    const uint32_t d = curmatrix.nbrmeasures;
    const bool noise = gmixnoisemode == 1;
    const double s = gmixmodel.scalefactor;
    const bool full = correlated != 0;
    auto values = [&](uint32_t i) -> const float* {
        const objdatatype* g = i < curmatrix.objdata.size() ? curmatrix.objdata[i] : nullptr;
        return g ? g->data : nullptr;
    };
    std::vector<zm2info*> clusters;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (zm2info* z = zm2infoof(infoat(p));
            z && z->emmeans && z->cov && z->invcov && z->posterior && z->matsize >= d)
            clusters.push_back(z);
    if (densityonly && clusters.size() > 1) clusters.resize(1);

    // Conditions the covariance until its determinant clears the minimum,
    // then inverts it.  The determinant is compared in logs, so underflow
    // cannot keep the loop going; the ridge added to the diagonal doubles
    // on every try, so the loop ends after a few dozen factorisations.  A
    // matrix that never clears gets the default diagonal.
    auto condition = [&](zm2info* z) {
        double logdet = 0.0;
        double ridge = gmixmodel.minvarfactor;
        for (int tries = 0; tries < 200; ++tries) {
            if (choleskyinverse(z->cov, d, z->invcov, &logdet) && logdet > gmixmodel.logmindeterminant) {
                z->logoffset = 0.5 * logdet + gmixmodel.halflognormaliser;
                return;
            }
            for (uint32_t j = 0; j < d; ++j) z->cov[j][j] += ridge * gmixmodel.attrrange[j];
            ridge *= 2.0;
        }
        double sum = 0.0;
        for (uint32_t j = 0; j < d; ++j) {
            const double sr = s * gmixmodel.attrrange[j];
            const double v = sr * sr * gmixmodel.minvarfactor;
            for (uint32_t l = 0; l < d; ++l) z->cov[j][l] = z->invcov[j][l] = 0.0;
            z->cov[j][j] = v;
            z->invcov[j][j] = 1.0 / v;
            sum += std::log(v);
        }
        z->logoffset = 0.5 * sum + gmixmodel.halflognormaliser;
    };
    auto logweightedof = [&](zm2info* z, uint32_t i) {
        const float* x = values(i);
        if (!x || !(z->weight > 0.0)) return neginf;
        float out = 0.0f;
        fulllogdensity(&out, z->emmeans, z->cov, nullptr, x, z->invcov, z->logoffset);
        return std::log(z->weight) + double(out);
    };
    auto logweighted = [&](size_t c, uint32_t i) { return logweightedof(clusters[c], i); };

    if (startmode == 0 || densityonly)
        for (zm2info* z : clusters) {
            if (!z->valid) z->recompute();
            z->covariance(true, nullptr, 0);
            for (uint32_t j = 0; j < d; ++j) z->emmeans[j] = z->mean.mean ? z->mean.mean[j] : 0.0f;
        }
    if (densityonly) {
        if (!clusters.empty()) {
            zm2info* z = clusters[0];
            condition(z);
            for (uint32_t i = 0; i < n; ++i) {
                const double e = logweightedof(z, i);
                z->posterior[i] = e > 600.0 ? 1e300 : (e < -600.0 ? 0.0 : std::exp(e));
            }
        }
        return 1;
    }
    startweights(clusters, noise, startmode);
    workprintf("EMc loop");

    uint32_t passes = 0;
    bool normalised = true;
    for (uint32_t pass = 0; pass < 300; ++pass) {
        if (aborting()) break;
        ++passes;
        for (zm2info* z : clusters) condition(z);
        double movement = estep(clusters, noise, logweighted, values);
        normalised = false;
        if (pass == 299 || movement * s < 0.00001) break;
        // Covariances (the diagonal alone without correlations), the genes
        // walked in row order; the matrix is symmetric, so the lower
        // triangle is summed and mirrored.
        std::vector<double> sums(size_t(d) * d), masses(size_t(d) * d);
        std::vector<double> y(d);
        for (zm2info* z : clusters) {
            std::fill(sums.begin(), sums.end(), 0.0);
            std::fill(masses.begin(), masses.end(), 0.0);
            for (uint32_t i = 0; i < n; ++i) {
                const double p = z->posterior[i];
                if (p == 0.0) continue;
                const float* x = values(i);
                if (!x) continue;
                for (uint32_t j = 0; j < d; ++j) y[j] = ismissing(x[j]) ? NAN : s * (double(x[j]) - z->emmeans[j]);
                for (uint32_t j = 0; j < d; ++j) {
                    if (std::isnan(y[j])) continue;
                    const double py = p * y[j];
                    double* row = &sums[size_t(j) * d];
                    double* rowmass = &masses[size_t(j) * d];
                    for (uint32_t l = full ? 0 : j; l <= j; ++l) {
                        if (std::isnan(y[l])) continue;
                        row[l] += py * y[l];
                        rowmass[l] += p;
                    }
                }
            }
            for (uint32_t j = 0; j < d; ++j)
                for (uint32_t l = 0; l <= j; ++l) {
                    const size_t k = size_t(j) * d + l;
                    const double v = (full || l == j) && masses[k] > 0.0 ? sums[k] / masses[k] : 0.0;
                    z->cov[j][l] = z->cov[l][j] = v;
                }
        }
        weightsasfractions(clusters);
        normalised = true;
    }
    if (!normalised) {
        weightsasfractions(clusters);
    }
    workprintf("EMc->");
    finalassignment(clusters.data(), uint32_t(clusters.size()));
    workprintf("EMc %3u", passes);
    return groupcount;
}
