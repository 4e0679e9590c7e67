/*
 * Loads GeneSpring exchange files and checks the merged columns, the rejected genes, the
 * classification records and the questions asked before data are replaced. The reader takes the
 * column order from the translation file under a key made from the experiment, or from the order
 * already in curmatrix, and may append a new entry. That file therefore has to be written before
 * read is called. Results arrive in the global curmatrix and in the chip instance, while
 * runsettings, gslinkmode and gsparamsread steer the load. The chip host stands in for the user:
 * it holds prepared answers and records console lines, messages and questions.
 */
#include "engine/data/genespring_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/chip_host.h"
#include "engine/data/chipinstance.h"

namespace {

using zm_model_test::chiphost;
using zm_model_test::fixture;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;
using zm_model_test::testpopulation;

constexpr float M = kv_missing;
// The key line of a translation entry: the experiment name, the attribute names, then the values
// of each of the three columns. Tabs divide the fields and | divides the attributes within a
// field.
const std::string expakey = "Exp A\tTime|Strain\t0|wt\t0|wt\t2|mut";
// One flag for each of the 32 possible attributes; the two that the experiment has are shown.
const std::string allshown = "11" + std::string(30, '0');

struct GeneSpring : ::testing::Test {
    chiphost host;
    chipinstance inst;
    tempfolder dir;
    std::string xlt = host.configfolder() + "/gscolxlt.txt";

