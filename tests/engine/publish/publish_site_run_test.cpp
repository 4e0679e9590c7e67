// The whole publication as the save dialog starts it: options, folder, the
// 3D page in site mode, the pages, the browser question.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/internet_query.h"
#include "engine/publish/publish_entry.h"
#include "engine/publish/publish_html_3d.h"
#include "engine/publish/publish_html_clusters.h"
#include "engine/publish/publish_html_full.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/engine_dialog_host.h"
#include "tests/engine/publish/publish_fixture.h"
#include "tests/support/site_links.h"

namespace {

namespace fs = std::filesystem;

// Replaces what a site save would reach outside the test: the shipped content, the data folder,
// the folder chooser, the picture writer and the browser. The dialogs are answered from ui.onshow,
// so one call of publishclusterwebsite runs from start to finish. The environment variable and the
// hooks belong to the whole process, so two of these must not be alive at once.
struct runworld {
    runworld() {
        previewsourcefolder = ZM_PREVIEW_CONTENT;
        // The old value is kept apart from whether there was one, because the destructor has to
        // tell an unset variable from an empty one.
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadxdg = true, olddata = v;
        // The preview folder is made below this directory, so previews land inside the test's own
        // folder and not in the data of whoever runs the tests.
        setenv("XDG_DATA_HOME", (w.world.dir.file("share")).c_str(), 1);
        chosen() = w.world.dir.file("site");
        fs::create_directories(chosen());
        // The hook captures nothing, so it can't reach a member; it finds the folder through the
        // static chosen(). The 1 it returns stands for a folder accepted by the user.
        setchoosefolderfunc([](char* path, int32_t capacity, const char*) -> int32_t {
            std::snprintf(path, size_t(capacity), "%s", chosen().c_str());
            return 1;
        });
        // Writes four bytes in place of a picture. The tests ask only whether picture files exist,
        // never what is in them.
        setsavegrwinarea2jpegfunc([](int32_t, int32_t, int32_t, int32_t, int32_t, const char* path, int32_t) {
            std::ofstream(path, std::ios::binary) << "jpeg";
        });
        // Records the address and starts no browser, so a test can compare the whole list of
        // openings.
        setbrowserspawner([](const char*, const char* address) -> int32_t {
            opened().emplace_back(address);
            return 0;
        });
        // The list is static and outlives each runworld, so openings left by an earlier test have
        // to go first.
        opened().clear();
        chipviewhooks.notestext = [] { return std::string("notes"); };
        prefs.prefs().sfhtmlincludepictindex = 0;  // thumbnails need the result window
        // Each Show presses the dialog's main button: Save, then the 3D Ok.
        ui.onshow = [this](GADialogWindow* d) {
            // The dialog's type decides which button is pressed. Both flags are read when a dialog
            // is shown, not when this is built, so a test may set them any time before it
            // publishes.
            if (auto* full = dynamic_cast<PublishHTMLFull*>(d)) press(d, *(preview ? full->preview : full->save));
            else if (auto* page = dynamic_cast<PublishHTML3D*>(d)) press(d, *(cancel3d ? page->cancel : page->pagesave));
        };
    }
    // This body runs before the members are destroyed, so the browser hook, the content folder and
    // the environment are put back while the test's directory object still exists.
    ~runworld() {
        setbrowserspawner(nullptr);
        previewsourcefolder.clear();
        if (hadxdg) setenv("XDG_DATA_HOME", olddata.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    // Aims at the button's centre, taken from its current place and size, so a moved button is
    // still hit.
    void press(GADialogWindow* d, const KvButton& b) {
        ui.click(b.x + b.width / 2, b.y + b.height / 2);
        d->MouseDown(b.x + b.width / 2, b.y + b.height / 2, 1, 0);
    }
    // Holds no trailing slash; the tests add one before a file name.
    static std::string& chosen() {
        static std::string path;
        return path;
    }
    static std::vector<std::string>& opened() {
        static std::vector<std::string> list;
        return list;
    }

    zm_publish_test::publishworld w;
    zm_dialog_test::dialoghost ui;
    zm_dialog_test::preferencesworld prefs;
    bool preview = false, cancel3d = false;
    bool hadxdg = false;
    std::string olddata;
};

using zm_site_test::brokenlinks;

TEST(PublishWebSite, SavingToAFolderWritesAWholeSiteWhoseLinksResolve) {
    runworld r;
    ASSERT_TRUE(r.w.loaded && r.w.grouped);
    EXPECT_FALSE(publishclusterwebsite(r.w.grouping()));  // no preview: not run again
    const std::string base = runworld::chosen() + "/";
    // Samples each kind of output: pages, cluster pictures, the 3D data and viewer, and the
    // shipped images.
    for (const char* name : {"index.html", "index3D.html", "notes.html", "cluster0.html", "cluster3.html", "Images/ZM5.gif",
                             "Images/IndexHelp.html", "GRPPictures/Grp3.jpg", "Java Classes/dataname",
                             "Java Classes/ZMJava3DViewer/KvLit.gif", "Java Classes/ZMJava3DViewer/zm3dviewer.js",
                             "Images/ButHelpUp.gif", "Images/ButBackUp.gif", "Images/background.gif"})
        EXPECT_TRUE(fs::is_regular_file(base + name)) << name;
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // links that lead nowhere.
    EXPECT_EQ(brokenlinks(base), std::vector<std::string>{});
    EXPECT_NE(zm_chip_test::readfile(base + "index.html").find("<a href=\"index3D.html\">"), std::string::npos);
    // The browser question was answered no.
    EXPECT_TRUE(runworld::opened().empty());
    // Calling back() on an empty list is undefined, so no prompt becomes an empty string, which
    // fails the comparison in the ordinary way.
    EXPECT_EQ(r.ui.host.prompts.empty() ? std::string() : r.ui.host.prompts.back(),
              "Display html files in your browser ?");
}

// A user's preview folder made by an older installation: an empty
// "Images" folder and a changed picture.  Its next use brings every
// shipped file in and leaves the pages written there alone.
TEST(PublishWebSite, AnOldPreviewFolderIsBroughtUpToTheShippedContent) {
    runworld r;
    const std::string previews = r.w.world.dir.file("share") + "/zelmarinth/PreviewHTML/";
    fs::create_directories(previews + "Images");
    // Each stream is a temporary closed at the end of its statement, so the bytes are on disk
    // before previewfolder() looks at them.
    std::ofstream(previews + "Images/ZM5.gif") << "old picture";
    std::ofstream(previews + "index.html") << "a page of the user's";
    // The call does the updating as well as returning the path, so it has to come before the files
    // are compared.
    EXPECT_EQ(previewfolder(), previews);
    for (const char* name : {"Images/ZM5.gif", "Images/ButHelpUp.gif", "Images/ButBackUp.gif", "Images/IndexHelp.html",
                             "Java Classes/ZMJava3DViewer/zm3dviewer.js"})
        EXPECT_EQ(zm_chip_test::readfile(previews + name), zm_chip_test::readfile(std::string(ZM_PREVIEW_CONTENT) + name))
            << name;
    EXPECT_EQ(zm_chip_test::readfile(previews + "index.html"), "a page of the user's");
}

TEST(PublishWebSite, ASiteWithNotesAndNo3DPageHasNoBrokenLink) {
    runworld r;
    ASSERT_TRUE(r.w.loaded && r.w.grouped);
    // Only the 3D page is switched off; the notes still come from the hook set by runworld.
    r.prefs.prefs().sfhtmlinclude3dview = 0;
    EXPECT_FALSE(publishclusterwebsite(r.w.grouping()));
    const std::string base = runworld::chosen() + "/";
    EXPECT_TRUE(fs::is_regular_file(base + "notes.html"));
    EXPECT_FALSE(fs::exists(base + "index3D.html"));
    EXPECT_FALSE(fs::exists(base + "Java Classes"));
    // Looks for the bare file name, so a mention of the missing page in any form fails, not just a
    // link.
    EXPECT_EQ(zm_chip_test::readfile(base + "index.html").find("index3D.html"), std::string::npos);
    EXPECT_EQ(brokenlinks(base), std::vector<std::string>{});
}

TEST(PublishWebSite, APreviewGoesToThePreviewFolderOpensAtOnceAndAsksToRunAgain) {
    runworld r;
    ASSERT_TRUE(r.w.loaded && r.w.grouped);
    r.preview = true;
    // True asks the caller to run the publication again, which is what follows a preview.
    EXPECT_TRUE(publishclusterwebsite(r.w.grouping()));
    const std::string previews = r.w.world.dir.file("share") + "/zelmarinth/PreviewHTML/";
    EXPECT_TRUE(fs::is_regular_file(previews + "index.html"));
    EXPECT_TRUE(fs::is_regular_file(previews + "Images/ButHelpUp.gif"));
    EXPECT_FALSE(fs::exists(runworld::chosen() + "/index.html"));
    // Comparing the whole list shows that the browser was opened once and with the preview's
    // index, not the chosen folder's.
    EXPECT_EQ(runworld::opened(), std::vector<std::string>{"file://" + previews + "index.html"});
    EXPECT_EQ(brokenlinks(previews), std::vector<std::string>{});
}

TEST(PublishWebSite, CancellingThe3DPageCancelsTheSite) {
    runworld r;
    ASSERT_TRUE(r.w.loaded && r.w.grouped);
    r.cancel3d = true;
    EXPECT_FALSE(publishclusterwebsite(r.w.grouping()));
    // The Images folder exists while the index and cluster pages don't: the folder is prepared
    // before the 3D dialog appears, and the pages come after it.
    EXPECT_TRUE(fs::is_directory(runworld::chosen() + "/Images"));
    EXPECT_FALSE(fs::exists(runworld::chosen() + "/index.html"));
    EXPECT_FALSE(fs::exists(runworld::chosen() + "/cluster0.html"));
    EXPECT_TRUE(runworld::opened().empty());
}

// A read-only home: no preview folder can be made.  A site in a folder the
// user can write still gets every shipped file, from the installation.
TEST(PublishWebSite, ASiteInAFolderNeedsNoWritableDataFolder) {
    runworld r;
    ASSERT_TRUE(r.w.loaded && r.w.grouped);
    // A plain file in the middle of a path stops directories being made below it whatever the
    // user's rights, where a read-only folder would not stop root.
    std::ofstream(r.w.world.dir.file("plainfile")) << "x";
    // Has to follow the construction of runworld, which sets the variable itself; the destructor
    // still restores the value from before the test.
    setenv("XDG_DATA_HOME", r.w.world.dir.file("plainfile/share").c_str(), 1);
    EXPECT_FALSE(publishclusterwebsite(r.w.grouping()));
    const std::string base = runworld::chosen() + "/";
    for (const char* name : {"index.html", "index3D.html", "Images/ZM5.gif", "Java Classes/ZMJava3DViewer/zm3dviewer.js"})
        EXPECT_TRUE(fs::is_regular_file(base + name)) << name;
    EXPECT_EQ(brokenlinks(base), std::vector<std::string>{});
    // The preview folder that could not be made must not be reported, as this save doesn't depend
    // on it.
    EXPECT_EQ(r.ui.host.messages, std::vector<std::string>{});
}

// A partial build or installation: the shipped content lacks a file the
// pages would name.  The save says which one and writes nothing, neither
// in the chosen folder nor in the preview folder.
TEST(PublishWebSite, AMissingShippedPieceIsSaidAndNothingIsWritten) {
    // The viewer script is tried with the 3D page on and the button picture with it off, so the
    // second case shows that the check also runs for a site without that page.
    const struct {
        const char* piece;
        bool view3d;
    } cases[] = {{"Java Classes/ZMJava3DViewer/zm3dviewer.js", true}, {"Images/ButHelpUp.gif", false}};
    for (const auto& c : cases) {
        // A new world for each case gives empty messages and an empty chosen folder, which the
        // comparisons below rely on.
        runworld r;
        ASSERT_TRUE(r.w.loaded && r.w.grouped);
        r.prefs.prefs().sfhtmlinclude3dview = c.view3d ? 1 : 0;
        // Ends in a slash because the piece is appended directly, both here and in the expected
        // message.
        const std::string partial = r.w.world.dir.file("partial/");
        fs::copy(ZM_PREVIEW_CONTENT, partial, fs::copy_options::recursive);
        fs::remove(partial + c.piece);
        // Set after runworld has pointed it at the full content; the destructor clears it again.
        previewsourcefolder = partial;
        EXPECT_FALSE(publishclusterwebsite(r.w.grouping()));
        const std::string expected = std::string("The web-site content shipped with the program is incomplete: \"") +
                                     c.piece + "\" is missing from " + partial + ".\nNothing was written.";
        EXPECT_EQ(r.ui.host.messages, std::vector<std::string>{expected}) << c.piece;
        // Stricter than looking for a missing index: not even the Images folder that a cancelled
        // 3D page leaves behind may be there.
        EXPECT_TRUE(fs::is_empty(runworld::chosen())) << c.piece;
        const std::string previews = r.w.world.dir.file("share") + "/zelmarinth/PreviewHTML/";
        EXPECT_FALSE(fs::exists(previews + "index.html")) << c.piece;
        EXPECT_TRUE(runworld::opened().empty());
    }
}

}  // namespace
