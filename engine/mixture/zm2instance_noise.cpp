// Model constants and the uniform noise component of the mixture layer
// (the `zm2instance` class itself is in zm2instance.cpp).
#include "engine/mixture/zm2instance.h"

#include <cmath>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/messages.h"
#include "engine/core/timerclock.h"
#include "engine/mixture/zm2info.h"

// Computes the constants of the Gaussian model and the density of its uniform noise component. The
// two setters write into the shared `gmixmodel`; `gmixsetmindeterminant` also reads it, so ranges,
// scale factor and minimum variance factor must be in place before it is called.
// `gmixnoisedensity` works from its input record instead: it takes a project's value, or finds the
// log-volume of a box or of a sampled part of the unit sphere and inverts it. Volumes stay
// logarithms until that last step.
gmixconstants gmixmodel;

namespace {

const double ln2pi = std::log(2.0 * std::acos(-1.0));
// Serves both as the number of directions and as the range of each draw. The 500000.0 in
// `gmixsamplesphere` is its half and the 1e-6 in `gmixspherelogvolume` its reciprocal, so the
// three must change together.
constexpr uint32_t sampledirections = 1000000;
constexpr uint32_t samplingseed = 160705;
constexpr uint32_t directiontries = 10;
constexpr uint32_t labelcolour = 0x1ff0000;
constexpr uint32_t samplingcolour = 0x7f7f00;

}  // namespace

// For d = 2 the logarithm is 3.676, its half 1.838 and the plain normaliser 6.283, which is 2 pi.
void gmixsetnormalisers(uint32_t d) {
    gmixmodel.lognormaliser = double(d) * ln2pi;
    gmixmodel.halflognormaliser = 0.5 * gmixmodel.lognormaliser;
    gmixmodel.normaliser = std::exp(gmixmodel.halflognormaliser);
}

void gmixsetmindeterminant(uint32_t d) {
    double logs = 0.0;
    // A range of zero would make the sum minus infinity; `preparedata` turns such experiments away
    // first. With ranges 2 and 4, scale 1 and factor 1e-5 the result is 2 ln(0.00000999) + 2 ln 8
    // = -18.87.
    for (uint32_t j = 0; j < d; ++j) logs += std::log(double(gmixmodel.attrrange[j]) * gmixmodel.scalefactor);
    gmixmodel.logmindeterminant = double(d) * std::log(0.999 * gmixmodel.minvarfactor) + 2.0 * logs;
    gmixmodel.mindeterminant = std::exp(gmixmodel.logmindeterminant);
}

uint32_t gmixsamplesphere(uint32_t d, const float* mins, const float* maxs, bool zeromean) {
    const uint32_t kept = getrandseed();
    setrandseed(samplingseed);
    std::vector<double> v(d);
    uint32_t hits = 0;
    for (uint32_t n = 0; n < sampledirections; ++n) {
        // Leaves the loop rather than the function, so that the caller's seed is still restored
        // below.
        if (abortflag.load() || fastabortflag.load()) break;
        double length = 0.0;
        // Redraws while the vector is too short to be normalised. With d = 1 and `zeromean` the
        // only component equals its mean, so all ten tries give length 0 and no direction is ever
        // counted.
        for (uint32_t t = 0; t < directiontries && !(length > 1e-8); ++t) {
            double mean = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                v[j] = double(randomdraw(sampledirections));
                mean += v[j];
            }
            mean = zeromean ? mean / double(d) : 500000.0;
            double sq = 0.0;
            for (uint32_t j = 0; j < d; ++j) {
                v[j] -= mean;
                sq += v[j] * v[j];
            }
            length = std::sqrt(sq);
        }
        if (!(length > 1e-8)) continue;
        bool inside = true;
        for (uint32_t j = 0; j < d && inside; ++j) {
            const double u = v[j] / length;
            inside = u >= mins[j] && u <= maxs[j];
        }
        if (inside) ++hits;
    }
    setrandseed(kept);
    return hits;
}

double gmixboxlogvolume(uint32_t d, const float* mins, const float* maxs, double scale) {
    double sum = 0.0;
    // Each maximum must exceed its minimum, or the logarithm is not finite. Sides 2 and 3 at scale
    // 0.5 give ln 1 + ln 1.5 = 0.405.
    for (uint32_t j = 0; j < d; ++j) sum += std::log((double(maxs[j]) - mins[j]) * scale);
    return sum;
}

double gmixspherelogvolume(uint32_t d, uint32_t hits) {
    // Counts no hits as one, since the logarithm of zero would make the volume vanish. With
    // 250,000 hits the volume is the sphere's area x 0.25 x 0.5, an eighth of it.
    if (hits == 0) hits = 1;
    return logunitspherearea(d) + std::log(double(hits)) + std::log(1e-6) + std::log(0.5);
}

double gmixnoisedensityfromlog(double logvolume) {
    // About -690.8, so log-volumes between -690.8 and 690.8 are inverted exactly as they are and
    // only those outside are clamped.
    static const double lowest = std::log(1e-300);
    if (logvolume < lowest) return 1e300;
    if (-logvolume < lowest) return 1e-300;
    return std::exp(-logvolume);
}

double gmixnoisedensity(const gmixnoiseinput& in) {
    const int64_t start = timerclock::now();
    if (in.unitnorm != in.asin) txtprintf(255, "Norm1 %d, Asin %d.\n", int(in.unitnorm), int(in.asin));
    // A project's density is returned as read: neither the scale nor the multiplier touches it.
    if (in.projectvalue) {
        txtprintf(labelcolour, "Uniform noise density  = %g (Read)\n", in.projectdensity);
        return in.projectdensity;
    }
    double logvolume = 0.0;
    if (!in.asin) {
        logvolume = gmixboxlogvolume(in.d, in.boxmin, in.boxmax, in.scale);
    } else if (!in.classmarker) {
        txtprintf(samplingcolour, "Sampling unit sphere...");
        const uint32_t hits = gmixsamplesphere(in.d, in.workmin, in.workmax, in.zeromean);
        const double secs = double(timerclock::now() - start) / 1000.0;
        txtprintf(samplingcolour, "done (%u) [%.1f secs].\n", hits ? hits : 1u, secs);
        logvolume = gmixspherelogvolume(in.d, hits);
    } else {
        // Nothing is sampled in class-marker mode: every direction counts as
        // a hit, which makes the support half the unit sphere.
        logvolume = gmixspherelogvolume(in.d, sampledirections);
    }
    // Used only for the text log. The density below comes from the logarithm, so it stays usable
    // when this value prints as 0 or infinity.
    const double volume = std::exp(logvolume);
    if (volume < 1e-5)
        txtprintf(labelcolour, "Uniform noise density 1.0/%.4g =", volume);
    else
        txtprintf(labelcolour, "Uniform noise density 1.0/%g =", volume);
    double density = gmixnoisedensityfromlog(logvolume);
    txtprintf(labelcolour, " %g, scalefactor %f.\n", density, in.scale);
    if (in.multiplier != 1.0) {
        density *= in.multiplier;
        txtprintf(255, "Uniform noise density multiplied by %f, yielding %f.\n", in.multiplier, density);
    }
    return density;
}
