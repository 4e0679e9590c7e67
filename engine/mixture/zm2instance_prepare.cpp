// Data preparation of the mixture layer: after the chip layer has prepared
// the working values, the arcsine and Gaussian-space vectors of every gene,
// the model constants and the density of the uniform noise component.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/fitness.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/profile_distance.h"
#include "engine/stats/distance_cache.h"
#include "engine/clustering/project_reader.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2instance.h"
#include "engine/stats/mean_profile.h"

namespace {

// Turns the chip layer's prepared values into what the mixture fits. `preparedata` builds the
// arcsine rows first, because the attribute box is taken over them when arcsine is in use; the box
// then gives the ranges, the Gaussian-space vectors, the scale factor and the minimum determinant.
// The noise density comes last, since it needs the box and the scale. The results go into the gene
// records and the shared `gmixmodel` and `g2omodel`. A failing step sets `preparefailed` and
// returns, so callers must test that flag before using them.
const double pi = std::acos(-1.0);

// The values of gene g the mixture's attribute box is taken over.
const float* boxvalues(const objdatatype* g) {
    // Valid only once step 5 has filled `asindata`; a gene whose row is null is passed over by
    // `valuerange`.
    if (gmixasin) return g->asindata;
    return sagemode ? g->origdata : g->data;
}

// Per experiment minimum and maximum of the present values (1e30 / -1e30
// when there is none).
void valuerange(uint32_t n, uint32_t d, const float* (*values)(const objdatatype*), float* lo, float* hi) {
    // Starting from the missing-value mark lets the first present value replace both bounds. An
    // experiment without values keeps `lo` at the mark, which is how step 6 recognises it.
    std::fill(lo, lo + d, kv_missing);
    std::fill(hi, hi + d, -kv_missing);
    for (uint32_t i = 0; i < n; ++i) {
        const objdatatype* g = curmatrix.objdata[i];
        const float* v = g ? values(g) : nullptr;
        if (!v) continue;
        for (uint32_t j = 0; j < d; ++j) {
            // The mark is a huge number and would otherwise become the maximum.
            if (ismissing(v[j])) continue;
            lo[j] = std::min(lo[j], v[j]);
            hi[j] = std::max(hi[j], v[j]);
        }
    }
}

}  // namespace