    // The link settings are globals that outlive a test, so they are set again here before each
    // one.
    void SetUp() override {
        gsparamsread = 0;
        gslinkmode = 2;
        gslinkmodeatstart = 2;
        // The fixtures hold two or three genes.
        host.files[host.paramfile()] = "PARnbrgroups 2\n";
    }
    // Calls the reader directly. The tests about completing a bare name and about clean-up after a
    // failure go through inst.readfile instead.
    bool read(const std::string& path) { return readgenespringdata(inst, path.c_str()); }
    void translation(const std::string& text) { writefile(xlt, text); }
    static void writefile(const std::string& path, const std::string& text) {
        // Binary mode keeps each line end a single \n, since the tests compare the translation
        // file byte by byte.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The length is the number of columns after merging, not the number in the file.
    std::vector<float> row(const float* v) const { return std::vector<float>(v, v + curmatrix.nbrmeasures); }
};

// Missing values are compared by the mark and the others within 1e-6. The expected list sets the
// length, so actual must hold at least that many values.
void expectvalues(const float* actual, const std::vector<float>& expected) {
    for (size_t j = 0; j < expected.size(); ++j) {
        SCOPED_TRACE(j);
        if (ismissing(expected[j]))
            EXPECT_TRUE(ismissing(actual[j]));
        else
            EXPECT_NEAR(actual[j], expected[j], 1e-6);
    }
}

// ---- the data reader ------------------------------------------------------------------

TEST_F(GeneSpring, TwoColumnsMappedToOneGiveTheMeanOfTheirPresentValues) {
    // The second line gives the target of each file column: columns 0 and 1 go to 0 and column 2
    // goes to 1.
    translation(expakey + "\n0 0 1 \n" + allshown + "\n");
    ASSERT_TRUE(read(fixture("gs_three_columns.txt")));

    EXPECT_TRUE(host.printed("Experiment name: 'Exp A'\n", 0x7F007F));
    EXPECT_TRUE(host.printed("Attribute 0: 'Time', units 'hours'\n", 0));
    EXPECT_TRUE(host.printed("Attribute 1: 'Strain', no units\n", 0));
    EXPECT_TRUE(host.printed("GS-adjustment: number of columns 3 -> 2.\n", 0x7F00));
    EXPECT_TRUE(host.printed("2 profiles received from GeneSpring.\n", 0x17F007F));
    EXPECT_FALSE(host.printed("End of Data.\n"));
    // State 1 follows a look-up that found the entry; an experiment that is not in the file leaves
    // 0.
    EXPECT_EQ(inst.gscolumnorderstate, 1);
    // The instance keeps the column count of the file, while nbrmeasures is the count after
    // merging.
    EXPECT_EQ(inst.gscolumncount, 3u);
    EXPECT_EQ(inst.gsexperimentname, "Exp A");
    EXPECT_EQ(inst.gsdatapath, fixture("gs_three_columns.txt"));
    EXPECT_EQ(inst.nbrobj, 2u);
    EXPECT_EQ(curmatrix.nbrmeasures, 2u);
    EXPECT_EQ(curmatrix.unitnormactive, 0);
    EXPECT_EQ(curmatrix.attrnames, (std::vector<std::string>{"Time", "Strain"}));
    EXPECT_EQ(curmatrix.attrunits, (std::vector<std::string>{"hours", ""}));
    // Attribute values stay listed for the three file columns, whereas expnames has one name for
    // each merged column.
    EXPECT_EQ(curmatrix.attrvalues[1], (std::vector<std::string>{"wt", "wt", "mut"}));
    EXPECT_EQ(curmatrix.expnames, (std::vector<std::string>{"0|wt", "2|mut"}));

    // The file has 1, 3, 4 for G1, which merge to 2 and 4. Less 8/3 they are -0.667 and 1.333, and
    // divided by their length 1.491 they become -0.447 and 0.894. Centring on 3, the mean of the
    // merged values, would give -0.707 and 0.707 instead.
    const objdatatype& g1 = *curmatrix.objdata[0];
    EXPECT_STREQ(g1.name, "G1");
    EXPECT_STREQ(g1.description, "G1");
    EXPECT_EQ(row(g1.origdata), (std::vector<float>{2.0f, 4.0f}));
    EXPECT_EQ(row(g1.control), (std::vector<float>{0.75f, 1.0f}));
    // Centred on the mean of all three values (8/3), then of length one.
    expectvalues(g1.data, {-0.4472136f, 0.8944272f});
    // One present and one missing value mapped together: the present one.
    const objdatatype& g2 = *curmatrix.objdata[1];
    EXPECT_EQ(row(g2.origdata), (std::vector<float>{2.0f, 6.0f}));
    expectvalues(g2.data, {-0.70710678f, 0.70710678f});
    EXPECT_EQ(g2.count[0], 1);
}

TEST_F(GeneSpring, ATranslationWithAGapIsIgnored) {
    // Targets 0 and 2 are used but no column goes to 1, so the entry is refused and the three
    // columns load unmerged.
    translation(expakey + "\n0 2 2 \n" + allshown + "\n");
    ASSERT_TRUE(read(fixture("gs_three_columns.txt")));
    EXPECT_TRUE(host.printed("Faulty column translation ignored.\n", 0xFF));
    EXPECT_TRUE(host.printed("GS-adjustment: number of columns 3 -> 3.\n", 0x7F00));
    EXPECT_EQ(curmatrix.nbrmeasures, 3u);
    EXPECT_EQ(curmatrix.unitnormactive, 1);
    expectvalues(curmatrix.objdata[0]->data, {-0.7715167f, 0.1543033f, 0.6172134f});
    // Without merging, the gap of G2 in the middle column has no neighbour to fill it and stays.
    EXPECT_TRUE(ismissing(curmatrix.objdata[1]->data[1]));
}

TEST_F(GeneSpring, ANewExperimentIsAddedToTheTranslationFileInGeneSpringsOrder) {
    for (uint32_t j = 0; j < 3; ++j) curmatrix.colorder[j] = 2 - j;  // left by an earlier experiment
    writefile(xlt, "Other\tX\t1\n0 \n" + allshown + "\n");
    ASSERT_TRUE(read(fixture("gs_three_columns.txt")));
    EXPECT_EQ(inst.gscolumnorderstate, 0);
    // The names stand in file order, so the reversed order set above was replaced and not applied.
    EXPECT_EQ(curmatrix.expnames, (std::vector<std::string>{"0|wt", "0|wt", "2|mut"}));
    // The look-up that found nothing left every flag set.
    EXPECT_EQ(readwhole(xlt),
              "Other\tX\t1\n0 \n" + allshown + "\n" + expakey + "\n0 1 2 \n" + std::string(32, '1') + "\n");
}

TEST_F(GeneSpring, AnOrderFromTheClipboardIsAppendedAndUsed) {
    translation(expakey + "\n0 0 1 \n" + allshown + "\n");
    // State 2 says that colorder already holds the wanted order. It must win over the entry for
    // the same key that the file has.
    inst.gscolumnorderstate = 2;
    curmatrix.colorder[0] = 1;
    curmatrix.colorder[1] = 0;
    curmatrix.colorder[2] = kv_gsdropped;
    ASSERT_TRUE(read(fixture("gs_three_columns.txt")));
    EXPECT_EQ(curmatrix.nbrmeasures, 2u);
    // The earlier entry stays in place. A look-up takes the last complete entry of a key, so the
    // appended order counts from then on. A dropped column is written as -1.
    EXPECT_EQ(readwhole(xlt), expakey + "\n0 0 1 \n" + allshown + "\n" + expakey + "\n1 0 -1 \n" + allshown + "\n");
    // Column 0 goes to place 1 and column 1 to place 0, so 1, 3, 4 becomes 3, 1 and the 4 is left
    // out.
    EXPECT_EQ(row(curmatrix.objdata[0]->origdata), (std::vector<float>{3.0f, 1.0f}));
    EXPECT_EQ(row(curmatrix.objdata[1]->origdata), (std::vector<float>{M, 2.0f}));
}

TEST_F(GeneSpring, AFileWithoutTheEndLineEndsWithEndOfData) {
    ASSERT_TRUE(read(fixture("gs_no_end_line.txt")));
    EXPECT_TRUE(host.printed("End of Data.\n", 0));
    // The genes still load, but the closing line about received profiles belongs to files that
    // have the end line.
    EXPECT_TRUE(host.linesstarting("2 profiles received").empty());
    EXPECT_EQ(inst.nbrobj, 2u);
    EXPECT_EQ(inst.gsexperimentname, "Exp A");
}

TEST_F(GeneSpring, TheClassificationBlockSelectsAndNumbersTheGenes) {
    gslinkmode = 3;
    runsettings.nbrclusters = 2;
    ASSERT_TRUE(read(fixture("gs_classified.txt")));
    EXPECT_TRUE(host.printed("3 ORFs classified into 2 cluster(s) and 1 unclassified read in.\n", 0x17F007F));
    EXPECT_TRUE(host.printed("Unclassified: G4\n", 0xFF));
    EXPECT_TRUE(host.printed("Rejected: G3. Flat profile.\n", 0xFF));
    EXPECT_TRUE(host.printed("Warning: 1 genes were rejected.\n", 0x10000FF));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Warning: of the 3 ORFs received,\n1 were rejected because "
                                                       "of\nincompatible data.\nSee Log window for details"}));
    // Only the flat G3 counts as rejected. G4 was left out for want of a class and is not part of
    // this number, nor of the 3 ORFs in the message.
    EXPECT_EQ(inst.rejectedcount, 1u);
    ASSERT_EQ(inst.nbrobj, 2u);
    EXPECT_STREQ(curmatrix.objdata[0]->name, "G1");
    EXPECT_STREQ(curmatrix.objdata[1]->name, "G2");
    EXPECT_EQ(curmatrix.nbrgsclassif, 3u);
    EXPECT_EQ(curmatrix.nbrgsclasses, 2u);
    EXPECT_EQ(curmatrix.gsclassnames, (std::vector<std::string>{"classA", "classB"}));
    // Sorted by row, the record of no kept gene last.
    const auto& c = curmatrix.gsclassif;
    EXPECT_STREQ(c[0].genename, "G1");
    EXPECT_EQ(c[0].row, 0u);
    // The class number is the place in gsclassnames, so 1 means classB.
    EXPECT_EQ(c[0].classnr, 1u);
    EXPECT_STREQ(c[1].genename, "G2");
    EXPECT_EQ(c[1].row, 1u);
    EXPECT_EQ(c[1].classnr, 0u);
    EXPECT_STREQ(c[2].genename, "G3");
    // The record of a rejected gene is kept and still counted in nbrgsclassif. Its row and class
    // are marked as dropped, so code that walks the records must test for the mark before using
    // them as indices.
    EXPECT_EQ(c[2].row, kv_gsdropped);
    EXPECT_EQ(c[2].classnr, kv_gsdropped);
}

