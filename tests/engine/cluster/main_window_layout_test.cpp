// The main window's panes at several sizes, the separators and their hit
// tests, the resize dispatch, and the display of a new best solution.
#include <gtest/gtest.h>

#include <vector>

#include "engine/cluster/cluster_display.h"
#include "engine/cluster/cluster_scene.h"
#include "engine/cluster/main_window_layout.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/model/chipindi.h"
#include "engine/model/chipindi_hooks.h"
#include "engine/model/result_window_parts.h"
#include "tests/support/test_host.h"

namespace {

uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        savedlayout = resultlayout;
        savedview = chipview;
        resultparts.header = std::make_unique<GraphHeader>(600);
        resultparts.footer = std::make_unique<GraphFooter>(600);
        resultparts.header->mode2d = 0;  // header 110 high, footer 20
    }
    void TearDown() override {
        resultlayout = savedlayout;
        chipview = savedview;
        resultparts.header.reset();
        resultparts.footer.reset();
    }
    resultlayouttype savedlayout;
    chipviewsettings savedview;
};

TEST_F(MainWindow, PanesAtSeveralSizes) {
    struct {
        int32_t w, h, splitx, splity;
        int32_t wants;  // S after the layout
    } cases[] = {
        {800, 600, 300, 400, 400},  // inside the limits
        {800, 600, 300, 100, 160},  // raised to 160
        {800, 600, 300, 550, 495},  // lowered to h - 105
        {800, 240, 300, 200, 135},  // below 265 high: h - 105 wins over 160
        {1200, 900, 136, 425, 425},
    };
    for (const auto& c : cases) {
        resultlayout.splitx = int16_t(c.splitx);
        resultlayout.splity = int16_t(c.splity);
        layoutpanes(c.w, c.h);
        EXPECT_EQ(resultlayout.splity, c.wants) << c.w << "x" << c.h;
        EXPECT_EQ(resultlayout.drawwidth, c.w);
        EXPECT_EQ(resultlayout.drawheight, c.h);
        EXPECT_EQ(resultparts.header->width, c.w);
        // Scroll bar of the cluster panels: (W - 16, header) - (W, h - footer).
        EXPECT_EQ(mainpanes.panelscroll[0], c.splitx - 16);
        EXPECT_EQ(mainpanes.panelscroll[1], 110);
        EXPECT_EQ(mainpanes.panelscroll[2], c.splitx);
        EXPECT_EQ(mainpanes.panelscroll[3], c.h - 20);
        // Gene table: x W + 5, y S + 5, width w - (W + 5), height h - (S + 5) - footer.
        EXPECT_EQ(mainpanes.genetable[0], c.splitx + 5);
        EXPECT_EQ(mainpanes.genetable[1], c.wants + 5);
        EXPECT_EQ(mainpanes.genetable[2], c.w - (c.splitx + 5));
        EXPECT_EQ(mainpanes.genetable[3], c.h - (c.wants + 5) - 20);
    }
}

TEST_F(MainWindow, SeparatorLimitsHoldForTheDragToo) {
    EXPECT_EQ(clampsplity(100, 600), 160);
    EXPECT_EQ(clampsplity(600, 600), 495);
    EXPECT_EQ(clampsplity(300, 600), 300);
    EXPECT_EQ(clampsplity(300, 200), 95);
}

