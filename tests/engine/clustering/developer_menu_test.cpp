// The developer menu, the comma-separated solution export, the methods
// paragraph and the test grouping file.
#include <cstring>

#include "tests/support/chipindi_testkit.h"
#include "engine/core/kvstring.h"
#include "engine/clustering/developer_menu.h"

namespace zm_chip_test {
namespace {

// Follows the tested choice in each menuanswers list below, so that calluserfunc is given an
// answer to leave on once the choice has run.
constexpr int32_t kvquit = 23;

// Turns each number into a one-column profile, moved up by 1. The shift changes no distance
// between profiles, so the expected distances and costs below can be worked out from the unshifted
// numbers: 0 and 10 become 1 and 11, still 10 apart.
std::vector<std::vector<float>> line1d(const std::vector<float>& values) {
    std::vector<std::vector<float>> p;
    for (float v : values) p.push_back({v + 1.0f});
    return p;
}

// Runs the export into a temporary file and returns its exact bytes. A failed export is recorded
// but does not stop the helper, so the caller still compares whatever was written.
std::string exported(chipindi* c) {
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(writesolutioncsv(c, f));
    // The same stream was just written, and C requires a repositioning or a flush before it may be
    // read; this also goes back to the first byte.
    std::rewind(f);
    std::string s;
    char buf[512];
    // The byte count is passed on to append, since buf is not null-terminated and the last read
    // usually fills only part of it.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// Pins the whole export byte for byte on six genes. Class 0 holds three genes and class 1 two, so
// they take ranks 0 and 1, and G5 follows with -1. Within a rank the genes come out in falling
// index order: G4, G3, G2, then G1, G0.
TEST(DeveloperMenu, SolutionExportListsGroupsBySizeThenTheUnassigned) {
    chipworld w(2);
    // The NAN becomes an empty last cell in the row of G1, which therefore ends in "1.5,".
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {1.5f, NAN}, {7, 8}, {7, 9}, {7.5f, 8}, {30, 30}}, 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {1, 1, 0, 0, 0, -1}));
    // A quote in a name is kept, doubled inside the quoted cell: the name
    // reads back as it was.
    std::free(curmatrix.objdata[4]->name);
    // The old name is freed first because this assignment drops the only pointer used to reach it.
    // The new name is a quote followed by Q4, which the export must write as """Q4": the opening
    // quote, the doubled one, Q4 and the closing quote.
    curmatrix.objdata[4]->name = copytext("\"Q4");
    // The index is the gene's, not the row's. G2 is also the third row of the export, so 0.25
    // appears as prob[2] in the Gaussian case.
    c->nonborobjworth[2] = 0.25;
    const std::string header =
        "GROUP by Zelmarinth - Zelmarinth clustering result,Prob,ORF,DESCRIPTION,\"Norm(E0)\",\"Norm(E1)\"\r\n";
    // The classic criterion gives no membership probability: "Prob" is
    // empty; under the Gaussian criterion it holds each gene's probability.
    const struct {
        uint8_t mixture;
        const char* prob[6];
    } cases[] = {
        {0, {"", "", "", "", "", ""}},
        {1, {"0.000000", "0.000000", "0.250000", "0.000000", "0.000000", "0.000000"}},
    };
    for (const auto& k : cases) {
        c->mixturemodel = k.mixture;
        EXPECT_EQ(exported(c), header + "0," + k.prob[0] + ",\"\"\"Q4\",\"d4\",7.5,8\r\n" +
                                   "0," + k.prob[1] + ",\"G3\",\"d3\",7,9\r\n" +
                                   "0," + k.prob[2] + ",\"G2\",\"d2\",7,8\r\n" +
                                   "1," + k.prob[3] + ",\"G1\",\"d1\",1.5,\r\n" +
                                   "1," + k.prob[4] + ",\"G0\",\"d0\",1,2\r\n" +
                                   "-1," + k.prob[5] + ",\"G5\",\"d5\",30,30\r\n")
            << int(k.mixture);
    }
    // The loop ends with the Gaussian model on, so the classic one is put back before savesolution
    // is tried.
    c->mixturemodel = 0;
    // Without a publisher of HTML pages the question is not asked and the
    // comma-separated export is written.
    const size_t asked = w.host.questions.size();
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(c->savesolution(f));
    std::fclose(f);
    EXPECT_EQ(w.host.questions.size(), asked);
    // With one, "Save HTML?" answered yes hands the file to it.
    static int published = 0;
    chipviewhooks.writehtmlpages = [](chipindi*, std::FILE*) {
        ++published;
        return true;
    };
    w.host.yesno = {true};
    f = std::tmpfile();
    EXPECT_TRUE(c->savesolution(f));
    std::fclose(f);
    EXPECT_EQ(w.host.questions.back(), "Save HTML?");
    EXPECT_EQ(published, 1);
    // The hooks outlive this test, so the counting one must not stay installed. Only EXPECT checks
    // stand above since it was set, so this line is reached even when one of them fails.
    resetchipviewhooks();
}

