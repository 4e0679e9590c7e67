/*
 * Writes whole cluster web sites from a small fixture clustering into temporary folders and
 * compares the files, links and escaped text with what is expected. A test builds a publishworld,
 * sets options on PublishHTMLclusters and calls WriteSite on a folder that already exists, or
 * calls one of its helpers directly. Hooks replace the JPEG writer, the notes and the release
 * name, so no real window is drawn. The hooks, chipview, clusterwindow and the row counter are
 * global, so what one test sets there can reach the next.
 */
#include "engine/publish/publish_html_clusters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/kvstring.h"
#include "engine/clusterview/view_parts.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/support/pinned_palette.h"
#include "engine/publish/gahtml.h"
#include "tests/engine/publish/publish_fixture.h"

namespace {

using zm_chip_test::readfile;
namespace fs = std::filesystem;

// The files below a folder, relative, sorted.
std::set<std::string> filesunder(const std::string& folder) {
    std::set<std::string> names;
    // The walk also yields the folders themselves, which are skipped. generic_string gives forward
    // slashes, so the names match expected ones such as "GRPPictures/Grp0.jpg".
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), folder).generic_string());
    return names;
}

// The host's JPEG writer: an empty file at the path asked for.
void fakejpegwriter() {
    // The stub creates the file but no folder, so a picture appears only if WriteSite has made
    // GRPPictures first. It must be installed before a site with pictures is written.
    setsavegrwinarea2jpegfunc([](int32_t, int32_t, int32_t, int32_t, int32_t, const char* path, int32_t) {
        std::ofstream(path, std::ios::binary) << "jpeg";
    });
}

struct sitecase {
    const char* name;
    bool pictures, indexpictures, notes, view3d;
    std::set<std::string> extra;  // beyond index.html and cluster0..3.html
};

// Compares the complete set of files for each combination, so a surplus file fails as well as a
// missing one. It then checks that the index and the first cluster page link only to what was
// written.
TEST(ClusterWebSite, WritesTheFileSetOfEachOptionCombination) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    fakejpegwriter();
    const std::set<std::string> big = {"GRPPictures/Grp0.jpg", "GRPPictures/Grp1.jpg", "GRPPictures/Grp2.jpg",
                                       "GRPPictures/Grp3.jpg"};
    const sitecase cases[] = {
        {"pages only", false, false, false, false, {}},
        {"notes", false, false, true, false, {"notes.html"}},
        {"large pictures", true, false, false, false, big},
    };
    int k = 0;
    for (const sitecase& c : cases) {
        // Each case gets a folder of its own; in a shared one the files of an earlier case would
        // turn up in the later sets.
        const std::string base = w.world.dir.file("site" + std::to_string(++k)) + "/";
        fs::create_directories(base);
        PublishHTMLclusters site(w.grouping(), true);
        site.includepictures = c.pictures;
        site.includeindexpictures = c.indexpictures;
        site.includenotes = c.notes;
        site.include3d = c.view3d;
        ASSERT_TRUE(site.WriteSite(base)) << c.name;
        // The fixture has three clusters, numbered 0 to 2, and cluster3.html is the page of the
        // unclassified genes that follow them.
        std::set<std::string> expected = {"index.html", "cluster0.html", "cluster1.html", "cluster2.html",
                                          "cluster3.html"};
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(filesunder(base), expected) << c.name;
        const std::string index = readfile(base + "index.html");
        // Both sides are booleans: a link must be there when its option is on and missing when it
        // is off, so no page points to a file that was not made.
        EXPECT_EQ(index.find("index3D.html") != std::string::npos, c.view3d) << c.name;
        EXPECT_EQ(index.find("notes.html") != std::string::npos, c.notes) << c.name;
        EXPECT_EQ(readfile(base + "cluster0.html").find("GRPPictures/Grp0.jpg") != std::string::npos, c.pictures)
            << c.name;
    }
}

// What the profile panel was set to show when each large picture was saved.
struct panelatsave {
    int32_t cluster, listisup, drawallgenes, selectedgene;
    // The defaulted comparison covers the four fields, and comparing the two vectors below depends
    // on it.
    bool operator==(const panelatsave&) const = default;
};

