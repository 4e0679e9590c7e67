/*
 * Checks the text and the drawing of the view's tables: reject reasons, run parameters, the gene
 * list and the rows for reordering samples. The tests prepare a small data set, change fields of a
 * pane or gene directly and then ask the table again, so the tables have to read the current state
 * and not a copy made earlier. Drawing is checked through the pixels, font styles and console
 * lines recorded by a test host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classmarkerview/cm_tables.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

// Swaps the red and blue bytes, because a COLORREF keeps red lowest while the recorded pixels keep
// it highest: 0x0000FF becomes 0xFF0000.
uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

void prepare(viewworld& w) {
    w.prepare({{1, 5, 2, 9, 4}, {4, 1, 8, 2, 3}}, {"A|a1", "A|a2", "B|b1", "C|c1", "C|c2"});
    ASSERT_TRUE(w.prepared);
}

TEST(CmTables, RejectReasons) {
    // Codes 1 to 5 have texts of their own and 0 gives an empty one; 6 and -3 show that other
    // codes, negative ones too, fall back to a text with the number.
    const std::vector<std::pair<int32_t, std::string>> rows = {
        {0, ""},
        {1, "Failed to pass threshold"},
        {2, "Failed to pass Fold Change"},
        {3, "Failed : Missing value(s)"},
        {4, "Failed to pass Absolute Change"},
        {5, "Failed: can't log nonpositive values"},
        {6, "Failed (reason 6)"},
        {-3, "Failed (reason -3)"},
    };
    for (const auto& [status, text] : rows) EXPECT_EQ(cmrejectreason(status), text) << status;
}

TEST(CmTables, RunParameterValues) {
    viewworld w;
    prepare(w);
    Display3& r = *w.control()->page(1);
    KvZMTabInfoParamTable& t = *r.paramtable;
    EXPECT_EQ(t.rowcount, 14);
    r.run.tcTask = 2;
    r.run.quality = 0.91234;
    r.run.maxmarks = 20;
    r.run.minmarks = 3;
    r.run.allowmultis = 1;
    r.run.usekNN = 0;
    r.run.loghasbeenused = 1;
    r.run.rejectNAData = 0;
    r.run.uppervalthres = 2.5f;
    r.run.lowervalthres = -1.0f;
    r.run.minabsolutevar = 0.25f;
    r.run.minrelativevar = 1.5f;
    r.validgenes = 1;
    r.algversion = "Zelmarinth 3.0";
    const std::vector<std::string> expect = {"Analysis Cross-val", "0.912", "20", "Yes", "3", "No", "Yes", "No",
                                             "2.500", "-1.000", "0.250", "1.500", "1 / 2", "Zelmarinth 3.0"};
    // The row order differs from the order of assignment above: allowmultis is row 3, between
    // maxmarks and minmarks. Fractions are shown with three decimals, so 0.91234 reads 0.912.
    for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(t.ParameterValue(i), expect[size_t(i)]) << i;
    EXPECT_STREQ(t.ParameterName(10), "Minimum Absolut Variation");
    // A result read without its filter settings, and unknown counts.
    r.run.tcTask = 3;
    r.run.loghasbeenused = r.run.rejectNAData = -1;
    r.run.uppervalthres = r.run.lowervalthres = r.run.minabsolutevar = r.run.minrelativevar = kv_missing;
    r.validgenes = -1;
    EXPECT_EQ(t.ParameterValue(0), "Analysis Train / Test");
    // Rows 6 to 11 are the two flags and four thresholds; -1 and kv_missing both count as unknown.
    for (int32_t i = 6; i <= 11; ++i) EXPECT_EQ(t.ParameterValue(i), "N/A") << i;
    EXPECT_EQ(t.ParameterValue(12), "N/A / 2");
    r.run.tcTask = 7;
    EXPECT_EQ(t.ParameterValue(0), "Unknown 7");
}

TEST(CmTables, GeneTableCopyAndDrawing) {
    viewworld w;
    prepare(w);
    std::string copied;
    static std::string* sink = nullptr;
    sink = &copied;
    settxt2clipboardfunc([](const char* t) { *sink = t ? t : ""; });
    // The tab inside the description must come out as a space, since tabs separate the columns of
    // the copied text.
    curmatrix.objdata[0]->description = copytext("TFIIIC\ttau");
    curmatrix.objdata[1]->filterstatus = 3;
    KvZMGeneTable& t = *w.master().genetable;
    EXPECT_EQ(t.rowcount, 2);
    const std::string text = t.CopyToClipboard();
    EXPECT_EQ(text,
              "Num\tName\tDescription\tReject Reason\n"
              "1\tG0\tTFIIIC tau\t\n"
              "2\tG1\t\tFailed : Missing value(s)\n");
    EXPECT_EQ(copied, text);
    EXPECT_EQ(w.host.messages.back(), "Clipboard filled.");
    // The hook writes through sink into a local string, so it is removed before that string goes
    // away.
    hostcb.txt2clipboard.reset();
    // The rejected gene's reason is drawn in italics, then the style is reset.
    zm_test::test_host host(600, 300);
    t.SetBounds(0, 0, 600, 100);
    t.Draw();
    ASSERT_GE(host.font_styles.size(), 2u);
    EXPECT_EQ(host.font_styles[host.font_styles.size() - 2], 2u);
    EXPECT_EQ(host.font_styles.back(), 0u);
    // Double click: the raw-data window shown and brought to the front.
    static std::vector<int32_t> state;
    setwinstatefunc([](int32_t wnd, int32_t show, int32_t front) { state = {wnd, show, front}; });
    EXPECT_EQ(t.DoubleClick(10, 10), 1);
    EXPECT_EQ(state, (std::vector<int32_t>{2, 1, 1}));
    hostcb.winstate.reset();
}

TEST(CmTables, ReorderRowsShowTheirGroupAndRefuseStraySamples) {
    viewworld w;
    prepare(w);
    zm_test::test_host host(600, 300);
    Display3& m = w.master();
    KvZMReorderTable& t = *m.reordertable;
    m.classes.selclass = 2;  // group C: samples 3 and 4
    t.SetRowCount(2);
    t.SetBounds(0, 0, 600, 100);
    t.DrawRow(0, 0, 20, 600, 34);
    // Column 0's box in the group's palette colour.
    EXPECT_EQ(host.dc(0).pixel(200, 32), px(grpalette[2]));
    EXPECT_EQ(host.dc(0).pixel(100, 30), px(grpalette[2]));
    // A sample that lies in no group: logged, nothing painted.
    m.sampleorder[3] = 400;
    // Group C starts at position 3, so its row 0 shows the entry just changed; 400 lies far beyond
    // the five samples.
    host.console.clear();
    // Drawn at 40 to 54, clear of the first row at 20 to 34, so a white pixel proves that this
    // call painted nothing there.
    t.DrawRow(0, 0, 40, 600, 54);
    ASSERT_EQ(host.console.size(), 1u);
    EXPECT_NE(host.console[0].find("Table internal error (0)\n"), std::string::npos);
    EXPECT_EQ(host.dc(0).pixel(200, 50), 0xFFFFFFu);
}

}  // namespace
