// The wide exponential gives expornothing's bits lane by lane, in its fast
// range, at its ends and in the cases it hands back to expornothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/mixture/wide_exp.h"

#ifdef ZM_WIDEEXP
namespace {

// The values sit on both sides of the points where the result changes kind: 2^-54 and the double
// just below it, 512 in both signs, -708.39 near the smallest normal result, -745.2 where exp
// rounds to 0, and 710 where it overflows while 709.78 does not.
std::vector<double> edgevalues() {
    const double inf = std::numeric_limits<double>::infinity();
    return {0.0,     -0.0,     0x1p-54,  -0x1p-54, 0x1p-55,    -0x1p-60, 0x1.fffffffffffffp-55, 1e-300,
            511.999, -511.999, 512.0,    -512.0,   600.0,      -600.0,   -708.39,               -745.0,
            -745.2,  -759.999, -760.0,   -760.001, 709.78,     710.0,    inf,                   -inf,
            std::nan(""), -1.0,  1.0,     -37.5,    -38.0,      -40.3,    0.6931471805599453,    -0.6931471805599453};
}

// The byte comparison tells 0.0 from -0.0, which == would not. Two NaNs count as equal whatever
// their payload.
bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST(WideExp, EqualsExpornothingBitForBit) {
    if (!wideexpready()) GTEST_SKIP() << "no AVX-512, or a C library that evaluates exp otherwise";
    std::vector<double> x = edgevalues();
    std::mt19937_64 rng(99u);
    std::uniform_real_distribution<double> wide(-800.0, 600.0), unit(-1.0, 1.0);
    // Every third value is scaled by 2^-(i % 70), so arguments shrink to about 2^-69, well past
    // the 2^-54 edge; the others spread over -800 to 600.
    for (int i = 0; i < 100000; ++i) x.push_back(i % 3 ? wide(rng) : unit(rng) * std::ldexp(1.0, -(i % 70)));
    // Counts that leave a partial last vector, and an output over its input.
    for (uint32_t count : {uint32_t(x.size()), 13u, 7u, 1u}) {
        SCOPED_TRACE(count);
        std::vector<double> out(count), inplace(x.begin(), x.begin() + count);
        expornothingarray(out.data(), x.data(), count);
        expornothingarray(inplace.data(), inplace.data(), count);
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const double want = expornothing(x[i]);
            // The short circuit counts each mismatch but prints only the first five.
            if ((!samebits(out[i], want) || !samebits(inplace[i], want)) && ++wrong <= 5)
                ADD_FAILURE() << "x " << x[i] << ": " << out[i] << " against " << want;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Lanes outside the mask come back 0, whatever they hold.
__attribute__((target("avx512f"))) void maskedlanes(double* out, const double* x, __mmask8 want) {
    // These intrinsics compile through the function's own target attribute, so a caller must check
    // wideexpready() before coming here.
    _mm512_storeu_pd(out, expornothinglanes(_mm512_loadu_pd(x), want));
}

TEST(WideExp, LanesOutsideTheMaskAreZero) {
    if (!wideexpready()) GTEST_SKIP() << "no AVX-512, or a C library that evaluates exp otherwise";
    const double x[8] = {-1.0, 0.0, -800.0, std::nan(""), 3.0, -0.5, 700.0, -1e-20};
    // No lane, the even lanes, the odd lanes, all lanes, and lanes 0 and 7 alone.
    for (uint32_t mask : {0x00u, 0x55u, 0xAAu, 0xFFu, 0x81u}) {
        double out[8];
        maskedlanes(out, x, __mmask8(mask));
        // Bit l of the mask stands for lane l: 0x55 >> 2 is 0x15, whose low bit is 1, so lane 2 is
        // wanted. An unwanted lane must hold +0.0, as samebits refuses -0.0.
        for (int l = 0; l < 8; ++l)
            EXPECT_TRUE(samebits(out[l], (mask >> l & 1u) ? expornothing(x[l]) : 0.0)) << "mask " << mask << " lane " << l;
    }
}

}  // namespace
#endif