// Each large picture is taken from the one profile panel, so WriteSite has to switch that panel to
// each cluster in turn and put the user's state back. The JPEG stub notes the panel's state at
// each save, and the checks after WriteSite cover the restoring.
TEST(ClusterWebSite, EachLargePictureShowsItsOwnClustersGenesAndTheWindowKeepsItsState) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    // Static so that the stub can reach it without a capture, and cleared because it would keep
    // the entries of an earlier run.
    static std::vector<panelatsave> saved;
    saved.clear();
    setsavegrwinarea2jpegfunc([](int32_t, int32_t, int32_t, int32_t, int32_t, const char* path, int32_t) {
        saved.push_back({clusterwindow.currentcluster, chipview.listisup, chipview.drawallgenes, chipview.selectedgene});
        std::ofstream(path, std::ios::binary) << "jpeg";
    });
    chipindi* g = w.grouping();
    // The window shows the means of every cluster, with cluster 1 current
    // and a gene of it selected.
    const chipviewsettings view = chipview;
    const int32_t current = int32_t(g->groupat(1)->number);
    clusterwindow.currentcluster = current;
    // These values are the opposite of those expected during a save (1 against 0, 0 against 1, a
    // gene against -1). A switch that is left out, or a state that is not restored, therefore
    // shows up.
    chipview.listisup = 1;
    chipview.drawallgenes = 0;
    chipview.selectedgene = int32_t(g->groupat(1)->run[0]);
    const chipviewsettings before = chipview;
    const std::string base = w.world.dir.file("pictures") + "/";
    fs::create_directories(base);
    PublishHTMLclusters site(g, true);
    site.includepictures = true;
    ASSERT_TRUE(site.WriteSite(base));
    // The first three entries carry the clusters' own numbers, in order. The unclassified genes
    // come last and are selected by the group capacity, a number past those of the clusters.
    const std::vector<panelatsave> expected = {{int32_t(g->groupat(0)->number), 0, 1, -1},
                                               {int32_t(g->groupat(1)->number), 0, 1, -1},
                                               {int32_t(g->groupat(2)->number), 0, 1, -1},
                                               {int32_t(g->groupcapacity), 0, 1, -1}};
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(clusterwindow.currentcluster, current);
    EXPECT_EQ(chipview.listisup, before.listisup);
    EXPECT_EQ(chipview.drawallgenes, before.drawallgenes);
    EXPECT_EQ(chipview.selectedgene, before.selectedgene);
    // Puts back the view from before the test and leaves no current cluster, so later tests do not
    // start with a number from this clustering.
    chipview = view;
    clusterwindow.currentcluster = -1;
}

// Data reaches the pages from three sides: gene names, the cluster name and the notes. Each must
// appear escaped, and a line break in the notes must become a br tag.
TEST(ClusterWebSite, NoPageShowsMarkupFromTheData) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    const std::string base = w.world.dir.file("site") + "/";
    fs::create_directories(base);
    PublishHTMLclusters site(w.grouping(), true);
    site.includenotes = true;
    chipviewhooks.notestext = [] { return std::string("first <script>alert(1)</script>\nsecond & 'third'"); };
    ASSERT_TRUE(site.WriteSite(base));
    // Walks through the files actually written, so a new kind of page is checked without being
    // listed here. Pictures are off, which keeps the folder to pages that must all name their
    // charset.
    for (const std::string& name : filesunder(base)) {
        const std::string page = readfile(base + name);
        EXPECT_FALSE(zm_publish_test::hasdatamarkup(page)) << name;
        EXPECT_EQ(page.find("<script>alert"), std::string::npos) << name;
        EXPECT_NE(page.find("charset=utf-8"), std::string::npos) << name;
    }
    const std::string index = readfile(base + "index.html");
    EXPECT_NE(index.find("<td><div align=\"center\">Alpha&lt;&amp;&gt;</div></td>"), std::string::npos);
    EXPECT_NE(index.find("<td><div align=\"center\">Unclassified</div></td>\r\n    <td><div align=\"center\">3"),
              std::string::npos);
    const std::string notes = readfile(base + "notes.html");
    EXPECT_NE(notes.find("first &lt;script&gt;alert(1)&lt;/script&gt;<br>\r\nsecond &amp; &#39;third&#39;"),
              std::string::npos);
    // The gene named with markup, on its cluster's page.
    EXPECT_NE(readfile(base + "cluster0.html").find("&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"), std::string::npos);
}

