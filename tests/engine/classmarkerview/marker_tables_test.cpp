/*
 * Compares the marker and experiment tables with the exact text they copy to the clipboard, a
 * header line followed by one tab-separated line per row. The data comes from a prepared view
 * whose pages the tests fill with markers, links, states and run outcomes before copying. A copy
 * both returns its text and hands it to the host's clipboard callback, if one is set. The callback
 * is global, so the test that installs it also removes it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/classmarkerview/marker_tables.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// Receives what the clipboard callback was given, for comparison with the returned text.
std::string copied;

void prepare(viewworld& w) {
    w.prepare({{1, 5, 2, 9, 4}, {4, 1, 8, 2, 3}, {7, 3, 3, 1, 9}}, {"A|a1", "A|a2", "B|b1", "C|c1", "C|c2"});
    // A failed ASSERT leaves only this helper, not the test that called it, and it requires a
    // function returning void.
    ASSERT_TRUE(w.prepared);
    // Gene 1 alone gets a description, so the copies show both a filled and an empty column.
    curmatrix.objdata[1]->description = copytext("TFIIIC tau");
}

markertype marker(uint32_t gene, int32_t cls, int32_t cls2, double score, uint8_t negative, uint16_t couple) {
    markertype m;
    m.gene = gene;
    m.cls = cls;
    m.cls2 = cls2;
    m.score = score;
    m.negative = negative;
    m.couple = couple;
    return m;
}

TEST(MarkerTable, CopyIsExact) {
    viewworld w;
    prepare(w);
    Display3& r = *w.control()->page(1);
    w.control()->NewResultTab();
    settxt2clipboardfunc([](const char* t) { copied = t ? t : ""; });
    // The first marker has no second class and is negative; the second is a separator with a
    // second class. The score 1.23456 is rounded to 1.235, and a marker that is not negative
    // leaves its column blank instead of saying "No".
    w.inst->markers = {marker(1, 0, -1, 1.23456, 1, 0), marker(2, 1, 2, 0.5, 0, 1)};
    r.SetResult();
    const std::string text = r.marktable->CopyToClipboard();
    EXPECT_EQ(text,
              "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\tMulti-class Separator\n"
              "0\tG1\tTFIIIC tau\tA\t\t1.235\tYes\tNo\n"
              "1\tG2\t\tB\tC\t0.500\t\tYes\n");
    EXPECT_EQ(copied, text);
    // From here on no callback is set. Copying still returns the text and still reports success.
    hostcb.txt2clipboard.reset();
    EXPECT_EQ(w.host.messages.back(), "Clipboard filled.");
    // No rows: the header alone, still reported.
    r.marktable->SetRowCount(0);
    EXPECT_EQ(
        r.marktable->CopyToClipboard(),
        "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\tMulti-class Separator\n");
    EXPECT_EQ(w.host.messages.back(), "Clipboard filled.");
}

TEST(MarkerTable, ColumnHints) {
    viewworld w;
    prepare(w);
    KvZMClassMarkerTable& t = *w.master().marktable;
    char text[KvTable::titlesize + 16];
    t.ColumnHint(0, text);
    EXPECT_STREQ(text, "Num");
    t.ColumnHint(6, text);
    EXPECT_STREQ(text, "Check if gene is used for multi-class\nseparator");
    // Column 7 has no hint, and the buffer must then keep what the caller put in. The known text
    // shows that it was not touched.
    std::strcpy(text, "as given");
    t.ColumnHint(7, text);
    EXPECT_STREQ(text, "as given");
    KvZMExpTable& e = *w.master().exptable;
    e.ColumnHint(3, text);
    EXPECT_STREQ(text, "Train / Test");
}

TEST(ExpTable, CopyOfMasterAndResult) {
    viewworld w;
    prepare(w);
    Display3& m = w.master();
    // Link and class state are kept per group, so linking groups 0 and 1 puts a 1 on the three
    // samples of A and B, and curstate[1] makes b1 a "Yes" under Train.
    m.classes.islinked[0] = m.classes.islinked[1] = 1;
    m.classes.noflinklines = 1;
    m.classes.curstate[1] = 1;
    // An invisible sample is left out of the copy, so c2 has no row. The result page below shows
    // the same links, states and missing row.
    m.ispersonvisible[4] = 0;
    EXPECT_EQ(m.exptable->CopyToClipboard(),
              "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
              "1\ta1\t1\tNo\tA\t\t\n"
              "2\ta2\t1\tNo\tA\t\t\n"
              "3\tb1\t1\tYes\tB\t\t\n"
              "4\tc1\t\tNo\tC\t\t\n");
    // A computed result: assigned class labels and confidences.
    KvMainControl& c = *w.control();
    Display3* r = c.NewResultTab();
    w.inst->markers = {marker(0, 0, -1, 1.0, 0, 0)};
    r->SetResult();
    // Groups A and B are merged into computed class 0 and C becomes class 1. A label for class 0
    // therefore reads "[*2] A": the number of merged groups and the first one's name.
    r->classes.classes2c = {0, 0, 1};
    const uint8_t tags[5] = {1, 1, 0, 1, 1};
    const double values[5] = {0.5, 0.25, 0.125, 1.0, 0.0};
    // These are computed class numbers, not group numbers. -1 leaves the label empty, while the
    // confidence is still printed, as for c1.
    const int32_t assigned[5] = {0, 0, 0, -1, 1};
    cmrunoutcome o;
    // The outcome holds plain pointers, so the arrays must stay alive until SetRunOutcome has
    // returned.
    o.tags = tags;
    o.values = values;
    o.assigned = assigned;
    o.task = 2;
    r->SetRunOutcome(o);
    EXPECT_EQ(r->exptable->CopyToClipboard(),
              "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
              "1\ta1\t1\tNo\tA\t[*2] A\t50.000\n"
              "2\ta2\t1\tNo\tA\t[*2] A\t25.000\n"
              "3\tb1\t1\tYes\tB\t[*2] A\t12.500\n"
              "4\tc1\t\tNo\tC\t\t100.000\n");
    // This is the sum over the samples whose tag is 1: 0.5 + 0.25 + 1.0 + 0.0. The 0.125 of the
    // untagged third sample is left out, although its confidence is shown. All these values are
    // exact in binary, so comparing with == is sound.
    EXPECT_EQ(r->run.avgvalidation, 1.75f);
    EXPECT_EQ(r->run.maxvalidation, 1.0f);
}

// Names from the data holding a tab, a CR or an LF: each becomes a blank in
// every table copy, so the columns stay where the header puts them.
TEST(MarkerTable, NamesWithTabsAndLineBreaksKeepTheColumns) {
    viewworld w;
    prepare(w);
    // The matrix holds its names as C heap strings, so the old one is freed before its pointer is
    // replaced.
    std::free(curmatrix.objdata[1]->name);
    curmatrix.objdata[1]->name = copytext("G\t1");
    std::free(curmatrix.objdata[1]->description);
    // CR and LF are replaced one by one, so this pair becomes two blanks in the copy.
    curmatrix.objdata[1]->description = copytext("TFIIIC\r\ntau");
    Display3& m = w.master();
    m.classes.classname[0] = "A\nx";
    m.tabattribname[0] = "a\t1";
    m.tabattribname[1] = "a\r2";
    KvMainControl& c = *w.control();
    Display3* r = c.NewResultTab();
    w.inst->markers = {marker(1, 0, 2, 1.5, 0, 0)};
    r->SetResult();
    // The result page has its own class names, which are changed after SetResult so that the copy
    // below uses this one.
    r->classes.classname[0] = "A\nx";
    EXPECT_EQ(r->marktable->CopyToClipboard(),
              "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\tMulti-class Separator\n"
              "0\tG 1\tTFIIIC  tau\tA x\tC\t1.500\t\tNo\n");
    EXPECT_EQ(m.exptable->CopyToClipboard(),
              "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
              "1\ta 1\t\tNo\tA x\t\t\n"
              "2\ta 2\t\tNo\tA x\t\t\n"
              "3\tb1\t\tNo\tB\t\t\n"
              "4\tc1\t\tNo\tC\t\t\n"
              "5\tc2\t\tNo\tC\t\t\n");
}

}  // namespace
