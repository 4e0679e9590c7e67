/*
 * Checks the profile plot by working out where values must fall and comparing that with
 * statistics, hit tests and pixels of the rendered window. The fixture supplies a small matrix
 * whose used and original values differ by a factor of ten, and windows receive gene indices into
 * that current matrix. Preferences are set before an inspector is built, and open must run before
 * positions or pixels are read. Pixels are COLORREF values, with red in the low byte, so 0xFF0000
 * is blue. Kept curves, box states and the window size travel between inspectors through the
 * application's preferences.
 */
#include "engine/app/curves_inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/graphics/grenv.h"
#include "engine/stats/result_window_parts.h"
#include "tests/engine/app/inspector_testhost.h"
#include "tests/support/cluster_testkit.h"
#include "tests/support/model_host.h"

namespace {

using zm_app_test::inspectorhost;
using zm_app_test::press;
using zm_app_test::tick;
namespace gdi = plat::gdi;
constexpr float M = kv_missing;


// Four experiments; the used values range over -1 .. 5, the original ones
// are ten times larger.  In the 600 x 400 dialog the plot box runs from
// T = 30 to B = 340, the experiments stand at x 10, 203.3, 396.7 and 590,
// and a used value v lies at y = 30 + (5 - v) x 310 / 6.
//   G0  1  2  3  4    a polyline
//   G1 -1  M  5  2    an isolated first value, then a segment
//   G2  M  3  M  M    an isolated value (a cross)
struct CurvesTest : ::testing::Test {
    // Members are built in this order: the host's callbacks are in place first, and the folder
    // must exist before app takes its path.
    inspectorhost host{600, 400};
    zm_model_test::tempfolder prefsfolder;
    chipapplication app{prefsfolder.path()};
    zm_cluster_test::dataset data{{{1, 2, 3, 4}, {-1, M, 5, 2}, {M, 3, M, M}}, false};
    std::vector<uint32_t> genes{0, 1, 2};

