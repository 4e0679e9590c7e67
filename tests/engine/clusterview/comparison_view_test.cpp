// The comparison view (window 4): its picture, toolbar layout, links and
// the filter, and the pointer, key and popup handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/scheme_testkit.h"
#include "tests/support/test_host.h"

#ifndef ZM_TEST_OUTPUT
// The fallback puts the pictures in the working directory. A replacement must be a string literal
// too, since the tests build a std::string from it and append a file name that starts with a
// slash.
#define ZM_TEST_OUTPUT "."
#endif

// Declared at global scope on purpose: inside the unnamed namespace below, this would name a
// different function with internal linkage and the call would not link.
const char* comparisonpopupcode(int32_t kind, int32_t choice);

namespace {

using zm_scheme_test::genes;

// COLORREF 0x00BBGGRR as a device pixel 0x00RRGGBB.
uint32_t rgb(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Names count from gene0, so gene i has the name "gene" + i. The link test relies on this when it
// looks for gene31 and gene32.
std::vector<std::string> genenames(uint32_t n) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < n; ++i) names.push_back("gene" + std::to_string(i));
    return names;
}

// The members are built in the order they are declared and destroyed in reverse. The view
// therefore comes last: the palette, the host and the genes exist before it is constructed and
// outlive it.
class ComparisonView : public ::testing::Test {
protected:
    static constexpr int32_t W = 955, H = 600;
    // Forty genes leave room for a link with 33 shared genes, one more than the list shows, with
    // some genes left over for a second cluster.
    static constexpr uint32_t n = 40;
    zm_test::pinned_palette palette;
    zm_test::test_host paint{W, H};
    genes data{genenames(n)};
    GraphComperator c{n, W, H};

    // Drawing goes to device 4, and at() reads the same device. Its surface gets the view's size
    // so that probes near the right and bottom edges hit painted pixels.
    void SetUp() override {
        grselectdevice(4);
        paint.dc(4).resize(W, H);
    }
    // Passes one cluster number per gene. The value given as unclassified marks genes that belong
    // to no cluster, and these end up in an extra outlier cluster behind the others.
    int32_t add(const std::vector<uint32_t>& v, uint32_t unclassified, const char* name) {
        return c.AddClassification(v.data(), unclassified, uint32_t(v.size()), false, name, true,
                                   GraphComperator::noslot, nullptr, GraphComperator::unknownquality, nullptr);
    }
    // Three columns: 2, 3 and 4 clusters, the last with outliers.
    void threecolumns() {
        // Cluster sizes are 20 and 20 in the first column, 14, 13 and 13 in the second, and 10,
        // 10, 10 and 7 in the third. Genes 31, 35 and 39 get 99 there and form the outlier cluster
        // of 3.
        std::vector<uint32_t> a(n), b(n), d(n);
        for (uint32_t g = 0; g < n; ++g) {
            a[g] = g < 20 ? 0 : 1;
            b[g] = g < 14 ? 0 : g < 27 ? 1 : 2;
            d[g] = g % 4 == 3 && g > 30 ? 99 : g / 10;
        }
        add(a, 99, "two");
        add(b, 99, "three");
        add(d, 99, "four");
    }
    // Returns the raw device pixel, so an expected COLORREF has to go through rgb() before it is
    // compared.
    uint32_t at(int32_t x, int32_t y) { return paint.dc(4).pixel(x, y); }
    // Queues a press and a release at the same point. It must run before the MouseDown call that
    // is to consume them.
    void press(int32_t x, int32_t y) { paint.script_mouse({{0, x, y, true}, {50, x, y, false}}); }
};