TEST(ClusterWebSite, IndexPageThatCannotBeWrittenStopsTheSite) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    const std::string base = w.world.dir.file("site") + "/";
    // A folder called index.html makes opening a file of that name fail whatever the user's rights
    // are.
    fs::create_directories(base + "index.html");  // a folder in the way
    PublishHTMLclusters site(w.grouping(), true);
    EXPECT_FALSE(site.WriteSite(base));
    // The index is written first, and its failure ends the run before the first cluster page. The
    // comparison below also requires exactly one message.
    EXPECT_FALSE(fs::exists(base + "cluster0.html"));
    EXPECT_EQ(w.world.host.messages, std::vector<std::string>{"Can't open " + base + "index.html for writing."});
}

TEST(ClusterWebSite, GeneRowsFollowTheGeneTableOrder) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    // Brings the genes' statistics up to date before the rows are built and before getobjectinfo
    // is read for comparison.
    w.grouping()->refreshobjectstats();
    PublishHTMLclusters site(w.grouping(), true);
    site.sortcolumn = 4;  // Fit
    site.inverted = true;
    const std::vector<TableCell> cells = site.ClusterCells(0, false);
    ASSERT_EQ(cells.size(), 3u);
    // Inverted order puts the best fit first. Each row is compared with the one before it, and
    // equal values are allowed.
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_GE(cells[i - 1].fit, cells[i].fit);
    // Distances: Fit = (Out - In) / (In + Out) from the gene's report record.
    for (const TableCell& c : cells) {
        chipobjectinfo info;
        // row is a position within the cluster's run, not a gene number, so it has to be looked up
        // there. With In 1 and Out 3 the fit would be (3 - 1) / (1 + 3) = 0.5.
        w.grouping()->getobjectinfo(&info, w.grouping()->groupat(0)->run[c.row]);
        EXPECT_FLOAT_EQ(c.fit, (info.out - info.in) / (info.in + info.out));
    }
    site.sortcolumn = 0;  // names, as unsigned bytes
    site.inverted = false;
    const std::vector<TableCell> byname = site.ClusterCells(0, false);
    // The name has lost its CSV quoting: the outer quotes are gone and the doubled one is single.
    // By first byte the order is '<' (0x3C), 'c' (0x63), 'n' (0x6E).
    EXPECT_STREQ(byname[0].name, "<b>x</b>&\"'");
    EXPECT_STREQ(byname[2].name, "na\xEFve");
    // The unclassified genes of a distance clustering have no own cluster:
    // their In, Out and Fit stay blank.
    for (const TableCell& c : site.ClusterCells(0, true)) EXPECT_TRUE(c.blank && c.fit < 0.0f);
}

TEST(ClusterWebSite, RowComparisonsAndColourHelpers) {
    TableCell a, b;
    a.name = "abc";
    b.name = "abd";
    EXPECT_EQ(comparecellname(&a, &b), -1);
    EXPECT_EQ(comparecellname(&b, &a), 1);
    // The name comparison gives -1 even for equal texts, whereas comparecellin gives 0 for equal
    // values. Code that relies on 0 for a tie cannot use it.
    EXPECT_EQ(comparecellname(&a, &a), -1);  // equal texts
    b.name = "\xE9";                         // bytes compare unsigned
    EXPECT_EQ(comparecellname(&b, &a), 1);
    // A null description is allowed and sorts before a text, from either side of the comparison.
    a.description = nullptr;
    b.description = "x";
    EXPECT_EQ(comparecelldescription(&a, &b), -1);
    EXPECT_EQ(comparecelldescription(&b, &a), 1);
    a.in = 1.0f, b.in = 2.0f;
    EXPECT_EQ(comparecellin(&a, &b), -1);
    EXPECT_EQ(comparecellin(&b, &a), 1);
    EXPECT_EQ(comparecellin(&a, &a), 0);

    // Colours keep red in the lowest byte, while a page needs red first. 0x7F0000 is therefore a
    // blue and is written as "00007f".
    EXPECT_STREQ(PublishHTMLclusters::HexColor(0x7F0000), "00007f");
    // For greys the limit lies between 0x5F and 0x60 in each component.
    const struct {
        uint32_t colour;
        bool dark;
    } darks[] = {{0x000000, true}, {0x7F0000, true}, {0x5F5F5F, true}, {0x606060, false}, {0xFFFFFF, false}};
    for (const auto& d : darks) EXPECT_EQ(PublishHTMLclusters::IsDark(d.colour), d.dark) << std::hex << d.colour;
    // The largest component moves to high and the smallest to low, with the middle one scaled in
    // between. For 0x0000FF, red becomes 255 and the two zeros become 232, or E8, which gives
    // 0xE8E8FF.
    const struct {
        uint32_t colour;
        int32_t low, high;
        uint32_t tint;
    } tints[] = {
        {0x0000FF, 232, 255, 0xE8E8FF},  // red
        {0x555555, 224, 248, 0xF8F8F8},  // a grey becomes (high, high, high)
        {0x7F4000, 232, 255, 0xFFF3E8},  // middle component: 232 + 23 x 64 / 127 = 243
    };
    for (const auto& t : tints)
        EXPECT_EQ(PublishHTMLclusters::Tint(t.colour, t.low, t.high), t.tint) << std::hex << t.colour;
}

