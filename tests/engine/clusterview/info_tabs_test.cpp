// The information tabs of window 7, drawn headless and probed where the
// pages put their cells: the rejected count ("None" or red), the YES/NO
// badge of missing values, the class-marker page ending at "File Vers.",
// the operation bar with counts past 2^31, the host told once that this is
// the information window, a changed cluster count repainting the page, and
// "Copy Info" without a solution.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fitness.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/data/chipinstance.h"
#include "engine/clusterview/view_parts.h"
#include "engine/data/run_settings.h"
#include "engine/graphics/buttons.h"
#include "engine/korvexa.h"
#include "engine/stats/profile_distance.h"
#include "platform/gdi/device_context.h"
#include "tests/support/test_host.h"

namespace {

using plat::gdi::rgb_from_colorref;

std::vector<int32_t> attaches;

class InfoTabs : public ::testing::Test {
protected:
    void SetUp() override {
        attaches.clear();
        setattachinfo([](int32_t flag, int32_t window) { attaches.push_back(flag * 100 + window); });
        keptsettings = runsettings;
        keptcomplete = completedata;
        tabs.Bind(&inst, nullptr);
    }
    void TearDown() override {
        runsettings = keptsettings;
        completedata = keptcomplete;
        classmarkermode = 0;
    }
    void draw() {
        tabs.redrawpending = 1;
        tabs.Draw(false);
    }
    uint32_t pixel(int32_t x, int32_t y) { return host.dc(7).pixel(x, y); }
    // Whether any pixel of the colour lies in the rectangle.
    bool any(uint32_t colourref, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y < y2; ++y)
            for (int32_t x = x1; x < x2; ++x)
                if (pixel(x, y) == rgb_from_colorref(colourref)) return true;
        return false;
    }

    zm_test::test_host host{400, 280};
    chiprunsettings keptsettings;
    uint8_t keptcomplete = 0;
    chipinstance inst;
    KvZMTabControl tabs{7, 2, 0, 0, 400, 280};
};

// The page starts 24 pixels below the control's top.
constexpr int32_t y0 = 24;

TEST_F(InfoTabs, RejectedCountAndMissingValueBadge) {
    const struct {
        uint32_t rejected;
        uint8_t complete;
        bool red;          // the rejected count in red
        uint32_t badge;    // badge fill
    } cases[] = {{0, 1, false, 0x0000FF}, {17, 0, true, 0x007F00}};
    for (const auto& c : cases) {
        inst.rejectedcount = c.rejected;
        completedata = c.complete;
        draw();
        EXPECT_EQ(any(0x0000FF, 330, y0 + 66, 390, y0 + 80), c.red) << c.rejected;
        // "None" is black.
        EXPECT_EQ(any(0x000000, 330, y0 + 66, 390, y0 + 80), !c.red) << c.rejected;
        EXPECT_EQ(pixel(132, y0 + 87), rgb_from_colorref(c.badge)) << int(c.complete);
    }
    EXPECT_EQ(attaches, std::vector<int32_t>({107}));  // once, at the first painting
}

TEST_F(InfoTabs, MaxAgeIsTheOneTheRunGoesTo) {
    // Age 200 after the automatic continuation doubled the maximum of 100:
    // the cell reads as for a run whose maximum is 200 from the start.
    Dfitness proto;
    FITTYPE* saved = fitnessprototype;
    fitnessprototype = &proto;
    individual master;
    population p(&master, 2, false, 0);
    fitnessprototype = saved;
    p.generation = 180;
    p.age = 200;
    const auto cell = [&](uint32_t maxage, uint32_t working) {
        p.maxage = maxage;
        p.workmaxage = working;
        tabs.Bind(&inst, &p);
        tabs.current = 1;  // "Advanced"
        draw();
        std::vector<uint32_t> out;
        for (int32_t y = y0 + 105; y < y0 + 121; ++y)
            for (int32_t x = 150; x < 390; ++x) out.push_back(pixel(x, y));
        return out;
    };
    const std::vector<uint32_t> continued = cell(100, 200);
    EXPECT_EQ(continued, cell(200, 200));
    EXPECT_NE(continued, cell(100, 100));
    tabs.Bind(&inst, nullptr);
    tabs.current = 0;
}

TEST_F(InfoTabs, ClassMarkerPageEndsAtTheFileVersion) {
    const uint32_t labelfill = rgb_from_colorref(0xB3A190);
    draw();
    EXPECT_EQ(pixel(80, y0 + 150), labelfill);  // "Distance"
    EXPECT_EQ(pixel(80, y0 + 210), labelfill);  // "Logarithm"
    classmarkermode = 1;
    draw();
    EXPECT_EQ(pixel(90, y0 + 130), labelfill);   // "Analysis"
    EXPECT_EQ(pixel(285, y0 + 130), labelfill);  // "File Vers."
    EXPECT_NE(pixel(80, y0 + 150), labelfill);
    EXPECT_NE(pixel(80, y0 + 210), labelfill);
}