TEST_F(ComparisonView, ThreeColumnsArePaintedWhereTheLayoutPutsThem) {
    threecolumns();
    // selectedslot holds a slot number while At() takes a column position; order translates from
    // position to slot.
    c.selectedslot = c.order[1];
    c.selectedcluster = 0;
    c.showoutliers = 1;
    c.Redraw();
    ASSERT_TRUE(paint.dc(4).write_png((std::string(ZM_TEST_OUTPUT) + "/window4_compare.png").c_str()));
    EXPECT_EQ(c.redrawpending, 0);

    // The area below the toolbar, away from every column and link.
    EXPECT_EQ(at(W - 5, H - 5), rgb(0xF0F0F0));
    // The selected column's band.
    const comparecluster& sel = c.At(1).clusters[0];
    // The probe lies 3 pixels left of the box and 3 above the bottom edge, so it passes only if
    // the band is wider than the boxes and runs down the whole window.
    EXPECT_EQ(at(sel.x - 3, H - 3), rgb(0xA08080));
    // Each box is filled with its cluster colour (below its label, inside
    // its bevel, clear of the outlier cross); the outlier box is red.
    for (int32_t p = 0; p < 3; ++p)
        for (const comparecluster& cl : c.At(p).clusters) {
            // A cluster's y is kept in layout units and must be converted, while its x is already
            // in pixels.
            const int32_t Y = c.UnitsToScreen(cl.y);
            const uint32_t fill = cl.outlier ? 0x0000FF : cl.colour;
            EXPECT_EQ(at(cl.x + c.columnwidth / 2, Y + 17), rgb(fill)) << p << " at y " << cl.y;
        }
    // The toolbar's gradient panel starts at 0xEBE3DD.
    EXPECT_EQ(at(700, 2), rgb(0xEBE3DD));
}

TEST_F(ComparisonView, TheMiddleButtonsFollowTheWindowWidth) {
    // From 655 to 955 the width grows by 300. The remove button moves by a third of that (175 to
    // 275) and the spread button by two thirds (270 to 470), while the last two keep their
    // distance from the right edge, 75 and 150 pixels.
    const struct {
        int32_t width;
        int32_t removeall, spreadall, spreadsheet, graphics;
    } cases[] = {{655, 175, 270, 580, 505}, {955, 275, 470, 880, 805}};
    for (const auto& k : cases) {
        c.width = k.width;
        // Button positions are worked out while the toolbar is drawn, so a changed width shows in
        // them after this call.
        c.DrawToolbar();
        EXPECT_EQ(c.buttons[GraphComperator::bremoveall]->x, k.removeall) << k.width;
        EXPECT_EQ(c.buttons[GraphComperator::bremoveall]->y, 6);
        EXPECT_EQ(c.buttons[GraphComperator::bspreadall]->x, k.spreadall) << k.width;
        EXPECT_EQ(c.buttons[GraphComperator::bmatchcolors]->y, 46);
        EXPECT_EQ(c.buttons[GraphComperator::bspreadsheet]->x, k.spreadsheet);
        EXPECT_EQ(c.buttons[GraphComperator::bgraphics]->x, k.graphics);
        EXPECT_EQ(c.slider->x, k.width - 210);
    }
}

TEST_F(ComparisonView, ButtonStylesFollowTheColumnsAndTheSelection) {
    c.DrawToolbar();
    EXPECT_EQ(c.buttons[GraphComperator::bremoveall]->style, kvbuttondisabled);
    EXPECT_EQ(c.buttons[GraphComperator::bcopy]->style, kvbuttondisabled);
    EXPECT_EQ(c.buttons[GraphComperator::bopenscheme]->style, kvbuttonnormal);
    EXPECT_EQ(c.buttons[GraphComperator::bgraphics]->style, kvbuttonemphasised);
    EXPECT_EQ(c.outlierbox->enabled, 0);
    threecolumns();
    // The styles are refreshed by drawing, so the toolbar is drawn again before the new state is
    // checked.
    c.DrawToolbar();
    EXPECT_EQ(c.buttons[GraphComperator::bremoveall]->style, kvbuttonnormal);
    EXPECT_EQ(c.buttons[GraphComperator::bcopy]->style, kvbuttonnormal) << "the last added is selected";
    EXPECT_EQ(c.slider->enabled, 1);
}

