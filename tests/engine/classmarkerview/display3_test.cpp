/*
 * Checks how Display3 turns sample classes, view values and markers into what it draws: class
 * groups, value range, header height, column positions and marker blocks. The tests prepare a
 * viewworld, change fields of a page directly and call the method that derives the rest, since a
 * changed field has no effect on the layout until then. The master page works on the genes of the
 * global matrix. A result page takes the instance's markers in SetResult, which sorts them and
 * fills the page's own tables.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// Three genes over the given sample names; gene g reads g + s * (s + 1).
std::vector<std::vector<float>> spread(size_t samples) {
    std::vector<std::vector<float>> rows(3, std::vector<float>(samples));
    // A value is (g + 1) * (s * s + 1) plus the remainder (7g + 3s) % 5, so gene 1 at sample 2
    // reads 2 * 5 + 3 = 13.
    for (size_t g = 0; g < 3; ++g)
        for (size_t s = 0; s < samples; ++s) rows[g][s] = float(g + 1) * float(s * s + 1) + float((g * 7 + s * 3) % 5);
    return rows;
}

TEST(Display3, GroupsAreRunsOfClassNumbers) {
    viewworld w;
    w.prepare(spread(5), {"A|s1", "A|s2", "B|s3", "A|s4", "x5"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    // A, A, B, A, NoClass: four runs although A occurs twice.
    ASSERT_EQ(m.classes.nbrclass, 4);
    // There is one bound more than there are groups: group k covers the samples from begclass[k]
    // up to, but not including, begclass[k + 1], and the final 5 closes the last group.
    EXPECT_EQ((std::vector<int32_t>(m.classes.begclass.begin(), m.classes.begclass.begin() + 5)),
              (std::vector<int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(m.classes.classname[0], "A");
    EXPECT_EQ(m.classes.classname[1], "B");
    EXPECT_EQ(m.classes.classname[3], "NoClass");
    // Names are shown after the first bar; a bar-less name was given its class.
    EXPECT_EQ(m.tabattribname[0], "s1");
    EXPECT_EQ(m.tabattribname[4], "x5");
    EXPECT_EQ(m.validgenes, 3);
    EXPECT_EQ(m.generows, 3);

    // Every sample of one class: one group over all of them.
    int32_t same[5] = {4, 4, 4, 4, 4};
    // Only equality between neighbours matters for the grouping, so the number 4 works although
    // there is just one class.
    m.SetSampleClasses(same);
    EXPECT_EQ(m.classes.nbrclass, 1);
    EXPECT_EQ(m.classes.begclass[1], 5);
}

TEST(Display3, ValueRangeOfTheViewValues) {
    viewworld w;
    w.prepare(spread(4), {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t g = 0; g < 3; ++g)
        for (uint32_t s = 0; s < 4; ++s) {
            const float v = curmatrix.objdata[g]->markerview[s];
            if (ismissing(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_EQ(w.control()->grminval, lo);
    // The upper end is the largest absolute value, not the plain maximum: values from -3 to 2
    // would give 3. The lower end above stays the plain minimum.
    EXPECT_EQ(w.control()->grmaxval, std::max(std::fabs(lo), std::fabs(hi)));

    // All values missing: the range stays at -1 .. 1.
    for (uint32_t g = 0; g < 3; ++g)
        for (uint32_t s = 0; s < 4; ++s) curmatrix.objdata[g]->markerview[s] = kv_missing;
    // Preparing the view has already measured real values, so the range is put back by hand. The
    // following call finds no value to measure and must leave it as it is.
    w.control()->grminval = -1.0f;
    w.control()->grmaxval = 1.0f;
    w.master().SetSampleClasses(w.inst->sampleclass.data());
    EXPECT_EQ(w.control()->grminval, -1.0f);
    EXPECT_EQ(w.control()->grmaxval, 1.0f);
}

TEST(Display3, HeaderHeights) {
    viewworld w;
    w.prepare(spread(4), {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    Display3& r = *w.control()->page(1);
    EXPECT_EQ(m.layout.headh, 37);
    // The heat map starts 92 pixels below the header height: 37 + 92 = 129 here, 31 + 92 = 123 on
    // the result page, and still 67 + 92 = 159 after the additions below.
    EXPECT_EQ(m.layout.vframepos0, 129);
    EXPECT_EQ(r.layout.headh, 31);
    EXPECT_EQ(r.layout.vframepos0, 123);
    // The additions pile up: two link lines bring 12 pixels, the validation tag 10 and the
    // assigned classes 8, so 37 grows to 49, 59 and 67.
    m.classes.noflinklines = 2;
    m.UpdateHeaderHeight();
    EXPECT_EQ(m.layout.headh, 49);
    m.run.hasvalidationtag = 1;
    m.UpdateHeaderHeight();
    EXPECT_EQ(m.layout.headh, 59);
    m.controls.showassigned->checked = 1;
    m.UpdateHeaderHeight();
    EXPECT_EQ(m.layout.headh, 67);
    EXPECT_EQ(m.layout.vframepos0, 159);
}

TEST(Display3, HiddenUnusedGroupsTakeNoWidth) {
    viewworld w;
    w.prepare(spread(5), {"A|a", "A|b", "B|c", "C|d", "C|e"});
    ASSERT_TRUE(w.prepared);
    Display3& m = w.master();
    m.layout.cellsizex = 10.0f;
    // Marking group B as unused is not enough to hide it. Its column keeps its width until the
    // check box for unused groups is cleared as well.
    m.classes.isused[1] = 0;
    m.LayoutRows();
    EXPECT_EQ(m.layout.samplex[3], 46.0f);  // 16 + 3 columns
    m.controls.showunusedcb->checked = 0;
    m.LayoutRows();
    EXPECT_EQ(m.layout.samplex[2], 36.0f);
    EXPECT_EQ(m.layout.samplex[3], 36.0f);  // group B shares the x of the next column
    // Four visible columns of 10 after the 16-pixel margin end at 56. The hidden sample keeps its
    // entry, so samplex can still be indexed by sample number.
    EXPECT_EQ(m.layout.samplex[5], 56.0f);
    EXPECT_EQ(m.layout.classx[2], 36.0f);
    EXPECT_EQ(m.layout.classx[3], 56.0f);
}

// A couple of 1 makes the marker a separator, and -1 stands for no class in cls and no second
// class in cls2.
markertype marker(uint32_t gene, int32_t cls, int32_t cls2, double score, uint16_t couple = 0) {
    markertype m;
    m.gene = gene;
    m.cls = cls;
    m.cls2 = cls2;
    m.score = score;
    m.couple = couple;
    return m;
}

TEST(Display3, ResultBlocksSubBlocksAndSeparators) {
    viewworld w;
    w.prepare(spread(4), {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    // The input is out of order on purpose. The separator has score 5.0 against 1.0 for its
    // neighbour in the same sub-block, yet must come after it.
    w.inst->markers = {marker(2, 1, -1, 3.0), marker(0, 0, 1, 1.0), marker(1, 0, -1, 2.0),
                       marker(2, 0, 1, 5.0, 1), marker(0, -1, -1, 0.5)};
    // This sizes rightw for the four samples, so it has to precede the write to element 2. A
    // marker without this call keeps an empty rightw.
    w.inst->markers[1].makeweights(4);
    w.inst->markers[1].rightw[2] = 0.75f;
    Display3& r = *w.control()->page(1);
    r.SetResult();
    ASSERT_EQ(r.markers.nbrmarks, 5);
    // Class 0 (second class 1 before none, separators last), class 1, then
    // class -1 sorted as unsigned, last.
    const uint32_t genes[] = {0, 2, 1, 2, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.markers.marks[size_t(k)].gene, genes[k]) << k;
    ASSERT_EQ(r.markers.nbrclassifs, 3);
    ASSERT_EQ(r.markers.clagrp[0].subs.size(), 2u);
    // Both ends of a sub-block are inclusive row numbers: the first holds rows 0 and 1, and the
    // next begins at 2.
    EXPECT_EQ(r.markers.clagrp[0].subs[0].first, 0);
    EXPECT_EQ(r.markers.clagrp[0].subs[0].last, 1);
    EXPECT_EQ(r.markers.clagrp[0].subs[1].first, 2);
    EXPECT_EQ(r.markers.maxnbrsubgroups, 2);
    // The separator is the second marker of the first sub-block.
    EXPECT_EQ(r.markers.clagrp[0].separatorcount, 1);
    EXPECT_EQ(r.markers.clagrp[0].subs[0].firstseparator, 1);
    EXPECT_EQ(r.markers.clagrp[0].subs[1].firstseparator, -1);
    EXPECT_EQ(r.markers.clagrp[0].subs[1].hasseparator, 0);
    // Weights are the page's own copy.
    w.inst->markers[1].rightw[2] = 0.0f;
    // The weighted marker was second in the input but is row 0 after sorting.
    EXPECT_EQ(r.markers.marks[0].rightw[2], 0.75f);
    EXPECT_TRUE(r.markers.marks[1].rightw.empty());
    // Rows of view values and the maxima.
    EXPECT_EQ(r.markers.marksdata[2][3], curmatrix.objdata[1]->markerview[3]);
    float mx = 0;
    for (int k = 0; k < 5; ++k)
        for (float v : r.markers.marksdata[size_t(k)]) mx = std::max(mx, std::fabs(v));
    EXPECT_EQ(r.markers.marksmax, mx);
    EXPECT_EQ(r.markerrows, 5);
    EXPECT_EQ(r.tabattribname[2], "c");
}

TEST(Display3, MarkerMaximaEdgeCases) {
    viewworld w;
    w.prepare(spread(3), {"A|a", "A|b", "B|c"});
    ASSERT_TRUE(w.prepared);
    w.inst->markers = {marker(0, 0, -1, 1.0)};
    Display3& r = *w.control()->page(1);
    r.SetResult();
    ASSERT_EQ(r.markers.nbrclassifs, 1);
    EXPECT_EQ(r.markers.clagrp[0].subs.size(), 1u);
    EXPECT_EQ(r.markers.clagrp[0].subs[0].first, 0);
    EXPECT_EQ(r.markers.clagrp[0].subs[0].last, 0);
    // Writing the row directly makes the input of the maxima known. Missing entries are skipped
    // and the sign is dropped, so -2.5 gives 2.5 for the page and for its only class block.
    r.markers.marksdata[0] = {kv_missing, -2.5f, kv_missing};
    r.ComputeMarkerMaxima();
    EXPECT_EQ(r.markers.marksmax, 2.5f);
    EXPECT_EQ(r.markers.clagrpmax[0], 2.5f);
    r.markers.marksdata[0] = {kv_missing, 0.0f, kv_missing};
    r.ComputeMarkerMaxima();
    // With nothing but zeros and missing values there is no maximum above zero; the page then
    // takes 1 and reports the error on the console.
    EXPECT_EQ(r.markers.marksmax, 1.0f);
    EXPECT_EQ(w.host.console.back().text, "*** Error : Can't find maximum for markers\n");
    EXPECT_EQ(w.host.console.back().colour, 0x10000FFu);
}

}  // namespace