TEST_F(GeneSpring, WithTheNoiseModelAnUnclassifiedGeneIsKept) {
    gslinkmode = 1;
    noisedetectavailable = 1;
    ASSERT_TRUE(read(fixture("gs_classified.txt")));
    EXPECT_TRUE(host.printed("Unclassified: G4\n", 0xFF));
    // G1, G2 and G4 remain; G3 is flat and drops out here as well.
    ASSERT_EQ(inst.nbrobj, 3u);
    EXPECT_STREQ(curmatrix.objdata[2]->name, "G4");
}

TEST_F(GeneSpring, FewerGenesThanClustersFailAndTheInstanceReleasesThem) {
    // Five clusters against the two genes of the fixture make the load fail after the genes were
    // read, so there is something to release.
    host.files[host.paramfile()] = "PARnbrgroups 5\n";
    EXPECT_FALSE(inst.readfile(fixture("gs_three_columns.txt").c_str(), 0, nullptr, 1));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Requested number of clusters (5)\nexceeds the number of "
                                                       "available\nexpression profiles (2)."}));
    EXPECT_EQ(inst.nbrobj, 0u);
    EXPECT_EQ(curmatrix.objdata[0], nullptr);
}

TEST_F(GeneSpring, ABareNameIsTakenInTheProgramFolder) {
    dir.write("fromgs.txt", readwhole(fixture("gs_three_columns.txt")));
    // The last part of startdirectory is cut off before the bare name is added: folder/zelmarinth
    // leads to folder/fromgs.txt.
    startdirectory = dir.path() + "/zelmarinth";
    ASSERT_TRUE(inst.readfile("fromgs.txt", 0, nullptr, 1));
    EXPECT_EQ(inst.gsdatapath, dir.path() + "/fromgs.txt");
}