TEST_F(ComparisonView, TheLowFitFilterHidesLinksAndOutlierLinksFollowTheirBox) {
    std::vector<uint32_t> a(n), b(n);
    // The first clusters share genes 0 to 19. Cluster 1 of the left column splits evenly: genes 20
    // to 29 go to cluster 1 on the right and genes 30 to 39 to the outliers.
    for (uint32_t g = 0; g < n; ++g) {
        a[g] = g < 20 ? 0 : 1;
        b[g] = g < 20 ? 0 : g < 30 ? 1 : 99;
    }
    add(a, 99, "a");
    add(b, 99, "b");
    // The filter is a percentage and the fit a fraction: 0.3 counts as 30, which passes a filter
    // of 20 and fails one of 50.
    for (comparegene& r : c.slots[0].genes) r.fit = 0.3f;
    const comparecluster& left = c.At(0).clusters[0];
    const comparecluster& right = c.At(1).clusters[0];
    // The middle of the link, halfway between the left box's right edge and the right box's left
    // edge. The 10 added to both heights moves from a box's top to where the link meets it.
    const int32_t mx = (left.x + c.columnwidth + right.x) / 2;
    const int32_t my = (c.UnitsToScreen(left.y) + 10 + c.UnitsToScreen(right.y) + 10) / 2;
    const struct {
        float filter;
        bool drawn;
    } cases[] = {{0.0f, true}, {20.0f, true}, {50.0f, false}};
    for (const auto& k : cases) {
        c.lowfitfilter = k.filter;
        c.Redraw();
        // The count's box is filled with the cluster's colour at its edge
        // (a pale green for a black cluster).
        const uint32_t edge = at(mx + 13, my + 5);
        EXPECT_EQ(edge == rgb(left.colour == 0 ? 0xE0F0C0 : left.colour), k.drawn) << k.filter;
    }
    // The outlier link of cluster 1 (10 genes) shows only with the box.
    c.lowfitfilter = 0.0f;
    // The fit of 0.3 applies to these genes as well, so the filter has to be back at 0 or it could
    // hide the link regardless of the box.
    const comparecluster& l1 = c.At(0).clusters[1];
    const comparecluster& out = c.At(1).clusters[2];
    ASSERT_TRUE(out.outlier);
    const int32_t x1 = l1.x + c.columnwidth, x2 = out.x;
    const int32_t Y1 = c.UnitsToScreen(l1.y) + 10, Y2 = c.UnitsToScreen(out.y) + 10;
    // A point a quarter of the way along the link, which keeps clear of the gene count in the
    // middle. With x1 = 100 and x2 = 180 it would be (180 + 300) / 4 = 120.
    const int32_t xa = (x2 + 3 * x1) / 4, ya = (Y2 + 3 * Y1) / 4;
    for (const uint8_t show : {uint8_t(0), uint8_t(1)}) {
        c.showoutliers = show;
        c.Redraw();
        // As a COLORREF, 0x00007F is a dark red with a red part of 127.
        EXPECT_EQ(at(xa, ya) == rgb(0x00007F), show != 0) << int(show);
    }
}

