// The "Save as website" options dialog and the "Generate 3D" dialogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/kvstring.h"
#include "engine/data/internet_query.h"
#include "engine/publish/publish_html_3d.h"
#include "engine/publish/publish_html_clusters.h"
#include "engine/publish/publish_html_full.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/app/engine_dialog_host.h"
#include "tests/engine/publish/publish_fixture.h"

namespace {

namespace fs = std::filesystem;
using zm_model_test::readwhole;

using zm_publish_test::previewworld;

// Sets the field's text directly instead of typing it. The tests that check button styles call
// Validate afterwards and do not rely on SetText to refresh the buttons.
void settext(KvEditFieldJust& field, const char* text) { field.SetText(text); }

// Clicks the middle of a button in the dialog's Show.
void pressin(zm_dialog_test::dialoghost& ui, GADialogWindow* d, const KvButton& b) {
    // Half sizes are whole pixels, so a button at x 20 with width 75 is hit at 20 + 37 = 57. The
    // host gets the point before the dialog's own handler does, and both get the same one.
    const int32_t x = b.x + b.width / 2, y = b.y + b.height / 2;
    ui.click(x, y);
    d->MouseDown(x, y, 1, 0);
}

// ---- "Save as website" ---------------------------------------------------------------

TEST(WebSiteOptions, SaveAndPreviewNeedBothSizesWithin200To1200) {
    // Declared before the dialogs here and in the tests below, so it is destroyed after them and
    // outlives each dialog built on it.
    zm_dialog_test::dialoghost ui;
    const struct {
        const char* width;
        bool enabled;
    } cases[] = {{"199", false}, {"200", true}, {"1200", true}, {"1201", false}, {"", false}, {"4x0", false}};
    // The size rule does not depend on the pictures box: 199 disables both buttons and 200 enables
    // them whether the box is marked or not.
    for (const bool pictures : {true, false}) {
        for (const auto& c : cases) {
            PublishHTMLFull d("Save as website", 400, 232, nullptr);
            // The mark is set on the field, not by a click, so the only handler that runs before
            // the checks is Validate.
            d.pictures->checked = pictures;
            settext(*d.sizex, c.width);
            // The second size stays at a valid 400, which leaves the width alone to decide each
            // case.
            settext(*d.sizey, "400");
            d.Validate();
            const uint8_t style = c.enabled ? kvbuttonnormal : kvbuttondisabled;
            EXPECT_EQ(d.save->style, style) << c.width << " pictures " << pictures;
            EXPECT_EQ(d.preview->style, style) << c.width;
        }
    }
}

// Presses each button from inside Show and compares three results: the code Show returns, the
// choice left in the dialog, and the stored width. Code and choice are separate numberings: save
// closes with 2 but leaves choice 1, while preview closes with 1 and leaves choice 2.
TEST(WebSiteOptions, CloseCodesChoicesAndStoredPreferences) {
    zm_dialog_test::dialoghost ui;
    zm_dialog_test::preferencesworld world;
    chipviewhooks.notestext = [] { return std::string("some notes"); };
    const struct {
        const char* button;
        int32_t code, choice;
        bool stored;
    } cases[] = {{"save", 2, 1, true}, {"preview", 1, 2, true}, {"cancel", 0, -1, false}};
    for (const auto& c : cases) {
        // Set again in each round and before the dialog is built. Otherwise the 640 stored by the
        // save and preview rounds would still be there when the cancel round expects an untouched
        // 800.
        world.prefs().sfhtmlsizex = 800;
        PublishHTMLFull d("Save as website", 400, 232, nullptr);
        settext(*d.sizex, "640");
        // Show returns the close code, so the press has to happen while Show is running. The
        // lambda holds references to this round's c and to ui, which is fine because Show is
        // called before the round ends.
        ui.onshow = [&](GADialogWindow* w) {
            auto* full = static_cast<PublishHTMLFull*>(w);
            KvButton* b = std::string(c.button) == "save"      ? full->save.get()
                          : std::string(c.button) == "preview" ? full->preview.get()
                                                               : full->cancel.get();
            pressin(ui, w, *b);
        };
        EXPECT_EQ(d.Show(), c.code) << c.button;
        EXPECT_EQ(d.choice, c.choice) << c.button;
        // Save and preview carry the typed 640 into the preferences; cancel drops it and leaves
        // 800.
        EXPECT_EQ(world.prefs().sfhtmlsizex, c.stored ? 640 : 800) << c.button;
    }
    // The hooks are global and would carry the notes text into later tests. The checks above are
    // EXPECTs, so this line is reached even after one of them fails.
    resetchipviewhooks();
}

// The stored preference asks for notes, yet the box must open unmarked and disabled. The hook
// returns one character, not an empty text, so the test also fixes that so short a text does not
// count as notes.
TEST(WebSiteOptions, NotesCannotBeIncludedWithoutNotes) {
    zm_dialog_test::dialoghost ui;
    zm_dialog_test::preferencesworld world;
    world.prefs().sfhtmlincludenotes = 1;
    chipviewhooks.notestext = [] { return std::string("x"); };
    PublishHTMLFull d("Save as website", 400, 232, nullptr);
    EXPECT_FALSE(d.notes->checked);
    EXPECT_FALSE(d.notes->enabled);
    // The point lies 4 pixels inside the box's corner, so the click is refused because the box is
    // disabled and not because it missed.
    EXPECT_FALSE(d.notes->Click(d.notes->x + 4, d.notes->y + 4));
    resetchipviewhooks();
}

TEST(WebSiteOptions, QualityBoxesActAsOneGroupAndPicturesGateTheirControls) {
    zm_dialog_test::dialoghost ui;
    PublishHTMLFull d("Save as website", 400, 232, nullptr);
    EXPECT_EQ(d.Quality(), 2);  // High without preferences
    // Goes through the dialog's MouseDown, since marking one quality box must clear the others.
    // The group moves from 2 to 0, and box 2 loses its mark.
    d.MouseDown(d.quality[0]->x + 4, d.quality[0]->y + 4, 1, 0);
    EXPECT_EQ(d.Quality(), 0);
    EXPECT_FALSE(d.quality[2]->checked);
    // One click leaves the box unmarked, so it starts out marked. Clearing it must also disable
    // the size field and the quality boxes.
    d.MouseDown(d.pictures->x + 4, d.pictures->y + 4, 1, 0);
    EXPECT_FALSE(d.pictures->checked);
    EXPECT_FALSE(d.sizex->enabled);
    EXPECT_FALSE(d.quality[1]->enabled);
}

// Both dialogs as a user first meets them (the preferences' defaults), as
// pictures for the help pages.
TEST(PublishDialogPictures, BothDialogsAsTheyOpen) {
    zm_dialog_test::dialoghost ui;
    zm_dialog_test::preferencesworld world;
    chipviewhooks.notestext = [] { return std::string("some notes"); };
    {
        PublishHTMLFull d("Save as website", 400, 232, nullptr);
        // Show is not called here, so FormCreate is called by hand before the picture is saved and
        // its pixels are read.
        d.FormCreate();
        ui.savepng("save_website", 400, 232);
        EXPECT_EQ(ui.pixel(200, 140), 0xFFFFFFu) << "the band of the 3D box";
        // Two neighbouring rows of the same colour show that neither band's edge falls between y
        // 125 and 126.
        EXPECT_EQ(ui.pixel(200, 125), ui.pixel(200, 126)) << "the panel between two bands";
    }
    {
        PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
        d.FormCreate();
        ui.savepng("generate_3d", 400, 250);
        // Rows 70 and 71 pin the edge to the pixel: black line first, white directly below. Moving
        // the band by one row fails one of the two checks.
        EXPECT_EQ(ui.pixel(200, 70), 0x000000u) << "the line under the picture band";
        EXPECT_EQ(ui.pixel(200, 71), 0xFFFFFFu);
    }
    resetchipviewhooks();
}

// ---- "Generate 3D" ------------------------------------------------------------------------

TEST(Generate3D, PageButtonsNeedFilledFieldsASizeWithin350To2000AndAPlainDataName) {
    // The table changes one field at a time from a valid set, so each false row has a single
    // cause. Sizes are tried on both sides of each limit: 349 and 350, 2000 and 2001.
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    // The data name becomes a file in "Java Classes", so separators and the dot folders are
    // refused. "ZMJava3DViewer" is refused as well, because the viewer's own folder there has that
    // name. A dot inside a name, as in "model.txt", is allowed.
    const struct {
        const char* size;
        const char* data;
        const char* title;
        bool enabled;
    } cases[] = {{"349", "mydata", "T", false},    {"350", "mydata", "T", true},     {"2000", "mydata", "T", true},
                 {"2001", "mydata", "T", false},   {"", "mydata", "T", false},       {"600", "", "T", false},
                 {"600", "mydata", "", false},     {"600", "a/b", "T", false},       {"600", "a\\b", "T", false},
                 {"600", "..", "T", false},        {"600", ".", "T", false},         {"600", "ZMJava3DViewer", "T", false},
                 {"600", "model.txt", "T", true}};
    for (const auto& c : cases) {
        PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
        settext(*d.appletsize, c.size);
        settext(*d.datafile, c.data);
        settext(*d.pagetitle, c.title);
        d.Validate();
        const uint8_t style = c.enabled ? kvbuttonnormal : kvbuttondisabled;
        EXPECT_EQ(d.pagesave->style, style) << c.size << " " << c.data << " " << c.title;
        EXPECT_EQ(d.preview->style, style) << c.size << " " << c.data;
    }
}

TEST(Generate3D, PreviewsCycleThroughTenNamesAndOpenAtOnce) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    // The counter is global and picks the preview name, so it must start at 0 for the first page
    // to be temphtml0.htm.
    pages3dwritten = 0;
    PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
    settext(*d.datafile, "model.txt");
    // Eleven rounds are one more than there are names: round 10 gives 10 % 10 = 0 and writes over
    // temphtml0.htm.
    for (int i = 0; i < 11; ++i) {
        const std::string expected = pw.previews() + "temphtml" + std::to_string(i % 10) + ".htm";
        // Asked before WriteFiles, because writing a page moves the counter on and the path would
        // then be that of the next page.
        EXPECT_EQ(d.PreviewPagePath(), expected) << i;
        // WriteFiles returns false when it succeeds, as the file check on the next line confirms.
        EXPECT_FALSE(d.WriteFiles(false, std::string(), std::string())) << i;
        EXPECT_TRUE(fs::is_regular_file(expected)) << i;
    }
    // The fixture's spawner records each address instead of starting a browser. Eleven entries
    // mean one opening for each page, including the one that reuses a name.
    EXPECT_EQ(previewworld::opened().size(), 11u);
    EXPECT_EQ(previewworld::opened()[10], "file://" + pw.previews() + "temphtml0.htm");
    EXPECT_TRUE(fs::is_regular_file(pw.previews() + "Java Classes/model.txt"));
}

