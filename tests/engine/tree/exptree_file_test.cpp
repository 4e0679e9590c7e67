/*
 * Checks that an experiment tree survives being written as text and read back, and that damaged
 * text is refused. fivetree builds a small computed tree, saved turns it into a string, replaced
 * alters one place in it, and loadtext feeds the result to another window, so damage is mostly
 * expressed as an edit of a valid file. Fixture files supply further impossible counts and
 * heights. A refused load returns 3 and must leave an empty tree. The last test checks that
 * extreme heights are still drawn inside the pane.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "tests/engine/tree/tree_testkit.h"
#include "tests/support/model_host.h"

using namespace zm_tree_test;
using zm_model_test::recordinghost;

namespace {

// Five leaves of three genes, with one value missing. Names and colour are set before ComputeTree
// because that call reorders the leaves: the saved row of gene 1 reads 2, 2, 4, 8, 9, so the last
// leaf given here, all 4s, ends up third.
std::unique_ptr<ExpTreeWindow> fivetree() {
    auto t = maketree({{1, 2, miss}, {1.5f, 2, 3}, {9, 8, 7}, {9, 9, 7}, {4, 4, 4}}, 0);
    t->nodes[0]->name = "E1";
    t->nodes[1]->classname = "A";
    t->nodes[2]->colour = 0x123456;
    t->genenames[0] = "G0";
    t->genedescriptions[2] = "third";
    t->ComputeTree();
    return t;
}

// std::tmpfile opens in binary mode, so the \r\n line ends reach the string unchanged. The rewind
// is needed because writing leaves the position at the end.
std::string saved(ExpTreeWindow& t) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(t.SaveTree(f), 0);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    std::fclose(f);
    return s;
}

int32_t loadtext(ExpTreeWindow& t, const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const int32_t r = t.LoadTree(f);
    std::fclose(f);
    return r;
}

// Changes the first match only. A fragment that is not found fails the test, since the unaltered
// text would otherwise load as a good file and the case would check nothing.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(ExpTreeFile, VersionTwoRoundTripKeepsTheTree) {
    recordinghost host;
    auto t = fivetree();
    const std::string text = saved(*t);
    // Nine nodes are the five leaves plus the four merges that join them.
    EXPECT_NE(text.find("<ExperimentTree>\r\ntnofgenes=3\r\ntnofnodes=9\r\ntnofmeasures=5\r\nTREEFILEVERSION=2\r\n"),
              std::string::npos);
    auto back = maketree({}, 0);
    ASSERT_EQ(loadtext(*back, text), 0);
    ASSERT_EQ(back->nodecount, t->nodecount);
    EXPECT_EQ(back->genecount, 3);
    for (int32_t i = 0; i < t->nodecount; ++i) {
        const ExpTreeNode& a = *t->nodes[size_t(i)];
        const ExpTreeNode& b = *back->nodes[size_t(i)];
        EXPECT_NEAR(a.height, b.height, 1e-4);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.classname, b.classname);
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        // The raw rows hold one value per leaf, written with three decimals, hence the leaf-only
        // check and the 1e-3 tolerance.
        if (i < t->measurecount) {
            for (int g = 0; g < 3; ++g) EXPECT_NEAR(a.profile[size_t(g)], b.profile[size_t(g)], 1e-3);
        }
    }
    EXPECT_EQ(back->genenames[0], std::optional<std::string>("G0"));
    // A gene that was never named must come back as no value, not as an empty string.
    EXPECT_EQ(back->genenames[1], std::nullopt);
    EXPECT_EQ(back->genedescriptions[2], std::optional<std::string>("third"));
    // Saving the copy must reproduce the text byte for byte, which is stricter than the tolerances
    // above.
    EXPECT_EQ(saved(*back), text);
}

TEST(ExpTreeFile, NoTreeWritesNothing) {
    recordinghost host;
    auto t = maketree({}, 0);
    FILE* f = std::tmpfile();
    EXPECT_EQ(t->SaveTree(f), 3);
    // Position 0 shows that not even the opening tag was written.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
}

TEST(ExpTreeFile, VersionOneIsRecomputed) {
    recordinghost host;
    auto t = fivetree();
    // Without its version line the file is taken as type 1, as the printed text below confirms.
    std::string text = replaced(saved(*t), "TREEFILEVERSION=2\r\n", "");
    auto back = maketree({}, 0);
    ASSERT_EQ(loadtext(*back, text), 0);
    EXPECT_EQ(back->nodecount, 9);
    EXPECT_TRUE(host.printed("TreeFileType  [1]\n"));
}

TEST(ExpTreeFile, DamagedFilesGiveResultThreeAndAnEmptyTree) {
    recordinghost host;
    auto tree = fivetree();
    const std::string good = saved(*tree);
    // The BackForward line of a slot, and the same with other child slots.
    auto line = [&](int32_t s, int32_t l, int32_t r) {
        const ExpTreeNode& n = *tree->nodes[size_t(s)];
        // The order is slot, parent, left child, right child, index, with -1 as the parent of the
        // root. It must match the saved line exactly, line end included, or replaced finds
        // nothing.
        return std::to_string(s) + "=" + std::to_string(n.parent ? n.parent->position : -1) + " " +
               std::to_string(l) + " " + std::to_string(r) + " " + std::to_string(n.index) + "\r\n";
    };
    // Only for merge slots, 5 to 8 in this tree, because it follows both children.
    auto real = [&](int32_t s) {
        const ExpTreeNode& n = *tree->nodes[size_t(s)];
        return line(s, n.children[0]->position, n.children[1]->position);
    };
    // Slot 60 does not exist among nine. Slot 7 pointing up at slot 8 closes a loop, and giving it
    // the other child of slot 8 puts that node under two parents. Five leaves allow 2 * 5 - 1 = 9
    // nodes, not 10, and a color array of 8 leaves one node without an entry.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"child out of range", replaced(good, real(8), line(8, 7, 60))},
        {"cycle", replaced(good, real(7), line(7, 8, tree->nodes[7]->children[1]->position))},
        {"two parents", replaced(good, real(7), line(7, tree->nodes[8]->children[0]->position == 7 ? tree->nodes[8]->children[1]->position : tree->nodes[8]->children[0]->position, tree->nodes[7]->children[1]->position))},
        {"negative measures", replaced(good, "tnofmeasures=5", "tnofmeasures=-5")},
        {"huge genes", replaced(good, "tnofgenes=3", "tnofgenes=2000000000")},
        {"too many nodes", replaced(good, "tnofnodes=9", "tnofnodes=10")},
        {"short array", replaced(good, "  <array TreeNodeArrayColor size=9>", "  <array TreeNodeArrayColor size=8>")},
        {"raw without =", replaced(good, "2=", "2")},
        {"truncated", good.substr(0, good.find("</array TreeNodeRaw>") - 10)},
        {"no raw", replaced(good, "<array TreeNodeRaw", "<array Other")},
        {"no measures key", replaced(good, "tnofmeasures=", "measures=")},
    };
    for (const auto& c : cases) {
        auto t = maketree({}, 0);
        EXPECT_EQ(loadtext(*t, c.text), 3) << c.what;
        EXPECT_EQ(t->nodecount, 0) << c.what;
    }
}

TEST(ExpTreeFile, StandInSectionsReadBack) {
    recordinghost host;
    // A project saved by the section-keeping stand-in holds the sections as
    // they were read; the real window reads them.
    const std::string text = saved(*fivetree());
    ExpTreeSections kept(5);
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    ASSERT_EQ(kept.LoadTree(f), 0);
    std::fclose(f);
    FILE* out = std::tmpfile();
    ASSERT_EQ(kept.SaveTree(out), 0);
    std::rewind(out);
    auto back = maketree({}, 0);
    EXPECT_EQ(back->LoadTree(out), 0);
    std::fclose(out);
    EXPECT_EQ(back->nodecount, 9);
}

// A short line is reported and decoding reads on into the next line, so the
// last gene finds no "=" left: a decoding error.
TEST(ExpTreeFile, ShortRawLineIsReportedAndReadOn) {
    recordinghost host;
    const std::string good = saved(*fivetree());
    auto t = maketree({}, 0);
    // Three of the five values of gene 1 are cut while its line break stays.
    EXPECT_EQ(loadtext(*t, replaced(good, "1=2.000\t2.000\t4.000\t8.000\t9.000\t", "1=2.000\t2.000")), 3);
    EXPECT_NE(host.consoletext().find("************ Unexpected 'n' [1,1]"), std::string::npos);
    EXPECT_EQ(host.messages.back(), "Error while decoding (TreeNodeRaw) section (1).");
    EXPECT_EQ(t->nodecount, 0);
}

namespace {

// Reads in binary mode so that line ends are kept. A file that cannot be opened fails the test and
// gives an empty string, so the null handle is never read.
std::string fixture(const char* name) {
    std::string s;
    FILE* f = std::fopen((std::string(ZM_TEST_DATA) + "/tree/" + name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    std::fclose(f);
    return s;
}

}  // namespace

// The header's counts are held against the bytes that follow before the
// tree is sized; a node height must be a finite number.
TEST(ExpTreeFile, CountsBeyondTheFileAndBadHeightsAreRefused) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"genes_count_beyond_file.zmt", "The experiment tree in this file is damaged (tnofgenes)."},
        {"genes_count_gigabytes.zmt", "The experiment tree in this file is damaged (tnofgenes)."},
        {"measures_count_header_only.zmt", "The experiment tree in this file is damaged (tnofmeasures)."},
        {"height_nan.zmt", "The experiment tree in this file is damaged (TreeNodeFullDistance)."},
        {"height_beyond_float.zmt", "The experiment tree in this file is damaged (TreeNodeFullDistance)."},
    };
    for (const auto& c : cases) {
        // A new host for each file, so that the last message can only come from this load.
        recordinghost host;
        auto t = maketree({}, 0);
        EXPECT_EQ(loadtext(*t, fixture(c.file)), 3) << c.file;
        EXPECT_EQ(t->nodecount, 0) << c.file;
        EXPECT_EQ(t->nodes.size(), 0u) << c.file;
        ASSERT_FALSE(host.messages.empty()) << c.file;
        EXPECT_EQ(host.messages.back(), c.message) << c.file;
    }
    recordinghost host;
    auto t = maketree({}, 0);
    // A valid small file must still load: two leaves and one merge make three nodes.
    ASSERT_EQ(loadtext(*t, fixture("two_leaves.zmt")), 0);
    EXPECT_EQ(t->nodecount, 3);
    EXPECT_EQ(t->genecount, 1);
}

// Heights the file may hold but the pane cannot (far below zero, far above
// the rest) are drawn inside the pane: rows 20 .. treeheight - 3.
TEST(ExpTreeFile, LayoutKeepsEveryHeightInsideThePane) {
    recordinghost host;
    auto t = maketree({}, 0);
    ASSERT_EQ(loadtext(*t, fixture("height_minus_1e30.zmt")), 0);
    const int32_t bottom = static_cast<int32_t>(t->treeheight - 3.0f);
    for (int32_t i = 0; i < t->nodecount; ++i) {
        EXPECT_GE(t->nodes[size_t(i)]->y, 20) << i;
        EXPECT_LE(t->nodes[size_t(i)]->y, bottom) << i;
    }
    for (const float h : {1e38f, -1e38f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()}) {
        t->nodes[2]->height = h;
        // Together with -1e38 this makes a span of 4e38, more than the largest float of about
        // 3.4e38, so the difference overflows to infinity if taken in float.
        t->nodes[0]->height = 3.0e38f;
        // The y values still belong to the old heights until the layout runs again.
        t->LayoutTree(false);
        for (int32_t i = 0; i < t->nodecount; ++i) {
            EXPECT_GE(t->nodes[size_t(i)]->y, 20) << h << " " << i;
            EXPECT_LE(t->nodes[size_t(i)]->y, bottom) << h << " " << i;
        }
    }
}
