/*
 * Runs writehtmlpages on a small grouped dataset and reads the pages back from disk, checking
 * their text, links, colours and what the host was told. The tests that write pages first load the
 * dataset, then hold a pagesfolder, which points the global htmlpagesfolder into the test's
 * directory, and only then write. The pagesfolder must stay alive through the call, since its
 * destructor puts the old folder back. The fit colours and the navigation bar are checked
 * directly, without a dataset or files.
 */
#include "engine/publish/write_html_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/graphics/table_cells.h"
#include "engine/publish/gahtml.h"
#include "tests/engine/publish/publish_fixture.h"
#include "tests/support/site_links.h"

namespace {

using zm_chip_test::readfile;

// The pages folder, and a private data folder for the preview content.
struct pagesfolder {
    explicit pagesfolder(const std::string& f) : saved(htmlpagesfolder) { htmlpagesfolder = f; }
    ~pagesfolder() { htmlpagesfolder = saved; }
    std::string saved;
    zm_publish_test::previewworld previews;
};

TEST(InformationPages, WriteTheThreePagesIntoData0WithTheDataAsText) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    pagesfolder folder(w.world.dir.file("site"));
    ASSERT_TRUE(writehtmlpages(w.grouping()));
    const std::string data = w.world.dir.file("site/Data0/");
    const std::string clusters = readfile(data + "Cluster.html"), orfs = readfile(data + "DataOrf.html"),
                      info = readfile(data + "Info.html");
    for (const std::string* page : {&clusters, &orfs, &info}) {
        EXPECT_FALSE(zm_publish_test::hasdatamarkup(*page));
        EXPECT_NE(page->find("charset=utf-8"), std::string::npos);
        // The closing tag comes with its line end, so a page cut short fails here.
        EXPECT_NE(page->find("</html>\r\n"), std::string::npos);  // every page is closed
        // Tests the first line end: with CR at position 20, LF must be at 21. A page with no line
        // end fails too, since npos + 1 wraps to 0 and is not npos.
        EXPECT_EQ(page->find("\n"), page->find("\r\n") + 1);      // CR LF lines
    }
    EXPECT_NE(clusters.find("Clusters [3]"), std::string::npos);
    // The text <b>x</b>&"' with its five special characters as entities, so the browser shows it
    // and doesn't read it as markup.
    EXPECT_NE(orfs.find("&lt;b&gt;x&lt;/b&gt;&amp;&quot;&#39;"), std::string::npos);
    EXPECT_NE(orfs.find("caf\xC3\xA9"), std::string::npos);
    // The single Latin-1 byte EF becomes the two UTF-8 bytes C3 AF. The v that follows is no hex
    // digit, so it ends the escape.
    EXPECT_NE(orfs.find("na\xC3\xAFve"), std::string::npos);  // Latin-1 converted
    // The message names each file written.
    EXPECT_TRUE(std::filesystem::is_regular_file(w.world.dir.file("site/Images/background.gif")));
    for (const char* name : {"Cluster.html", "DataOrf.html", "Info.html"})
        EXPECT_TRUE(w.world.host.printed("File '" + data + name + "' written.\n")) << name;
}

// Whatever folder they go to, the pages link only to files there or to the
// outside page (the product's web page).
TEST(InformationPages, EveryLinkLeadsToAWrittenFileOrTheOutsidePage) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    pagesfolder folder(w.world.dir.file("pages"));
    ASSERT_TRUE(writehtmlpages(w.grouping()));
    EXPECT_EQ(zm_site_test::brokenlinks(w.world.dir.file("pages")), std::vector<std::string>{});
    const std::string bar = readfile(w.world.dir.file("pages/Data0/Info.html"));
    EXPECT_NE(bar.find("<a href=\"https://zelmarinth.invalid\">"), std::string::npos);
}

