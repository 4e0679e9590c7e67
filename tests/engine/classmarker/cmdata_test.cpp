#include "engine/classmarker/cmdata.h"

#include <gtest/gtest.h>

#include "tests/engine/classmarker/cm_testkit.h"

namespace {

using zm_cm_test::cmworld;

// A 3 x 4 matrix (samples x genes 0..3) filled by hand.
void fill(cmdtatype& m, const std::vector<std::vector<float>>& rows) {
    const uint32_t cols = uint32_t(rows[0].size());
    // Build through a loaded gene matrix so that the real loader is used.
    std::vector<std::vector<float>> genes(cols, std::vector<float>(rows.size()));
    for (size_t s = 0; s < rows.size(); ++s)
        for (uint32_t g = 0; g < cols; ++g) genes[g][s] = rows[s][g];
    for (uint32_t g = 0; g < cols; ++g) {
        curmatrix.objdata[g]->markerdata = allocvalues(uint32_t(rows.size()));
        for (size_t s = 0; s < rows.size(); ++s) curmatrix.objdata[g]->markerdata[s] = genes[g][s];
    }
    ASSERT_TRUE(m.loaddata(cols, uint32_t(rows.size())));
}

TEST(CmDtaType, AssignFromEmptyIsRefusedAndLeavesTargetEmpty) {
    cmworld w;
    cmdtatype empty, target;
    EXPECT_FALSE(target.assign(empty));
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], "Invalid cmdtatype assignment (0).");
    EXPECT_EQ(target.nbrcols, 0u);
    EXPECT_EQ(target.nbrsamples, 0u);
}

TEST(CmDtaType, LoadAssignKeepAndFetch) {
    cmworld w;
    w.setdata({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 2}}, {"A|a", "A|b", "B|c"});
    curmatrix.objdata[2]->filterstatus = 4;  // rejected: its cells stay unset
    cmdtatype m;
    fill(m, {{1, 4, 7, 1}, {2, 5, 8, 1}, {3, 6, 9, 2}});
    EXPECT_EQ(m.modified, 0);
    EXPECT_EQ(m.cols[4], -1);
    EXPECT_EQ(m.rows[0][2], 0.0f);
    EXPECT_EQ(m.rows[2][1], 6.0f);

    cmdtatype copy;
    ASSERT_TRUE(copy.assign(m));
    EXPECT_EQ(copy.nbrcols, 4u);
    EXPECT_EQ(copy.modified, 0);

    // Gene 1 twice, gene 5 absent: three columns in request order.
    const uint32_t keep[] = {1, 1, 3, 5};
    ASSERT_TRUE(copy.keepcolumns(keep, 4));
    ASSERT_EQ(copy.nbrcols, 3u);
    EXPECT_EQ(copy.cols[0], 1);
    EXPECT_EQ(copy.cols[1], 1);
    EXPECT_EQ(copy.cols[2], 3);
    EXPECT_EQ(copy.cols[3], -1);
    EXPECT_EQ(copy.rows[1][0], 5.0f);
    EXPECT_EQ(copy.rows[1][1], 5.0f);
    EXPECT_EQ(copy.modified, 1);
    const float* c = copy.column(3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[2], 2.0f);
    EXPECT_EQ(copy.column(2), nullptr);

    // Nothing present: the matrix stays as it was.
    const uint32_t none[] = {0, 2};
    EXPECT_FALSE(copy.keepcolumns(none, 2));
    EXPECT_EQ(w.host.messages.back(), "Emptied cmdta.");
    EXPECT_EQ(copy.nbrcols, 3u);
}

TEST(CmDtaType, NormalizeUnderMask) {
    cmworld w;
    w.setdata({{1, 0}, {2, 0}, {6, 0}, {100, 0}}, {"A|a", "B|b"});
    cmdtatype m;
    fill(m, {{1, 2, 6, 100}, {0, 0, 0, 0}});
    EXPECT_FALSE(m.normalize(nullptr));
    EXPECT_EQ(w.host.messages.back(), "No mask in normalize.");
    m.srcrows[0][1] = kv_missing;
    const uint8_t mask[] = {1, 1, 1, 0};
    ASSERT_TRUE(m.normalize(mask));
    // Row 0 over {1, missing, 6}: mean 3.5, differences -2.5, 2.5, length
    // sqrt(12.5).
    const double len = std::sqrt(12.5);
    EXPECT_NEAR(m.rows[0][0], -2.5 / len, 1e-6);
    EXPECT_EQ(m.rows[0][1], kv_missing);
    EXPECT_NEAR(m.rows[0][2], 2.5 / len, 1e-6);
    EXPECT_EQ(m.rows[0][3], 100.0f);  // outside the mask
    // A row of length 0 stays centred.
    EXPECT_EQ(m.rows[1][0], 0.0f);
    EXPECT_EQ(m.modified, 1);
}

}  // namespace