TEST_F(GeneSpring, MalformedFilesAreRefusedWithTheirMessage) {
    std::string wide = "Wide\nCol";
    // Each column is a pair of value and control, so 512 pairs are one more than the 511 columns
    // allowed.
    for (int j = 0; j < 512; ++j) wide += "\t" + std::to_string(j) + "\tcontrol";
    wide += "\nG1\t1\t1\n";
    std::string tall = "Tall\n";
    // Each attribute has a line of its own, and 33 of them pass the limit of 32 by one.
    for (int a = 0; a < 33; ++a) tall += "A" + std::to_string(a) + "\tv\tcontrol\n";
    // An empty console text means that the console is not checked for that case.
    struct badcase {
        std::string name, content, message, console;
    };
    // The garbage bytes are given with an explicit length because a plain C string would end at
    // the zero byte in third place.
    const std::vector<badcase> cases = {
        {"wide.txt", wide, "There are more measures than the maximum of 511.", ""},
        {"tall.txt", tall, "There are more attributes than the maximum of 32.", ""},
        {"empty.txt", "", "No valid data found in the file.", "End of Data.\n"},
        {"garbage.bin", std::string("\x01\x02\x00\x7f\tcontrolx\n\xfe\xfd", 17), "No valid data found in the file.",
         ""},
        {"noattributes.txt", "Exp\nG1\t1\t1\n", "No valid data found in the file.", ""},
        // No gene kept is a failure even before a number of clusters is
        // set, and it is said as the dataset reader says it.
        {"allflat.txt",
         "E\nT\ta\tcontrol\tb\tcontrol\nG\t1\t1\t1\t1\n"
         "\xff\n",
         "No valid data found in the file.", ""},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        host.console.clear();
        inst.freedata();
        EXPECT_FALSE(read(dir.write(c.name, c.content)));
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        if (!c.console.empty()) {
            EXPECT_TRUE(host.printed(c.console));
        }
    }
    host.messages.clear();
    const std::string missing = dir.path() + "/none.txt";
    EXPECT_FALSE(read(missing));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open data in\n" + missing + "."});
}

