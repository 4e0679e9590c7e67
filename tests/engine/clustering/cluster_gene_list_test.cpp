/*
 * Checks the tab-separated gene list that a cluster puts on the clipboard. The first tests hand
 * rows and column choices straight to genelisttext and compare the whole text, missing values and
 * fallback names included. The last one takes the full path: a group's copytoclipboard calls the
 * copy function, which asks the services for the format and the rows, builds the text and passes
 * it to the clipboard function. Those services are shared hooks, so a test that replaces them
 * resets them at its end.
 */
#include "engine/clustering/cluster_gene_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/stats/cluster_statistics.h"
#include "tests/support/cluster_testkit.h"

using namespace zm_cluster_test;

namespace {

constexpr float M = kv_missing;

// ---- gene list for the clipboard --------------------------------------------------------

TEST(ClusterGeneList, HeaderWithoutExperimentColumnsEndsWithTheLastName) {
    datasettings keep;
    dataset d({{1.5f, M}}, false);
    genecopychoices c;
    c.header = c.clusterid = c.genename = c.invalue = c.fit = 1;
    // The row holds name, description, in-distance, out-distance, fit, gene index and nearest
    // group. The fit is a fraction printed as a percentage: 0.5 becomes 50.00.
    genelistrow r{"G0", "desc", 0.25f, 0.75f, 0.5f, 0, -1};
    EXPECT_EQ(genelisttext(c, {r}, false, "", 3), "ClusterID\tORF\tInDistance\tFit(%)\n3\tG0\t0.2500\t50.00\n");
    // The unclassified flag wins over the cluster name "x".
    const std::string t = genelisttext(c, {r}, true, "x", 3);
    EXPECT_EQ(t.substr(t.find('\n') + 1), "Unclassified\tG0\t0.2500\t50.00\n");
    // The offset of the line break in t can be reused because both texts start with the same
    // header.
    EXPECT_EQ(genelisttext(c, {r}, false, "x", 3).substr(t.find('\n') + 1), "x\tG0\t0.2500\t50.00\n");
}

TEST(ClusterGeneList, ValuesAndNearestGroups) {
    datasettings keep;
    dataset d({{1.5f, M}}, false);
    genecopychoices c;
    c.header = c.closest = c.useddata = c.rawdata = c.colorscheme = 1;
    // Only group 2 has a name; for group 4 the empty answer makes the list print the number
    // instead, and -1 prints as Unclassified.
    genelistservices.displayedgroupname = [](int32_t g) { return g == 2 ? std::string("two") : std::string(); };
    genelistrow a{"G0", "d", 0, 0, 0, 0, 2}, b{"G0", "d", 0, 0, 0, 0, 4}, u{"G0", "d", 0, 0, 0, 0, -1};
    // No scheme active: no scheme column even though it was chosen.
    EXPECT_EQ(genelisttext(c, {a, b, u}, false, "named", 0),
              "ClosestExternID\tE0(Used)\tE1(Used)\tE0(Raw)\tE1(Raw)\n"
              "two\t1.500000\tNA\t1.500000\tNA\n"
              "4\t1.500000\tNA\t1.500000\tNA\n"
              "Unclassified\t1.500000\tNA\t1.500000\tNA\n");
    resetgenelistservices();
}

// An experiment name from the data with a tab or a line break: a blank in
// the header, so the columns stay in place.
TEST(ClusterGeneList, ExperimentNamesAreFlattened) {
    datasettings keep;
    dataset d({{1.5f, M}}, false);
    curmatrix.expnames = {"E\t0", "E\r\n1"};
    genecopychoices c;
    c.header = c.useddata = 1;
    genelistrow r{"G0", "d", 0, 0, 0, 0, -1};
    // Each character is replaced by one blank, so the "\r\n" in the second name leaves two.
    EXPECT_EQ(genelisttext(c, {r}, false, "", 0), "E 0(Used)\tE  1(Used)\n1.500000\tNA\n");
}

TEST(ClusterGeneList, CopyRefusesAChangedSolution) {
    datasettings keep;
    dataset d({{1, 2}, {3, 4}}, false);
    clusterworld w(d, 2);
    w.indi->groups[0].addobject(0);
    w.indi->groups[0].addobject(1);
    chipinfoservices.copytoclipboard = copyclustergenelist;
    genelistservices.choosecopyformat = [](genecopychoices* c) {
        c->genename = 1;
        return true;
    };
    // One row is returned for a group that holds two genes, and this mismatch makes the copy
    // refuse.
    genelistservices.currentgenelist = [] { return std::vector<genelistrow>{{"G0", "", 0, 0, 0, 0, -1}}; };
    w.indi->info(0)->copytoclipboard();
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0], "Solution changed during operation.\nPlease retry.");

    std::string copied;
    // The lambda captures nothing, so it reaches the local string through a static pointer.
    static std::string* sink;
    sink = &copied;
    settxt2clipboardfunc([](const char* t) { *sink = t; });
    genelistservices.currentgenelist = [] {
        // Now the rows match the group's genes 0 and 1, and the copy goes through with the format
        // chosen earlier.
        return std::vector<genelistrow>{{"G0", "", 0, 0, 0, 0, -1}, {"G1", "", 0, 0, 0, 1, -1}};
    };
    w.indi->info(0)->setname("C7");
    w.indi->info(0)->copytoclipboard();
    EXPECT_EQ(copied, "G0\nG1\n");
    // "G0\nG1\n" is 6 characters, so the size printed leaves out the terminating zero.
    EXPECT_TRUE(w.host.printed("Clipboard size 6 bytes.\n", 0x7F00));
    EXPECT_EQ(w.host.messages.back(), "Genes in cluster C7 copied to Clipboard.");
    resetgenelistservices();
    resetchipinfoservices();
}

}  // namespace