    // The factor of ten reveals which of the two value sets a result came from. Missing cells are
    // skipped so that their marker stays intact. The display preferences are cleared so that each
    // test turns on just the layers it looks at.
    CurvesTest() {
        for (uint32_t g = 0; g < 3; ++g)
            for (uint32_t j = 0; j < 4; ++j)
                if (ispresent(curmatrix.objdata[g]->origdata[j])) curmatrix.objdata[g]->origdata[j] *= 10.0f;
        ZMPreferences& p = app.preferences();
        p.profinuseorgdatacb = p.profinshowaveragecb = p.profinshowkeepcb = p.profinshowminmaxcb = 0;
        p.profinshowprofilescb = 0;
    }
    // The top of the range, 5, gives 30 and the bottom, -1, gives 340. A value of 3 gives 133.3,
    // which the pixel checks truncate to row 133.
    static float yof(float v) { return 30.0f + (5.0f - v) * 310.0f / 6.0f; }
    void open(CurvesInspector& w) {
        w.Resize(w.clientwidth, w.clientheight, 0);
        w.FormCreate();
    }
};

TEST(CurveStatistics, MatchADirectComputationWithMissingValues) {
    auto profiles = zm_cluster_test::randomprofiles(60, 9, 0.3, false, 20261218);
    for (auto& v : profiles[7]) v = M;  // a gene without any value
    zm_cluster_test::dataset data(profiles, false);
    // Shifting the originals by 100 separates the two ranges, so mixing up the used and original
    // statistics cannot pass unnoticed.
    for (uint32_t g = 0; g < 60; ++g)
        for (uint32_t j = 0; j < 9; ++j)
            if (ispresent(curmatrix.objdata[g]->origdata[j])) curmatrix.objdata[g]->origdata[j] += 100.0f;
    // Every third gene is listed, 20 of the 60, so code that read genes 0 to 19 instead of
    // following the list would give other results.
    std::vector<uint32_t> list;
    for (uint32_t g = 0; g < 60; g += 3) list.push_back(g);
    curvestats s;
    computecurvestats(list.data(), int32_t(list.size()), 9, &s);
    for (int kind = 0; kind < 2; ++kind) {
        const curvekindstats& k = kind ? s.original : s.used;
        double lo = 1e300, hi = -1e300;
        for (uint32_t j = 0; j < 9; ++j) {
            double sum = 0, mn = 1e300, mx = -1e300;
            int n = 0;
            for (uint32_t g : list) {
                const float v = kind ? curmatrix.objdata[g]->origdata[j] : curmatrix.objdata[g]->data[j];
                if (ismissing(v)) continue;
                sum += v, ++n, mn = std::min(mn, double(v)), mx = std::max(mx, double(v));
            }
            // An experiment without values leaves mn at 1e300 and mx at -1e300, which cannot
            // change the overall range. That is why this step may come before the test for n == 0.
            lo = std::min(lo, mn), hi = std::max(hi, mx);
            if (n == 0) {
                EXPECT_EQ(k.average[j], M);
                continue;
            }
            // The average depends on how the sum is rounded and gets a tolerance. The minimum and
            // maximum are copies of input values and must match exactly.
            EXPECT_NEAR(k.average[j], sum / n, 1e-4) << kind << " " << j;
            EXPECT_EQ(double(k.minimum[j]), mn);
            EXPECT_EQ(double(k.maximum[j]), mx);
        }
        EXPECT_EQ(double(k.rangemin), lo);
        EXPECT_EQ(double(k.rangemax), hi);
        EXPECT_TRUE(k.rangevalid());
    }
    // With a count of zero no value is seen: the range stays invalid and the averages are the
    // missing marker rather than a division by zero.
    curvestats none;
    computecurvestats(list.data(), 0, 9, &none);
    EXPECT_FALSE(none.used.rangevalid());
    EXPECT_EQ(none.used.average[0], M);
}

TEST_F(CurvesTest, PositionsAndTheZeroLine) {
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    ASSERT_EQ(w.positions.size(), 4u);
    // The margins of 10 leave 580 pixels, which four experiments divide into three gaps of 193.3.
    EXPECT_FLOAT_EQ(w.positions[1], 10.0f + 580.0f / 3.0f);
    EXPECT_FLOAT_EQ(w.positions[3], 590.0f);
    // yof(0) is 288.3, so the two-pixel line covers rows 288 and 289. Column 500 is clear of the
    // experiment axes at 396.7 and 590.
    const int32_t zero = static_cast<int32_t>(yof(0));
    EXPECT_EQ(host.at(500, zero), 0xFF0000u);
    EXPECT_EQ(host.at(500, zero + 1), 0xFF0000u);
    EXPECT_EQ(host.at(10, 200), 0xFF0000u) << "the y axis";
    EXPECT_EQ(host.at(5, 200), 0xFFFFFFu) << "the plot background";
}

TEST_F(CurvesTest, AllPositiveValuesHaveNoZeroLineAndTheMinimumOnTheBottom) {
    zm_cluster_test::dataset positive{{{1, 2, 3, 4}, {2, 2, 2, 2}}, false};
    std::vector<uint32_t> two{0, 1};
    CurvesInspector w("Profiles Inspector", 600, 400, two.data(), 2, "C1");
    // Selected before the first drawing. The profiles preference is off in the fixture, so this
    // also shows that a selected gene's curve is drawn regardless of it.
    w.selectedgene = 0;
    open(w);
    ASSERT_TRUE(host.png("curves_inspector_selected"));
    // The counted area leaves out the blue y axis at x 10 and the edges of the box, so any blue
    // found in it would be a zero line.
    EXPECT_EQ(host.count(0xFF0000, 20, 40, 590, 338), 0) << "no blue inside the box";
    // The selected gene's minimum 1 lies on B = 340 (thick: one pixel around).
    EXPECT_EQ(host.at(12, 339), 0x0000FFu);
    EXPECT_EQ(host.at(589, 31), 0x0000FFu) << "its maximum 4 on T";
}

TEST_F(CurvesTest, IsolatedValuesAreCrossesAndRunsArePolylines) {
    app.preferences().profinshowprofilescb = 1;
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    ASSERT_TRUE(host.png("curves_inspector"));
    // G2's only value is centred on x 203.3, y 133.3. The probes four pixels to the left, right
    // and above hit the arms of the cross, and x 209 is already past its end.
    const int32_t y = static_cast<int32_t>(yof(3));
    // G2 is the third gene: grey 0xC0C0C0 darkened twice.
    EXPECT_EQ(host.at(199, y), 0xA0A0A0u);
    EXPECT_EQ(host.at(207, y), 0xA0A0A0u);
    EXPECT_EQ(host.at(203, y - 4), 0xA0A0A0u);
    EXPECT_NE(host.at(209, y), 0xA0A0A0u) << "10 pixels wide";
    // G0 runs as a line between its first two experiments.
    EXPECT_EQ(host.at(100, static_cast<int32_t>(yof(1) + (yof(2) - yof(1)) * 90.0f / (580.0f / 3.0f))), 0xC0C0C0u);
}

TEST_F(CurvesTest, AttributeGroupsOfTheRawDataPaneBandTheBackground) {
    const auto savedattr = curmatrix.attrvalues;
    curmatrix.attrvalues = {{"A", "A", "B", "B"}};
    // The raw-data pane's grouping by attribute 0, as the result window
    // answers it.
    static const std::vector<uint8_t> starts{1, 0, 1, 0};
    // A 1 in starts marks the first experiment of a group, so A begins at 0 and B at 2. Both
    // vectors are static because the view carries their addresses and the callback captures
    // nothing.
    static const std::vector<uint32_t> order{0, 1, 2, 3};
    resultwindow.rawgrouping = [] { return rawgroupingview{&starts, &order, 0}; };
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    w.selectedexperiment = 1;
    open(w);
    ASSERT_TRUE(host.png("curves_inspector_attributes"));
    // Bands from x(0) to the middle of x(1) and x(2) (300), then to x(3).
    EXPECT_EQ(host.at(150, 320), 0xF0F0F0u);
    EXPECT_EQ(host.at(450, 320), 0xFFE0E0u);
    EXPECT_EQ(host.at(299, 320), 0x808080u) << "the first band's right edge";
    // Only the presence of text-coloured pixels is checked, which keeps the test independent of
    // glyph shapes.
    EXPECT_GT(host.count(0x404040, 18, 40, 200, 52), 0) << "the first band's label";
    EXPECT_GT(host.count(0x800000, 302, 40, 400, 52), 0) << "the second band's label";
    EXPECT_EQ(host.at(204, 320), 0xA08080u) << "the selected experiment's axis";
    // The grouping callback and the attributes are global state and would otherwise put bands into
    // the plots of later tests.
    resetresultwindowservices();
    curmatrix.attrvalues = savedattr;
}

TEST_F(CurvesTest, HitsAtFourPixelsOnASegmentAndThreeOnAPoint) {
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    const float ys = yof(1) + (yof(2) - yof(1)) * 90.0f / (580.0f / 3.0f);  // G0 at x 100
    struct hit {
        int32_t x, y, gene;
    };
    // G0 lies at y 212.6 for x 100, so the first two probes fall on rows 216 and 217, about 3.4
    // and 4.4 pixels below it. Around G2's point (203.3, 133.3), x 205 is 1.7 pixels off and x 207
    // is 3.7. At x 500 G1 passes y 112.8, while G0 is some seven pixels higher and out of reach.
    const hit cases[] = {
        {100, static_cast<int32_t>(ys + 3.5f), 0}, {100, static_cast<int32_t>(ys + 4.5f), -1},
        {205, static_cast<int32_t>(yof(3)) + 2, 2}, {207, static_cast<int32_t>(yof(3)), -1},
        {12, 338, 1},                                // G1's isolated -1 at (10, 340)
        {500, 113, 1},                               // G1 falls from 5 at x 396.7 to 2 at 590
    };
    for (const hit& c : cases) EXPECT_EQ(w.GeneAt(c.x, c.y, 0), c.gene) << c.x << "," << c.y;
    // The last argument is the list index where the search begins, so 1 leaves G0 out although the
    // point is on its curve.
    EXPECT_EQ(w.GeneAt(100, static_cast<int32_t>(ys), 1), -1) << "search from the second gene";
}

TEST_F(CurvesTest, ClicksSelectAGeneThenAnAxisThenClearThem) {
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    const int32_t gy = static_cast<int32_t>(yof(1) + (yof(2) - yof(1)) * 90.0f / (580.0f / 3.0f));
    w.MouseDown(100, gy, 1, 0);
    EXPECT_EQ(w.selectedgene, 0);
    // Two pixels from the axis at 396.7 and far below the curves, so the click falls through to
    // the experiment and leaves the gene selection alone.
    w.MouseDown(398, 300, 1, 0);
    EXPECT_EQ(w.selectedexperiment, 2);
    EXPECT_EQ(w.selectedgene, 0);
    w.MouseDown(300, 320, 1, 0);  // nothing there: the axis goes first
    EXPECT_EQ(w.selectedexperiment, -1);
    EXPECT_EQ(w.selectedgene, 0);
    w.MouseDown(100, gy, 1, 0);   // the selected curve again, nothing else under it
    EXPECT_EQ(w.selectedgene, -1);
}

TEST_F(CurvesTest, KeepStoresTheSixArraysInOrderAndAnotherShapeDropsThem) {
    {
        CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
        open(w);
        EXPECT_FALSE(w.kept->enabled);
        press(w, *w.keep);
        EXPECT_EQ(w.keep->style, kvbuttondisabled);
        EXPECT_TRUE(w.kept->enabled);
        const ZMPreferences& p = app.preferences();
        ASSERT_EQ(p.keptlength, 4);
        EXPECT_EQ(p.keptlabel, "C1");
        // Missing values are left out of the count. The used values of the second experiment are
        // 2, missing and 3, giving minimum 2, average 2.5 and maximum 3; the originals are ten
        // times that.
        const std::vector<float> expected[6] = {
            {-10, 20, 30, 20}, {0, 25, 40, 30}, {10, 30, 50, 40},  // original min, average, max
            {-1, 2, 3, 2},     {0, 2.5f, 4, 3}, {1, 3, 5, 4}};     // used
        for (int k = 0; k < 6; ++k) EXPECT_EQ(p.kept[k], expected[k]) << k;
        EXPECT_EQ(w.Heading(), "C1 (Kept C1)");
    }
    // Without a label the fixed text is used, with no mention of the kept curves, although those
    // of C1 are still stored.
    CurvesInspector unlabelled("Profiles Inspector", 600, 400, genes.data(), 3, nullptr);
    EXPECT_EQ(unlabelled.Heading(), "Curves viewer.");

    zm_cluster_test::dataset three{{{1, 2, 3}}, false};
    std::vector<uint32_t> one{0};
    CurvesInspector other("Profiles Inspector", 600, 400, one.data(), 1, "C2");
    // Ticking the box first shows that the request does not save the kept curves: they hold four
    // values each, which cannot be laid over three experiments.
    other.kept->checked = 1;
    open(other);
    EXPECT_EQ(app.preferences().keptlength, 0);
    EXPECT_FALSE(other.kept->enabled);
}

TEST_F(CurvesTest, TheKeptBandShowsInALaterInspector) {
    ZMPreferences& p = app.preferences();
    p.profinshowkeepcb = p.profinshowminmaxcb = p.profinshowaveragecb = p.profinshowprofilescb = 1;
    const float lo[4] = {0, 0, 0, 0}, hi[4] = {4, 4, 4, 4};
    // The arguments are minimum, average and maximum of the original values, then of the used
    // ones. The average equals the minimum here, so the two lines coincide. The range 0 to 4 lies
    // inside -1 to 5 and leaves yof valid.
    app.preferences().KeepCurves(lo, lo, hi, lo, lo, hi, 4, "old");
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    EXPECT_TRUE(w.kept->enabled);
    ASSERT_TRUE(host.png("curves_inspector_bands"));
    EXPECT_EQ(host.at(300, static_cast<int32_t>(yof(0))), 0x007F00u) << "kept average, thick, over its minimum";
    EXPECT_EQ(host.at(100, static_cast<int32_t>(yof(4))), 0x00FF00u) << "kept maximum in green";
    EXPECT_EQ(w.Heading(), "C1 (Kept old)");
    // The expected colour comes from the engine's own mixing so that its rounding matches. At x
    // 300 the current minimum is (2 + 3) / 2 = 2.5, so the value 1.5 lies below the current band
    // and shows the kept one alone.
    const uint32_t half = gdi::colorref_from_rgb(grmixpixel(0xFFFFFF, grpixelfromcolor(0xC0FFC0, 0), 1, 0));
    EXPECT_EQ(host.at(300, static_cast<int32_t>(yof(1.5f))), half) << "half of 0xC0FFC0 over white";
}

TEST_F(CurvesTest, PublishSavesThePlotAndRestoresTheLayout) {
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    // A selection and a copy of the positions are taken first, because the image is laid out for
    // 300 x 200 and the window must get its own layout back.
    w.selectedgene = 1;
    const std::vector<float> before = w.positions;
    host.sizeanswer[0] = 300;
    host.sizeanswer[1] = 200;
    press(w, *w.publish);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"alloc 0 2050 2050",
                                                    "size 100..2000 100..2000 proposed 580x390 "
                                                    "HowTo/HowToSaveImagesPC.htm",
                                                    "save 0 0 0 300 200", "free 0"}));
    EXPECT_EQ(w.positions, before);
    EXPECT_EQ(w.selectedgene, 1);
    // Picking still works in window coordinates, which it would not if the layout of the smaller
    // image had remained.
    EXPECT_EQ(w.GeneAt(12, 338, 0), 1);
    EXPECT_EQ(host.offat(10, 100), 0xFF0000u) << "the image's y axis";
    EXPECT_EQ(host.offat(289, 60), 0xB0B0B0u) << "its box ends at 300 - 10";

    host.calls.clear();
    host.confirmsize = false;
    press(w, *w.publish);
    EXPECT_EQ(host.calls.back(), "free 0") << "freed when cancelled too";
    // Allocation, size question and release remain; the save is left out.
    EXPECT_EQ(host.calls.size(), 3u);
}