TEST_F(ComparisonView, APressOnABoxSelectsItAndTellsItsDetails) {
    threecolumns();
    // A known quality adds the "Fit value" line, rounded to two decimals. The column "four" keeps
    // unknownquality, so its text further down has no such line; likewise the name line appears
    // just for the renamed cluster.
    c.slots[c.order[0]].quality = 3.14159;
    c.SetClusterName(c.order[0], 1, "late");
    const comparecluster& cl = c.At(0).clusters[1];
    const int32_t Y = c.UnitsToScreen(cl.y);
    const char* text = c.MouseDown(cl.x + 10, Y + 10, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Classification : two\nNumber of clusters : 2\nFit value : 3.14\nCluster name : late\n"
                       "Cluster size : 20");
    EXPECT_EQ(c.selectedslot, c.order[0]);
    EXPECT_EQ(c.selectedcluster, 1);
    EXPECT_EQ(c.grabbed, 1);
    const comparecluster& o = c.At(2).clusters.back();
    // The outliers are not counted among the 4 clusters but reported separately as +1.
    EXPECT_STREQ(c.HitCluster(o.x + 10, c.UnitsToScreen(o.y) + 10, false),
                 "Classification : four\nNumber of clusters : 4 +1 outliers cluster\nCluster size : 3");

    // Dragging stops at y 84 and at height - 20.
    for (const auto& k : {std::pair{10, c.ScreenToUnits(84) - 10}, std::pair{H, c.ScreenToUnits(H - 20) - 10}}) {
        // The box has moved after the first round. Because o refers to the live cluster, this
        // press finds it at its new place and grabs it again.
        c.MouseDown(o.x + 10, c.UnitsToScreen(o.y) + 10, nullptr);
        c.DragCluster(k.first, false);
        EXPECT_EQ(c.At(2).clusters.back().y, k.second);
    }

    // A press on the empty toolbar band keeps the selection; one beside
    // every column clears it.
    c.MouseDown(440, 50, nullptr);
    EXPECT_NE(c.selectedslot, GraphComperator::noslot);
    // This point is 30 pixels to the right of the first column's boxes, in the gap before the
    // second column.
    c.MouseDown(c.At(0).clusters[0].x + c.columnwidth + 30, 300, nullptr);
    EXPECT_EQ(c.selectedslot, GraphComperator::noslot);
}

TEST_F(ComparisonView, ALinkListsItsFirst32SharedGenesAndMarksMore) {
    std::vector<uint32_t> a(n, 0), b(n);
    // 33 shared genes are one too many for the list, and 32 fill it exactly, so the pair checks
    // both sides of the limit.
    for (const int32_t shared : {33, 32}) {
        // Without this the second round would add two more columns, and At(0) and At(1) would
        // still show the first pair.
        c.RemoveAll();
        for (uint32_t g = 0; g < n; ++g) b[g] = int32_t(g) < shared ? 0 : 1;
        add(a, 99, "a");
        add(b, 99, "b");
        const comparecluster& left = c.At(0).clusters[0];
        const comparecluster& right = c.At(1).clusters[0];
        const int32_t mx = (left.x + c.columnwidth + right.x) / 2;
        // Here the two tops are averaged in units before the conversion, so the 10 pixels down to
        // the link are converted to units as well.
        const int32_t my = c.UnitsToScreen((left.y + right.y) / 2 + c.HeightToUnits(10));
        const char* text = c.HitLink(mx, my, nullptr);
        ASSERT_NE(text, nullptr) << shared;
        const std::string s = text;
        EXPECT_EQ(s.rfind(" 1 gene0 ", 0), 0u) << s;
        // The marker is 4 characters long, so finding it at size - 4 proves that it ends the text.
        EXPECT_EQ(s.find("\n..."), shared == 33 ? s.size() - 4 : std::string::npos) << shared;
        EXPECT_NE(s.find("32 gene31 "), std::string::npos);
        EXPECT_EQ(s.find("33 gene32"), std::string::npos);
        EXPECT_STREQ(c.linkstate, "NORM");
    }
}

