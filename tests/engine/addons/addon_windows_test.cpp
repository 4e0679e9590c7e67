/*
 * Drives the waiting window, the launcher and the editor without a screen. dialoghost keeps
 * scripts under window titles; showing a window runs its script, which sends keys, clicks and idle
 * ticks by way of the dialog's handle and then looks at buttons, records and files. Replies to
 * questions are queued in d.host.answers beforehand, and messages, prompts and the clipboard are
 * read back from the same host. Description files come before the registry, which scans the folder
 * once when it is made. The editor opens from the launcher, so its script runs inside the
 * launcher's.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/addons/addon_editor.h"
#include "engine/addons/addon_launcher.h"
#include "engine/addons/addon_registry.h"
#include "engine/addons/addon_wait_window.h"
#include "engine/korvexa.h"
#include "tests/engine/tree/tree_dialog_host.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using zm_tree_test::dialoghost;

// Turns a script's handle back into its window class. The handle is the address of the
// GADialogWindow part, so it is cast to that type first and then down; a dialog of another class
// gives null.
template <typename T>
T* as(intptr_t dialog) {
    return dynamic_cast<T*>(reinterpret_cast<GADialogWindow*>(dialog));
}

// ---- the waiting window ----

struct waitcase {
    const char* name;
    std::vector<std::string> answers;
    // The user's events while the child runs; then the child ends and an
    // idle tick comes.
    std::function<void(intptr_t)> events;
    int32_t shown;      // what Show returns
    size_t questions;   // how often the user was asked
};

TEST(AddOnWaitWindow, TheWindowClosesWhenTheChildEndsOrTheUserAbandons) {
    // Show returns 1 when the child ended and 0 when the user gave up. A No leaves the window open
    // until the child ends; after a Yes the later end of the child no longer changes the 0.
    const std::vector<waitcase> cases{
        {"the child ends", {}, [](intptr_t) {}, 1, 0},
        {"Escape, No", {"n"},
         [](intptr_t w) {
             // Together these two calls ask one question, and the second reports its answer.
             dynwinCloseBoxHit(w);
             EXPECT_EQ(dynwinCanAutoClose(w), 0);
         },
         1, 1},
        {"Escape, Yes", {"y"},
         [](intptr_t w) {
             dynwinCloseBoxHit(w);
             EXPECT_EQ(dynwinCanAutoClose(w), 1);
         },
         0, 1},
        {"close box, No then Yes", {"n", "y"},
         [](intptr_t w) {
             EXPECT_EQ(dynwinCanAutoClose(w), 0);
             EXPECT_EQ(dynwinCanAutoClose(w), 1);
         },
         0, 2},
    };
    for (const waitcase& c : cases) {
        SCOPED_TRACE(c.name);
        dialoghost d;
        d.host.answers.assign(c.answers.begin(), c.answers.end());
        // The window watches this flag through its address, so the flag is declared first and
        // outlives it.
        std::atomic<bool> ended{false};
        d.scripts["Waiting for an Add-on task"] = [&](intptr_t w) {
            dynwinSpendTime(w);  // still running: nothing happens
            EXPECT_TRUE(d.closed.begin()->second < 0);
            c.events(w);
            ended = true;
            dynwinSpendTime(w);
        };
        ExtAddOnRunFront window("Normalise", &ended, "Dialogs/Preferences.htm");
        EXPECT_EQ(window.Show(), c.shown);
        EXPECT_EQ(d.host.prompts.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(d.host.prompts[0], "Abandon the task\nNormalise\nand discard its results?");
        }
    }
}

TEST(AddOnWaitWindow, AnUnknownChildCountsAsEnded) {
    dialoghost d;
    // A null flag leaves no child to wait for, so the window ends as if the child had, without a
    // question.
    ExtAddOnRunFront window("x", nullptr, nullptr);
    EXPECT_EQ(window.Show(), 1);
    EXPECT_TRUE(window.finished);
    EXPECT_TRUE(d.host.prompts.empty());
}

// ---- the launcher ----

class AddOnLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(f.path() + "/AddOns"); }

    // Writes a description file before the registry is made.
    void describe(const std::string& name, const std::string& keys) {
        // The closing tag follows directly, so keys has to end with a line feed.
        f.write("AddOns/" + name, "<ZelmarinthAddOn>\n" + keys + "</ZelmarinthAddOn>\n");
    }
    // Made at the first call, whose scan then finds the files described so far. Later calls return
    // the same object, so a file described after that is not in it.
    ExtAddOns& registry() {
        if (!r) r = std::make_unique<ExtAddOns>(f.path() + "/AddOns");
        return *r;
    }
    // Runs the launcher with the user's events.
    void launcher(std::function<void(AddOnsWindow&, intptr_t)> events) {
        d.scripts["External Program Launcher"] = [events](intptr_t w) { events(*as<AddOnsWindow>(w), w); };
        registry().ShowLauncher();
    }
    // The scan gives no fixed order, so tests look up a row by file name; the row is also the
    // index into entries. The result is -1 if there is none.
    int32_t rowof(const std::string& name) {
        for (int32_t i = 0; i < registry().Count(); ++i)
            if (registry().entries[static_cast<size_t>(i)]->filename == name) return i;
        return -1;
    }

    dialoghost d;
    tempfolder f;
    std::unique_ptr<ExtAddOns> r;
};

TEST_F(AddOnLauncherTest, WithNoAddOnOnlyAddIsOffered) {
    launcher([](AddOnsWindow& w, intptr_t) {
        EXPECT_EQ(w.table->rowcount, 0);
        EXPECT_EQ(w.launch.style, kvbuttondisabled);
        EXPECT_EQ(w.edit.style, kvbuttondisabled);
        EXPECT_EQ(w.remove.style, kvbuttondisabled);
        EXPECT_EQ(w.add.style, kvbuttonnormal);
    });
    // No dataset is loaded in these tests, so the launcher works in the NODATA context.
    EXPECT_EQ(registry().contextword, "NODATA");
}

TEST_F(AddOnLauncherTest, OnlyAnEnabledAddOnLaunches) {
    describe("a.zmext", "Executable=/bin/true\nDescription=needs data\nhasinput=1\n");
    describe("b.zmext", "Executable=/bin/true\nDescription=plain\n");
    const int32_t needsdata = rowof("a.zmext"), plain = rowof("b.zmext");
    launcher([&](AddOnsWindow& w, intptr_t id) {
        w.table->SelectRow(needsdata);
        w.UpdateButtons();
        EXPECT_EQ(w.launch.style, kvbuttondisabled);
        dynwinKeyDown(id, 13, 0, 0, 0);
        EXPECT_TRUE(d.closed.begin()->second < 0);
        EXPECT_EQ(registry().selected, nullptr);
        w.table->SelectRow(plain);
        w.UpdateButtons();
        EXPECT_EQ(w.launch.style, kvbuttonnormal);
        dynwinKeyDown(id, 13, 0, 0, 0);
    });
    ASSERT_NE(registry().selected, nullptr);
    EXPECT_EQ(registry().selected->description, "plain");
    EXPECT_EQ(registry().launcherrow, plain);
    registry().EndRun();
    // The next opening starts with nothing selected for the run.
    launcher([](AddOnsWindow&, intptr_t) {});
    EXPECT_EQ(registry().selected, nullptr);
}

TEST_F(AddOnLauncherTest, DeletingKeepsASelectionWhileThereAreRows) {
    describe("a.zmext", "Executable=x\n");
    describe("b.zmext", "Executable=x\n");
    launcher([&](AddOnsWindow& w, intptr_t) {
        w.table->SelectRow(1);
        const std::string second = registry().entries[1]->path;
        d.host.answers = {"n"};
        // 1 means the user said No, 0 that the add-on and its file are gone, 2 that no row was
        // selected. The last call gets 2 because the table is empty by then.
        EXPECT_EQ(w.DeleteProgram(), 1);
        EXPECT_TRUE(std::filesystem::exists(second));
        d.host.answers = {"y"};
        EXPECT_EQ(w.DeleteProgram(), 0);
        EXPECT_FALSE(std::filesystem::exists(second));
        EXPECT_EQ(registry().Count(), 1);
        EXPECT_EQ(w.table->GetSelectedRow(), 0);  // the new last row
        d.host.answers = {"y"};
        EXPECT_EQ(w.DeleteProgram(), 0);
        EXPECT_EQ(w.table->GetSelectedRow(), -1);
        EXPECT_EQ(w.DeleteProgram(), 2);
        EXPECT_EQ(w.edit.style, kvbuttondisabled);
    });
}

TEST_F(AddOnLauncherTest, NewNamesGetTheExtensionOnceAndMustBeFree) {
    struct namecase {
        std::vector<std::string> answers;  // the prompts' answers in turn
        const char* file;                  // the file made, or null
        size_t messages;
    };
    // The cases share one folder and build on each other: tool is taken in the fourth because the
    // first made it. An ending already there is not doubled, but a name that is nothing else
    // counts as a bare name, hence .zmext.zmext.
    const std::vector<namecase> cases{
        {{"tool"}, "tool.zmext", 0},
        {{"other.zmext"}, "other.zmext", 0},
        {{".zmext"}, ".zmext.zmext", 0},
        {{"tool", "tool2"}, "tool2.zmext", 1},       // already used: asked again
        {{"../up", "sub/x", ""}, nullptr, 2},         // never a path; empty ends
        {{""}, nullptr, 0},
    };
    launcher([&](AddOnsWindow& w, intptr_t) {
        for (const namecase& c : cases) {
            SCOPED_TRACE(c.answers[0]);
            d.host.answers.assign(c.answers.begin(), c.answers.end());
            d.host.messages.clear();
            const int32_t before = registry().Count();
            EXPECT_EQ(w.AddProgram(), 0);
            EXPECT_EQ(d.host.messages.size(), c.messages);
            if (!c.file) {
                EXPECT_EQ(registry().Count(), before);
                continue;
            }
            ASSERT_EQ(registry().Count(), before + 1);
            const OneAddOn& made = *registry().entries.back();
            EXPECT_EQ(made.filename, c.file);
            EXPECT_TRUE(made.fileread && made.valid);
            EXPECT_EQ(made.description, "New Program");
            // A program of the add-on folder, in this system's path form.
            EXPECT_EQ(made.executable, "$ZMEXTHOME/MyExe");
            EXPECT_EQ(registry().ExpandHome(made.executable), registry().folder + "MyExe");
            EXPECT_EQ(w.table->GetSelectedRow(), -1);
            EXPECT_EQ(w.launch.style, kvbuttondisabled);
            EXPECT_EQ(w.edit.style, kvbuttondisabled);
        }
    });
    EXPECT_FALSE(std::filesystem::exists(f.path() + "/up.zmext"));
}

TEST_F(AddOnLauncherTest, AFullTableOffersNoAdd) {
    // The table is filled with empty records and no files, as the button goes by the number of
    // entries. Taking one away tests the limit from the other side.
    launcher([&](AddOnsWindow& w, intptr_t) {
        while (registry().Count() < ExtAddOns::maxaddons) registry().entries.push_back(std::make_unique<OneAddOn>());
        w.UpdateButtons();
        EXPECT_EQ(w.add.style, kvbuttondisabled);
        registry().entries.pop_back();
        w.UpdateButtons();
        EXPECT_EQ(w.add.style, kvbuttonnormal);
    });
}

// ---- the editor ----

class AddOnEditorTest : public AddOnLauncherTest {
protected:
    // Opens the editor on the first add-on and runs the user's events in it.
    void edit(std::function<void(EditAddOnsWindow&, intptr_t)> events) {
        d.scripts["Edit Program Properties"] = [events](intptr_t w) { events(*as<EditAddOnsWindow>(w), w); };
        launcher([](AddOnsWindow& w, intptr_t) {
            w.table->SelectRow(0);
            w.EditProgram();
        });
    }
};

TEST_F(AddOnEditorTest, OpeningAndClosingWritesNothing) {
    describe("a.zmext", "Executable=x\nDescription=d\n");
    // The text written by hand lacks the CR LF ends and the Java and Color lines that Write would
    // add, so any rewriting would show.
    const std::string before = readwhole(f.path() + "/AddOns/a.zmext");
    edit([](EditAddOnsWindow& e, intptr_t w) {
        EXPECT_EQ(e.apply.style, kvbuttondisabled);
        dynwinKeyDown(w, 13, 0, 0, 0);
    });
    EXPECT_EQ(readwhole(f.path() + "/AddOns/a.zmext"), before);
}

TEST_F(AddOnEditorTest, TypingAndDeletingAgainLeavesApplyOff) {
    describe("a.zmext", "Executable=x\nDescription=d\n");
    edit([](EditAddOnsWindow& e, intptr_t w) {
        dynwinKeyDown(w, 'q', 0, 0, 0);
        EXPECT_EQ(e.copy.description, "qd");  // the caret starts at the front
        EXPECT_EQ(e.apply.style, kvbuttonnormal);
        // Key 8 is Backspace. Apply goes by whether the copy differs from the record, not by
        // whether something was typed, so restoring the text turns it off.
        dynwinKeyDown(w, 8, 0, 0, 0);
        EXPECT_EQ(e.copy.description, "d");
        EXPECT_EQ(e.apply.style, kvbuttondisabled);
    });
}

TEST_F(AddOnEditorTest, ApplyRewritesTheFileAndKeepsTheRecord) {
    describe("a.zmext", "Executable=x\nDescription=d\nhasinput=1\nCLInputStr=CLORF\n");
    const OneAddOn* record = registry().entries[0].get();
    edit([&](EditAddOnsWindow& e, intptr_t w) {
        // The caret moves on behind each letter: 1 makes 1d, 2 then makes 12d. Return means Apply
        // while there are changes.
        for (const char* text : {"1", "2"}) {
            dynwinKeyDown(w, static_cast<uint8_t>(text[0]), 0, 0, 0);
            dynwinKeyDown(w, 13, 0, 0, 0);  // Apply
            EXPECT_EQ(e.apply.style, kvbuttondisabled);
            EXPECT_EQ(registry().entries[0].get(), record);
        }
        // Unchecking the input keeps the key list, which is still written.
        e.hasinputbox.checked = 0;
        e.copy.hasinput = 0;
        e.UpdateApplyButton();
        e.Apply(1);
    });
    const OneAddOn back(f.path() + "/AddOns/a.zmext", "a.zmext");
    EXPECT_EQ(back.description, "12d");
    EXPECT_FALSE(back.hasinput);
    EXPECT_EQ(back.clinputstr, "CLORF");
    EXPECT_EQ(record->description, "12d");
}

TEST_F(AddOnEditorTest, KeyListsFollowTheTableOrder) {
    describe("a.zmext", "Executable=x\nhasinput=1\nCLInputStr=CLSELECTEDCLUSTERID+CLORGDATA\nCMInputStr=CMORF\n");
    edit([](EditAddOnsWindow& e, intptr_t) {
        auto checked = [](const std::array<InputStr, 20>& keys) {
            std::vector<std::string> on;
            for (const InputStr& k : keys)
                if (k.checked) on.push_back(k.key);
            return on;
        };
        // CLSELECTEDCLUSTER is on though the file does not list it, because its text is contained
        // in CLSELECTEDCLUSTERID. Building the lists then writes it out, so two keys become three,
        // in table order.
        EXPECT_EQ(checked(e.clkeys),
                  (std::vector<std::string>{"CLORGDATA", "CLSELECTEDCLUSTER", "CLSELECTEDCLUSTERID"}));
        EXPECT_EQ(checked(e.cmkeys), std::vector<std::string>{"CMORF"});
        e.BuildKeyLists();
        EXPECT_EQ(e.copy.clinputstr, "CLORGDATA+CLSELECTEDCLUSTER+CLSELECTEDCLUSTERID");
        // Switching the context shows the other list and keeps both.
        e.SelectInputType(1, false);
        EXPECT_EQ(&e.ShownKeys(), &e.cmkeys);
        EXPECT_EQ(e.copy.cminputstr, "CMORF");
        EXPECT_EQ(e.copy.clinputstr, "CLORGDATA+CLSELECTEDCLUSTER+CLSELECTEDCLUSTERID");
    });
}

// The Input page's key table takes the wheel (anywhere on the page) and
// the drag of its scroll bar only while the add-on has input, that is
// while the table is shown: with "External Program needs input."
// unchecked neither scrolls it, so that it shows its first keys once the
// box is ticked; ticked, both do.
TEST_F(AddOnEditorTest, TheKeyTableScrollsOnlyWhileTheAddOnHasInput) {
    describe("a.zmext", "Executable=x\nDescription=d\n");
    edit([](EditAddOnsWindow& e, intptr_t w) {
        // The tab is found by probing the bar pixel by pixel, so its place is not fixed here; the
        // assertion after the click checks that the right page came up.
        int32_t tab = 0;
        while (tab < e.clientwidth && e.tabs.TabAt(tab, 10) != EditAddOnsWindow::inputpage) ++tab;
        dynwinMouseDown(w, tab, 10, 1, 0);
        ASSERT_EQ(e.tabs.current, EditAddOnsWindow::inputpage);
        ASSERT_EQ(e.hasinputbox.checked, 0);
        KvTable& keys = *e.keytable;
        struct move {
            const char* what;
            void (*act)(intptr_t, KvTable&);
        };
        const move moves[] = {
            {"wheel", [](intptr_t w, KvTable&) { dynwinMouseWheel(w, 250, 150, -2); }},
            {"thumb drag",
             [](intptr_t w, KvTable& t) {
                 const KvHScrollBar& bar = *t.scrollbar;
                 const int32_t x = (bar.x1 + bar.x2) / 2;
                 // Skips a square at the top, as high as the bar is wide, then goes to the middle
                 // of the thumb: with y1 20, a bar 16 wide, position 0 and thumb 40 this is 20 +
                 // 16 + 20 = 56.
                 const int32_t y = bar.y1 + (bar.x2 - bar.x1) + int32_t(bar.position + bar.thumb / 2);
                 dynwinMouseDown(w, x, y, 1, 0);
                 if (!dynwinMouseOk4Drag(w, x, y, 0)) return;
                 dynwinMouseDrag(w, x, y, x, y + 30);
                 dynwinMouseDrop(w, x, y, x, y + 30);
             }},
        };
        for (const bool hasinput : {false, true}) {
            if (hasinput) dynwinMouseDown(w, e.hasinputbox.x + 5, e.hasinputbox.y + 5, 1, 0);
            ASSERT_EQ(e.hasinputbox.checked != 0, hasinput);
            for (const move& m : moves) {
                SCOPED_TRACE(std::string(m.what) + (hasinput ? " with input" : " without input"));
                // Back to the top before each move, or the wheel's scroll would let the thumb drag
                // pass unmoved.
                keys.scrollbar->SetOffset(0);
                m.act(w, keys);
                EXPECT_EQ(keys.FirstShownRow() > 0, hasinput);
            }
        }
    });
}

TEST_F(AddOnEditorTest, TheCommandGoesToTheClipboard) {
    describe("a.zmext", "Executable=$ZMEXTHOME/tool\nParameters=-i $ZMEXTAPPTMP\n");
    edit([&](EditAddOnsWindow& e, intptr_t) {
        // Left as if by an earlier run; the command must not pick it up.
        e.copy.inputfilepath = "/stale";
        const std::string home = registry().folder;
        // The button's press loop: press and release on it.
        const int32_t x = e.command.x + 5, y = e.command.y + 3;
        // Press and release are both queued before the click, because the loop runs inside
        // dynwinMouseDown and nothing could be sent meanwhile.
        d.host.script_mouse({{static_cast<int32_t>(d.host.now_ms()), x, y, true},
                             {static_cast<int32_t>(d.host.now_ms()) + 50, x, y, false}});
        dynwinMouseDown(reinterpret_cast<intptr_t>(static_cast<GADialogWindow*>(&e)), x, y, 1, 0);
        ASSERT_EQ(d.host.messages.size(), 1u);
        // The home folder ends in a slash, so home + tool is the full path. Each argument is
        // quoted by itself; the comparison stops at the opening quote of the temporary path, whose
        // value is not fixed here.
        EXPECT_EQ(d.host.messages[0].rfind("Command to issue:\n\"" + home + "tool\" \"-i\" \"", 0), 0u);
        EXPECT_EQ(d.host.clipboard, d.host.messages[0].substr(std::string("Command to issue:\n").size()));
        EXPECT_EQ(d.host.clipboard.find("/stale"), std::string::npos);
    });
}

}  // namespace