TEST(ClusterWebSite, PreviewBlockHoldsFiveCellsARow) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    PublishHTMLclusters site(w.grouping(), true);
    KvString page;
    site.WritePreview(page);
    const std::string text = page.text();
    // Three clusters and the unclassified genes: one row, one empty cell.
    size_t rows = 0, empty = 0;
    // Both loops count hits by searching again from one character past the last one. The row of
    // four cells is filled up to five, and the filler is recognised by its height of 90.
    for (size_t p = 0; (p = text.find("<tr>", p)) != std::string::npos; ++p) ++rows;
    for (size_t p = 0; (p = text.find("height=\"90\"", p)) != std::string::npos; ++p) ++empty;
    EXPECT_EQ(rows, 2u);  // the title table's row and one of cells
    EXPECT_EQ(empty, 1u);
    EXPECT_NE(text.find("<a href=\"cluster3.html\"><img src=\"GRPPictures/SmGrp3.jpg\""), std::string::npos);
    // The unclassified cell is tinted red.
    EXPECT_NE(text.find(std::string("bgcolor=\"#") + PublishHTMLclusters::HexColor(0xE8E8FF) + "\">\n      <div "
                        "align=\"center\"><a href=\"cluster3.html\">"),
              std::string::npos);
}

}  // namespace

namespace {

// The fixture's pages as they were checked by eye in a browser; a change of
// a page's text must be deliberate (ZM_UPDATE_GOLDEN=1 rewrites them).
TEST(ClusterWebSite, PagesMatchTheirCheckedCopies) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    zm_test::pinned_palette palette;  // after the data preparation, which sets cluster colours
    const std::string base = w.world.dir.file("golden") + "/";
    fs::create_directories(base);
    chipviewhooks.notestext = [] { return std::string("Line one\nLine <two> & three"); };
    chipviewhooks.releasename = [] { return "test release"; };
    PublishHTMLclusters site(w.grouping(), true);
    site.includenotes = true;
    site.include3d = true;
    site.includeindexpictures = true;
    site.sortcolumn = 0;
    // Given as text so that the clock does not enter the page.
    site.generated = "Fri Dec 18 08:00:00 2026\n";
    // The counter is global and keeps the count of sites written earlier in the same run, so the
    // pages would depend on which tests ran before.
    generowcounter = 0;
    ASSERT_TRUE(site.WriteSite(base));
    // cluster0 stands for an ordinary cluster and cluster3 for the unclassified genes.
    for (const char* name : {"index.html", "cluster0.html", "cluster3.html", "notes.html"}) {
        const std::string golden = std::string(ZM_TEST_DATA) + "/publish_site_" + name;
        const std::string page = readfile(base + name);
        // The temporary stream is closed at the end of this statement, so the comparison below
        // reads the finished file. In update mode it therefore compares the page with itself, and
        // only a run without the variable tests anything.
        if (std::getenv("ZM_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << page;
        EXPECT_EQ(page, readfile(golden)) << name;
    }
}

}  // namespace
