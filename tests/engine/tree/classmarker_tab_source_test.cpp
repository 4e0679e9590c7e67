/*
 * Checks how readclassmarkertab copies the state of a class marker pane into a treeclassmarkertab.
 * Each test prepares a view world from three genes of made-up values, sets up a Display3 pane by
 * hand, reads it and compares the fields. The first test reads the master pane, where class links
 * and hidden samples count and no markers come out. The second reads a result page, where markers
 * are sorted and split into blocks for each class.
 */
#include <gtest/gtest.h>

#include "engine/tree/classmarker_tab_source.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// Values grow with the square of the sample number; the remainder term keeps the rows from being
// exact multiples of each other. Gene 1, sample 2 gives 2 * 5 + 13 % 5 = 13.
std::vector<std::vector<float>> rows(size_t samples) {
    std::vector<std::vector<float>> r(3, std::vector<float>(samples));
    for (size_t g = 0; g < 3; ++g)
        for (size_t s = 0; s < samples; ++s) r[g][s] = float(g + 1) * float(s * s + 1) + float((g * 7 + s * 3) % 5);
    return r;
}

TEST(ClassMarkerTabSource, MasterPaneGroupsLinksAndSamples) {
    viewworld w;
    w.prepare(rows(5), {"A|a1", "A|a2", "B|b1", "C|c1", "C|c2"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    // B is switched off, A and C are linked, and the last sample is hidden. Hiding c2 clears only
    // its own sample flag; class C stays enabled.
    m.classes.isused[1] = 0;
    m.classes.islinked[0] = m.classes.islinked[2] = 1;
    m.classes.noflinklines = 1;
    m.ispersonvisible[4] = 0;
    treeclassmarkertab tab;
    ASSERT_TRUE(readclassmarkertab(&m, tab));
    EXPECT_FALSE(tab.resulttab);
    ASSERT_EQ(tab.classes.size(), 3u);
    const struct {
        int32_t first, end;
        const char* name;
        bool enabled;
        int32_t group;
    } expected[] = {{0, 2, "A", true, 1}, {2, 3, "B", false, 0}, {3, 5, "C", true, 1}};
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(tab.classes[c].first, expected[c].first) << c;
        EXPECT_EQ(tab.classes[c].end, expected[c].end) << c;
        EXPECT_EQ(tab.classes[c].name, expected[c].name) << c;
        EXPECT_EQ(tab.classes[c].enabled, expected[c].enabled) << c;
        EXPECT_EQ(tab.classes[c].classgroup, expected[c].group) << c;
    }
    EXPECT_EQ(tab.groupcount, 1);
    EXPECT_EQ(tab.sampleenabled, (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    EXPECT_EQ(tab.samplenames[3], "c1");
    EXPECT_TRUE(tab.markers.empty());
    EXPECT_FALSE(readclassmarkertab(nullptr, tab));
}

TEST(ClassMarkerTabSource, ResultTabMarkersByBlock) {
    viewworld w;
    w.prepare(rows(4), {"A|a1", "A|a2", "B|b1", "B|b2"});
    ASSERT_TRUE(w.prepared);
    markertype a, b, c;
    a.gene = 2, a.cls = 0, a.score = 3.0f;
    b.gene = 0, b.cls = 1, b.score = 2.0f;
    c.gene = 1, c.cls = 1, c.cls2 = 0, c.couple = 1, c.score = 1.0f;
    // Stored as genes 1, 0, 2. Neither this order nor falling score, 2, 0, 1, matches the expected
    // 2, 1, 0.
    w.inst->markers = {c, b, a};
    Display3& r = *w.control()->page(1);
    r.SetResult();
    treeclassmarkertab tab;
    ASSERT_TRUE(readclassmarkertab(&r, tab));
    EXPECT_TRUE(tab.resulttab);
    EXPECT_EQ(tab.resultnumber, 1);
    ASSERT_EQ(tab.markers.size(), 3u);
    // Sorted by class, then second class ("none" last): gene 2 (class 0),
    // the couple marker of classes 1 and 0, gene 0 (class 1 alone).
    EXPECT_EQ(tab.markers[0].gene, 2);
    EXPECT_EQ(tab.markers[1].gene, 1);
    EXPECT_EQ(tab.markers[2].gene, 0);
    EXPECT_TRUE(tab.markers[1].multiclass);
    EXPECT_EQ(tab.markers[1].addcls, 0);
    EXPECT_FALSE(tab.markers[2].multiclass);
    EXPECT_EQ(tab.markers[2].values[3], curmatrix.objdata[0]->markerview[3]);
    using ranges = std::vector<std::pair<int32_t, int32_t>>;
    ASSERT_EQ(tab.markerlists.size(), 2u);
    // Both ends of a range are included, unlike the end of a class, so {0, 0} is one marker. Class
    // 1 gets two ranges although its markers are neighbours, because the couple marker forms its
    // own block.
    EXPECT_EQ(tab.markerlists[0], (ranges{{0, 0}}));
    EXPECT_EQ(tab.markerlists[1], (ranges{{1, 1}, {2, 2}}));
}

}  // namespace
