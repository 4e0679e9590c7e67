/*
 * Exercises single parts of the result window without preparing a whole dataset. Most cases build
 * a local object, call it and compare the answer; the tree test sends text through temporary files
 * and back. The attribute search also reads the global curmatrix, which its test fills before
 * building each window and clears afterwards.
 */
#include "engine/stats/result_window_parts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/data/information_windows.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

// Modes 1 and 2 add 22 to the header, 110 to 132, while mode 3 falls back to 110, so the extra
// height is tied to those two modes and not to any nonzero one.
TEST(ResultWindowParts, HeaderAndFooterHeights) {
    GraphHeader header(600);
    EXPECT_EQ(header.Height(), 110);
    for (int32_t mode : {1, 2}) {
        header.mode2d = mode;
        EXPECT_EQ(header.Height(), 132);
    }
    header.mode2d = 3;
    EXPECT_EQ(header.Height(), 110);
    EXPECT_EQ(GraphFooter(600).Height(), 20);
    // The local header is never handed to resultparts, so its mode cannot influence this answer.
    EXPECT_EQ(resultheaderheight(), 110) << "no header yet";
    EXPECT_EQ(resultfooterheight(), 20);
}

TEST(ResultWindowParts, HeaderButtonHintsAreSpelledRight) {
    GraphHeader header(600);
    EXPECT_STREQ(header.others[2]->hint, "Show all clusters in the activities window");
}

// The attribute search: an attribute whose text differs at every
// experiment groups nothing and is passed over; the search settles on the
// first one whose neighbours share a text and marks where it changes.
TEST(ResultWindowParts, TheAttributeSearchMarksOnlyAttributesThatGroup) {
    const std::vector<std::string> time = {"0h", "1h", "2h", "3h", "4h", "5h"};
    const std::vector<std::string> dose = {"lo", "lo", "lo", "hi", "hi", "hi"};
    const std::vector<std::string> alike = {"a", "a", "a", "a", "a", "a"};
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> attributes;
        int32_t current;
        bool search;
        bool grouped;
        int32_t settled;
        // One entry per experiment, 1 where the text differs from the experiment before. For lo lo
        // lo hi hi hi only index 3 is set; the first experiment has no predecessor and stays 0.
        std::vector<uint8_t> marks;
    } cases[] = {
        {"time course first: the dose change", {time, dose}, 0, true, true, 1, {0, 0, 0, 1, 0, 0}},
        {"dose first", {dose, time}, 0, true, true, 0, {0, 0, 0, 1, 0, 0}},
        {"the time course alone groups nothing", {time, dose}, 0, false, false, 0, {0, 0, 0, 0, 0, 0}},
        {"the dose alone", {time, dose}, 1, false, true, 1, {0, 0, 0, 1, 0, 0}},
        {"one text everywhere groups without a mark", {alike}, 0, true, true, 0, {0, 0, 0, 0, 0, 0}},
        {"none groups: attribute 0 without marks", {time}, 0, true, false, 0, {0, 0, 0, 0, 0, 0}},
        {"the search starts at the current attribute", {dose, time, dose}, 1, true, true, 2, {0, 0, 0, 1, 0, 0}},
        {"no current attribute", {dose}, -1, false, false, -1, {0, 0, 0, 0, 0, 0}},
        {"no attributes", {}, 0, true, false, 0, {0, 0, 0, 0, 0, 0}},
    };
    // The single gene has six values, which gives the marks six entries even in the case without
    // attributes.
    genes data({"a"}, {{1, 2, 3, 4, 5, 6}});
    for (const auto& c : cases) {
        // Filled before the window is built, whose constructor receives the matching attribute
        // count. A new window per case keeps marks from carrying over.
        curmatrix.attrvalues = c.attributes;
        RawWindow raw(uint32_t(c.attributes.size()));
        raw.table.groupattribute = c.current;
        // With false only the current attribute is tested and the index stays put, even at -1.
        // With true a failed search ends at 0.
        EXPECT_EQ(raw.SearchAttribute(c.search), c.grouped) << c.what;
        EXPECT_EQ(raw.table.groupattribute, c.settled) << c.what;
        EXPECT_EQ(raw.table.groupstart, c.marks) << c.what;
    }
    curmatrix.attrvalues.clear();
}

TEST(ResultWindowParts, NotesAreQuotedAndUnquotedLineByLine) {
    // A final newline opens no further quoted line, an empty line inside the text becomes a bare
    // mark, and an empty text still gets one.
    const struct {
        const char* plain;
        const char* quoted;
    } cases[] = {
        {"one\ntwo\n", ">one\n>two\n"},
        {"one\n\nthree", ">one\n>\n>three"},
        {"", ">"},
    };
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
    // The comparison is byte for byte, carriage returns included; tmpfile opens in binary mode, so
    // line ends are not translated.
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
    // The same object is reused on an empty file: the load reports 1 and the tree read before must
    // be gone.
    EXPECT_EQ(tree.LoadTree(none), 1);
    std::fclose(none);
    EXPECT_FALSE(tree.HasTree());
}

}  // namespace
