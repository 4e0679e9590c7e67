/*
 * Compares the generator's draws with values worked out by hand, then checks that a draw with
 * bound zero consumes nothing and that a caller-held state advances apart from the global one.
 */
#include "engine/core/engine_random.h"

#include <gtest/gtest.h>

namespace {

struct EngineRandom : ::testing::Test {
    // The seed is global, so it is set before each test for known draws and again afterwards so
    // that later tests do not inherit a moved state.
    void SetUp() override { setrandseed(kv_initialrandstate); }
    void TearDown() override { setrandseed(kv_initialrandstate); }
};

// From 57615761: s1 = 1500443910, s2 = 2092731967 -> (s1 / 1023) ^ s2 =
// 1466709 ^ 2092731967 = 2091577194; then s1 = 2273748236, s2 = 660722557 ->
// 658520414; then 3433225954, 991232203 -> 992359758.
TEST_F(EngineRandom, FirstDrawsFromTheInitialStateMatchTheFormula) {
    EXPECT_EQ(getrandseed(), 57615761u);
    EXPECT_EQ(randomraw(), 2091577194u);
    EXPECT_EQ(getrandseed(), 2092731967u);  // the state after a draw is s2
    EXPECT_EQ(randomdraw(100), 14u);        // 658520414 % 100
    EXPECT_EQ(randomdraw(100), 58u);        // 992359758 % 100
    EXPECT_EQ(getrandseed(), 991232203u);
}

TEST_F(EngineRandom, ADrawBelowZeroIsZeroAndLeavesTheStateAlone) {
    EXPECT_EQ(randomdraw(0u), 0u);
    EXPECT_EQ(getrandseed(), 57615761u);
    uint32_t s = 5;
    EXPECT_EQ(randomdraw(s, 0), 0u);
    EXPECT_EQ(s, 5u);
}

TEST_F(EngineRandom, ThreadStatesDrawIndependentlyOfTheGlobalOne) {
    // Given the global seed's value, this state must yield the same first number while the global
    // one stays where it was.
    threadrandstate[3] = 57615761u;
    EXPECT_EQ(randomraw(threadrandstate[3]), 2091577194u);
    EXPECT_EQ(getrandseed(), 57615761u);
    setrandseed(12345);
    EXPECT_EQ(getrandseed(), 12345u);
}

}  // namespace
