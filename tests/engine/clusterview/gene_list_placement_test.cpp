// The gene table and its scroll bar of the result window follow the split
// positions when a colouring scheme's strip opens.
#include <gtest/gtest.h>

#include "engine/clusterview/view_parts.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/stats/color_scheme.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

struct GeneListPlacement : ::testing::Test {
    GeneListPlacement() : data({"A", "B", "C", "D", "E"}), cs(nullptr, nullptr) {
        cs.objcount = 5;
        installresultparts();
        resultlayout = resultlayouttype{};
        chipview.mode2d = 0;
        projectmodified = 0;
    }
    ~GeneListPlacement() override {
        resultlayout = resultlayouttype{};
        resultparts = {};
        resetresultwindowservices();
        chipview.mode2d = 0;
        projectmodified = 0;
    }
    schemehost host;
    genes data;
    ColorScheme cs;
};

TEST_F(GeneListPlacement, TheGeneTableAndItsScrollBarFollowTheSplits) {
    resultparts.header = std::make_unique<GraphHeader>(600);
    resultparts.footer = std::make_unique<GraphFooter>(600);
    resultparts.genescroll = std::make_unique<KvHScrollBar>(120, 110, 136, 710, 1000);
    resultparts.genetable = std::make_unique<KvZMTable>(6, 125, 141, 600, 730);
    resultlayout.splitx = 400;
    resultlayout.splity = 300;
    ASSERT_TRUE(cs.SetStripEnabled(true));
    // S = 380, T = 350: the bar at (S - 16, H), the table at (S + 5, T + 5)
    // with width W - S - 5 and height 730 - T - footer - 5.
    EXPECT_EQ(resultparts.genescroll->x1, 364);
    EXPECT_EQ(resultparts.genescroll->y1, 110);
    EXPECT_EQ(resultparts.genetable->left, 385);
    EXPECT_EQ(resultparts.genetable->top, 355);
    EXPECT_EQ(resultparts.genetable->width, 215);
    EXPECT_EQ(resultparts.genetable->height, 355);
}

}  // namespace
