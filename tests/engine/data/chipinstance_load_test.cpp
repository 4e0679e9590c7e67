/*
 * Checks how a chip instance fills the global matrix from dataset files, project files, the
 * clipboard and the random generator. Each test sets run settings and host hooks, calls a load,
 * then compares the genes in curmatrix, the settings the load changed and the dialogs the test
 * host recorded. Settings, matrix and hooks are globals outside the instance, so what a test sets
 * before the load is part of its input. Dataset files take their run parameters from the parameter
 * file, unless paramsreadforload says that this was done, while projects get theirs through the
 * readprojectparams hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/core/engine_random.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/data/chipinstance.h"
#include "engine/data/dataset_reader.h"

namespace {

using zm_model_test::chiphost;
using zm_model_test::fixture;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// Members are built in this order and destroyed in reverse, so the host is there before the
// instance and outlives it.
struct ChipLoad : ::testing::Test {
    chiphost host;
    chipinstance inst;
    tempfolder dir;

    // The count comes from the instance but the genes from the global matrix, so this holds only
    // for the instance loaded last.
    std::vector<std::string> names() const {
        std::vector<std::string> r;
        for (uint32_t i = 0; i < inst.nbrobj; ++i) r.emplace_back(curmatrix.objdata[i]->name);
        return r;
    }
    // Copies the values, nbrmeasures for each gene, so that a result can still be compared after
    // freedata.
    std::vector<std::vector<float>> data() const {
        std::vector<std::vector<float>> r;
        for (uint32_t i = 0; i < inst.nbrobj; ++i)
            r.emplace_back(curmatrix.objdata[i]->data, curmatrix.objdata[i]->data + curmatrix.nbrmeasures);
        return r;
    }
};

TEST_F(ChipLoad, ADatasetFileIsReadWithTheRunSettingsAndItsResultApplied) {
    runsettings.nbrclusters = 10;
    // Set to 1 beforehand so that the zero expected below can only come from the load.
    autoinitpop = 1;
    inst.paramsreadforload = 1;  // the host's question before the load read them
    ASSERT_TRUE(inst.readfile(fixture("lineend_lf.csv").c_str(), 0, nullptr, 1));
    EXPECT_EQ(inst.nbrobj, 3u);
    EXPECT_EQ(names(), (std::vector<std::string>{"G1", "G2", "G3"}));
    EXPECT_EQ(inst.datafilename, "lineend_lf.csv");
    EXPECT_EQ(inst.datafolder, std::string(ZM_TEST_DATA));
    EXPECT_EQ(inst.rejectedcount, 0u);
    EXPECT_EQ(runsettings.nbrclusters, 3u);  // lowered to the genes read, and said
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The data hold 3 genes: the run makes 3 clusters instead of the 10 asked."});
    EXPECT_EQ(gmixnoisemode, 1);
    EXPECT_EQ(autoinitpop.load(), 0);
    EXPECT_TRUE(host.editors.empty());  // a dataset file: the parameters were read before
    EXPECT_TRUE(inst.clusteringprojectpath.empty());
}

TEST_F(ChipLoad, ADatasetFileLoadedWithoutTheQuestionFirstRunsWithTheParameterFile) {
    // Named on the command line, the file comes without the host's question
    // that reads the parameters: the load reads them itself, once.
    host.files[host.paramfile()] = "PARnbrgroups 2\nPARnoNAs Yes\nPARdisttype Euclidean distance\n";
    runsettings.nbrclusters = 10;
    ASSERT_TRUE(inst.readfile(fixture("three_clusters_36x4.csv").c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(runsettings.nbrclusters, 2u);
    // The file's Yes answers "no NAs", so it is stored the other way round, as 0 for accepting
    // missing values.
    EXPECT_EQ(runsettings.acceptmissing, 0);
    EXPECT_EQ(runsettings.disttype, 2);
    EXPECT_EQ(inst.paramsreadforload, 0);

    // After the question has read them the load does not read them again.
    inst.paramsreadforload = 1;
    // The file now asks for 4 clusters while the settings hold 2, so a second reading would show
    // in the count below.
    host.files[host.paramfile()] = "PARnbrgroups 4\n";
    ASSERT_TRUE(inst.readfile(fixture("three_clusters_36x4.csv").c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(runsettings.nbrclusters, 2u);
    // The load uses the flag up: it has to be set again before each load whose parameters have
    // already been read.
    EXPECT_EQ(inst.paramsreadforload, 0);
}

TEST_F(ChipLoad, ClassMarkerModeOrTheFirstLinkModeInitialiseAtOnce) {
    // The same file leaves autoinitpop at 0 in the first test, so the 1 expected below comes from
    // these modes.
    gslinkmode = 0;
    classmarkermode = 1;
    ASSERT_TRUE(inst.readexprdata(fixture("lineend_lf.csv").c_str(), nullptr, datasetfile));
    EXPECT_EQ(autoinitpop.load(), 1);
    classmarkermode = 0;
}

TEST_F(ChipLoad, RejectionsAreCountedAndTheSettingsReachTheReader) {
    runsettings.acceptmissing = 0;
    inst.paramsreadforload = 1;  // the host's question before the load read them
    ASSERT_TRUE(inst.readfile(fixture("reject1_empty_value.csv").c_str(), 0, nullptr, 1));
    EXPECT_EQ(inst.rejectedcount, 2u);
    // A comma behind the last experiment is no value field.
    EXPECT_EQ(names(), (std::vector<std::string>{"keep", "extra"}));
    EXPECT_EQ(host.messages.size(), 1u);  // the rejection warning
}

TEST_F(ChipLoad, AFailedReadSaysWhyInOneDialogAndReleasesEverything) {
    runsettings.nbrclusters = 2;
    // A good load comes first, so that the failing one has genes to release.
    ASSERT_TRUE(inst.readfile(fixture("lineend_lf.csv").c_str(), 0, nullptr, 1));
    // A lambda without captures can reach only static variables, and a static keeps its value
    // between runs, hence the separate reset.
    static int released = 0;
    released = 0;
    // Installed after the good load, so both calls counted below come from the failing one.
    chipservices.releaseprepared = [](chipinstance*, int32_t) { ++released; };
    const std::string missing = dir.path() + "/absent.csv";
    EXPECT_FALSE(inst.readfile(missing.c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Can't open " + missing + " on reading."}))
        << "the reader's dialog says it all";
    EXPECT_EQ(inst.nbrobj, 0u);
    EXPECT_EQ(curmatrix.objdata[0], nullptr);
    EXPECT_EQ(released, 2);
    // The name of the file that failed replaces the earlier one, although no data are held.
    EXPECT_EQ(inst.datafilename, "absent.csv");
}

TEST_F(ChipLoad, ARefusedDatasetNamesItsReasonInItsOneDialog) {
    std::string wide = "ORF,Description";
    // Columns E0 to E511 are 512 measures, one more than the maximum of 511.
    for (int j = 0; j < 512; ++j) wide += ",E" + std::to_string(j);
    wide += "\ng,d";
    for (int j = 0; j < 512; ++j) wide += "," + std::to_string(j);
    struct refusal {
        std::string path, dialog;
    };
    // The UTF-16 text is built with its length of 10, since a plain literal would end at the first
    // zero byte. In the last case five genes are rejected: the dialog gives the first three
    // reasons and counts the other two.
    const std::vector<refusal> cases = {
        {dir.write("wide.csv", wide + "\n"), "Invalid data format.\nThere are more measures than the maximum of 511."},
        {dir.path(), "Invalid data format.\n" + dir.path() + " is a folder, not a dataset file."},
        {dir.write("utf16.csv", std::string("\xFF\xFEO\0R\0F\0\n\0", 10)),
         "Invalid data format.\nThe file holds UTF-16 text: save it as 8-bit text (UTF-8)."},
        {dir.write("two.csv", "ORF,Description\ng,d\n"), "Invalid data format."},
        // Every gene rejected: the log lists them, one dialog says it with
        // the first reasons (a run without a window shows no log).
        {dir.write("flat.csv", "ORF,Description,A,B,C\ng,d,1,1,1\nh,d,2,2,2\n"),
         "No valid data found in the file.\nRejected: g Flat profile.\nRejected: h Flat profile."},
        {dir.write("many.csv", "ORF,Description,A,B,C\ng,d,1,1,1\nh,d,2,2,2\ni,d,1,2\nj,d,3,3,3\nk,d,4,4,4\n"),
         "No valid data found in the file.\nRejected: g Flat profile.\nRejected: h Flat profile.\nRejected: i "
         "Incomplete data.\n(and 2 more)"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.path);
        // The messages pile up in the host, so without this each case would also see the dialogs
        // of those before it.
        host.messages.clear();
        EXPECT_FALSE(inst.readfile(c.path.c_str(), 0, nullptr, 1));
        EXPECT_EQ(host.messages, std::vector<std::string>{c.dialog});
        EXPECT_EQ(inst.nbrobj, 0u);
    }
}

TEST_F(ChipLoad, ADatasetFileDropsAnImportedClassificationFirst) {
    // A one-gene list that names none of the file's genes: had it been applied to the rows, G1 to
    // G3 could not all have been kept.
    curmatrix.gsclassif[0].genename = copytext("other");
    curmatrix.nbrgsclassif = 1;
    ASSERT_TRUE(inst.readfile(fixture("lineend_lf.csv").c_str(), 0, nullptr, 1));
    EXPECT_EQ(curmatrix.nbrgsclassif, 0u);
    EXPECT_EQ(inst.rejectedcount, 0u);
}

TEST_F(ChipLoad, AProjectIsReadFromItsRawDataWithItsOwnParameters) {
    // The upper-case ending must be recognised as a project just like the lower-case one.
    const std::string zmg = dir.write("run.ZMG", readwhole(fixture("project_rawdata.zmg")));
    // Static because the hook is a lambda without captures and has no other way to hand out its
    // argument.
    static std::string asked;
    chipservices.readprojectparams = [](chipinstance*, const char* p) {
        asked = p;
        runsettings.disttype = 1;
        return true;
    };
    // Switched on so that the zero expected after the load shows that a project load turns it off.
    classmarkermode = 1;
    ASSERT_TRUE(inst.readfile(zmg.c_str(), 0, nullptr, 1));
    EXPECT_EQ(asked, zmg);
    EXPECT_EQ(inst.clusteringprojectpath, zmg);
    EXPECT_EQ(classmarkermode.load(), 0);
    EXPECT_STREQ(inst.runtitle(), "Ca");
    EXPECT_EQ(names(), (std::vector<std::string>{"p1", "p2"}));
    // Guards the index below: with fewer than four entries the unsigned subtraction would wrap
    // round.
    ASSERT_GE(host.props.size(), 4u);
    const auto& restored = host.props[host.props.size() - 4];
    EXPECT_EQ(restored.first, (std::vector<int32_t>{4, -1, -1, -1, -1, 0, 16}));
    EXPECT_EQ(restored.second, "Interface/ClassCompWin.htm");
    EXPECT_EQ(host.props.back().first, (std::vector<int32_t>{7, 399, 279, 399, 279, 0, 0}));
    EXPECT_TRUE(host.editors.empty());
}

// A project whose run parameters are missing or out of range is refused
// with the one message that says so: no editor or question follows it.
TEST_F(ChipLoad, AProjectWhoseRunParametersAreRefusedIsNotLoaded) {
    const std::string zmg = dir.write("run.zmg", readwhole(fixture("project_rawdata.zmg")));
    // A usable parameter file is at hand, and still the project must be refused rather than run
    // with settings that are not its own.
    host.files[host.paramfile()] = "PARdisttype Euclidean distance\n";
    // Without a project reader nothing can read them.
    EXPECT_FALSE(inst.readfile(zmg.c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Missing run parameters\n" + zmg});
    // The reader's own refusal is the only message.
    host.messages.clear();
    // Shows its own message before returning false, so the load must add no second one.
    chipservices.readprojectparams = [](chipinstance*, const char*) {
        showmsg(-1, "Run parameter out of range");
        return false;
    };
    EXPECT_FALSE(inst.readfile(zmg.c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Run parameter out of range"});
    EXPECT_TRUE(host.editors.empty());
    EXPECT_EQ(inst.nbrobj, 0u);
}

TEST_F(ChipLoad, AProjectLoadIsMarkedOnThePopulation) {
    // The load marks the population passed to it, where the other project tests pass null.
    zm_model_test::testpopulation p;
    const std::string zmg = dir.write("run.zmg", readwhole(fixture("project_rawdata.zmg")));
    chipservices.readprojectparams = [](chipinstance*, const char*) { return true; };
    ASSERT_TRUE(inst.readfile(zmg.c_str(), 0, p.pop.get(), 1));
    EXPECT_EQ(p.pop->restorepending, 2);
}

// A project asking for more clusters than its data hold genes runs with one
// cluster per gene, and says so.
TEST_F(ChipLoad, AProjectAskingMoreClustersThanGenesSaysWhatTheRunMakes) {
    zm_model_test::testpopulation p;
    const std::string zmg = dir.write("run.zmg", readwhole(fixture("project_rawdata.zmg")));
    chipservices.readprojectparams = [](chipinstance*, const char*) {
        // The hook asks for 40 clusters before the genes are counted, so the limit of 2 has to be
        // applied after the rows are read.
        runsettings.nbrclusters = 40;
        return true;
    };
    ASSERT_TRUE(inst.readfile(zmg.c_str(), 0, p.pop.get(), 1));
    EXPECT_EQ(runsettings.nbrclusters, 2u);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The data hold 2 genes: the run makes 2 clusters instead of the 40 asked."});
}

TEST_F(ChipLoad, ASavedDatasetIsReadAsAProjectAndReadsTheParameterFile) {
    // The content is that of the project fixture and only the ending differs. That alone makes the
    // load use the parameter file and leave the project path empty.
    const std::string zms = dir.write("saved.zms", readwhole(fixture("project_rawdata.zmg")));
    // Equal to the number of genes in the file, so no message about fewer clusters is due and the
    // list can be expected empty.
    runsettings.nbrclusters = 2;
    ASSERT_TRUE(inst.readfile(zms.c_str(), 0, nullptr, 1));
    EXPECT_TRUE(inst.clusteringprojectpath.empty());
    EXPECT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(inst.nbrobj, 2u);
    // Not a failure path: no message.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ChipLoad, TheClipboardGivesTheSameMatrixAsTheFile) {
    const std::string csv = dir.write("table.csv", "ORF,Description,A,B,C\nG1,first,1,2,4\nG2,second,3,1.5,2\n");
    ASSERT_TRUE(inst.readfile(csv.c_str(), 0, nullptr, 1));
    const auto fromfile = data();
    // Releases the first matrix, so the values compared at the end can only come from the
    // clipboard load; fromfile holds copies.
    inst.freedata();

    // The same table with tabs, CRLF line ends and a decimal comma: 1,5 here has to give the 1.5
    // of the file.
    host.clipboard = "ORF\tDescription\tA\tB\tC\r\nG1\tfirst\t1\t2\t4\r\nG2\tsecond\t3\t1,5\t2\r\n";
    // The call returns the address of a path as an integer, with 0 for no data, and that path is
    // loaded like any other file.
    const char* path = reinterpret_cast<const char*>(inst.getdatafromclipboard());
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(inst.readfile(path, 0, nullptr, 1));
    EXPECT_EQ(names(), (std::vector<std::string>{"G1", "G2"}));
    EXPECT_EQ(data(), fromfile);
}

TEST_F(ChipLoad, TheClipboardDialogCanCancel) {
    // A false from this hook stops the call before the clipboard is read, as the read count of 0
    // shows.
    chipservices.beforeloadclip = [] { return false; };
    host.clipboard = "a\tb\n1\t2\n";
    EXPECT_EQ(inst.getdatafromclipboard(), 0);
    EXPECT_EQ(host.clipboardreads, 0);
}

TEST_F(ChipLoad, TheRecordModeHandsTheGenesToTheOutsideCaller) {
    // Addresses go in and out as integers. The temporary string behind c_str lives until the whole
    // expression ends, which is long enough for the call.
    auto* ext = reinterpret_cast<extdatatype*>(
        inst.readinstance4ext(reinterpret_cast<intptr_t>(fixture("lineend_lf.csv").c_str())));
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->nbrobj, 3u);
    EXPECT_EQ(ext->nbrmeasures, 4u);
    EXPECT_STREQ(ext->names[1], "G2");
    // Values are indexed by gene, then by measure: a missing value of the third gene reaches the
    // caller as a marker, not as a number.
    EXPECT_EQ(ext->values[2][1], kv_extmissing);
    EXPECT_EQ(ext->values[1][3], 16.0f);
    // The instance keeps no genes after the hand-over; the caller holds the record and gives it
    // back through freedata4ext.
    EXPECT_EQ(inst.nbrobj, 0u);
    inst.freedata4ext(reinterpret_cast<intptr_t>(ext));
    EXPECT_EQ(inst.readinstance4ext(reinterpret_cast<intptr_t>((dir.path() + "/none.csv").c_str())), 0);
}

TEST_F(ChipLoad, RandomDataAreNoiseAndRoundClustersFromTheEngineGenerator) {
    static int cleared = 0;
    cleared = 0;
    chipservices.clearstopcriterion = [] { ++cleared; };
    chipservices.preferredclusters = [] { return int32_t(4); };
    // Fixes the sequence of draws, on which the printed state and the values compared below
    // depend.
    setrandseed(12345);
    ASSERT_TRUE(inst.randinstance(0, nullptr));
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(runsettings.nbrclusters, 4u);
    EXPECT_STREQ(inst.runtitle(), "Pa4");
    EXPECT_EQ(inst.randominstance, 1);
    EXPECT_EQ(inst.dataseed, 12345);
    EXPECT_TRUE(host.printed("Instance seed is 12345.\n", 0x7F7F00));
    // The generator's state after the 1000 noise draws, as a signed number.
    EXPECT_TRUE(host.printed("Random instance -363326807\n", 0));
    // 500 noise genes come first, then 25 clusters of 80 genes: 500 + 25 * 80 = 2500. The 1000
    // noise draws are two for each noise gene.
    ASSERT_EQ(inst.nbrobj, 2500u);
    EXPECT_EQ(curmatrix.nbrmeasures, 2u);
    EXPECT_EQ(curmatrix.expnames, (std::vector<std::string>{"AttrX", "AttrY"}));
    EXPECT_EQ(curmatrix.unitnormactive, 0);
    const objdatatype& g0 = *curmatrix.objdata[0];
    EXPECT_STREQ(g0.name, "Obj 0");
    EXPECT_STREQ(curmatrix.objdata[2499]->description, "Obj 2499");
    // Values from a short script replaying the generator (seed 12345).
    EXPECT_EQ(g0.data[0], 414.0f);
    EXPECT_EQ(g0.data[1], 111.0f);
    EXPECT_EQ(curmatrix.objdata[1]->origdata[0], 205.0f);
    EXPECT_EQ(curmatrix.objdata[499]->origdata[1], 517.0f);
    // Gene 500 is the first cluster member. Its place is not a whole number, unlike the noise, so
    // it is compared with a tolerance.
    EXPECT_NEAR(curmatrix.objdata[500]->data[0], 194.80377853984731, 1e-3);
    EXPECT_NEAR(curmatrix.objdata[500]->data[1], 448.2214745304395, 1e-3);
    EXPECT_EQ(g0.count[1], 1);
    EXPECT_EQ(g0.control, nullptr);
    EXPECT_NE(g0.pcadata, nullptr);
    for (uint32_t i = 0; i < 500; ++i)
        for (uint32_t j = 0; j < 2; ++j) {
            // Noise values lie from 10 to 589, both ends included.
            const float v = curmatrix.objdata[i]->data[j];
            ASSERT_TRUE(v >= 10.0f && v <= 589.0f) << i;
        }
    // Each cluster: 80 genes within its radius of its centre.
    for (uint32_t c = 0; c < 25; ++c) {
        // The limits start the wrong way round, so the first gene of the cluster sets both.
        float x0 = 1e9f, x1 = -1e9f;
        // Cluster 0 covers genes 500 to 579 and cluster 24 covers 2420 to 2499, the last gene.
        for (uint32_t i = 500 + 80 * c; i < 580 + 80 * c; ++i) {
            x0 = std::min(x0, curmatrix.objdata[i]->data[0]);
            x1 = std::max(x1, curmatrix.objdata[i]->data[0]);
        }
        // Two points within a radius of 50 of one centre differ by at most 100 in x; y is not
        // looked at here.
        EXPECT_LT(x1 - x0, 2 * 50.0f) << c;
    }
}

}  // namespace