TEST_F(GeneSpring, AGeneLineHoldingANulIsRejectedNotSplicedAndCutNamesAreSaid) {
    runsettings.nbrclusters = 2;
    // Text functions that stop at the zero byte would see a good start of a line here, and a
    // reader that went on in the middle of the 5000 letters could join the rest to it. The gene
    // must be dropped as a whole.
    const std::string damaged = std::string("G1\t1\t1") + '\0' + std::string(5000, 'P') + "\t5\t1\n";
    const std::string longname(300, 'n');
    ASSERT_TRUE(read(dir.write("nul.txt", "E\nT\ta\tcontrol\tb\tcontrol\n" + damaged + "G2\t1\t1\t3\t1\n" +
                                              longname + "\t2\t1\t1\t1\n")));
    EXPECT_TRUE(host.printed("Rejected: G1. Bad data format.\n"));
    ASSERT_EQ(inst.nbrobj, 2u);
    EXPECT_STREQ(curmatrix.objdata[0]->name, "G2");
    EXPECT_EQ(std::string(curmatrix.objdata[1]->name), longname.substr(0, 250));
    // Cutting a name is no rejection: the long-named gene is kept, and only G1 is counted.
    EXPECT_EQ(inst.rejectedcount, 1u);
    EXPECT_TRUE(host.printed("Warning: 1 gene names were cut to 250 characters.\n"));
}

TEST_F(GeneSpring, EmptyValuesAreRejectedWhenMissingValuesAreNot) {
    const std::string path = dir.write("gaps.txt",
                                       "E\nT\ta\tcontrol\tb\tcontrol\tc\tcontrol\n"
                                       "G1\t1\t1\t\t1\t3\t1\n"
                                       "G2\t0\t1\t2\t1\t3\t1\n"
                                       "G3\t1\t1\tNA\t1\t\t1\n"
                                       "G4\t1\t1\t2\n"
                                       "G5\t1\t1\t2\t1\t3\t1\n");
    // The settings below must hold for this load: with the 2 clusters of the parameter file, the
    // single gene kept here would be too few.
    gsparamsread = 1;
    runsettings.acceptmissing = 0;
    runsettings.logfirst = 1;
    runsettings.nbrclusters = 1;
    ASSERT_TRUE(read(path));
    EXPECT_TRUE(host.printed("Rejected: G1. Missing value(s).\n"));
    EXPECT_TRUE(host.printed("Rejected: G2. Can't get log of value(s)<=0.\n"));
    EXPECT_TRUE(host.printed("Rejected: G3. Missing value(s).\n"));
    // The columns behind the last field of a short line are empty.
    EXPECT_TRUE(host.printed("Rejected: G4. Missing value(s).\n"));
    // Only G5 has three values that are present and above zero.
    EXPECT_EQ(inst.nbrobj, 1u);

    runsettings.acceptmissing = 1;
    inst.freedata();
    host.console.clear();
    ASSERT_TRUE(read(path));
    EXPECT_TRUE(host.printed("Rejected: G3. Too many NAs.\n"));
    // G2 still fails because zero has no logarithm, and G3 because a single value is left to it.
    // G1 and G4 have two values each, which is enough.
    ASSERT_EQ(inst.nbrobj, 3u);  // G1, G4, G5
    EXPECT_STREQ(curmatrix.objdata[1]->name, "G4");
    EXPECT_TRUE(ismissing(curmatrix.objdata[1]->origdata[2]));
    // Log, centred on the mean of the logs (ln 3 / 2), length one.
    expectvalues(curmatrix.objdata[0]->data, {-0.70710678f, M, 0.70710678f});
}

// ---- the translation file -----------------------------------------------------------------