// A table of several megabytes goes out in pieces: every gene once, in the
// order of the small table above, every line ended by CR-LF whatever piece
// it fell in; a piece the disk refuses fails the export.
TEST(DeveloperMenu, ALargeSolutionExportIsWholeAndAFullDiskFailsIt) {
    chipworld w(2);
    // Names alone take 12000 x 200 = 2,400,000 bytes, which is already above the 2,097,152 checked
    // below.
    const uint32_t genes = 12000;
    std::vector<std::vector<float>> profiles;
    std::vector<std::string> names;
    std::vector<int32_t> classes;
    for (uint32_t i = 0; i < genes; ++i) {
        profiles.push_back({float(i % 3), float(i % 3) + 0.5f});
        // The 200 filler letters put the gene's index at a fixed offset in its name, so each
        // exported line can be traced back to its gene.
        names.push_back(std::string(200, char('a' + i % 26)) + std::to_string(i));
        // Every seventh gene is unassigned: gene 14 gets -1, gene 15 class 0. The classes end up
        // with 3428, 3428 and 3429 genes, so classes 0 and 1 tie in size and their order is not
        // fixed by size alone.
        classes.push_back(i % 7 == 0 ? -1 : int32_t(i % 3));
    }
    ASSERT_TRUE(w.loadprofiles(profiles, 3, true, names));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, classes));
    const std::string text = exported(c);
    EXPECT_GT(text.size(), size_t(2) << 20);  // more than two pieces
    // Lines: the header, then each gene's; the rank column says the group's
    // place by size (0, 1, 2), then -1 for the unassigned.
    std::vector<std::string> lines;
    // Steps from one CR-LF to the next. Text left over without an ending stops the test, since the
    // later checks rely on whole lines.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without CR-LF at byte " << at;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), size_t(genes) + 1);
    std::vector<int> seen(genes, 0);
    // The rank of each class is learned from its first line instead of being assumed, because two
    // classes tie in size. -2 means not met yet, as -1 is already the rank of the unassigned.
    int rankof[3] = {-2, -2, -2};
    int lastrank = 0;
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        // The split was made at CR-LF, so a line feed still inside a line is one that lacked its
        // carriage return.
        EXPECT_EQ(line.find('\n'), std::string::npos) << l;
        const int rank = std::atoi(line.c_str());
        if (rank >= 0) {
            EXPECT_GE(rank, lastrank) << l;
            lastrank = rank;
        } else {
            // Above the highest possible rank, 2, so any grouped gene that comes after an
            // unassigned one fails the order check.
            lastrank = 3;
        }
        // The empty Prob cell leaves two commas in a row, and only the second is followed by a
        // quote. Skipping both characters lands on the first letter of the name.
        const size_t name = line.find(",\"") + 2;
        // Skips the 200 letters to the index; atoi stops at the closing quote.
        const uint32_t gene = uint32_t(std::atoi(line.c_str() + name + 200));
        ASSERT_LT(gene, genes) << l;
        ++seen[gene];
        // The genes of one class share one rank, the unassigned -1.
        const int32_t cls = classes[gene];
        if (cls < 0) {
            EXPECT_EQ(rank, -1) << l;
        } else {
            if (rankof[cls] < -1) rankof[cls] = rank;
            EXPECT_EQ(rank, rankof[cls]) << l;
        }
    }
    for (uint32_t i = 0; i < genes; ++i) EXPECT_EQ(seen[i], 1) << i;

    // On Linux this device opens normally but refuses written data as if the disk were full, so
    // the failure shows up in writing and not in opening.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writesolutioncsv(c, full));
    std::fclose(full);
}