TEST(Generate3D, ModelFileHeaderFollowsTheIdBoxes) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    // The annotation line depends on the ID line: annotations marked without IDs give an empty
    // header, not a header of one line.
    const struct {
        bool ids, annotations;
        const char* header;
    } cases[] = {{false, false, ""}, {true, false, "INCLUDEIDS\r\n"}, {true, true, "INCLUDEIDS\r\nINCLUDEANNOT\r\n"},
                 {false, true, ""}};
    for (const auto& c : cases) {
        PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
        settext(*d.datafile, "model.txt");
        d.geneids->checked = c.ids;
        d.annotations->checked = c.annotations;
        ASSERT_FALSE(d.WriteFiles(false, std::string(), std::string()));
        // No scene was set on the dialog, so the header is the whole content of the file and can
        // be compared exactly.
        EXPECT_EQ(readwhole(pw.previews() + "Java Classes/model.txt"), c.header) << c.ids << c.annotations;
    }
    // Unchecking the IDs disables the annotations box but keeps its mark.
    PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
    // The first click marks the IDs and the second, below, clears them. The annotations mark is
    // set in between, so it is there to survive the second click.
    d.MouseDown(d.geneids->x + 4, d.geneids->y + 4, 1, 0);
    EXPECT_TRUE(d.geneids->checked);
    d.annotations->checked = 1;
    d.MouseDown(d.geneids->x + 4, d.geneids->y + 4, 1, 0);
    EXPECT_FALSE(d.annotations->enabled);
    EXPECT_TRUE(d.annotations->checked);
}