TEST(InformationPages, WithoutTheShippedBackgroundNothingIsWritten) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    pagesfolder folder(w.world.dir.file("pages"));
    // Taken away after the dataset is loaded and before the write, so only the check of the
    // shipped content can fail.
    std::filesystem::remove(previewsourcefolder + "Images/background.gif");
    EXPECT_FALSE(writehtmlpages(w.grouping()));
    // The missing folder shows that the check comes before any directory is made.
    EXPECT_FALSE(std::filesystem::exists(w.world.dir.file("pages/Data0")));
    // An assertion that stops the test, because the next statement indexes the first message.
    ASSERT_EQ(w.world.host.messages.size(), 1u);
    // Finding the text at position 0 compares only the start; the folder named after it differs
    // from run to run.
    EXPECT_EQ(w.world.host.messages[0].find("The web-site content shipped with the program is incomplete: "
                                                "\"Images/background.gif\" is missing"),
              0u);
}

TEST(InformationPages, ClusterColoursFollowThePaletteRule) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    pagesfolder folder(w.world.dir.file("site"));
    ASSERT_TRUE(writehtmlpages(w.grouping()));
    const std::string clusters = readfile(w.world.dir.file("site/Data0/Cluster.html"));
    chipindi* c = w.grouping();
    for (uint32_t i = 0; i < c->groupcount; ++i) {
        const group* g = c->groupat(i);
        // Clusters of several genes repeat the first 15 colours by number, so number 17 takes
        // colour 2; a one-gene cluster takes entry 15.
        const uint32_t colour = grpalette[g->count > 1 ? g->number % 15 : 15];
        const std::string cell = std::string("<td bgcolor=\"#") + GAHtml::HexColor(colour) + "\" width=\"0%\">";
        EXPECT_NE(clusters.find(cell), std::string::npos) << i;
    }
    // The one-gene cluster is white.
    EXPECT_NE(clusters.find("<td bgcolor=\"#FFFFFF\" width=\"0%\">"), std::string::npos);
}

// Red is the low byte and green the next. At 0.5, green is 127 (7F) and red the remaining 128
// (80); fits below 0 or above 1 take the end colours.
TEST(InformationPages, FitCellColourIsARedToGreenRampClampedAtItsEnds) {
    const struct {
        float fit;
        uint32_t colour;
    } cases[] = {{1.0f, 0x00FF00}, {0.0f, 0x0000FF}, {0.5f, 0x007F80}, {-0.3f, 0x0000FF}, {1.5f, 0x00FF00}};
    for (const auto& c : cases) EXPECT_EQ(fitcellcolour(c.fit), c.colour) << c.fit;
}

TEST(InformationPages, NavigationBarMarksTheCurrentEntry) {
    GAHtml h;
    // Entries count from 0, Home being 0 and Clusters 1, so 2 marks Orf.
    writehtmlnavbar(h, 2);
    const std::string bar = h.GetText();
    // Each label follows its font line; only Orf's is white.
    for (const char* label : {"Home", "Clusters", "Orf", "Raw", "Info", "Help"}) {
        const std::string colour = std::string(label) == "Orf" ? "FFFFFF" : "C0C0C0";
        EXPECT_NE(bar.find("<font color=\"#" + colour + "\">" + label), std::string::npos) << label;
    }
    EXPECT_NE(bar.find("<a href=\"DataOrf.html\">"), std::string::npos);
    EXPECT_NE(bar.find("<font size=\"+2\" color=\"#004080\">"), std::string::npos);
}

TEST(InformationPages, APageThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten) {
    zm_publish_test::publishworld w;
    ASSERT_TRUE(w.loaded && w.grouped);
    pagesfolder folder(w.world.dir.file("site"));
    // A folder in the way of the cluster page.
    std::filesystem::create_directories(w.world.dir.file("site/Data0/Cluster.html"));
    // A directory can't be opened as a file for writing, whatever the user's rights. One failed
    // page makes the result false but doesn't stop the loop of pages.
    EXPECT_FALSE(writehtmlpages(w.grouping()));
    EXPECT_EQ(w.world.host.messages, std::vector<std::string>{"Unable to save clusters.html\n"});
    EXPECT_TRUE(std::filesystem::is_regular_file(w.world.dir.file("site/Data0/DataOrf.html")));
    EXPECT_TRUE(std::filesystem::is_regular_file(w.world.dir.file("site/Data0/Info.html")));
}

}  // namespace