TEST_F(GeneSpring, TheLastCompleteEntryOfAKeyWinsAndDamagedOnesArePassedOver) {
    const std::string flags = "10" + std::string(30, '1');
    // Four entries share the key. The third has two numbers where three are needed and the fourth
    // has a letter among them, so the second, 2 1 0, is the last usable one.
    writefile(xlt, "K\n0 1 2 \n" + allshown + "\nK\n2 1 0 \n" + flags + "\nK\n1 0 \nK\n0 0 x \n");
    genematrix m;
    ASSERT_TRUE(gscolumnlookup(xlt.c_str(), "K", 3, m));
    EXPECT_EQ(m.colorder[0], 2u);
    EXPECT_EQ(m.colorder[2], 0u);
    EXPECT_EQ(m.attrshown[1], 0);
    EXPECT_EQ(m.attrshown[2], 1);

    genematrix other;
    // Cleared beforehand to show that a failed look-up sets the flags itself, rather than leaving
    // what was there.
    other.attrshown.fill(0);
    EXPECT_FALSE(gscolumnlookup(xlt.c_str(), "Unknown", 3, other));
    EXPECT_EQ(other.colorder[0], 0u);
    EXPECT_EQ(other.attrshown[5], 1);

    // A flags line that is not one is read as an ordinary line: here the
    // next key.
    writefile(xlt, "K\n1 0 \nK\n0 1 \n" + allshown + "\n");
    genematrix again;
    ASSERT_TRUE(gscolumnlookup(xlt.c_str(), "K", 2, again));
    // The 0 comes from the second entry; the first one, 1 0, has no flags line. Had the second K
    // been swallowed as flags, its entry would have been lost.
    EXPECT_EQ(again.colorder[0], 0u);
    EXPECT_FALSE(gscolumnlookup((dir.path() + "/none.txt").c_str(), "K", 2, again));
}

// ---- the classification file of the developer menu ------------------------------------------------

TEST_F(GeneSpring, AClassificationFileIsReadAfterItsHeader) {
    genematrix m;
    EXPECT_EQ(readgsclassification(fixture("gs_classification_file.txt").c_str(), m), 3u);
    EXPECT_TRUE(host.printed("Reading GeneSpring classification My classification\n", 0));
    EXPECT_TRUE(host.printed("3 ORFs classified into 2 clusters read in.\n", 0x17F007F));
    // The records keep the order of the file here; they are not sorted by gene name.
    EXPECT_STREQ(m.gsclassif[0].genename, "G2");
    EXPECT_EQ(m.gsclassif[0].classnr, 0u);
    EXPECT_STREQ(m.gsclassif[1].genename, "G1");
    EXPECT_EQ(m.gsclassif[1].classnr, 1u);
    EXPECT_STREQ(m.gsclassif[2].genename, "G3");
    EXPECT_EQ(m.gsclassif[2].classnr, 1u);
    EXPECT_EQ(m.gsclassif[2].mark, 0);

    host.console.clear();
    const std::string path = dir.write("c.txt", "T\n2\n\nA x\nnoblank\nB y\n");
    // A is counted, but B behind the faulty line is not. The count also starts afresh, although m
    // still held three records from the load before.
    EXPECT_EQ(readgsclassification(path.c_str(), m), 1u);
    EXPECT_TRUE(host.printed("Line with no blank: noblank\n", 0xFF));
    EXPECT_EQ(readgsclassification((dir.path() + "/none").c_str(), m), 0u);
    EXPECT_EQ(host.messages.back(), "Can't open " + dir.path() + "/none for reading.");
}

// ---- questions before new data replace the current ones -------------------------------------------

struct ConfirmDiscard : GeneSpring {
    testpopulation p;
    std::string file = fixture("lineend_lf.csv");
    // Plays a request to close or replace the data with the given reason. The tests expect 1 to go
    // on, 0 to stay, and -1 when there was nothing to ask.
    int32_t ask(int32_t reason, const std::string& value) {
        p.pop->closereason = reason;
        // The path travels as a pointer inside an integer, so the string must live until
        // confirmdiscard returns. An empty value is passed as 0.
        p.pop->closevalue = value.empty() ? 0 : reinterpret_cast<intptr_t>(value.c_str());
        return inst.confirmdiscard(p.pop.get());
    }
};

TEST_F(ConfirmDiscard, NewDataDuringALinkEndTheLinkAfterTheQuestion) {
    host.answers = {false};
    EXPECT_EQ(ask(1, file), 0);
    // A refusal must leave the link as it was; only the accepted question below ends it.
    EXPECT_EQ(gslinkmode.load(), 2);
    EXPECT_EQ(host.questionhelps[0], "GenInfo/NewDataInGS.htm");
    host.answers = {true};
    EXPECT_EQ(ask(1, file), 1);
    EXPECT_EQ(gslinkmode.load(), 0);
    ASSERT_EQ(host.editors.size(), 1u);
    EXPECT_EQ(host.editors[0].flag, 1);
}

