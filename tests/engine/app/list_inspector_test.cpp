/*
 * Checks the gene table window: the text it copies, the way it closes, the colours of its fit
 * cells and the size it remembers. Gene indices and optional fit values go in as parallel arrays,
 * and rows follow that order rather than the matrix order. Button presses go through MouseDown,
 * while the host records clipboard text, messages and close codes for comparison. A window has to
 * be opened before it is pressed or its pixels are read.
 */
#include "engine/app/list_inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/stats/cluster_statistics.h"
#include "tests/engine/app/inspector_testhost.h"
#include "tests/support/cluster_testkit.h"
#include "tests/support/model_host.h"

namespace {

using zm_app_test::dialogwindow;
using zm_app_test::inspectorhost;
using zm_app_test::press;
using zm_app_test::tick;
constexpr float M = kv_missing;


// A statistics object whose copy only counts (the real one opens the
// format dialog).
struct countingcopy : chipinfo {
    int32_t copies = 0;
    void copytoclipboard() override { ++copies; }
};

struct ListInspectorTest : ::testing::Test {
    inspectorhost host{600, 400};
    zm_model_test::tempfolder prefsfolder;
    chipapplication app{prefsfolder.path()};
    zm_cluster_test::dataset data{{{1, 2}, {3, 4}, {5, M}}, false};
    // Deliberately not in matrix order, so a table or copy that ignored the list would show the
    // wrong rows.
    std::vector<uint32_t> genes{2, 0, 1};

    ListInspectorTest() {
        // Names with a tab and a quote: a copy must keep its fields apart.
        std::free(curmatrix.objdata[0]->name);
        // The matrix owns its strings: the old one is freed before the pointer is replaced, and
        // the new one is a separate copy, not the literal.
        curmatrix.objdata[0]->name = copytext("YAL\t001C");
        std::free(curmatrix.objdata[2]->description);
        curmatrix.objdata[2]->description = copytext("TFIIIC \"tau\"");
    }
    // Opens an inspector laid out at its size, as the host does.
    void open(ListInspector& w) {
        w.Resize(w.clientwidth, w.clientheight, 0);
        w.FormCreate();
    }
};

TEST_F(ListInspectorTest, CopyTextHasTwoFieldsOrThreeWithFitValues) {
    ListInspector plain("Inspect Gene List", 500, 260, genes.data(), 3, "Cluster 1", 0x0000FF, nullptr);
    EXPECT_EQ(plain.CopyText(), "G2\tTFIIIC \"tau\"\nYAL 001C\td\nG1\td\n");
    // Fit values go by list position, not by gene index: 0.5 belongs to G2, the first entry. The
    // copy writes them as percentages with two decimals, so 0.123456 becomes 12.35.
    const float fit[3] = {0.5f, 1.0f, 0.123456f};
    ListInspector withfit("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, fit);
    EXPECT_EQ(withfit.CopyText(), "G2\tTFIIIC \"tau\"\t50.00\nYAL 001C\td\t100.00\nG1\td\t12.35\n");
    // The table also has a number column, which the copied text leaves out; hence three columns
    // for two fields.
    EXPECT_EQ(plain.table->columncount, 3);
    EXPECT_EQ(withfit.table->columncount, 4);
    EXPECT_FLOAT_EQ(plain.table->columnwidths[2], 0.605f);
    EXPECT_FLOAT_EQ(withfit.table->columnwidths[3], 0.205f);
    EXPECT_STREQ(withfit.table->columntitles[3].data(), "Fit");
}

TEST_F(ListInspectorTest, OwnCopyFillsTheClipboardAndClosesWithOne) {
    ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, nullptr);
    open(w);
    press(w, *w.copy);
    EXPECT_EQ(host.clipboard, w.CopyText());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Clipboard filled.");
    EXPECT_TRUE(host.called("close 3 1"));
}

TEST_F(ListInspectorTest, CopyHandlerDoesTheCopyAndTheDialogStaysOpen) {
    ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, nullptr);
    countingcopy handler;
    // Once set, the handler replaces the window's own copy completely, including the message and
    // the close with code 1.
    w.copyhandler = &handler;
    open(w);
    press(w, *w.copy);
    EXPECT_EQ(handler.copies, 1);
    EXPECT_TRUE(host.clipboard.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.calls.empty()) << host.calls[0];
}