// One filled cluster is enough for a result: two unassigned genes beside two grouped ones raise no
// problem, and only a grouping of nothing but -1 does. A null return means no problem.
TEST(DeveloperMenu, AResultWithNoGeneInAClusterIsNoResult) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {1.5f, 2}, {7, 8}, {7, 9}}, 2));
    chipindi* c = w.member(0);
    const struct {
        std::vector<int32_t> groups;
        const char* problem;
    } cases[] = {
        {{-1, -1, -1, -1}, "No gene was assigned to a cluster."},
        {{-1, -1, 0, 0}, nullptr},
        {{1, 1, 0, 0}, nullptr},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(chipworld::setgroups(c, k.groups));
        const char* problem = c->resultproblem();
        if (k.problem)
            EXPECT_STREQ(problem, k.problem);
        else
            EXPECT_EQ(problem, nullptr);
    }
}

// Checks the wording for each model, the remark on logarithms and the three forms of the outlier
// sentence: "No profiles were", "One profile was" and "2 profiles were".
TEST(DeveloperMenu, MethodsParagraph) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1, -1}));
    const std::string head =
        "The 6 expression profiles were clustered into 2 clusters in Zelmarinth 5.3.4 (the Zelmarinth developers, "
        "https://zelmarinth.invalid), using the ";
    KvString text;
    ASSERT_TRUE(c->writemethodsparagraph(text));
    // The classic model has no outlier sentence.
    EXPECT_EQ(std::string(text.text()),
              head + "Classic (distance-based) clustering model. The distance metric used was the Euclidean distance.");
    // Adds the bracketed remark on logarithms. The grouping still has its single -1, so the
    // Gaussian text speaks of one outlier.
    runsettings.logfirst = 1;
    c->mixturemodel = 1;
    text.Clear();
    ASSERT_TRUE(c->writemethodsparagraph(text));
    EXPECT_EQ(std::string(text.text()),
              head +
                  "Gaussian Clustering model. The distance metric used was the Euclidean distance (all data were "
                  "first replaced by their logarithm). One profile was identified as outlier and left unclassified.");
    const struct {
        std::vector<int32_t> classes;
        const char* sentence;
    } outliers[] = {{{0, 0, 0, 1, 1, 1}, " No profiles were identified as outliers and left unclassified."},
                    {{0, 0, -1, 1, 1, -1}, " 2 profiles were identified as outliers and left unclassified."}};
    for (const auto& o : outliers) {
        c->mixturemodel = 0;  // the grouping as given, outliers included
        ASSERT_TRUE(chipworld::setgroups(c, o.classes));
        // Only the Gaussian text ends in an outlier sentence, so the model is turned on again
        // after the grouping is set.
        c->mixturemodel = 1;
        text.Clear();
        ASSERT_TRUE(c->writemethodsparagraph(text));
        const std::string t = text.text();
        // Compares just the end of the paragraph, as the head is covered above. The paragraph must
        // be at least as long as the sentence, otherwise the unsigned subtraction wraps and substr
        // throws.
        EXPECT_EQ(t.substr(t.size() - std::strlen(o.sentence)), o.sentence);
    }
    // Set on top of mixturemodel, which is still 1 here; the two together select the third model
    // name.
    c->correlated = 1;
    text.Clear();
    ASSERT_TRUE(c->writemethodsparagraph(text));
    EXPECT_NE(std::string(text.text()).find("using the Correlated Gaussians clustering model."), std::string::npos);
    c->mixturemodel = c->correlated = 0;
    // A metric without a name makes the writer return false and report it to the host.
    runsettings.disttype = 7;
    text.Clear();
    EXPECT_FALSE(c->writemethodsparagraph(text));
    EXPECT_EQ(w.host.messages.back(), "Unknown distance metric.");
}