TEST(Generate3D, PageHoldsTheViewerItsSizeTheViewsCameraAndTheScene) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    // chipview is shared by the whole program, so a full copy is taken here and put back at the
    // end of the test.
    const chipviewsettings saved = chipview;
    chipview.showhulls = 0;
    // The page prints these values with two decimals, so 812.5 is expected as "812.50" and -1 as
    // "-1.00".
    chipview.dscreen = 812.5f;
    chipview.teta1 = 0.25f;
    chipview.teta2 = -1.0f;
    PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
    settext(*d.appletsize, "600");
    settext(*d.datafile, "my \"model\"");
    settext(*d.applettitle, "<i>A</i>");
    // A gene name that would end the script element, and a backslash.
    d.scene = "NBRPOINTS 1\nP 0 1.0 2.0 3.0 \"</script><b>\\\"\n";
    for (const bool animate : {false, true}) {
        d.animate->checked = animate;
        // WritePageText fills a string and writes no file, so one dialog can produce both pages; a
        // new string each round keeps the first page out of the second.
        KvString text;
        d.WritePageText(false, text);
        const std::string page = text.text();
        // The size of 600 shows up as a table 610 wide around a canvas 600 wide and 700 high.
        EXPECT_NE(page.find("<table width=\"610\" border=\"3\""), std::string::npos);
        EXPECT_NE(page.find("<canvas class=\"zm3dview\" id=\"zm3d\" width=\"600\" height=\"700\" "
                            "data-model=\"my &quot;model&quot;\" data-hulls=\"NO\" data-dscreen=\"812.50\" "
                            "data-teta1=\"0.25\" data-teta2=\"-1.00\""),
                  std::string::npos);
        // showhulls is 0, so the box is written without a checked attribute, in step with
        // data-hulls="NO".
        EXPECT_NE(page.find("<input type=\"checkbox\" id=\"zm3dhulls\">"), std::string::npos);
        // Inside the script the scene is a string literal: line ends become \n, quotes and
        // backslashes get a backslash, and angle brackets become \x3c and \x3e. The gene name
        // therefore cannot close the script element early.
        EXPECT_NE(page.find("var zm3dmodeltext = \"NBRPOINTS 1\\nP 0 1.0 2.0 3.0 \\\"\\x3c/script\\x3e\\x3cb\\x3e"
                            "\\\\\\\"\\n\";"),
                  std::string::npos);
        EXPECT_EQ(page.find("</script><b>"), std::string::npos);
        EXPECT_NE(page.find("<script type=\"text/javascript\" src=\"Java%20Classes/ZMJava3DViewer/zm3dviewer.js\">"),
                  std::string::npos);
        EXPECT_EQ(page.find("APPLET"), std::string::npos);
        EXPECT_NE(page.find("&lt;i&gt;A&lt;/i&gt;"), std::string::npos);
        // Compares two booleans, so the attribute must be present when animate is marked and
        // absent when it is not.
        EXPECT_EQ(page.find("data-autostart=\"50\"") != std::string::npos, animate);
        EXPECT_EQ(page.find("index.html"), std::string::npos);  // no back link outside a site
    }
    chipview = saved;
}