TEST_F(ComparisonView, BusyRunsBlockTheCommandsThatChangeColumns) {
    threecolumns();
    // State 2 makes the view treat the algorithm as running. The hook outlives this test's view,
    // so it is cleared at the end to keep later tests from seeing a busy state.
    setggastatefunc([]() -> int32_t { return 2; });
    for (const int32_t b : {GraphComperator::bpaste, GraphComperator::baddcurrent}) {
        paint.messages.clear();
        const KvButton& button = *c.buttons[size_t(b)];
        // The release is scripted before MouseDown, so the press on the button can complete as a
        // click.
        press(button.x + 5, button.y + 5);
        c.MouseDown(button.x + 5, button.y + 5, nullptr);
        ASSERT_EQ(paint.messages.size(), 1u) << b;
        EXPECT_EQ(paint.messages[0],
                  "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
    }
    EXPECT_EQ(c.displayed, 3);
    setggastatefunc(nullptr);
}

TEST_F(ComparisonView, PopupChoicesMapToCommandsByMenuKind) {
    // A choice is the row's index in the menu, and the numbers missing from a run, such as 2 in
    // menu 1, give no command. Menu 1 opens on a box and menu 2 on a column beside its boxes, as
    // the second half shows.
    const struct {
        int32_t kind, choice;
        const char* code;
    } cases[] = {
        {1, 0, "GNAM"},  {1, 1, "CNAM"}, {1, 3, "INCO"},  {1, 4, "ALIG"}, {1, 5, "TIDY"}, {1, 7, "EVAL"},
        {1, 8, "GSCF"},  {1, 10, "INSP"}, {1, 11, "PINS"}, {1, 13, "DISP"}, {1, 15, "AREA"}, {1, 2, nullptr},
        {2, 0, "CNAM"},  {2, 2, "INCO"}, {2, 3, "TIDY"},  {2, 5, "EVAL"}, {2, 6, "GSCF"}, {2, 8, "DISP"},
        {2, 10, "AREA"}, {2, 4, nullptr}, {3, 0, "AREA"},  {3, 1, nullptr}, {4, 0, "LINK"}, {4, 1, "CLIN"},
        {4, 3, "AREA"},  {0, 0, nullptr},
    };
    for (const auto& k : cases) {
        const char* code = comparisonpopupcode(k.kind, k.choice);
        // EXPECT_STREQ treats two null pointers as equal, so the rows without a command need no
        // separate check.
        EXPECT_STREQ(code, k.code) << k.kind << "/" << k.choice;
    }
    // The menu follows what the pointer is on.
    threecolumns();
    const char* items[33];
    const comparecluster& cl = c.At(1).clusters[0];
    ASSERT_EQ(c.PopupMenu(cl.x + 5, c.UnitsToScreen(cl.y) + 5, items, nullptr), 1);
    EXPECT_EQ(c.popupkind, 1);
    EXPECT_STREQ(items[0], "Rename cell");
    // Opening the menu on a box must not leave it grabbed, or later pointer moves would drag it.
    EXPECT_EQ(c.grabbed, 0);
    // Unit 990 is far down the same column, below its first box, so the menu is the one for the
    // whole classification.
    ASSERT_EQ(c.PopupMenu(cl.x + 5, c.UnitsToScreen(990), items, nullptr), 1);
    EXPECT_EQ(c.popupkind, 2);
    EXPECT_STREQ(items[0], "Rename classification");
    EXPECT_EQ(c.PopupMenu(cl.x + 5, 30, items, nullptr), 0);
}

TEST_F(ComparisonView, RenamingAClusterAndAColumnGoesThroughPrompts) {
    threecolumns();
    const comparecluster& cl = c.At(0).clusters[0];
    const char* items[33];
    // PopupCommand gets just the row number. The menu has to be opened first, because that records
    // its kind and the cluster it applies to.
    c.PopupMenu(cl.x + 5, c.UnitsToScreen(cl.y) + 5, items, nullptr);
    paint.answers = {"early genes"};
    c.PopupCommand(0, nullptr);
    EXPECT_EQ(c.At(0).clusternames[0], "early genes");
    paint.answers = {""};
    c.PopupCommand(1, nullptr);
    EXPECT_EQ(c.At(0).name, "two") << "an empty answer keeps the name";
}

// Uses five genes of its own, including two called "b", to see how equal keys are ordered. The
// cases run in sequence on one table, so a case that changes nothing expects the order left by the
// one before it.
TEST(ComparisonTable, SortsByNameDescriptionAndDisplayedColumnsOnly) {
    zm_test::test_host paint(400, 300);
    genes data({"d", "b", "c", "a", "b"});
    GraphComperator c(5, 400, 300);
    KvZMCompTable& t = *c.table;
    using order = std::vector<int32_t>;
    EXPECT_EQ(t.roworder, (order{0, 1, 2, 3, 4}));
    // Sorting by these cluster numbers puts genes 1 and 3 (cluster 0) first, then gene 2, then
    // genes 0 and 4 (cluster 2). The value 9 for unclassified does not occur, so there are no
    // outliers.
    const uint32_t v[5] = {2, 0, 1, 0, 2};
    ASSERT_EQ(c.AddClassification(v, 9, 5, false, "k", true, GraphComperator::noslot, nullptr,
                                  GraphComperator::unknownquality, nullptr),
              0);
    const struct {
        int32_t column;
        order rows;
    } cases[] = {
        {0, {3, 1, 4, 2, 0}},  // equal names keep the gene order
        {2, {1, 3, 2, 0, 4}},
        {5, {1, 3, 2, 0, 4}},  // beyond the displayed columns: unchanged
        {1, {3, 1, 4, 2, 0}},
    };
    for (const auto& k : cases) {
        t.SortByColumn(k.column, false);
        EXPECT_EQ(t.roworder, k.rows) << k.column;
    }
    EXPECT_STREQ(t.columntitles[2].data(), "k");
    // The classification columns share 0.6 of the width, and a single one takes all of it.
    EXPECT_FLOAT_EQ(t.columnwidths[2], 0.6f);
}

TEST_F(ComparisonView, TheSpreadsheetPaintsEachGenesClusterColour) {
    threecolumns();
    c.spreadsheet = 1;
    c.Redraw();
    ASSERT_TRUE(paint.dc(4).write_png((std::string(ZM_TEST_OUTPUT) + "/window4_spreadsheet.png").c_str()));
    // Row r shows gene r.  The classifications share the right 60 % of the
    // width: probe just inside the first one's cell and near the right end
    // of the last one's.
    for (int32_t row : {0, 10, 21, 31}) {
        // The table starts at y 64, below the toolbar; the last 7 pixels lead into the row, away
        // from its upper border.
        const int32_t y = 64 + KvTable::headerheight + row * KvTable::rowheight + 7;
        const auto colour = [&](int32_t p) {
            const classstr& s = c.At(p);
            const comparecluster& cl = s.clusters[size_t(s.clusterof(uint32_t(row)))];
            return rgb(cl.outlier ? 0x0000FF : cl.colour);
        };
        EXPECT_EQ(at(W * 2 / 5 + 12, y), colour(0)) << row;
        EXPECT_EQ(at(W - 40, y), colour(2)) << row;
    }
    // The name column holds the gene name on the row's background.
    EXPECT_EQ(at(W / 5 - 3, 64 + KvTable::headerheight + 3), rgb(0xF0F0F0));
    // The background alternates from row to row: row 0 has the lighter grey and row 1 the darker.
    EXPECT_EQ(at(W / 5 - 3, 64 + KvTable::headerheight + KvTable::rowheight + 3), rgb(0xE0E0E0));
}

// The hooks are lambdas without captures, so they reach the view and the call log through these
// two variables.
GraphComperator* saving = nullptr;
std::vector<std::string> areacalls;

TEST_F(ComparisonView, SaveImageAreaDrawsAtTheChosenSizeAndRestoresTheView) {
    threecolumns();
    saving = &c;
    const int16_t x1 = c.At(1).clusters[0].x;
    // The first round accepts a size and the second cancels. Both must free the off-screen surface
    // and leave the view as it was, but just the first may save.
    for (const bool ok : {true, false}) {
        areacalls.clear();
        setGrOffScreenAllocfunc([](int32_t w, int32_t width, int32_t height) {
            areacalls.push_back("alloc " + std::to_string(w) + " " + std::to_string(width) + "x" + std::to_string(height));
        });
        setGrOffScreenFreefunc([](int32_t w) { areacalls.push_back("free " + std::to_string(w)); });
        if (ok)
            setgetsavegrwinareadatafunc([](int32_t a, int32_t b, int32_t c2, int32_t d, int32_t* w, int32_t* h,
                                           const char* help) -> int32_t {
                // Logs the size on offer before overwriting it. The view of 955 x 600 offers 953 x
                // 534, leaving out a 1 pixel edge and the toolbar.
                areacalls.push_back("ask " + std::to_string(*w) + "x" + std::to_string(*h) + " " + std::to_string(a) +
                                    ".." + std::to_string(b) + " " + std::to_string(c2) + ".." + std::to_string(d) +
                                    " " + help);
                *w = 1000;
                *h = 500;
                return 1;
            });
        else
            setgetsavegrwinareadatafunc(
                [](int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*, const char*) -> int32_t { return 0; });
        // Width and background are logged during the save because they are restored before
        // SaveImageArea returns. For an image of 1000 x 500 the view is 1002 wide, and the saved
        // part runs from 1,65 to 1001,565.
        setsavegrwinareafunc([](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b) {
            areacalls.push_back("save " + std::to_string(w) + " " + std::to_string(l) + "," + std::to_string(t) + "-" +
                                std::to_string(r) + "," + std::to_string(b) + " white " +
                                std::to_string(saving->whitebackground) + " width " + std::to_string(saving->width));
        });
        // The allocation hook only logs, so the test enlarges the surface itself to hold the
        // larger drawing.
        paint.dc(4).resize(2050, 2250);
        c.SaveImageArea();
        const std::vector<std::string> expected =
            ok ? std::vector<std::string>{"alloc 4 2050x2250", "ask 953x534 800..2000 400..2000 HowTo/HowToSaveImagesPC.htm",
                                          "save 4 1,65-1001,565 white 1 width 1002", "free 4"}
               : std::vector<std::string>{"alloc 4 2050x2250", "free 4"};
        EXPECT_EQ(areacalls, expected);
        EXPECT_EQ(c.width, W);
        EXPECT_EQ(c.height, H);
        EXPECT_EQ(c.whitebackground, 0);
        EXPECT_EQ(c.At(1).clusters[0].x, x1);
    }
    // The view is destroyed with the fixture, so the pointer must not outlast this test.
    saving = nullptr;
}

TEST_F(ComparisonView, HintsKeysAndTheDiskMark) {
    threecolumns();
    c.slots[c.order[0]].diskbased = 1;
    // Lays out the toolbar first, since the hints below are looked up at the buttons' and the
    // slider's positions.
    c.DrawToolbar();
    std::string hint;
    const KvButton& add = *c.buttons[GraphComperator::baddcurrent];
    c.MouseHint(add.x + 5, add.y + 5, hint);
    EXPECT_EQ(hint, "Add current best classification");
    c.MouseHint(c.slider->x + 30, c.slider->y + 8, hint);
    EXPECT_EQ(hint, "Drag to change\nlow-fit filter value");
    const comparecluster& cl = c.At(0).clusters[0];
    c.MouseHint(cl.x + 5, c.UnitsToScreen(cl.y) + 5, hint);
    EXPECT_EQ(hint, "Drag this cluster or press 'I'\nto incorporate path(s)\nKeep mouse down for details\non this cluster");
    c.MouseHint(cl.x - 9, 75, hint);
    EXPECT_EQ(hint, "Classification loaded from disk");
    // The second column has no disk mark at the same spot. The empty result also shows that
    // MouseHint clears the text left by the call before.
    c.MouseHint(c.At(1).clusters[0].x - 9, 75, hint);
    EXPECT_EQ(hint, "");

    // Backspace removes the selected column (and says so by its result).
    c.selectedslot = c.order[1];
    // False means the key removed a column. The removal also clears the selection, so the second
    // Backspace returns true and leaves both columns.
    EXPECT_FALSE(c.KeyDown(8, 0, 300, 300));
    EXPECT_EQ(c.displayed, 2);
    EXPECT_TRUE(c.KeyDown(8, 0, 300, 300)) << "nothing selected: nothing removed";
    EXPECT_EQ(c.displayed, 2);
    // "A" spreads every column evenly.
    c.At(0).clusters[0].y = 3;
    EXPECT_TRUE(c.KeyDown('a', 0, 300, 300));
    EXPECT_EQ(c.At(0).clusters[0].y, 230);
}

}  // namespace