TEST_F(MainWindow, SeparatorHitTestsAreStrict) {
    resultlayout.splitx = 300;
    resultlayout.splity = 400;
    layoutpanes(800, 600);
    struct {
        int32_t x, y;
        bool v, h;
    } cases[] = {
        {301, 200, true, false}, {304, 200, true, false}, {300, 200, false, false}, {305, 200, false, false},
        {302, 60, false, false}, {302, 61, true, false},  {302, 599, true, false},  {302, 600, false, false},
        {500, 401, false, true}, {500, 404, false, true}, {500, 400, false, false}, {500, 405, false, false},
        {799, 402, false, true}, {800, 402, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(onvseparator(c.x, c.y), c.v) << c.x << "," << c.y;
        EXPECT_EQ(onhseparator(c.x, c.y), c.h) << c.x << "," << c.y;
    }
}

TEST_F(MainWindow, SeparatorsAndGeneTablePaneArePaintedInTheirColours) {
    zm_test::test_host host(800, 600);
    resultlayout.splitx = 300;
    resultlayout.splity = 400;
    layoutpanes(800, 600);
    drawvseparator();
    drawhseparator();
    drawgenetablepane(false);
    auto& dc = host.dc(0);
    EXPECT_EQ(dc.pixel(300, 200), px(0x808080));
    EXPECT_EQ(dc.pixel(302, 200), px(0xC4B6AA));
    EXPECT_EQ(dc.pixel(304, 200), px(0x808080));
    EXPECT_EQ(dc.pixel(302, 109), 0xFFFFFFu);  // starts below the header
    EXPECT_EQ(dc.pixel(302, 580), 0xFFFFFFu);  // ends above the footer
    EXPECT_EQ(dc.pixel(500, 400), px(0x808080));
    EXPECT_EQ(dc.pixel(500, 402), px(0xC4B6AA));
    EXPECT_EQ(dc.pixel(500, 404), px(0x808080));
    EXPECT_EQ(dc.pixel(305, 405), px(0xC0C0C0));
    EXPECT_EQ(dc.pixel(500, 500), px(0xF0F0F0));
    EXPECT_EQ(dc.pixel(790, 500), 0xFFFFFFu);  // the table's scroll bar column
}

// The host's graph request: records the object and runs the display as the
// front end does on its GUI thread.
std::vector<intptr_t>* requests = nullptr;
std::vector<uint8_t>* progressflags = nullptr;
intptr_t recordrequest(intptr_t object, intptr_t, int32_t) {
    requests->push_back(object);
    progressflags->push_back(clusterprogressonly);
    return chipgraphdisplay(static_cast<chipindi*>(reinterpret_cast<individual*>(object)));
}

TEST_F(MainWindow, ARunStatusAsksForOneRedrawOfTheProgressWindowOnly) {
    zm_test::test_host host(300, 300);
    std::vector<intptr_t> got;
    std::vector<uint8_t> flags;
    requests = &got;
    progressflags = &flags;
    hostcb.graphrequest.store(recordrequest);
    chipindi indi;
    chipview.mode2d = 2;
    chipshowstatus(&indi);
    hostcb.graphrequest.reset();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], reinterpret_cast<intptr_t>(static_cast<individual*>(&indi)));
    EXPECT_EQ(flags[0], 1);            // the request draws the progress charts alone
    EXPECT_EQ(clusterprogressonly, 0);  // and the flag is cleared afterwards
    EXPECT_EQ(host.current_window(), 0);
    // The cluster view itself was not drawn.
    EXPECT_EQ(host.dc(0).pixel(150, 200), 0xFFFFFFu);
    EXPECT_EQ(displayedsolution(), &indi);
    forgetdisplayedsolution();
}

TEST_F(MainWindow, DisplayingAnotherSolutionEmptiesTheHullList) {
    zm_test::test_host host(300, 300);
    chipindi a, b;
    chipview.mode2d = 0;
    forgetdisplayedsolution();
    chipgraphdisplay(&a);
    ConvexHull3D& hull = clusterhull(10, 2);
    hull.AddVertex(1, 2, 3, 0, 0);
    chipgraphdisplay(&a);  // the same solution keeps its hulls
    EXPECT_EQ(hull.vertexcount, 1);
    chipgraphdisplay(&b);
    EXPECT_EQ(hull.vertexcount, 0);
    EXPECT_EQ(displayedsolution(), &b);
    forgetdisplayedsolution();
}

TEST_F(MainWindow, ResizeIsIgnoredWithoutGenes) {
    zm_test::test_host host(300, 300);
    chipindi indi;  // no genes
    forgetdisplayedsolution();
    resultlayout.drawwidth = 111;
    clusterwinsize(&indi, 0, 640, 480, false);
    EXPECT_EQ(resultlayout.drawwidth, 111);
    EXPECT_TRUE(host.repaints.empty());
}

}  // namespace