TEST_F(InfoTabs, OperationBarSplitsCountsPastTwoToTheThirtyOne) {
    tabs.current = 1;
    const uint32_t big = 0x80000000u;
    inst.counters[0] = big;
    inst.counters[1] = big;
    inst.counters[2] = big;
    draw();
    // top 179, bottom 255, span 75: crossovers from 255 - 25 - 1 = 229,
    // mutations from 229 - 25 = 204, the rest initialisations.
    const int32_t x = 115;
    EXPECT_EQ(pixel(x, 240), rgb_from_colorref(0xFF0000));
    EXPECT_EQ(pixel(x, 215), rgb_from_colorref(0x0000FF));
    EXPECT_EQ(pixel(x, 190), rgb_from_colorref(0x007F00));
    // No operation counted: the green bar alone.
    inst.counters[0] = inst.counters[1] = inst.counters[2] = 0;
    draw();
    EXPECT_EQ(pixel(x, 240), rgb_from_colorref(0x007F00));
}

// The parts' edges, row by row down the middle of the bar (top 179, bottom
// 255, span 75): the crossovers' part starts at bottom - 75 c / total - 1,
// the mutations' one row above (that top less 75 u / total), each share
// truncated; the initialisations keep the green above, and the frame's
// black bottom row stays.
TEST_F(InfoTabs, OperationBarEdgesTruncateTheShares) {
    const uint32_t green = 0x007F00, blue = 0x0000FF, red = 0xFF0000, black = 0x000000;
    const struct {
        uint32_t inits, mutations, crossovers;
        int32_t muttop, crosstop;
    } cases[] = {
        // 300 / 7 = 42.9 and 150 / 7 = 21.4: crossovers from 212, mutations
        // from 190.
        {1, 2, 4, 191, 212},
        // 150 / 4 = 37.5 and 75 / 4 = 18.75: from 217 and 198.
        {1, 1, 2, 199, 217},
        // 75 / 2 = 37.5: crossovers from 217; no mutation, yet its part is
        // the one row above.
        {1, 0, 1, 217, 217},
    };
    tabs.current = 1;
    const int32_t x = 115;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inits) + " " + std::to_string(c.mutations) + " " + std::to_string(c.crossovers));
        inst.counters[0] = c.inits;
        inst.counters[1] = c.mutations;
        inst.counters[2] = c.crossovers;
        draw();
        EXPECT_EQ(pixel(x, c.crosstop), rgb_from_colorref(red));
        EXPECT_EQ(pixel(x, y0 + 229), rgb_from_colorref(red));
        EXPECT_EQ(pixel(x, y0 + 230), rgb_from_colorref(black));
        EXPECT_EQ(pixel(x, c.crosstop - 1), rgb_from_colorref(blue));
        EXPECT_EQ(pixel(x, c.muttop - 1), rgb_from_colorref(blue));
        EXPECT_EQ(pixel(x, c.muttop - 2), rgb_from_colorref(green));
    }
}

TEST_F(InfoTabs, AChangedClusterCountRepaintsTheGeneralPage) {
    runsettings.nbrclusters = 7;
    draw();
    EXPECT_EQ(tabs.paintedclusters, 7);
    EXPECT_EQ(tabs.redrawpending, 0);
    runsettings.nbrclusters = 9;
    tabs.Draw(false);
    EXPECT_EQ(tabs.paintedclusters, 9);
    EXPECT_EQ(tabs.redrawpending, 0);
}

TEST_F(InfoTabs, CopyInfoWithoutASolution) {
    draw();
    // Pressed and released on the button.
    host.script_mouse({{0, 350, 258, true}, {20, 350, 258, false}});
    host.clipboard = "kept";
    tabs.PageMouseDownInRect(0, 0, y0, 400, 256, 350, 258);
    EXPECT_EQ(host.messages,
              std::vector<std::string>({"There is no clustering solution available yet.\nPlease run the clustering process."}));
    EXPECT_EQ(host.clipboard, "kept");
}

TEST_F(InfoTabs, Hints) {
    EXPECT_STREQ(tabs.TabHint(0), "This tab panel gives you information\nabout the currently loaded file");
    EXPECT_STREQ(tabs.TabHint(1), "This tab panel gives you information\nabout the algorithm");
    EXPECT_EQ(tabs.TabHint(2), nullptr);
    EXPECT_STREQ(tabs.PageMouseHint(0, 350, 260), "Copy info into clipboard");
    EXPECT_STREQ(tabs.PageMouseHint(0, 280, 260), "Displays the PCA axes");
    EXPECT_EQ(tabs.PageMouseHint(1, 350, 260), nullptr);
}

}  // namespace
