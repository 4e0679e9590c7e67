// Tests that run once with the engine's wide (AVX-512) distance and mean
// kernels and once without them, so that both give the same bits.  The
// wide run is skipped on a processor without AVX-512.
#pragma once

#include <gtest/gtest.h>

#include "engine/stats/profile_distance.h"

namespace zm_kernel_test {

class KernelChoice : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (profilewidekernels(GetParam()) != GetParam()) GTEST_SKIP() << "no AVX-512 on this processor";
    }
    void TearDown() override { profilewidekernels(true); }
};

inline std::string kernelname(const ::testing::TestParamInfo<bool>& info) { return info.param ? "wide" : "narrow"; }

}  // namespace zm_kernel_test

// Instantiates the tests of `suite` (derived from KernelChoice) for both.
#define ZM_BOTH_KERNELS(suite) \
    INSTANTIATE_TEST_SUITE_P(Kernels, suite, ::testing::Values(true, false), zm_kernel_test::kernelname)
