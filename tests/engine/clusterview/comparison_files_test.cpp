// How classifications enter and leave the comparison: project sections,
// ".gsc" and ".zmc" files, GeneSpring XML files and clipboard lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/kvstring.h"
#include "engine/stats/color_scheme.h"
#include "tests/support/model_host.h"
#include "tests/support/scheme_testkit.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

using groups = std::vector<std::vector<int32_t>>;

// Builds the gene names of the test data as well as the expected cluster names.
std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// Lists the genes of a column cluster by cluster. A cluster is a run of rows in genes, from first
// over size rows, so the order of the rows inside it counts in a comparison too.
groups members(const classstr& s) {
    groups m;
    for (const comparecluster& cl : s.clusters) {
        m.emplace_back();
        for (int32_t r = cl.first; r < cl.first + cl.size; ++r) m.back().push_back(s.genes[size_t(r)].gene);
    }
    return m;
}

std::vector<std::string> clusternames(const classstr& s) { return s.clusternames; }

// Six genes with one comparison over them. Tests write gene numbers 0 to 5 in the order of the
// names below.
class ComparisonFiles : public ::testing::Test {
protected:
    schemehost host;
    // "TFIIIC tau" has a space in its name, so every format has to split at tabs or line ends and
    // not at spaces.
    genes data{names({"YAL001", "YAL002", "YAL003", "TFIIIC tau", "YBR010", "YBR011"})};
    tempfolder folder;
    // The first number is the gene count. It has to match the data above, because each
    // classification holds one entry per gene.
    GraphComperator c{6, 955, 600};

    // Entry g of v is the cluster of gene g, and the value given as unclassified marks the
    // outliers. The tests use 9, which is no cluster of theirs. Returns the slot of the new
    // column.
    int32_t add(const std::vector<uint32_t>& v, uint32_t unclassified, const char* name) {
        return c.AddClassification(v.data(), unclassified, uint32_t(v.size()), false, name, true,
                                   GraphComperator::noslot, nullptr, GraphComperator::unknownquality, nullptr);
    }
    std::string saved() {
        const std::string path = folder.path() + "/project.zmp";
        FILE* f = std::fopen(path.c_str(), "wb");
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. The file
        // is closed in either case.
        EXPECT_TRUE(c.SaveSection(f));
        // Closing flushes the text; reading the file before that could miss its end.
        std::fclose(f);
        return readwhole(path);
    }
    // Loads `text` as a project into a fresh comparison.
    std::unique_ptr<GraphComperator> load(const std::string& text, bool* failed) {
        const std::string path = folder.write("load.zmp", text);
        auto d = std::make_unique<GraphComperator>(6, 955, 600);
        FILE* f = std::fopen(path.c_str(), "rb");
        // LoadSection returns true for a damaged section, the reverse of SaveSection, which
        // returns true when it worked.
        KvString buffer;
        *failed = d->LoadSection(f, buffer);
        std::fclose(f);
        return d;
    }
};

