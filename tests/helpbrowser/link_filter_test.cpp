// The help window's link filter as a table of addresses.
#include "helpbrowser/link_filter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using mirevant::filterlink;
using mirevant::linkaction;

// Builds a small help folder on disk, with a neighbour folder and a symlink leading into it, then
// runs a table of addresses through filterlink and compares the action for each. The folders are
// real because the "away" address reads as if it lay inside help, and only resolving the symlink
// shows that it does not.
TEST(LinkFilter, Addresses) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("zm_linkfilter_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "help" / "Dialogs");
    fs::create_directories(root / "other");
    std::ofstream(root / "help" / "index.htm") << "x";
    std::ofstream(root / "other" / "page.htm") << "x";
    // A link inside the help folder that leads out of it.
    fs::create_directory_symlink(root / "other", root / "help" / "away");
    const QString help = mirevant::helpfolderof(QString::fromStdString((root / "help" / "index.htm").string()));
    // Compared in canonical form, since the temporary folder may itself be reached through a
    // symlink.
    ASSERT_EQ(help.toStdString(), fs::canonical(root / "help").string());
    const std::string r = "file://" + root.string();

    struct row {
        std::string url;
        // True for an address that came with a request, false for a link; an outside web site
        // gives outside when false and refuse when true.
        bool requested;
        linkaction expected;
    };
    const row rows[] = {
        {r + "/help/index.htm", false, linkaction::load},
        {r + "/help/Dialogs/Missing.htm#part", false, linkaction::load},
        {r + "/help/../other/page.htm", false, linkaction::refuse},
        {r + "/help/away/page.htm", false, linkaction::refuse},
        {r + "/other/page.htm", false, linkaction::refuse},
        {r + "/helpish/page.htm", false, linkaction::refuse},
        {"http://127.0.0.1/help.htm", false, linkaction::load},
        {"http://127.0.0.1:8080/help.htm", false, linkaction::load},
        {"https://127.0.0.1/help.htm", false, linkaction::load},
        {"http://127.0.0.1.example.org/", false, linkaction::outside},
        {"http://example.org/?q=127.0.0.1", false, linkaction::outside},
        {"https://example.org/", false, linkaction::outside},
        {"mailto:someone@example.org", false, linkaction::refuse},
        {"javascript:alert(1)", false, linkaction::refuse},
        {"data:text/html,x", false, linkaction::refuse},
        {"ftp://example.org/x.htm", false, linkaction::refuse},
        // A "file:///" page of a request: outside only for a web page.
        {"file:///tmp/report.htm", true, linkaction::outside},
        {"file:///tmp/report.HTML", true, linkaction::outside},
        {"file:///tmp/report.pdf", true, linkaction::refuse},
        {"file:///tmp/run.sh", true, linkaction::refuse},
        {"http://example.org/x.htm", true, linkaction::refuse},
    };
    for (const row& w : rows) {
        // Names the row's address in a failure, as EXPECT_EQ goes on to the next row.
        SCOPED_TRACE(w.url);
        EXPECT_EQ(filterlink(QUrl(QString::fromStdString(w.url)), help, w.requested), w.expected);
    }
    // Without a help folder no file loads inside.
    EXPECT_EQ(filterlink(QUrl(QString::fromStdString(r + "/help/index.htm")), QString()), linkaction::refuse);
    fs::remove_all(root);
}

TEST(LinkFilter, PageAddresses) {
    EXPECT_EQ(mirevant::pageurl("http://example.org/a b").scheme(), "http");
    EXPECT_EQ(mirevant::pageurl("file:///h/index.htm").toLocalFile(), "/h/index.htm");
    // A plain path is split at the "#": the file name ends at ".htm" and "top" becomes the
    // fragment.
    const QUrl local = mirevant::pageurl("/h/Dialogs/Save3D.htm#top");
    EXPECT_EQ(local.toLocalFile(), "/h/Dialogs/Save3D.htm");
    EXPECT_EQ(local.fragment(), "top");
}
