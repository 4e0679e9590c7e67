/*
 * Checks that the first line of a file is enough to tell the program's own saved outputs from
 * datasets, and that the kind found selects the text refusing to load it. Lines that nearly match
 * a saved format matter most here, since a wrong match would turn away a real dataset.
 */
#include "engine/data/own_output_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first lines the program's writers produce, and dataset headers that
// must stay datasets.
TEST(OwnOutputKind, TellsEachWrittenFileByItsFirstLine) {
    // A "Cluster" column alone does not make a result table: "InDistance" and the rest must
    // follow. "G1\t2\t1.5\t0" has the four fields of a coloring scheme line but 1.5 where those
    // have 1.0, so it stays a dataset. Two fields make a GeneSpring list when a tab parts them,
    // not a comma. A trailing "\r" does not disturb the match.
    const struct {
        const char* line;
        ownoutput kind;
    } cases[] = {
        {"GROUP by Zelmarinth - Zelmarinth clustering result,Prob,ORF,DESCRIPTION,\"Norm(0h)\"", ownoutput::resulttable},
        {"Name\tDescription\tCluster\tInDistance\tOutDistance\tFit(%)\tSelected\t0h(Raw)", ownoutput::resulttext},
        {"Name,Description,Cluster,InDistance,OutDistance,Fit(%),Selected\r", ownoutput::resulttext},
        {"G2063\t0\t1.0\t0\tlate rise", ownoutput::coloringscheme},
        {"G2063\t6\t1.0\t1\tUnclassified", ownoutput::coloringscheme},
        {"G2063\t3\t1.0\t0", ownoutput::coloringscheme},
        {"G2063\tZM 00", ownoutput::genespringlist},
        {"G2063\tlate rise", ownoutput::genespringlist},
        {"<ExperimentTree>", ownoutput::experimenttree},
        {"<ProjectNotes>\r", ownoutput::project},
        {"<FileParam>", ownoutput::project},
        // Datasets: a name, a description and experiments.
        {"Time,Description,0h,1h,2h", ownoutput::none},
        {"Name\tDescription\t0h(Used)\t1h(Used)", ownoutput::none},
        {"ORF\tDescription\tA\tB", ownoutput::none},
        {"Name\tDescription\tCluster\tB", ownoutput::none},
        {"G1\t2\t1.5\t0", ownoutput::none},
        {"a,b", ownoutput::none},
        {"", ownoutput::none},
    };
    for (const auto& c : cases) EXPECT_EQ(ownoutputkind(c.line), c.kind) << c.line;
}

TEST(OwnOutputKind, TheRefusalNamesThePathWhatItIsAndWhereItOpens) {
    EXPECT_EQ(notadatasetreason(ownoutput::coloringscheme, "/d/x.zmc"),
              "/d/x.zmc is a coloring scheme (.zmc) that Zelmarinth saved, not a dataset. Open it with \"Open "
              "Scheme\" in the classification comparison window.");
    EXPECT_EQ(notadatasetreason(ownoutput::genespringlist, "x.gsc"),
              "x.gsc is a classification list for GeneSpring (a gene and its class on each line, as \"Save GSC\" "
              "writes it), not a dataset.");
    // A dataset gives an empty reason, so the text itself tells whether there is a refusal.
    EXPECT_EQ(notadatasetreason(ownoutput::none, "x.csv"), "");
}

}  // namespace