TEST_F(ComparisonFiles, AProjectSectionRoundTripKeepsClustersNamesAndPlaces) {
    // Gives the clusters {1, 4} and {0, 2, 5} and the outlier {3}, so the saved rows run through
    // genes 1, 4, 0, 2, 5, 3.
    ASSERT_EQ(add({1, 0, 1, 9, 0, 1}, 9, "first"), 0);
    ASSERT_EQ(add({0, 0, 0, 1, 1, 1}, 9, "second"), 1);
    c.SetClusterName(0, 0, "zero");
    // Cluster 2 is the outlier cluster. The tab in its name would break a tab-separated line, and
    // it comes back as a space.
    c.SetClusterName(0, 2, "lost tab\there");
    // A place and a quality that no default would give. The place has to survive the round trip,
    // while the quality is unknown after loading.
    c.slots[0].clusters[1].y = 700;
    c.slots[0].quality = 12.5;
    const std::string text = saved();
    EXPECT_NE(text.find("curnbrofclass=2"), std::string::npos);
    // Row 0 holds gene 1 of cluster 0. Row 5 holds gene 3 with cluster number 6, the gene count,
    // which no real cluster can have because real ones end at 5.
    EXPECT_NE(text.find("0=1 0 0"), std::string::npos) << "gene 1 in cluster 0 first";
    EXPECT_NE(text.find("5=3 6 0"), std::string::npos) << "the outlier cluster is written as the gene count";

    bool failed = true;
    auto d = load(text, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(d->displayed, 2);
    // The second column has no outlier, so both kinds of column are compared.
    for (int32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(members(d->At(p)), members(c.At(p))) << p;
        EXPECT_EQ(d->At(p).name, c.At(p).name);
        EXPECT_EQ(d->At(p).diskbased, 1);
        EXPECT_FALSE(d->At(p).qualityknown());
        for (size_t k = 0; k < c.At(p).clusters.size(); ++k) {
            EXPECT_EQ(d->At(p).clusters[k].y, c.At(p).clusters[k].y) << p << "/" << k;
            EXPECT_EQ(bool(d->At(p).clusters[k].outlier), bool(c.At(p).clusters[k].outlier));
        }
    }
    // The middle name was not set and stays empty, so names are kept by cluster and do not move
    // up.
    EXPECT_EQ(clusternames(d->At(0)), names({"zero", "", "lost tab here"}));

    // An empty comparison loads to an empty one.
    c.RemoveAll();
    auto e = load(saved(), &failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(e->displayed, 0);
}

TEST_F(ComparisonFiles, ADamagedSectionAddsNoColumn) {
    // Gene g stands in row g here, so the text "1=1 0 0" is row 1 with gene 1 in cluster 0. Most
    // cases below damage this row.
    ASSERT_EQ(add({0, 0, 1, 1, 2, 2}, 9, "good"), 0);
    const std::string good = saved();
    // Fails when the text to replace is not found. Otherwise a change of the format would leave
    // the section whole and a case would test nothing.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // The values sit just past the limits. Gene 6 is the first beyond 0..5, and cluster 7 the
    // first beyond 6, the outlier mark. Gene 0 in row 1 repeats row 0. A column section that is
    // missing altogether is no failure: it gives neither a message nor a column.
    const struct {
        const char* what;
        std::string text;
        bool message;
    } cases[] = {
        {"a header section without its end", replaced("</ClassCompare>", "</Other>"), true},
        {"no count", replaced("curnbrofclass=1", "count=1"), true},
        {"a gene twice", replaced("1=1 0 0", "1=0 0 0"), true},
        {"a gene beyond the count", replaced("1=1 0 0", "1=6 0 0"), true},
        {"a cluster beyond the count", replaced("1=1 0 0", "1=1 7 0"), true},
        {"a missing item", replaced("1=1 0 0", ""), true},
        {"a missing column section", replaced("<ClassComp0>", "<ClassCompX>"), false},
    };
    for (const auto& k : cases) {
        // Cleared for each case, so a message from an earlier one cannot satisfy the check.
        host.messages.clear();
        bool failed = false;
        auto d = load(k.text, &failed);
        EXPECT_EQ(failed, k.message) << k.what;
        EXPECT_EQ(host.shown("Missing classification parameters"), k.message) << k.what;
        // Nothing is kept from a damaged section, not even the rows read before the fault.
        EXPECT_EQ(d->displayed, 0) << k.what;
    }
}

// A project saved while no comparison existed holds no comparison section
// at all: it loads without a message and with no column.
TEST_F(ComparisonFiles, AnAbsentSectionIsNoDamage) {
    // Tries an empty file and one with a foreign section. In the first damaged case above the
    // comparison's opening tag is there and its end is missing; here there is no tag at all.
    for (const std::string& text : {std::string(), std::string("<Other>\r\nk=1\r\n</Other>\r\n")}) {
        host.messages.clear();
        bool failed = true;
        auto d = load(text, &failed);
        EXPECT_FALSE(failed) << text;
        EXPECT_FALSE(host.shown("Missing classification parameters")) << text;
        EXPECT_EQ(d->displayed, 0) << text;
    }
}

TEST_F(ComparisonFiles, GeneSpringAndClassificationFilesHaveExactLines) {
    // Clusters {1, 4} and {0, 2}, with genes 3 and 5 as outliers.
    ASSERT_EQ(add({1, 0, 1, 9, 0, 9}, 9, "col"), 0);
    c.SetClusterName(0, 1, "named");
    const std::string gsc = folder.path() + "/out.gsc";
    ASSERT_TRUE(c.WriteGeneSpringFile(0, gsc.c_str()));
    // Lines follow the clusters and not the gene order. The outliers are left out of this format.
    EXPECT_EQ(readwhole(gsc), "YAL002\tZM 00\nYBR010\tZM 00\nYAL001\tZM 01\nYAL003\tZM 01\n");
    const std::string zmc = folder.path() + "/out.zmc";
    ASSERT_TRUE(c.WriteSchemeFile(0, zmc.c_str()));
    // Here the outliers are written, under the number after the last cluster (2) and with 1 in the
    // fourth field. The label is "Size 2" for a cluster without a name, and the name with the size
    // in brackets otherwise.
    EXPECT_EQ(readwhole(zmc),
              "YAL002\t0\t1.0\t0\tSize 2\nYBR010\t0\t1.0\t0\tSize 2\n"
              "YAL001\t1\t1.0\t0\tnamed (size 2)\nYAL003\t1\t1.0\t0\tnamed (size 2)\n"
              "TFIIIC tau\t2\t1.0\t1\tUnclassified\nYBR011\t2\t1.0\t1\tUnclassified\n");
    EXPECT_EQ(c.GroupListText(0),
              ">>Size 2\nYAL002\nYBR010\n>>named (size 2)\nYAL001\nYAL003\n>>Unclassified\nTFIIIC tau\nYBR011\n");

    // A failed save says so and keeps the old file.
    host.savepaths.push_back(folder.path() + "/missing/out.zmc");
    // SaveScheme takes the selected column and asks the host for a path, which here lies in a
    // folder that does not exist.
    c.selectedslot = 0;
    c.SaveScheme();
    EXPECT_TRUE(host.shown("Can't open " + folder.path() + "/missing/out.zmc for writing."));
    EXPECT_EQ(host.savepresets.back(), "*.zmc;*.txt|zmc");
}

TEST(ComparisonGeneSpring, ClusterIndicesAbove99HaveThreeDigits) {
    schemehost host;
    std::vector<std::string> n;
    // Gene i is alone in cluster i, which gives the indices 0 to 101. The mark 999 passed below
    // matches no gene, so there are no outliers.
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 102; ++i) {
        n.push_back("G" + std::to_string(i));
        v.push_back(i);
    }
    genes data(n);
    tempfolder folder;
    GraphComperator c(102, 955, 600);
    ASSERT_EQ(c.AddClassification(v.data(), 999, 102, false, "many", true, GraphComperator::noslot, nullptr,
                                  GraphComperator::unknownquality, nullptr),
              0);
    const std::string gsc = folder.path() + "/many.gsc";
    ASSERT_TRUE(c.WriteGeneSpringFile(0, gsc.c_str()));
    const std::string text = readwhole(gsc);
    // Two digits are the least width: 9 is padded to 09, while 101 is written in full and not cut.
    EXPECT_NE(text.find("G9\tZM 09\n"), std::string::npos);
    EXPECT_NE(text.find("G101\tZM 101\n"), std::string::npos);
}

TEST_F(ComparisonFiles, GroupListsAreParsedByTheirRules) {
    // The third text shows most rules: group A has no gene and gives way to B, a tab separates two
    // genes on one line, and a bare ">>" becomes "No Name". In the fourth a repeated gene counts
    // once, and the genes under "Unclassified" join the unassigned ones, which take that name.
    const struct {
        const char* text;
        bool added;
        groups clusters;                   // by gene; the unassigned genes last
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {"YAL001\n>>A\nYAL002\n", false, {}, {}, "Error : The first line of the data in clipboard must be "
                                                 "'>>NAMEOFTHEGROUP' followed by a list genes (One ORF per line)."},
        {">>A\nnothing\n", false, {}, {}, "No valid data in clipboard."},
        {">>A\r\n>>B\r\nYAL001\tYAL002\r\n>>\nYBR010\n", true, {{0, 1}, {4}, {2, 3, 5}},
         {"B", "No Name", ""}, nullptr},
        {">>A\nYAL001\nYAL001\n>>Unclassified\nYAL003\n", true, {{0}, {1, 2, 3, 4, 5}}, {"A", "Unclassified"},
         nullptr},
        {">>A\nTFIIIC tau\n", true, {{3}, {0, 1, 2, 4, 5}}, {"A", ""}, nullptr},
    };
    for (const auto& k : cases) {
        host.messages.clear();
        // Each case starts from no column, so At(0) is the one it added.
        c.RemoveAll();
        EXPECT_EQ(c.AddFromGroupList(k.text, "list", false, nullptr), k.added) << k.text;
        if (k.message) {
            EXPECT_TRUE(host.shown(k.message)) << k.text;
        }
        // A refused text must leave the comparison empty; there is no column to look at further.
        if (!k.added) {
            EXPECT_EQ(c.displayed, 0);
            continue;
        }
        ASSERT_EQ(c.displayed, 1);
        EXPECT_EQ(members(c.At(0)), k.clusters) << k.text;
        EXPECT_EQ(clusternames(c.At(0)), k.names) << k.text;
        EXPECT_TRUE(c.At(0).clusters.back().outlier) << k.text;
    }
}

TEST_F(ComparisonFiles, EmptyGroupLinesRenameTheOpenGroup) {
    std::string text;
    // G0 gets a gene and closes as a group of its own. The 255 lines G1 to G255 then follow
    // without a gene between them.
    for (int32_t g = 0; g < 256; ++g) text += ">>G" + std::to_string(g) + "\n" + (g == 0 ? "YAL001\n" : "");
    text += "YAL002\n";
    // 255 group lines in a row with no gene between them: one group, named
    // by the last line.
    EXPECT_TRUE(c.AddFromGroupList(text.c_str(), "big", false, nullptr));
    // 256 group lines end as two groups plus the unassigned genes. If every line opened a group,
    // the number of clusters would exceed the six genes.
    EXPECT_EQ(clusternames(c.At(0)), names({"G0", "G255", ""}));
}

TEST_F(ComparisonFiles, ClassificationFilesKeyNamesByGroupNumber) {
    // Apart from plain lines the file holds a comment, a gene that is not in the data, a group
    // number that is too large, a line flagged 1 as unclassified, a line without a tab and one
    // with an empty name.
    const std::string path = folder.write("groups.zmc",
                                          "; a comment\n"
                                          "YAL001\t5\t1.0\t0\tfive\n"
                                          "YAL002\t2\t1.0\t0\ttwo\r\n"
                                          "YAL003\t5\t1.0\t0\tfive again\n"
                                          "unknown\t3\t1.0\t0\tthree\n"
                                          "YBR010\t200001\t1.0\t0\ttoo big\n"
                                          "TFIIIC tau\t2\t1.0\t1\tUnclassified\n"
                                          "no tab here\n"
                                          "YBR011\t7\t1.0\t0\t\n");
    // Returns 1 when a column was added and -1 when the file could not be used.
    EXPECT_EQ(c.ReadSchemeFile(path.c_str(), nullptr), 1);
    EXPECT_TRUE(host.printed("Reading zmc classification in " + path + ".\n", 0x7F007F));
    ASSERT_EQ(c.displayed, 1);
    const classstr& s = c.At(0);
    EXPECT_EQ(s.name, "groups.zmc");
    EXPECT_EQ(s.diskbased, 1);
    // Groups are sorted by number, so 2 comes before 5 although 5 is met first. Gene 3 is flagged
    // unclassified and ends among the outliers in spite of its number 2, as does gene 4 with the
    // number that is too large.
    EXPECT_EQ(members(s), (groups{{1}, {0, 2}, {5}, {3, 4}}));
    // The first name of a group holds, so "five again" is ignored. Group 7 has an empty name and
    // gets a made-up one.
    EXPECT_EQ(clusternames(s), names({"two", "five", "Cluster 4", ""}));
    EXPECT_TRUE(s.clusters[3].outlier);

    EXPECT_EQ(c.ReadSchemeFile((folder.path() + "/none.zmc").c_str(), nullptr), -1);
    EXPECT_TRUE(host.shown("Can't open " + folder.path() + "/none.zmc for reading."));
}

TEST_F(ComparisonFiles, GeneSpringXmlFilesBecomeGroupLists) {
    const std::string path = folder.write("classes.xml",
                                          "<Header>\n<Name>Cell cycle</Name>\n</Header>\n"
                                          "<Classes>\n"
                                          "<Class name=\"early\">\n<Gene name=\"YAL001\"/>\n<Gene name=\"YAL003\"/>\n"
                                          "</Class>\n<Class name=\"late\">\n<Gene name=\"YBR011\"/>\n</Class>\n"
                                          "</Classes>\n");
    EXPECT_EQ(c.ReadSchemeFile(path.c_str(), nullptr), 1);
    ASSERT_EQ(c.displayed, 1);
    EXPECT_EQ(c.At(0).name, "Cell cycle");
    EXPECT_EQ(c.At(0).diskbased, 1);
    // Genes that no class mentions (1, 3 and 4) form the last cluster, which has no name.
    EXPECT_EQ(members(c.At(0)), (groups{{0, 2}, {5}, {1, 3, 4}}));
    EXPECT_EQ(clusternames(c.At(0)), names({"early", "late", ""}));

    // Well formed as far as it goes, but without a Classes section, so it yields -1, a printed
    // line and a message.
    const std::string bad = folder.write("bad.xml", "<Header>\n</Header>\n");
    EXPECT_EQ(c.ReadSchemeFile(bad.c_str(), nullptr), -1);
    EXPECT_TRUE(host.printed("Classes section not found.\n", 0x00007F));
    // Both refusals below end with this sentence.
    const std::string reads = "Open Scheme reads Zelmarinth coloring schemes (.zmc) and GeneSpring classifications in "
                              "XML (.xml, .txt).";
    EXPECT_TRUE(host.shown("Invalid file " + bad + "\n" + reads));
    // A list the program wrote for GeneSpring is named as what it is.
    const std::string gsc = folder.write("list.gsc", "YAL001\tZM 00\nYAL003\tZM 01\n");
    EXPECT_EQ(c.ReadSchemeFile(gsc.c_str(), nullptr), -1);
    EXPECT_TRUE(host.shown("Invalid file " + gsc +
                           "\nIt is a classification list for GeneSpring (a gene and its class on each line, as "
                           "\"Save GSC\" writes it).\n" + reads));
    // Still the one column from the good file: neither refused file added anything.
    EXPECT_EQ(c.displayed, 1);
}

TEST_F(ComparisonFiles, PastedGeneListsMarkTheirGenes) {
    // This hook is global and is cleared at the end of the test.
    setcolschemetoclip([] { return int32_t(1); });
    const struct {
        const char* clipboard;
        bool added;
        const char* message;
    } cases[] = {
        {"nothing\tnone", false, "No valid data in clipboard."},
        {"YAL001\nYAL002\nYAL003\nTFIIIC tau\nYBR010\nYBR011\n", false, "All genes present in clipboard.\nNo work done."},
        {"YAL002\r\nYAL002\tYBR011", true, nullptr},
    };
    for (const auto& k : cases) {
        host.messages.clear();
        host.clipboard = k.clipboard;
        // The answer to the question for a name; it becomes the name of the column.
        host.textanswers = {"marked"};
        c.RemoveAll();
        EXPECT_EQ(c.PasteFromClipboard(nullptr), k.added) << k.clipboard;
        if (k.message) {
            EXPECT_TRUE(host.shown(k.message)) << k.clipboard;
        }
    }
    // The good case is the last one, so its column is still there after the loop.
    ASSERT_EQ(c.displayed, 1);
    // Gene 1 is on the clipboard twice and is marked once, which also explains the count of 2
    // below. The unmarked genes come first.
    EXPECT_EQ(members(c.At(0)), (groups{{0, 2, 3, 4}, {1, 5}}));
    EXPECT_EQ(clusternames(c.At(0)), names({"Other genes", "Marked genes"}));
    EXPECT_EQ(c.At(0).name, "marked");
    EXPECT_TRUE(host.printed("Compatible genes in clipboard : 2\n", 0x1000000));

    // A clipboard that fills the buffer is refused, never searched cut.
    host.clipboard = std::string(1000000, 'x');
    host.messages.clear();
    EXPECT_FALSE(c.PasteFromClipboard(nullptr));
    EXPECT_TRUE(host.shown("Too many or no data in clipboard"));
    setcolschemetoclip(nullptr);
}

}  // namespace