// Tries both edges of the range: 0 and 2 are taken but 1 is not, 200000 is taken but 200001 is
// not.
TEST(DeveloperMenu, DataSizeLimitTakesZeroOrTwoThroughTheMaximum) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10}), 2));
    chipindi* c = w.member(0);
    const struct {
        const char* answer;
        bool taken;
    } cases[] = {{"1", false}, {"200001", false}, {"0", true}, {"2", true}, {"200000", true}, {"-3", false}};
    for (const auto& k : cases) {
        // A value that no answer uses, set anew each round, so a refused answer can be seen to
        // leave the limit alone.
        runsettings.maxprof = 1234;
        w.host.clear();
        w.host.menuanswers = {0, kvquit};
        w.host.answers = {k.answer};
        c->calluserfunc();
        EXPECT_EQ(w.host.prompts.at(0), "Data size limit (0 for none):");
        EXPECT_TRUE(w.host.printed("Current data size limit 1234.\n")) << k.answer;
        if (k.taken) {
            EXPECT_EQ(runsettings.maxprof, uint32_t(std::atol(k.answer)));
            EXPECT_TRUE(w.host.printed(std::string("Data size limit set to ") + k.answer + ".\n", 0x7F7F00));
        } else {
            EXPECT_EQ(runsettings.maxprof, 1234u) << k.answer;
            EXPECT_TRUE(w.host.printed("Must be 0 or 2 through 200000.\n", 0x7F)) << k.answer;
        }
    }
}

// The 9 is deliberately grouped with 0 and 1 although it lies next to 10 and 11, so it is the one
// object that must be marked.
TEST(DeveloperMenu, DetailItemsMarksOnlyMembersNearerToAnotherGroup) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 9, 10, 11}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1}));
    // The menu wants the group's own id, which is looked up through a member because it need not
    // equal the class number given to setgroups.
    const uint32_t g = c->groupof[0];
    w.host.menuanswers = {3, kvquit};
    w.host.answers = {std::to_string(g)};
    w.host.yesno = {true};
    c->calluserfunc();
    EXPECT_EQ(w.host.questions.back(), "Detail items?");
    // Centre of 0, 1, 9 (moved by 1): 4.333; the other group's: 11.5.
    EXPECT_TRUE(w.host.printed("Obj   0: in 3.33333, out 10.5\n")) << w.host.consoletext();
    EXPECT_TRUE(w.host.printed("Obj   1: in 2.33333, out 9.5\n"));
    EXPECT_TRUE(w.host.printed("Obj   2: in 5.66667, out 1.5. ** Diff -4.16667.\n"));
    char head[128];
    // Both extremes come from object 2. The average is taken over out minus in: (7.16667 + 7.16667
    // - 4.16667) / 3 = 3.38889.
    std::snprintf(head, sizeof head, "Group id %u, size 3. Maxin 5.66667, minout 1.5. Avg diff 3.38889.\n", g);
    EXPECT_TRUE(w.host.printed(head, 0x7F7F00)) << w.host.consoletext();
}

TEST(DeveloperMenu, PerturbationTestRefusesARankOfZero) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12}), 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(c->initialize(0));  // k-means with saved seeds
    w.host.clear();
    w.host.menuanswers = {18, kvquit};
    // The "5" must stay unused: the rank 0 is refused at once, so the number of trials is never
    // asked for, as the single prompt below shows.
    w.host.answers = {"0", "5"};
    c->calluserfunc();
    EXPECT_EQ(w.host.prompts.at(0), "Max rank distance from center [1..6]:");
    EXPECT_EQ(w.host.prompts.size(), 1u);
    EXPECT_TRUE(w.host.printed("Must be 1 through 6.\n", 0x7F));
    EXPECT_EQ(w.host.consoletext().find("Perturbation test"), std::string::npos);

    // Kept to show that the trials, which cluster again from other seeds, leave the grouping as it
    // was.
    const std::vector<int32_t> before = partition(c);
    w.host.clear();
    w.host.menuanswers = {18, kvquit};
    w.host.answers = {"2", "4"};
    c->calluserfunc();
    EXPECT_TRUE(w.host.printed("Perturbation test max closest rank 2, 4 trials:\n", 0x1000000));
    EXPECT_TRUE(w.host.printed("Started from init seeds yields Same.\n", 0x7F00));
    // Seeds drawn near each centre always find the same clusters again.
    EXPECT_TRUE(w.host.printed("\rSame 4, Diff 0, Better 0"));
    EXPECT_EQ(partition(c), before);
}

