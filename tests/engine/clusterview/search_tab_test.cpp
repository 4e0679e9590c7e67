// The search tab of window 8: the match rules, text and clipboard-list
// searches (case folding of A to Z only, one row per gene, item order, the
// refused clipboard texts, the abort step), the similarity search and the
// count prompt, the result tables' sorting (the row of reference and genes
// of no class) and their copied texts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/clusterview/search_tables.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/edit_field.h"
#include "engine/korvexa.h"
#include "tests/engine/clusterview/search_fixture.h"
#include "tests/support/test_host.h"

namespace {

// Exercises the search tab through its own methods on the fixture's five genes, with a test host
// supplying the clipboard, the prompts and the message boxes. A test binds the tab, sets the rule
// and the boxes, runs a search and reads the rows or the copied text. `abortflag`,
// `classmarkermode` and the class hooks belong to the whole process, so the fixture puts them back
// after each test. The closing test checks the clipboard search against single searches on random
// genes.
class SearchTab : public ::testing::Test {
protected:
    // Comes before any search. The gene count must stand in `inst` when the tab binds: with five
    // genes the similarity count is then 5.
    void bind(uint32_t genes) {
        inst.nbrobj = genes;
        tab.Bind(&inst, nullptr);
    }
    std::vector<int32_t> found() const {
        return {tab.findtable->rows.begin(), tab.findtable->rows.begin() + tab.findtable->rowcount};
    }
    void TearDown() override {
        abortflag = 0;
        classmarkermode = 0;
        resetclustertabsclassmarker();
    }
    zm_test::test_host host{600, 600};
    // Genes 2 and 3 differ in one byte, \xc9 against \xe9, the two cases of one letter in Latin-1.
    // The literals are split after that byte because a hex escape would swallow the digits 01 too.
    // The distances further down come from the values 0, 3, 1, 1, 10.
    zm_search_test::geneset data{{{"YAL001C", "TFIIIC subunit"},
                  {"yal002w", "vacuolar protein"},
                  {"YBR\xc9" "01", "caf\xc9 protein"},
                  {"ybr\xe9" "01", ""},
                  {"ACT1", "actin"}},
                 {0.0f, 3.0f, 1.0f, 1.0f, 10.0f}};
    chipinstance inst;
    KvZMTabControlSearch tab{8, 3, 0, 0, 600, 600};
};

// Rule 0 matches at the start of the text, 1 anywhere in it, 2 the whole text, and the other
// numbers tried match nothing. Case counts here, so folding is left to the caller. An empty
// pattern matches under 0 and 1, but under 2 only an empty text.
TEST(SearchRules, MatchTable) {
    const struct {
        const char* pattern;
        const char* text;
        int32_t rule;
        bool match;
    } cases[] = {
        {"", "abc", 0, true},     {"", "abc", 1, true},    {"", "abc", 2, false},  {"", "", 2, true},
        {"ab", "abc", 0, true},   {"bc", "abc", 0, false}, {"bc", "abc", 1, true}, {"abcd", "abc", 0, false},
        {"abc", "abc", 2, true},  {"ab", "abc", 2, false}, {"a", "A", 1, false},   {"abc", "abc", 3, false},
        {"abc", "abc", -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvZMTabControlSearch::MatchesRule(c.pattern, c.text, c.rule), c.match)
            << '"' << c.pattern << "\" in \"" << c.text << "\" rule " << c.rule;
}

TEST_F(SearchTab, TextSearchFoldsOnlyAToZAndKeepsGeneOrder) {
    bind(5);
    tab.rule = 1;
    tab.SearchText("YBR\xc9", nullptr);  // folds to "ybr\xc9": only gene 2's name holds the byte \xc9
    EXPECT_EQ(found(), std::vector<int32_t>({2}));
    tab.SearchText("yal", nullptr);
    EXPECT_EQ(found(), std::vector<int32_t>({0, 1}));
    // With the box ticked the bytes are compared as they stand, so YAL001C drops out and only
    // yal002w is left.
    tab.casebox->checked = 1;
    tab.SearchText("yal", nullptr);
    EXPECT_EQ(found(), std::vector<int32_t>({1}));
    tab.casebox->checked = 0;
    tab.SearchText("PROTEIN", nullptr);  // descriptions
    EXPECT_EQ(found(), std::vector<int32_t>({1, 2}));
    tab.descbox->checked = 0;
    tab.SearchText("PROTEIN", nullptr);
    EXPECT_TRUE(found().empty());
    // With neither field searched even the empty pattern, which rule 1 finds in any text, yields
    // no gene.
    tab.namebox->checked = 0;
    tab.SearchText("", nullptr);
    EXPECT_TRUE(found().empty());
    // "Is exactly" with an empty pattern: genes with an empty description.
    tab.descbox->checked = 1;
    tab.rule = 2;
    tab.SearchText("", nullptr);
    EXPECT_EQ(found(), std::vector<int32_t>({3}));
}

TEST_F(SearchTab, ClipboardListFindsEachGeneOnceItemByItem) {
    bind(5);
    tab.rule = 2;
    // CR, LF and tab all separate items, and a run of them yields no empty item: act1, YAL001C,
    // ACT1, yal002w and act1 make the five sought. Repeats count as sought but add no row, and the
    // rows follow the list, hence 4, 0, 1.
    host.clipboard = "\r\nact1\t\tYAL001C\r\n\r\nACT1\nyal002w\r\r\tact1";
    ASSERT_TRUE(tab.SearchFromClipboard());
    EXPECT_EQ(found(), std::vector<int32_t>({4, 0, 1}));
    EXPECT_STREQ(tab.searchfield->text, "Clipboard search results [5 items sought]");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SearchTab, RefusedClipboardsLeaveTheResults) {
    bind(5);
    tab.SearchText("ACT", nullptr);
    const std::vector<int32_t> before = found();
    for (const std::string& text : {std::string(), std::string(KvZMTabControlSearch::clipboardsize, 'a')}) {
        host.messages.clear();
        host.clipboard = text;
        EXPECT_FALSE(tab.SearchFromClipboard());
        EXPECT_EQ(host.messages, std::vector<std::string>({"Too many or no data in clipboard."}));
        EXPECT_EQ(found(), before);
    }
}

TEST_F(SearchTab, AbortStopsAtTheNextHundredItemStep) {
    bind(5);
    tab.rule = 2;
    std::string items;
    for (int32_t i = 0; i < 150; ++i) items += "ACT1\n";
    host.clipboard = items;
    // Raised before the search starts, the flag ends it before the first item is searched.
    abortflag = 1;
    EXPECT_FALSE(tab.SearchFromClipboard());
    EXPECT_TRUE(found().empty());
    abortflag = 0;
    EXPECT_TRUE(tab.SearchFromClipboard());
    EXPECT_EQ(found(), std::vector<int32_t>({4}));
    // An abort asked for while the first hundred items are searched stops
    // the search before item 100; what was found stays.
    items.clear();
    for (int32_t i = 0; i < 100; ++i) items += "ACT1\n";
    for (int32_t i = 0; i < 50; ++i) items += "YAL001C\n";
    host.clipboard = items;
    // The flag has to rise while the search runs, which the repaint callback allows. YAL001C
    // starts at item 100, so gene 0 in the results would mean the search went past that step.
    setrepaintfunc([] { abortflag = 1; });
    EXPECT_FALSE(tab.SearchFromClipboard());
    EXPECT_EQ(found(), std::vector<int32_t>({4}));
}

TEST_F(SearchTab, SimilarityListsNearestFirstAndKeepsTheReferenceOnTop) {
    bind(5);
    EXPECT_EQ(tab.simcount, 5);  // fewer genes than 200
    EXPECT_FALSE(tab.SearchSimilar());
    tab.refgene = 2;
    // The count includes the reference. Measured from its value 1, genes 0, 1, 3 and 4 lie at 1,
    // 2, 0 and 9, so gene 4 is the one left out.
    tab.simcount = 4;
    ASSERT_TRUE(tab.SearchSimilar());
    std::vector<int32_t> genes;
    for (int32_t r = 0; r < tab.simtable->rowcount; ++r) genes.push_back(tab.simtable->rows[size_t(r)].gene);
    // Genes 2 and 3 share a profile: the tie goes by gene index.
    EXPECT_EQ(genes, std::vector<int32_t>({2, 3, 0, 1}));
    // The reference stays in row 0 for these columns; by name alone YAL001C would come before it.
    for (int32_t column : {1, 2, 4}) {
        tab.simtable->SortByColumn(column, false);
        EXPECT_EQ(tab.simtable->rows[0].gene, 2) << column;
    }
    tab.simtable->SortByColumn(1, false);  // names: ACT1 absent, YAL001C, yal002w, ybr..
    EXPECT_EQ(tab.simtable->rows[1].gene, 0);
}

TEST_F(SearchTab, CountPromptChecksItsRange) {
    bind(5);
    // The count box lies at 56 < x < 106, 27 < y < 45 of the page.
    host.answers = {"5", ""};
    // The upper limit is the gene count, so with five genes the limits cross and even 5 is
    // refused; the old count stays.
    EXPECT_EQ(tab.PageMouseDownInRect(2, 0, 24, 600, 576, 80, 30), 0);
    EXPECT_EQ(host.messages, std::vector<std::string>({"Not a valid value\nMust be between 10 and 5"}));
    EXPECT_EQ(tab.simcount, 5);
    EXPECT_EQ(tab.PageMouseDownInRect(2, 0, 24, 600, 576, 80, 30), 0);  // empty answer: nothing
    EXPECT_EQ(tab.simcount, 5);
}

TEST_F(SearchTab, ClassSortPutsGenesOfNoClassLast) {
    classmarkermode = 1;
    // Genes 1, 2 and 4 get the classes 3, 2 and 0. Sorting by class number gives 4, 2, 1, where
    // sorting by label would give 1, 2, 4. Genes 0 and 3 have -1, which goes last although it is
    // the lowest number.
    clustertabscm.geneclass = [](Display3*, int32_t g) { return g == 0 || g == 3 ? -1 : 4 - g; };
    clustertabscm.classlabel = [](Display3*, int32_t k) { return k == 0 ? "zero" : (k == 2 ? "two" : "three"); };
    clustertabscm.currentpage = [](std::string* title) {
        static char page;
        *title = "Result 1";
        return reinterpret_cast<Display3*>(&page);
    };
    bind(5);
    tab.RecordSource(false);
    EXPECT_EQ(tab.findsourcename, "Result 1");
    tab.SearchText("", nullptr);
    tab.findtable->SortByColumn(3, false);
    EXPECT_EQ(found(), std::vector<int32_t>({4, 2, 1, 0, 3}));
    EXPECT_EQ(tab.findtable->ResultsText(),
              "Num\tName\tDescription\tCluster\n"
              "1\tACT1\tactin\tzero\n"
              "2\tYBR\xc9" "01\tcaf\xc9 protein\ttwo\n"
              "3\tyal002w\tvacuolar protein\tthree\n"
              "4\tYAL001C\tTFIIIC subunit\t-\n"
              "5\tybr\xe9" "01\t\t-\n");
}

TEST_F(SearchTab, CopiedTextsWithoutADisplayedSolution) {
    bind(5);
    tab.findtable->SetRowCount(0);
    tab.findtable->CopyResults();
    EXPECT_EQ(host.clipboard, "Num\tName\tDescription\tCluster\n");
    host.clipboard = "kept";
    tab.findtable->CopyGeneList();  // nothing found: the clipboard is left alone
    EXPECT_EQ(host.clipboard, "kept");
    tab.rule = 0;
    tab.SearchText("yal", nullptr);
    tab.findtable->CopyGeneList();
    EXPECT_EQ(host.clipboard, "YAL001C\nyal002w\n");
    tab.simtable->CopyResults();  // no rows: nothing
    EXPECT_EQ(host.clipboard, "YAL001C\nyal002w\n");
    tab.refgene = 4;
    tab.simcount = 2;
    // From 10 the nearest other gene is gene 1 at 10 - 3 = 7; genes 2 and 3 lie at 9 and gene 0 at
    // 10. Without a displayed solution the cluster column shows a dash.
    tab.SearchSimilar();
    tab.simtable->CopyResults();
    EXPECT_EQ(host.clipboard,
              "Research similar to\t\tACT1\tactin\n\n"
              "Num\tName\tDescription\tCluster\tDistance\n"
              "1\tACT1\tactin\t-\t0.000\n"
              "2\tyal002w\tvacuolar protein\t-\t7.000\n");
}

}  // namespace

namespace {
TEST_F(SearchTab, TypedStringAndEnterSearch) {
    bind(5);
    tab.searchfield->MouseDown(200, 40);
    for (char c : std::string("act")) tab.KeyDown(uint8_t(c), 0, 200, 40);
    EXPECT_STREQ(tab.searchfield->text, "act");
    tab.KeyDown(13, 0, 200, 40);
    EXPECT_EQ(found(), std::vector<int32_t>({4}));
}
}  // namespace

namespace {

// A clipboard list's results equal those of searching its items one after
// the other over all genes, whatever the rule, case and boxes.
TEST(SearchClipboardOracle, ListEqualsItemByItemScan) {
    zm_test::test_host host(600, 600);
    std::mt19937 random(20261218);
    const char letters[] = "aAbB";
    auto word = [&](int32_t maxlength) {
        std::string w;
        const int32_t n = int32_t(random() % uint32_t(maxlength + 1));
        for (int32_t i = 0; i < n; ++i) w += letters[random() % 4];
        return w;
    };
    std::vector<std::pair<std::string, std::string>> texts;
    for (int32_t g = 0; g < 300; ++g) texts.emplace_back(word(4), word(3));
    zm_search_test::geneset data(texts, {});
    chipinstance inst;
    inst.nbrobj = 300;
    std::vector<std::string> items;
    for (int32_t i = 0; i < 40; ++i) items.push_back(word(3));
    std::string clipboard;
    for (const std::string& item : items) clipboard += item + "\r\n";
    for (int32_t rule = 0; rule < 3; ++rule)
        for (int32_t mode = 0; mode < 8; ++mode) {
            KvZMTabControlSearch tab(8, 3, 0, 0, 600, 600);
            tab.Bind(&inst, nullptr);
            tab.rule = rule;
            // Bit 0 is case, bit 1 names, bit 2 descriptions: mode 5 searches descriptions with
            // case and leaves names out.
            tab.casebox->checked = mode & 1;
            tab.namebox->checked = (mode >> 1) & 1;
            tab.descbox->checked = (mode >> 2) & 1;
            // One mark per gene, shared by the searches of all items, keeps a gene found by an
            // earlier item from being listed again.
            std::vector<uint8_t> marks(300, 0);
            tab.findtable->SetRowCount(0);
            // The clipboard search drops empty items, while an empty pattern given here would
            // match any text under rules 0 and 1.
            for (const std::string& item : items)
                if (!item.empty()) tab.SearchText(item.c_str(), marks.data());
            const std::vector<int32_t> expected(tab.findtable->rows.begin(),
                                                tab.findtable->rows.begin() + tab.findtable->rowcount);
            host.clipboard = clipboard;
            ASSERT_TRUE(tab.SearchFromClipboard());
            const std::vector<int32_t> got(tab.findtable->rows.begin(),
                                           tab.findtable->rows.begin() + tab.findtable->rowcount);
            EXPECT_EQ(got, expected) << "rule " << rule << " mode " << mode;
        }
}

}  // namespace