void zm2instance::preparedata(population* pop, int32_t mode) {
    // 1. Model switches.
    preparefailed = 0;
    gmixmodel.maxgaussclassif = 256;
    gmixmodel.minvarfactor = (gaussianmode && gmixfast && sagemode) ? 0.01 : 1e-5;
    g2omodel.cacheall = (gaussianmode && gmixfast) ? 1 : 0;

    // 2. The duplicate trace cannot tell two mixtures apart by their groups.
    if (pop && gaussianmode && !gmixfast) {
        // Logs the old setting before it is cleared.
        txtprintf(0, "Usetrace %u -> 0.\n", unsigned(pop->traceinuse));
        pop->traceinuse = 0;
    }

    // 3. The chip layer's preparation.
    chipinstance::preparedata(pop, mode);
    // The chip layer reports failure through the same flag, cleared at the top; the steps below
    // rely on its rows.
    if (preparefailed) return;

    const uint32_t d = curmatrix.nbrmeasures;
    // The smaller of the two counts keeps the loops inside both the gene list and the per-object
    // tables.
    const uint32_t n = std::min<uint32_t>(nbrobj, uint32_t(curmatrix.objdata.size()));

    // 4. Normalisers.
    gmixsetnormalisers(d);
    // Reset on each preparation, because step 6 changes it only for the Euclidean type and an
    // earlier run's factor would otherwise stay.
    gmixmodel.scalefactor = 1.0;

    // 5. Arcsine vectors and the profile tables.
    const bool asinvectors = !classmarkermode && gmixasin;
    for (uint32_t i = 0; i < n; ++i) {
        objdatatype* g = curmatrix.objdata[i];
        if (!g) continue;
        if (asinvectors) {
            // A row from an earlier preparation is reused, but its values are computed afresh
            // below.
            if (!g->asindata) g->asindata = allocvalues(d);
            if (!g->asindata) {
                showmsg(-1, "Out of core in arcsine values, gene %u.", i);
                preparefailed = 1;
                return;
            }
            for (uint32_t j = 0; j < d; ++j) g->asindata[j] = arcsine(g->data[j]);
        }
        // The tables point at the rows and copy nothing. Distances may thus read arcsines while
        // the mean profiles go on using the plain values.
        if (instwrkdata) instwrkdata[i] = asinvectors ? g->asindata : g->data;
        if (instwrkdata4mean) instwrkdata4mean[i] = g->data;
    }
    // The rows changed: distances read the new ones.
    if (instwrkdata) layoutprofiles(instwrkdata, n);

    // 6. The Gaussian space.
    if (!classmarkermode && gaussianmode) {
        float* lo = gmixmodel.attrmin.data();
        float* hi = gmixmodel.attrmax.data();
        valuerange(n, d, boxvalues, lo, hi);
        for (uint32_t j = 0; j < d; ++j) {
            const char* name = j < curmatrix.expnames.size() ? curmatrix.expnames[j].c_str() : "";
            if (lo[j] == kv_missing) {
                showmsg(-1, "No data for attribute %s,\ncannot continue.", name);
                preparefailed = 1;
                return;
            }
            // The ranges are divisors and arguments of a logarithm further on, so a column with
            // almost no spread has to stop the preparation here.
            if (double(hi[j]) - lo[j] < 1e-10) {
                showmsg(-1, "Attribute %s is (nearly) constant:\nmin=%f, max=%f,\ncannot continue.", name,
                        double(lo[j]), double(hi[j]));
                preparefailed = 1;
                return;
            }
        }
        float* range = gmixmodel.attrrange.data();
        // Minima go first, because the helper subtracts its first argument from its second.
        subtractprofiles(lo, hi, range);

        for (uint32_t i = 0; i < n; ++i) {
            objdatatype* g = curmatrix.objdata[i];
            if (!g) continue;
            if (!g->gaussdata) g->gaussdata = allocvalues(d);
            if (!g->gaussdata) {
                showmsg(-1, "Out of core in Gaussian values, gene %u.", i);
                preparefailed = 1;
                return;
            }
            float* x = g->gaussdata;
            if (curmatrix.unitnormactive) {
                double sq = 0.0;
                for (uint32_t j = 0; j < d; ++j) {
                    // Uses the row from step 5 when there is one and computes the value on the
                    // spot otherwise.
                    const float a = g->asindata ? g->asindata[j] : arcsine(g->data[j]);
                    if (ismissing(a)) {
                        x[j] = kv_missing;
                        continue;
                    }
                    // Maps the experiment's range onto -1 to 1 along a sine: the minimum gives -1,
                    // the middle 0, the maximum 1. With bounds -1 and 1, a value of 0.5 becomes
                    // sin(0.25 pi) = 0.707.
                    x[j] = float(std::sin(((double(a) - lo[j]) / range[j] - 0.5) * pi));
                    sq += double(x[j]) * x[j];
                }
                // Missing entries neither count in the length nor get rescaled: (1, missing, 1)
                // becomes (0.707, missing, 0.707). A vector of length zero is left alone to avoid
                // dividing by it.
                const double len = std::sqrt(sq);
                if (len > 0.0)
                    for (uint32_t j = 0; j < d; ++j)
                        if (ispresent(x[j])) x[j] = float(x[j] / len);
            } else {
                for (uint32_t j = 0; j < d; ++j) {
                    // Scaled but not shifted: with a range of 4 the values 2 and 6 become 0.5 and
                    // 1.5, so each column spans 1. In `sagemode` the value is taken unchanged.
                    const float v = g->data[j];
                    x[j] = sagemode ? v : (ismissing(v) ? kv_missing : v / range[j]);
                }
            }
        }

        // Makes the average range 2 after scaling: ranges 2 and 6 give 2 x 2 / 8 = 0.5, hence 1
        // and 3. It must come before `gmixsetmindeterminant`, which reads the factor.
        if (gausstype == kv_gausseuclid && !sagemode) {
            double sum = 0.0;
            for (uint32_t j = 0; j < d; ++j) sum += double(hi[j]) - lo[j];
            if (sum > 0.0) gmixmodel.scalefactor = 2.0 * d / sum;
        }
        gmixsetmindeterminant(d);

        // The table of an earlier preparation is released first, as the object count may have
        // changed.
        std::free(instauxdata);
        instauxdata = static_cast<float**>(std::calloc(n ? n : 1, sizeof(float*)));
        if (!instauxdata) {
            showmsg(-1, "Can't alloc instauxdata.\n");
            preparefailed = 1;
            return;
        }
        // Entries of absent genes stay null from `calloc`, so readers of the table must allow for
        // that.
        for (uint32_t i = 0; i < n; ++i)
            if (curmatrix.objdata[i]) instauxdata[i] = curmatrix.objdata[i]->gaussdata;
    }

    // 7. The uniform noise component.
    if (gmixnoisemode == 1) {
        std::vector<float> wlo(d), whi(d);
        // Taken over the plain values even under arcsine, because `gmixsamplesphere` compares
        // these bounds with components of unit vectors, not with their arcsines.
        valuerange(n, d, [](const objdatatype* g) -> const float* { return g->data; }, wlo.data(), whi.data());
        gmixnoiseinput in;
        in.d = d;
        // 1e30 in `noisep` stands for no value, so a project without one gets an estimated
        // density.
        in.projectvalue = !clusteringprojectpath.empty() && projectparams.noisep != 1e30;
        in.projectdensity = projectparams.noisep;
        in.asin = gmixasin;
        in.classmarker = classmarkermode;
        in.zeromean = runsettings.zeromean;
        in.unitnorm = runsettings.unitnorm;
        // These point into `gmixmodel` and hold the box that step 6 has just stored under the
        // Gaussian criterion.
        in.boxmin = gmixmodel.attrmin.data();
        in.boxmax = gmixmodel.attrmax.data();
        in.workmin = wlo.data();
        in.workmax = whi.data();
        in.scale = gmixmodel.scalefactor;
        in.multiplier = gmixmodel.noisemultiplier;
        gmixmodel.noisedensity = gmixnoisedensity(in);
    }

    // 8. Singleton density and the saved copies.
    gmixmodel.singletondensity = gmixmodel.noisedensity;
    gmixmodel.savednoisedensity = gmixmodel.noisedensity;
    gmixmodel.savedsingletondensity = gmixmodel.noisedensity;
    // A density that is not positive leaves the value in `g2omodel` as it was.
    if (gmixmodel.singletondensity > 0.0) g2omodel.singletondensity = gmixmodel.singletondensity;

    // 9. Progress after every generation.
    progresseverygeneration = 1;
}