TEST_F(ListInspectorTest, EnterAndCloseEndWithZeroWithoutCopying) {
    ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, nullptr);
    open(w);
    w.KeyDown(65, 0, 0, 0);
    EXPECT_TRUE(host.calls.empty());
    // The host records the close without destroying the window, so Enter and the Close button can
    // be tried in turn on one object.
    w.KeyDown(13, 0, 0, 0);
    press(w, *w.close);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close 3 0", "close 3 0"}));
    EXPECT_TRUE(host.clipboard.empty());
}

TEST_F(ListInspectorTest, FitCellsAreColouredFromRedToGreen) {
    const float fit[3] = {0.5f, 1.0f, M};
    ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, "Cluster 1", 0x7F0000, fit);
    open(w);
    ASSERT_TRUE(host.png("list_inspector"));
    // Table (10, 30, 480 x 236): body rows from 46, cells over 463 pixels;
    // the fit column starts at 10 + 0.8 x 463 and is 94 wide.
    const int32_t fitx = 385;
    // Red falls as green rises with the fit, so 0.5 gives nearly equal parts. Body rows are 14
    // pixels high, which puts the three probes at 50, 64 and 78.
    EXPECT_EQ(host.at(fitx, 50), 0x007F80u) << "0.5: red 128, green 127";
    EXPECT_EQ(host.at(fitx, 64), 0x00FF00u) << "1.0: pure green";
    EXPECT_EQ(host.at(fitx, 78), 0xF0F0F0u) << "no value: the row's background";
    EXPECT_EQ(host.at(14, 50), 0x7F0000u) << "number column in the number colour";
    EXPECT_EQ(host.at(300, 64), 0xE0E0E0u) << "odd rows";
    EXPECT_EQ(host.at(380, 52), 0xB0B0B0u) << "left edge of the fit cell";
}

TEST_F(ListInspectorTest, ValuesOutsideZeroToOneAreWrittenPlain) {
    const float fit[3] = {1.5f, -0.25f, 0.0f};
    ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, fit);
    open(w);
    // The whole inside of the cell is searched, since the value is still written there as text and
    // a single probe could land on a letter.
    EXPECT_EQ(host.count(0x00FF00, 381, 47, 473, 59), 0) << "no fill for 150 %";
    EXPECT_EQ(host.at(385, 64), 0xE0E0E0u) << "no fill for -25 %";
    // Zero belongs to the valid range and counts as a value, so its cell is filled, unlike a
    // missing one.
    EXPECT_EQ(host.at(385, 78), 0x0000FFu) << "0 is red";
}

TEST_F(ListInspectorTest, TheSizeIsRememberedForTheNextInspector) {
    {
        ListInspector w("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, nullptr);
        EXPECT_EQ(w.clientwidth, 500);
        // The height comes from the preferences and overrides the 260 passed in.
        EXPECT_EQ(w.clientheight, 300) << "the remembered default";
        w.clientwidth = 640;
        w.clientheight = 380;
        w.Resize(640, 380, 0);
        // The table keeps 20 pixels of the width and 64 of the height free, as it does at 500 x
        // 300, where it measures 480 x 236.
        EXPECT_EQ(w.table->width, 620);
        EXPECT_EQ(w.table->height, 316);
        EXPECT_EQ(w.close->x, 570);
    }
    EXPECT_EQ(app.preferences().listinspx, 640);
    ListInspector next("Inspect Gene List", 500, 260, genes.data(), 3, nullptr, 0x0000FF, nullptr);
    EXPECT_EQ(next.clientwidth, 640);
    EXPECT_EQ(next.clientheight, 380);
}

TEST_F(ListInspectorTest, AnEmptyListCopiesAnEmptyText) {
    // A null list overrides the count of 5. Taking the count as given would read genes through a
    // null pointer.
    ListInspector w("Inspect Gene List", 500, 260, nullptr, 5, nullptr, 0x0000FF, nullptr);
    open(w);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(w.table->rowcount, 0);
    EXPECT_EQ(w.CopyText(), "");
    EXPECT_EQ(host.at(200, 60), 0xFFFFFFu) << "white, not veiled";
}

}  // namespace
