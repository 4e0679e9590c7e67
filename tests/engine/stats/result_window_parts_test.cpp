/*
 * Checks the parts of the result window: header and footer heights, button hints, attribute group
 * marks, the quoting of project notes, and the object that keeps an experiment tree's text. The
 * tests build a part on the spot and compare its results with literals. The attribute test also
 * goes through the global curmatrix, which has to be filled before the marks are computed. The
 * tree test loads text from one temporary file, saves it to another and expects the same bytes
 * back.
 */
#include "engine/stats/result_window_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/data/information_windows.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

TEST(ResultWindowParts, HeaderAndFooterHeights) {
    GraphHeader header(600);
    EXPECT_EQ(header.Height(), 110);
    // Modes 1 and 2 add 22 to the height, 110 to 132; mode 3 is back at 110, so a nonzero mode
    // alone is not enough.
    for (int32_t mode : {1, 2}) {
        header.mode2d = mode;
        EXPECT_EQ(header.Height(), 132);
    }
    header.mode2d = 3;
    EXPECT_EQ(header.Height(), 110);
    EXPECT_EQ(GraphFooter(600).Height(), 20);
    EXPECT_EQ(resultheaderheight(), 110) << "no header yet";
    EXPECT_EQ(resultfooterheight(), 20);
}

TEST(ResultWindowParts, HeaderButtonHintsAreSpelledRight) {
    GraphHeader header(600);
    EXPECT_STREQ(header.others[2]->hint, "Show all clusters in the activities window");
}

TEST(ResultWindowParts, AttributeGroupsAreMarkedWhereTheValueChanges) {
    genes data({"a"}, {{1, 2, 3, 4}});
    curmatrix.attrvalues = {{"t0", "t1", "t1", "t2"}, {"ctrl", "heat", "heat", "heat"}};
    RawWindow raw(2);
    // A mark is 1 on the first sample and wherever the value differs from the sample before: ctrl,
    // heat, heat, heat gives 1 1 0 0.
    raw.table.groupattribute = 1;
    raw.table.MarkAttributeGroups(1);
    EXPECT_EQ(raw.table.groupstart, (std::vector<uint8_t>{1, 1, 0, 0}));
    raw.table.groupattribute = 0;
    raw.table.MarkAttributeGroups(1);
    EXPECT_EQ(raw.table.groupstart, (std::vector<uint8_t>{1, 1, 0, 1}));
    // Passing 0 must clear the marks left by the call before.
    raw.table.MarkAttributeGroups(0);
    EXPECT_EQ(raw.table.groupstart, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(ResultWindowParts, NotesAreQuotedAndUnquotedLineByLine) {
    const struct {
        const char* plain;
        const char* quoted;
    } cases[] = {
        {"one\ntwo\n", ">one\n>two\n"},
        {"one\n\nthree", ">one\n>\n>three"},
        {"", ">"},
    };
    // Unquoting works on the buffer that was just quoted and must restore it exactly. A final line
    // break gets no mark after it.
    for (const auto& c : cases) {
        KvString t;
        t.Append(c.plain);
        ProjectNotesWin::QuoteLines(t);
        EXPECT_STREQ(t.text(), c.quoted);
        ProjectNotesWin::UnquoteLines(t);
        EXPECT_STREQ(t.text(), c.plain);
    }
}

TEST(ResultWindowParts, AnExperimentTreeIsWrittenBackAsItWasRead) {
    schemehost host;
    const std::string sections =
        "<ExperimentTree>\r\nnodes=2\r\n  <array Tree size=1>\r\n0=a b\r\n  </array Tree>\r\n</ExperimentTree>\r\n"
        "<ExperimentTreeOrfName>\r\n0=G1\r\n</ExperimentTreeOrfName>\r\n"
        "<ExperimentTreeOrfDescription>\r\n0=first\r\n</ExperimentTreeOrfDescription>\r\n";
    FILE* in = std::tmpfile();
    std::fputs(sections.c_str(), in);
    std::rewind(in);
    ExpTreeSections tree(5);
    EXPECT_EQ(tree.LoadTree(in), 0);
    std::fclose(in);
    EXPECT_TRUE(host.printed("Loading Experiment Tree\n", 0x17F7F00));
    FILE* out = std::tmpfile();
    EXPECT_EQ(tree.SaveTree(out), 0);
    std::rewind(out);
    std::string back;
    for (int c; (c = std::fgetc(out)) != EOF;) back += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(back, sections);

    FILE* none = std::tmpfile();
    // An empty file gives 1 and also drops the sections loaded earlier.
    EXPECT_EQ(tree.LoadTree(none), 1);
    std::fclose(none);
    EXPECT_FALSE(tree.HasTree());
}

}  // namespace
