/*
 * Checks the mixture model's constants and its uniform noise density against values worked out by
 * hand. Volumes and determinants are compared as logarithms where 511 experiments would carry the
 * plain product out of a double's range. The model constants, the random seed and the abort flag
 * are globals, so a test that changes one must put it back: modelkeep does this for the constants,
 * the other two are reset by hand. The density tests also compare the console lines, which a
 * recording host collects while it is alive.
 */
#include "engine/mixture/zm2instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/mixture/zm2info.h"
#include "tests/support/model_host.h"

namespace {

const double pi = std::acos(-1.0);
const double ln2pi = std::log(2.0 * pi);

// Copies the global constants when made and writes them back when it goes out of scope, so it has
// to be declared before a test changes gmixmodel. The restore also happens when a failed ASSERT
// leaves the test early.
struct modelkeep {
    gmixconstants model = gmixmodel;
    ~modelkeep() { gmixmodel = model; }
};

}  // namespace

TEST(MixtureConstants, Normalisers) {
    modelkeep keep;
    gmixsetnormalisers(3);
    EXPECT_NEAR(gmixmodel.lognormaliser, 3 * ln2pi, 1e-12);
    EXPECT_NEAR(gmixmodel.halflognormaliser, 1.5 * ln2pi, 1e-12);
    EXPECT_NEAR(gmixmodel.normaliser, std::pow(2 * pi, 1.5), 1e-9);
    // (2 pi)^255.5 is about 1e204, large but still below a double's limit of about 1.8e308.
    gmixsetnormalisers(511);
    EXPECT_TRUE(std::isfinite(gmixmodel.normaliser));
}

TEST(MixtureConstants, MinimumDeterminantInLogs) {
    modelkeep keep;
    gmixmodel.minvarfactor = 1e-5;
    gmixmodel.scalefactor = 1.0;
    gmixmodel.attrrange[0] = 2.0f;
    gmixmodel.attrrange[1] = 4.0f;
    gmixsetmindeterminant(2);
    // (0.999e-5 x 2^2) x (0.999e-5 x 4^2).
    const double det = 0.999e-5 * 4 * 0.999e-5 * 16;
    // The tolerance scales with det, which is about 6.4e-9; a fixed 1e-9 would let an error of
    // some 15 percent pass.
    EXPECT_NEAR(gmixmodel.mindeterminant, det, 1e-9 * det);
    EXPECT_NEAR(gmixmodel.logmindeterminant, std::log(det), 1e-9);
    // 511 experiments: the product underflows, its logarithm stays exact.
    for (uint32_t j = 0; j < 511; ++j) gmixmodel.attrrange[j] = 0.5f;
    // Each factor is now 0.999e-5 x 0.25, about 2.5e-6, and 511 of them come to about 1e-2863, far
    // below the smallest double.
    gmixsetmindeterminant(511);
    EXPECT_EQ(gmixmodel.mindeterminant, 0.0);
    EXPECT_NEAR(gmixmodel.logmindeterminant, 511 * std::log(0.999e-5) + 2 * 511 * std::log(0.5), 1e-6);
}

TEST(MixtureNoise, DensityFromLogVolume) {
    struct item {
        double logvolume, density;
    };
    // The density is exp(-logvolume) held between 1e-300 and 1e300. A volume of 1e-301 would give
    // 1e301 and is cut to 1e300; exp(2000) overflows, so the density stops at the lower bound
    // instead of reaching 0.
    const item items[] = {
        {std::log(8.0), 0.125},
        {0.0, 1.0},
        {std::log(1e-301), 1e300},  // volume below 1e-300
        {-2000.0, 1e300},
        {2000.0, 1e-300},  // a volume no double can hold
    };
    for (const item& it : items) EXPECT_DOUBLE_EQ(gmixnoisedensityfromlog(it.logvolume), it.density) << it.logvolume;
}

TEST(MixtureNoise, BoxVolumeOfManyExperimentsDoesNotOverflow) {
    std::vector<float> lo(511, -500.0f), hi(511, 500.0f);
    // Each side is 1000 wide and the factor 2.0 makes it 2000, so the volume would be about
    // 1e1687; only its logarithm can be held.
    const double logv = gmixboxlogvolume(511, lo.data(), hi.data(), 2.0);
    EXPECT_NEAR(logv, 511 * std::log(2000.0), 1e-6);
    EXPECT_EQ(gmixnoisedensityfromlog(logv), 1e-300);
}

