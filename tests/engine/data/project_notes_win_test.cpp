/*
 * Covers the quoting that lets free notes live inside a tagged section, and the pane in which they
 * are edited. The quoting tests compare strings and then read a section back from a real temporary
 * file. The pane tests run ProjectNotesWin on a test host that records repaints and keeps the
 * drawn pixels, so the host has to exist before a pane is built.
 */
#include "engine/data/project_notes_win.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/core/tagged_section_file.h"
#include "tests/engine/app/inspector_testhost.h"

namespace {

using zm_app_test::inspectorhost;
constexpr int32_t noteswindow = 6;

// QuoteLines changes its argument in place; this wrapper and the next allow comparison of plain
// strings.
std::string quoted(const std::string& plain) {
    KvString t;
    t.Append(plain.c_str());
    ProjectNotesWin::QuoteLines(t);
    return t.text();
}

std::string unquoted(const std::string& section) {
    KvString t;
    t.Append(section.c_str());
    ProjectNotesWin::UnquoteLines(t);
    return t.text();
}

TEST(ProjectNotesQuoting, EveryLineGainsOneQuoteAndLosesOne) {
    struct row {
        const char* plain;
        const char* quoted;
    };
    // A final newline ends the last line and does not begin another, so "\n\n" gains two quotes,
    // not three.
    const row rows[] = {
        {"A\nB\n", ">A\n>B\n"},
        {"A", ">A"},
        {">x\n", ">>x\n"},        // a note line that starts with ">" keeps it
        {"\n\n", ">\n>\n"},
        {"a\n \nb", ">a\n> \n>b"},  // an empty line is saved as one blank
    };
    for (const row& r : rows) {
        EXPECT_EQ(quoted(r.plain), r.quoted) << r.plain;
        EXPECT_EQ(unquoted(r.quoted), r.plain) << r.quoted;
    }
    EXPECT_EQ(unquoted(">"), "");
}

// A note line that reads like the section's end tag cannot end the section
// early: quoted, it starts with ">".
TEST(ProjectNotesQuoting, ASectionGivesBackNotesThatLookLikeTags) {
    const std::string notes = "first\n>quoted\n</ProjectNotes>\n<ProjectNotes>\nlast\n";
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Sections before and after the notes show that the reader finds its section by name and that
    // the tags within the notes do not upset what follows.
    std::fputs("<Other>\nx=1\n</Other>\n<ProjectNotes>\n", f);
    std::fputs(quoted(notes).c_str(), f);
    std::fputs("</ProjectNotes>\n<After>\ny=2\n</After>\n", f);
    KvString section;
    ASSERT_EQ(secread(f, "ProjectNotes", section, false, false), 0);
    EXPECT_EQ(unquoted(section.text()), notes);
    KvString after;
    EXPECT_EQ(secread(f, "After", after, false, true), 0);
    EXPECT_STREQ(after.text(), "y=2\n");
    std::fclose(f);
}

struct ProjectNotesPane : ::testing::Test {
    inspectorhost host{500, 320};
};

TEST_F(ProjectNotesPane, ANewPaneHoldsNotesAndDrawsItsHeader) {
    ProjectNotesWin pane(noteswindow);
    EXPECT_STREQ(pane.editor.Text(), "Notes\n");
    EXPECT_EQ(pane.editor.columns, 120);
    EXPECT_EQ(pane.editor.cornerpanel, 1);
    EXPECT_EQ(pane.width, 400);
    pane.Resize(500, 320, false);
    EXPECT_EQ(pane.editor.x, 0);
    EXPECT_EQ(pane.editor.y, 36);
    // The editor starts below the 36-pixel header and leaves 16 pixels free at the right and the
    // bottom: 500 - 16 = 484 and 320 - 36 - 16 = 268.
    EXPECT_EQ(pane.editor.width, 484);
    EXPECT_EQ(pane.editor.height, 268);
    EXPECT_EQ(host.current_window(), noteswindow);
    EXPECT_EQ(host.repaints, std::vector<int32_t>{noteswindow});
    ASSERT_TRUE(host.png("project_notes", noteswindow));
    // Counts the pixels of exactly one colour in rows t to b - 1, over the full width of 500.
    auto count = [&](uint32_t colour, int32_t t, int32_t b) {
        int32_t n = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = 0; x < 500; ++x)
                n += plat::gdi::colorref_from_rgb(host.dc(noteswindow).pixel(x, y)) == colour;
        return n;
    };
    // A lower bound is enough to prove that text was drawn, without tying the test to exact glyph
    // shapes. Colour values have red in the low byte, so 0x00007F is dark red.
    EXPECT_GT(count(0x000000, 3, 16), 50) << "the first header line in black";
    EXPECT_GT(count(0x00007F, 17, 30), 50) << "the second in dark red";
    EXPECT_EQ(count(0x00007F, 3, 16), 0);
}

TEST_F(ProjectNotesPane, KeysEditAndRepaint) {
    ProjectNotesWin pane(noteswindow);
    pane.Resize(500, 320, false);
    const size_t before = host.repaints.size();
    pane.MouseDown(60, 42, false);  // the caret after "Notes"
    pane.KeyDown('!', 0);
    EXPECT_STREQ(pane.editor.Text(), "Notes!\n");
    // One repaint for the click and one for the key.
    EXPECT_EQ(host.repaints.size(), before + 2);
}

TEST_F(ProjectNotesPane, AWheelStepScrollsThreeLines) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "line " + std::to_string(i) + "\n";
    // The second pane is a yardstick: its editor is scrolled directly by three times the step, and
    // both must end at the same offset.
    ProjectNotesWin pane(noteswindow), reference(noteswindow);
    for (ProjectNotesWin* p : {&pane, &reference}) {
        p->editor.SetText(text.c_str());
        p->Resize(500, 320, false);
    }
    for (int32_t step : {-1, 1}) {
        pane.MouseWheel(100, 100, step);
        reference.editor.MouseWheel(100, 100, 3 * step);
        EXPECT_EQ(pane.editor.VOffset(), reference.editor.VOffset()) << step;
    }
    // Without this part the comparison above would also pass if nothing moved and both offsets
    // stayed 0. It does not matter which sign scrolls down: either the single step back or the
    // three steps forward must leave the top.
    pane.MouseWheel(100, 100, -1);
    const int32_t down = pane.editor.VOffset();
    pane.MouseWheel(100, 100, 2);
    pane.MouseWheel(100, 100, 1);
    EXPECT_GT(std::max(down, pane.editor.VOffset()), 0) << "one of the directions scrolls";
}

}  // namespace