TEST(Generate3D, SiteModeWritesThePageItWasGivenAndOpensNoBrowser) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    const std::string page = pw.folder.path() + "/site/index3D.html";
    // The site's folder has to exist beforehand; the dialog reports an error when it does not, as
    // the test of failures below shows.
    fs::create_directories(pw.folder.path() + "/site");
    // A page path that is not empty puts the dialog in site mode: one "Ok" button, no preview or
    // picture button, and cancel at x 280.
    PublishHTML3D d("Generate 3D", 400, 180, nullptr, page, false);
    EXPECT_STREQ(d.pagesave->label, "Ok");
    EXPECT_FALSE(d.preview->visible);
    EXPECT_FALSE(d.picturesave->visible);
    EXPECT_EQ(d.cancel->x, 400 - 120);
    ui.onshow = [&](GADialogWindow* w) { pressin(ui, w, *static_cast<PublishHTML3D*>(w)->pagesave); };
    EXPECT_EQ(d.Show(), 2);
    const std::string text = readwhole(page);
    EXPECT_NE(text.find("<a href=\"index.html\""), std::string::npos);
    // The viewer's files go next to the given page, so the site holds all it needs without the
    // preview folder.
    EXPECT_TRUE(fs::is_regular_file(pw.folder.path() + "/site/Java Classes/ZMJava3DViewer/ZM5.gif"));
    EXPECT_TRUE(previewworld::opened().empty());
}