TEST(MixtureNoise, SphereSamplingIsRepeatableAndKeepsTheRunState) {
    setrandseed(4242);
    const float lo[2] = {0.0f, 0.0f}, hi[2] = {1.0f, 1.0f};
    const uint32_t first = gmixsamplesphere(2, lo, hi, false);
    // Sampling must not move the run's random sequence: the seed still reads 4242, and the
    // repeated call gives the same count.
    EXPECT_EQ(getrandseed(), 4242u);
    EXPECT_EQ(gmixsamplesphere(2, lo, hi, false), first);
    // One quadrant of the circle.
    EXPECT_NEAR(double(first), 250000.0, 3000.0);
    // The whole cube holds every direction.
    const float all0[3] = {-1, -1, -1}, all1[3] = {1, 1, 1};
    EXPECT_EQ(gmixsamplesphere(3, all0, all1, true), 1000000u);
    setrandseed(kv_initialrandstate);
}

TEST(MixtureNoise, SphereSamplingStopsOnAbort) {
    const float lo[2] = {-1, -1}, hi[2] = {1, 1};
    // Set before the call, so sampling ends without a hit. The flag is global and has to be
    // cleared again for the tests that follow.
    abortflag = 1;
    EXPECT_EQ(gmixsamplesphere(2, lo, hi, false), 0u);
    abortflag = 0;
    // No hit counts as one.
    EXPECT_NEAR(gmixspherelogvolume(2, 0), std::log(2 * pi * 1e-6 * 0.5), 1e-12);
}

TEST(MixtureNoise, DensityLinesAndSources) {
    const float lo[2] = {0.0f, 1.0f}, hi[2] = {2.0f, 5.0f};
    struct item {
        const char* what;
        gmixnoiseinput in;
        double density;
        std::vector<std::string> lines;
    };
    gmixnoiseinput box;
    box.d = 2;
    box.boxmin = lo;
    box.boxmax = hi;
    // The variants copy box and so share its pointers to lo and hi. The scale acts on both sides:
    // 2 x 0.5 by 4 x 0.5 gives volume 2 and density 0.5.
    gmixnoiseinput scaled = box;
    scaled.scale = 0.5;
    gmixnoiseinput multiplied = box;
    multiplied.multiplier = 2.0;
    gmixnoiseinput project = box;
    // A density that was read in replaces the computed one, so the box of volume 8 has no effect
    // and a single line is printed.
    project.projectvalue = true;
    project.projectdensity = 0.0625;
    // No box is set, as this mode takes its volume from the sphere. asin and unitnorm agree, so no
    // Norm line is expected.
    gmixnoiseinput marker;
    marker.d = 3;
    marker.asin = marker.unitnorm = marker.classmarker = true;
    const item items[] = {
        {"box 2 x 4", box, 0.125,
         {"Uniform noise density 1.0/8 =", " 0.125, scalefactor 1.000000.\n"}},
        {"scaled box", scaled, 0.5, {"Uniform noise density 1.0/2 =", " 0.5, scalefactor 0.500000.\n"}},
        {"multiplier", multiplied, 0.25,
         {"Uniform noise density 1.0/8 =", " 0.125, scalefactor 1.000000.\n",
          "Uniform noise density multiplied by 2.000000, yielding 0.250000.\n"}},
        {"project value", project, 0.0625, {"Uniform noise density  = 0.0625 (Read)\n"}},
        // Class-marker mode: every direction a hit, half the sphere of area 4 pi.
        {"class marker", marker, 1.0 / (2 * pi),
         {"Uniform noise density 1.0/6.28319 =", " 0.159155, scalefactor 1.000000.\n"}},
    };
    for (const item& it : items) {
        zm_model_test::recordinghost host;
        EXPECT_NEAR(gmixnoisedensity(it.in), it.density, 1e-5 * it.density) << it.what;
        // Stops the test on a wrong count, as the lines below are indexed without a further check.
        ASSERT_EQ(host.console.size(), it.lines.size()) << it.what << ": " << host.consoletext();
        for (size_t k = 0; k < it.lines.size(); ++k) EXPECT_EQ(host.console[k].text, it.lines[k]) << it.what;
        EXPECT_EQ(host.console[0].colour, 0x1ff0000u) << it.what;
    }
}

TEST(MixtureNoise, TinyVolumeUsesShortFormAndNormAsinLine) {
    zm_model_test::recordinghost host;
    const float lo[2] = {0.0f, 0.0f}, hi[2] = {1e-3f, 1e-3f};
    gmixnoiseinput in;
    in.d = 2;
    in.boxmin = lo;
    in.boxmax = hi;
    in.unitnorm = true;  // differs from asin
    // The float 1e-3f is slightly off, which shifts the density of 1e6 by about 0.1; hence the
    // tolerance of 1.
    EXPECT_NEAR(gmixnoisedensity(in), 1e6, 1.0);
    ASSERT_EQ(host.console.size(), 3u) << host.consoletext();
    EXPECT_EQ(host.console[0].text, "Norm1 1, Asin 0.\n");
    EXPECT_EQ(host.console[0].colour, 255u);
    EXPECT_EQ(host.console[1].text, "Uniform noise density 1.0/1e-06 =");
}
