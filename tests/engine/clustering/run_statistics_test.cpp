// Run statistics, weighted results and the GeneSpring hand-back.
#include "tests/support/chipindi_testkit.h"

namespace zm_chip_test {
namespace {

runstatsrecord sample() {
    runstatsrecord r;
    r.datafile = "/data/yeast.csv";
    r.groups = 4;
    r.zeromean = 1;
    r.unitsize = 1;
    r.eucliddist = 0;
    r.code = 2;
    r.value = 12.5;
    r.timeofbestms = 12345;
    r.generation = 7;
    r.seed = -42;
    return r;
}

TEST(RunStatistics, GoldenHeaderBlockAndResultLine) {
    EXPECT_EQ(runstatisticstext(sample(), true),
              "Datafile,\"/data/yeast.csv\"\n"
              "NbrGroups,4\n"
              "ZeroMean,1\n"
              "UnitSize,1\n"
              "EuclidDist,0\n"
              "\"Bestk-MeansValue\",Unknown\n"
              "EndStatus,EndCode,EndValue,EndTime(s),h:m:s,EndGeneration,RunSeed\n"
              "MAXAGE,2,12.500000,12.3,00:00:12.3,7,-42\n");
}

TEST(RunStatistics, StatusWordsByStopCode) {
    const struct {
        uint8_t code;
        const char* line;
    } cases[] = {
        {1, "USRBREAK,1,12.500000,12.3,00:00:12.3,7,-42\n"}, {2, "MAXAGE,2,12.500000,12.3,00:00:12.3,7,-42\n"},
        {3, "MAXGENS,3,12.500000,12.3,00:00:12.3,7,-42\n"},  {4, "MAXTIME,4,12.500000,12.3,00:00:12.3,7,-42\n"},
        {5, "SUCCESS,5,12.500000,12.3,00:00:12.3,7,-42\n"},  {0, ",0,12.500000,12.3,00:00:12.3,7,-42\n"},
    };
    for (const auto& c : cases) {
        runstatsrecord r = sample();
        r.code = c.code;
        EXPECT_EQ(runstatisticstext(r, false), c.line);
    }
}

TEST(RunStatistics, EndOfRunAppendsStatisticsAndWeightedResults) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {1, 3}, {9, 9}, {9, 8}}, 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1}));
    w.inst->prepseed = 77;
    statisticspath = w.dir.file("stats.csv");
    weightedresultspath = w.dir.file("weighted.csv");
    samesettings = 0;
    c->printtermination(1, false);
    samesettings = 1;  // a re-run with the same settings: no second header
    c->printtermination(3, false);
    EXPECT_TRUE(w.host.printed("User break detected.\n", 0xFF));
    const std::string stats = readfile(statisticspath);
    const std::string head = "Datafile,\"" + w.dir.file("data1.csv") + "\"\r\nNbrGroups,2\r\nZeroMean,0\r\n";
    EXPECT_EQ(stats.rfind(head, 0), 0u) << stats;
    EXPECT_NE(stats.find("\r\nUSRBREAK,1,1.000000,"), std::string::npos) << stats;
    EXPECT_NE(stats.find(",77\r\nMAXGENS,3,1.000000,"), std::string::npos) << stats;
    EXPECT_EQ(stats.find("Datafile", 1), std::string::npos);

    const std::string weighted = readfile(weightedresultspath);
    const std::string lines = "\"77 0(2)\",2,1.000000,2.500000\r\n\"77 1(2)\",2,9.000000,8.500000\r\n";
    EXPECT_EQ(weighted, "WEIGHTED_DATA,Weight,\"E0\",\"E1\"\r\n" + lines + lines);
}

TEST(RunStatistics, ResultFilesThatCannotBeWrittenAreReported) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {1, 3}, {9, 9}, {9, 8}}, 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1}));
    const std::string missing = w.dir.file("no/such/folder/stats.csv");
    EXPECT_FALSE(appendresultfile(missing.c_str(), "", "x\n", false));
    EXPECT_TRUE(w.host.printed("Can't open " + missing + " for append.\n", 0x10000FF));
    // A device that takes no data: the write fails when it is flushed.
    if (std::FILE* probe = std::fopen("/dev/full", "ab")) {
        std::fclose(probe);
        statisticspath = "/dev/full";
        c->printtermination(2, false);
        EXPECT_TRUE(w.host.printed("Can't write /dev/full.\n", 0x10000FF));
    }
    // A file with content already gets no header.
    const std::string kept = w.dir.write("kept.csv", "old line\r\n");
    EXPECT_TRUE(appendresultfile(kept.c_str(), "HEADER\n", "new\n", true));
    EXPECT_EQ(readfile(kept), "old line\r\nnew\r\n");
}

TEST(RunStatistics, GeneSpringResultInLinkedRunsOnly) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {1, 3}, {9, 9}, {9, 8}, {20, 1}}, 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1, -1}));
    c->infoat(1)->setname("late");
    c->initialised = 1;
    gsresultpath = w.dir.file("gs_result.txt");
    gslinkmode = 1;  // the view mode writes nothing
    c->beforepopdestroy();
    EXPECT_FALSE(std::filesystem::exists(gsresultpath));
    gslinkmode = 2;
    c->beforepopdestroy();
    // Members in the order of their groups' runs (a classification puts
    // higher object numbers first).
    EXPECT_EQ(readfile(gsresultpath), "G1\tZM 00\r\nG0\tZM 00\r\nG3\tlate\r\nG2\tlate\r\n");
    // A classification chosen in the comparison goes back instead.
    chipviewhooks.handbackitem = [](uint32_t i, const char** label, const char** gene, uint32_t* classnr,
                                    uint8_t* excluded) {
        static const char* genes[3] = {"G0", "G1", "G4"};
        if (i >= 3) return false;
        *label = "Imported";
        *gene = genes[i];
        *classnr = i + 1;
        *excluded = i == 1;
        return true;
    };
    c->beforepopdestroy();
    EXPECT_EQ(readfile(gsresultpath), "G0\tImported 01\r\nG4\tImported 03\r\n");
    // An aborted run hands nothing back.
    abortflag = 1;
    std::filesystem::remove(gsresultpath);
    c->beforepopdestroy();
    abortflag = 0;
    EXPECT_FALSE(std::filesystem::exists(gsresultpath));
    // A result path that cannot be written says so.
    gsresultpath = w.dir.file("missing/gs.txt");
    c->beforepopdestroy();
    ASSERT_FALSE(w.host.messages.empty());
    EXPECT_EQ(w.host.messages.back(), "Can't write data to\n" + gsresultpath + ".");
    gslinkmode = 0;
}

}  // namespace
}  // namespace zm_chip_test