TEST(Generate3D, FailuresAndCancelWriteNothingAndKeepOrCloseTheDialog) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    {
        // The site's folder is gone: the write fails, the dialog stays open.
        PublishHTML3D d("Generate 3D", 400, 180, nullptr, pw.folder.path() + "/missing/index3D.html", false);
        ui.onshow = [&](GADialogWindow* w) { pressin(ui, w, *static_cast<PublishHTML3D*>(w)->pagesave); };
        ui.closes.clear();
        // Cancel also returns 0, so this value alone does not show that the dialog stayed open.
        // The empty list of closes does.
        EXPECT_EQ(d.Show(), 0);
        EXPECT_TRUE(ui.closes.empty());
        // back() on an empty vector is undefined, so a missing message is compared as an empty
        // text and fails normally.
        EXPECT_EQ(ui.host.messages.empty() ? std::string() : ui.host.messages.back(),
                  "Can't open " + pw.folder.path() + "/missing/index3D.html for writing.");
    }
    {
        // A cancelled file dialog leaves the dialog open and writes nothing.
        PublishHTML3D d("Generate 3D", 400, 250, nullptr, std::string(), false);
        // With no path queued, the host's file dialog acts as cancelled, and SaveToFolder returns
        // 0.
        ui.savepaths.clear();
        EXPECT_EQ(d.SaveToFolder(), 0);
        ui.onshow = [&](GADialogWindow* w) { pressin(ui, w, *static_cast<PublishHTML3D*>(w)->cancel); };
        EXPECT_EQ(d.Show(), 0);
        EXPECT_FALSE(fs::exists(pw.previews() + "Java Classes/mydata"));
        EXPECT_FALSE(fs::exists(pw.previews() + "temphtml0.htm"));
    }
}

}  // namespace

namespace {

// Replaces the services of the class marker view with stubs that log their calls, then checks the
// order of the calls and that the view's scene and camera reach both the model file and the page.
TEST(Generate3DClassMarker, TakesTheSceneAndCameraOfTheClassMarkerView) {
    zm_dialog_test::dialoghost ui;
    previewworld pw;
    struct calls {
        std::vector<std::string> log;
    };
    // Static, so the lambdas below can use it without a capture. It keeps its content between runs
    // of the test, hence the clear.
    static calls seen;
    seen.log.clear();
    cm3dservices.scenetext = [](intptr_t view, KvString* text, bool names) {
        seen.log.push_back("scene " + std::to_string(view) + (names ? " names" : ""));
        text->Append("NBRCOLORS 0\n");
    };
    cm3dservices.exportflags = [](intptr_t, bool on) { seen.log.push_back(on ? "force" : "restore"); };
    cm3dservices.redraw = [](intptr_t) { seen.log.push_back("redraw"); };
    cm3dservices.showhulls = [](intptr_t) { return true; };
    cm3dservices.dscreen = [](intptr_t) { return 450.0f; };
    // The 77 stands for the view and has to come back unchanged in the log as "scene 77".
    PublishHTML3DCM d("Generate 3D", 400, 250, 77);
    EXPECT_STREQ(d.geneids->label, "Include experiment name");
    EXPECT_FALSE(d.annotations->visible);
    settext(*d.datafile, "cm.txt");
    d.geneids->checked = 1;
    d.annotations->checked = 1;  // hidden: no annotation line
    ASSERT_FALSE(d.WriteFiles(false, std::string(), std::string()));
    // The export flags must be on before the scene is read and put back before the redraw; in
    // another order the scene or the window would be drawn with the wrong flags.
    EXPECT_EQ(seen.log, (std::vector<std::string>{"force", "scene 77 names", "restore", "redraw"}));
    // The stub ends its line with \n alone, while the file has \r\n: line ends are converted when
    // the model file is written.
    EXPECT_EQ(readwhole(pw.previews() + "Java Classes/cm.txt"), "INCLUDEIDS\r\nNBRCOLORS 0\r\n");
    // The counter already includes the page just written, so its name uses the count less one:
    // after a first page, (1 - 1) % 10 = 0.
    const std::string page = readwhole(pw.previews() + "temphtml" + std::to_string((pages3dcmwritten - 1) % 10) +
                                       ".htm");
    EXPECT_NE(page.find("data-hulls=\"YES\" data-dscreen=\"450.00\""), std::string::npos);
    // The page carries the scene it shows.
    EXPECT_NE(page.find("var zm3dmodeltext = \"INCLUDEIDS\\nNBRCOLORS 0\\n\";"), std::string::npos);
    EXPECT_EQ(page.find("index.html"), std::string::npos);
    EXPECT_EQ(page.find("swapimage"), std::string::npos);
    resetcm3dservices();
}

}  // namespace