TEST_F(CurvesTest, CheckBoxStatesReachThePreferencesOnEnterAndAutoClose) {
    CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
    open(w);
    tick(w, *w.original);
    EXPECT_TRUE(w.useoriginal);
    tick(w, *w.minmax);
    EXPECT_EQ(app.preferences().profinuseorgdatacb, 0) << "not before the dialog closes";
    w.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(host.called("close 3 0"));
    EXPECT_EQ(app.preferences().profinuseorgdatacb, 1);
    EXPECT_EQ(app.preferences().profinshowminmaxcb, 1);
    // The host only records a close, so the same window can go on to test the second way out. This
    // tick turns the box off again, and CanAutoClose has to store that.
    tick(w, *w.minmax);
    EXPECT_TRUE(w.CanAutoClose());
    EXPECT_EQ(app.preferences().profinshowminmaxcb, 0);
}

TEST_F(CurvesTest, ASingleExperimentStandsInTheMiddle) {
    zm_cluster_test::dataset single{{{2}, {3}}, false};
    std::vector<uint32_t> two{0, 1};
    CurvesInspector w("Profiles Inspector", 600, 400, two.data(), 2, nullptr);
    open(w);
    ASSERT_EQ(w.positions.size(), 1u);
    // One experiment has no gap to divide by, so it goes to the centre, (10 + 590) / 2.
    EXPECT_FLOAT_EQ(w.positions[0], 300.0f);
    EXPECT_EQ(w.GeneAt(300, 31, 0), 1) << "the larger value at the top";
}

TEST_F(CurvesTest, TheSizeIsKeptForTheNextInspector) {
    {
        CurvesInspector w("Profiles Inspector", 600, 400, genes.data(), 3, "C1");
        w.clientwidth = 700;
        w.clientheight = 450;
        w.Resize(700, 450, 0);
        EXPECT_EQ(w.close->x, 630);
        EXPECT_EQ(w.original->y, 450 - 47 + 1);
    }
    // Read after the inspector is gone, so the size has outlived the window that set it.
    EXPECT_EQ(app.preferences().profinspx, 700);
    EXPECT_EQ(app.preferences().profinspy, 450);
}

}  // namespace