TEST_F(ConfirmDiscard, AFileToLoadMustBeReadableAndItsParametersConfirmed) {
    gslinkmode = 0;
    inst.clusteringprojectpath = "x.zmg";
    inst.classmarkerprojectpath = "y";
    EXPECT_EQ(ask(1, file), 1);
    EXPECT_TRUE(inst.clusteringprojectpath.empty());
    EXPECT_TRUE(inst.classmarkerprojectpath.empty());

    // An editor answer of 2 calls the load off, even though the file itself can be read.
    host.editoranswers = {2};
    EXPECT_EQ(ask(6, file), 0);

    const std::string missing = dir.path() + "/gone.csv";
    EXPECT_EQ(ask(1, missing), 0);
    EXPECT_EQ(host.messages.back(), "Can't open\n" + missing + "\nfor reading.");

    // A project brings its parameters: no editor.
    const std::string zmg = dir.write("p.zmg", "x");
    // The count from before is compared afterwards, because the earlier calls may already have
    // opened editors.
    const size_t editors = host.editors.size();
    EXPECT_EQ(ask(1, zmg), 1);
    EXPECT_EQ(host.editors.size(), editors);
    EXPECT_EQ(ask(2, zmg), 0);
    EXPECT_EQ(host.messages.back(), "Parameters were loaded with the\ndata file and cannot be changed.");
}

TEST_F(ConfirmDiscard, UnsavedResultsAreAskedAbout) {
    gslinkmode = 0;
    p.pop->state = 3;
    p.pop->gensaved = -1;
    p.pop->generation = 4;
    host.answers = {false};
    EXPECT_EQ(ask(1, file), 0);
    EXPECT_EQ(host.questions.back(), "Results not saved. Lose them?");
    // A prepared population that never ran holds nothing to lose.
    const size_t asked = host.questions.size();
    p.pop->state = 2;
    // The prepared answer is a refusal, so a question asked by mistake would show as a result of 0
    // instead of 1.
    host.answers = {false};
    EXPECT_EQ(ask(1, file), 1);
    EXPECT_EQ(host.questions.size(), asked);
}

TEST_F(ConfirmDiscard, QuittingALinkedSessionAsksAboutTheHandBack) {
    static int stored = 0;
    // A static lets the lambda count without a capture, but it keeps its value when the test is
    // repeated in one process, so it is set back here.
    stored = 0;
    chipservices.storesplitpositions = [] { ++stored; };
    host.answers = {true};
    EXPECT_EQ(ask(0, ""), 1);
    EXPECT_EQ(host.questions.back().substr(0, 38), "WARNING: the optimizing algorithm was\n");

    // With an initialised master and generation 0 the second wording is due. Its first 41
    // characters are enough to tell it from the one above.
    p.master->initialised = 1;
    p.pop->generation = 0;
    host.answers = {false};
    EXPECT_EQ(ask(0, ""), 0);
    EXPECT_EQ(host.questions.back().substr(0, 41), "WARNING: the optimizing algorithm was not");

    // From here on there is a result, so the question offers to pass it back instead of giving a
    // warning.
    p.pop->generation = 12;
    host.answers = {true};
    EXPECT_EQ(ask(0, ""), 1);
    EXPECT_EQ(host.questions.back(), "Quit Zelmarinth and pass your\nresult back to GeneSpring?");

    gslinkmode = 1;
    EXPECT_EQ(ask(0, ""), 1);
    EXPECT_EQ(host.questions.back(), "Quit Zelmarinth and return to GeneSpring?");

    gslinkmode = 0;
    const size_t asked = host.questions.size();
    EXPECT_EQ(ask(0, ""), -1);
    EXPECT_EQ(ask(3, ""), -1);
    EXPECT_EQ(host.questions.size(), asked);
    // Five of the six calls have reason 0. The count fits one store for each of them, including
    // the refused one and the one without a link, and none for reason 3.
    EXPECT_EQ(stored, 5);
}

}  // namespace