// The cost is the sum of squared distances to the group centres. For 0, 1, 2 and 10, 11, 12 and a
// lone 20 it is 2 + 2 + 0 = 4.
TEST(DeveloperMenu, KMeannessAndMergingLeaveTheBestCopyAsItWas) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 12, 20}), 3));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1, 1, 2}));
    w.host.menuanswers = {16, kvquit};
    w.host.yesno = {true};
    c->calluserfunc();
    EXPECT_TRUE(w.host.printed("All-Time-Best is a k-Means solution.\n", 0x1007F00));
    EXPECT_EQ(w.host.questions.back(), "Restore the All-Time-Best?");

    // Here 10 sits with 0, 1, 2, whose centre is then 3.25, though the centre of 11 and 12 is only
    // 1.5 away, so this is no k-means solution. Answering no keeps the improved grouping, in which
    // 10 has moved over, and clears the imported mark.
    for (bool restore : {true, false}) {
        // Set again each round, because the menu choice may leave another grouping behind.
        ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 0, 1, 1, 2}));
        w.host.clear();
        w.host.menuanswers = {16, kvquit};
        w.host.yesno = {restore};
        c->imported = 1;
        c->calluserfunc();
        EXPECT_TRUE(w.host.printed("All-Time-Best is NOT a k-Means solution.\n", 0xFF));
        if (restore) {
            // The imported grouping itself is back.
            EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 0, 1, 1, 2}));
            EXPECT_EQ(c->imported, 1);
        } else {
            EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1, 2}));
            EXPECT_EQ(c->imported, 0);
            EXPECT_NEAR(valueof(c), 4.0, 1e-5);
        }
    }

    // Adding groups shows the cost and restores the grouping afterwards.
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1, 1, 2}));
    w.host.clear();
    w.host.menuanswers = {10, kvquit};
    // Joins the first two groups. The centre of 0, 1, 2, 10, 11, 12 is 6, and the squares 36 + 25
    // + 16 + 16 + 25 + 36 give the 154 expected below.
    w.host.answers = {std::to_string(c->groupof[0]), std::to_string(c->groupof[3])};
    c->calluserfunc();
    EXPECT_TRUE(w.host.printed("Costf before: 4\n"));
    EXPECT_TRUE(w.host.printed("Costf after : 154\n")) << w.host.consoletext();
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1, 1, 2}));
    EXPECT_NEAR(valueof(c), 4.0, 1e-5);
}

// Checks the binary layout: a 4-byte gene count, the values as floats gene by gene, a 4-byte count
// of groupings, then one byte per gene.
TEST(DeveloperMenu, TestGroupingFile) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles({{1, 2}, {3, 4}, {5, 6}}, 2));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {1, -1, 0}));
    const std::string path = w.dir.file("best.bin");
    w.host.menuanswers = {20, kvquit};
    w.host.answers = {path};
    c->calluserfunc();
    const std::string bytes = readfile(path);
    // Must hold before the fixed offsets below are read. With 3 genes of 2 values the floats fill
    // bytes 4 to 27, the second count starts at 28 and the group bytes at 32.
    ASSERT_EQ(bytes.size(), 4u + 3 * 8 + 4 + 3);
    uint32_t n, groupings;
    // Copied out because the bytes of a string need not be aligned for wider types; the values are
    // read in the machine's own byte order.
    std::memcpy(&n, bytes.data(), 4);
    std::memcpy(&groupings, bytes.data() + 28, 4);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(groupings, 1u);
    float v[6];
    std::memcpy(v, bytes.data() + 4, 24);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // Positions in the group order; the unassigned gene gets the phantom's.
    EXPECT_EQ(uint8_t(bytes[32]), c->groups[c->groupof[0]].position());
    EXPECT_EQ(uint8_t(bytes[34]), c->groups[c->groupof[2]].position());
    EXPECT_EQ(uint8_t(bytes[33]), uint8_t(c->groupcapacity));
    // The directory does not exist, so opening fails; the call must return false and name the path
    // on the console.
    EXPECT_FALSE(savetestgrouping(c, w.dir.file("no/such/x.bin").c_str()));
    EXPECT_TRUE(w.host.printed("Can't open " + w.dir.file("no/such/x.bin") + " for writing.\n", 0xFF));
}

}  // namespace
}  // namespace zm_chip_test
