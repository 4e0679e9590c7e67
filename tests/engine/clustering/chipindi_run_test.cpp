// Whole clustering runs through the engine's exports: a dataset file read,
// the population initialised and run to a stop condition, the solution and
// the project saved, and the project read back.
#include <random>
#include <thread>

#include "tests/support/chipindi_testkit.h"
#include "engine/clustering/project_writer.h"

namespace zm_chip_test {
namespace {

const std::string& fixture = threeclusterfixture;

std::vector<int32_t> trueclasses() { return threeclusterclasses(); }

struct runresult {
    std::vector<int32_t> best;
    double value = 0.0;
    uint8_t code = 0;
    int32_t generation = 0;
    std::string saved;  // the solution file as written
};

runresult runonce(uint32_t slaves, uint32_t generations, uint32_t maxage) {
    chipworld w(16, slaves);
    setrandseed(12345);
    EXPECT_TRUE(w.load(fixture, 3));
    runresult r;
    r.code = w.run(generations, maxage);
    r.best = partition(w.master);
    r.value = valueof(w.master);
    r.generation = w.pop->generation;
    EXPECT_GT(r.generation, 0);
    if (slaves == 0) {
        // The generations mutated members (their operators log on the run
        // thread's work log).
        bool mutated = false;
        for (const std::string& t : w.host.work) mutated = mutated || t.rfind("Mut-> ", 0) == 0;
        EXPECT_TRUE(mutated);
    }
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k) {
        chipindi* m = w.member(k);
        expectconsistent(m);
        EXPECT_LE(m->groupcount, 3u);
        EXPECT_NEAR(valueof(m), referencecriterion(m), 1e-3 * (1.0 + referencecriterion(m)));
    }
    // The solution through the export: "Save HTML?" answered no.
    const std::string csv = w.dir.file("solution.csv");
    w.host.yesno = {false};
    EXPECT_EQ(savesolution(csv.c_str()), 1);
    const std::string text = readfile(csv);
    EXPECT_EQ(text.rfind("GROUP by Zelmarinth", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 37);
    EXPECT_EQ(text.find("\r\n-1,"), std::string::npos);  // every gene clustered
    r.saved = text;
    return r;
}

TEST(ChipindiRun, ClustersWellSeparatedDataExactlyWithoutSlaves) {
    const runresult a = runonce(0, 15, 6);
    EXPECT_TRUE(samepartition(a.best, trueclasses()));
    EXPECT_TRUE(a.code == 2 || a.code == 3) << int(a.code);
    // No slave threads: the same seed gives the same run, draw for draw.
    const runresult b = runonce(0, 15, 6);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.generation, b.generation);
}

TEST(ChipindiRun, EightSlavesKeepEveryMemberConsistent) {
    const runresult r = runonce(8, 30, 1000);
    EXPECT_TRUE(samepartition(r.best, trueclasses()));
    EXPECT_EQ(r.code, 3);  // the generational step of 30
    EXPECT_EQ(r.generation, 30);
}

// One slave that runs every job in turn (the run thread takes none) works
// through the generations as the run thread alone does: a member's worker is
// never compared with the member it stands for (the member's state before
// the job), so a mutation that gives the parent's grouping back counts as it
// does without slaves.  Well-separated clusters, so that mutations often
// give it back.  The same run to the last bit, the saved file's order of
// clusters and genes included.
struct runshape {
    uint32_t slaves = 0;
    bool runthreadworks = false;
    uint32_t members = 16;
    uint32_t generations = 40;
    // Set on the population before the run (null: none).
    void (*turnprobe)(population*, jobtype*) = nullptr;
    bool euclid = true;  // else the Pearson coefficient
};

runresult runprofiles(const runshape& shape) {
    std::mt19937 rng(55);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const uint32_t genes = 400, measures = 8, k = 6;
    std::vector<std::vector<float>> centres(k, std::vector<float>(measures));
    for (auto& c : centres)
        for (float& v : c) v = 4.0f * noise(rng);
    std::vector<std::vector<float>> data(genes, std::vector<float>(measures));
    for (uint32_t i = 0; i < genes; ++i)
        for (uint32_t j = 0; j < measures; ++j) data[i][j] = centres[i % k][j] + noise(rng);
    chipworld w(shape.members, shape.slaves, false, shape.runthreadworks);
    EXPECT_TRUE(w.loadprofiles(data, k, shape.euclid));
    w.pop->turnprobe = shape.turnprobe;
    setrandseed(12345);
    runresult r;
    r.code = w.run(shape.generations, 1000);
    r.best = partition(w.master);
    r.value = valueof(w.master);
    r.generation = w.pop->generation;
    const std::string csv = w.dir.file("solution.csv");
    w.host.yesno = {false};
    EXPECT_EQ(savesolution(csv.c_str()), 1);
    r.saved = readfile(csv);
    return r;
}

runresult runprofiles(uint32_t slaves) { return runprofiles(runshape{slaves}); }

TEST(ChipindiRun, OneSlaveRunsTheGenerationsAsTheRunThreadAlone) {
    const runresult alone = runprofiles(0);
    const runresult slave = runprofiles(1);
    EXPECT_EQ(alone.generation, 40);
    EXPECT_EQ(slave.best, alone.best);
    EXPECT_EQ(slave.value, alone.value);
    EXPECT_EQ(slave.generation, alone.generation);
    EXPECT_EQ(slave.saved, alone.saved);
}

void expectsamerun(const runresult& got, const runresult& alone) {
    EXPECT_EQ(got.best, alone.best);
    EXPECT_EQ(got.value, alone.value);  // to the bit
    EXPECT_EQ(got.generation, alone.generation);
    EXPECT_EQ(got.saved, alone.saved);
}

// Any number of slaves, with or without the run thread taking jobs, runs
// the generations as the run thread alone (one slave: the test above): each
// job compares its results with the members and copies them in, in the
// batch's order, whichever slave comes first.
TEST(ChipindiRun, EverySlaveCountRunsTheGenerationsAsTheRunThreadAlone) {
    const runresult alone = runprofiles(0);
    EXPECT_EQ(alone.generation, 40);
    for (const runshape shape : {runshape{2}, runshape{8}, runshape{2, true}, runshape{8, true}}) {
        SCOPED_TRACE(testing::Message() << shape.slaves << " slaves, run thread works " << shape.runthreadworks);
        expectsamerun(runprofiles(shape), alone);
    }
}

// Holds a job back at its first look at the members until every later job
// of its batch has run to its end or waits for its turn: the later jobs
// would otherwise copy their results in first, the order furthest from a
// run without slaves.  (With as many slaves as members every job of a batch
// is handed out at once, so each later one comes to one of the two.)
void laterjobsfirst(population* p, jobtype* job) {
    for (uint32_t r = job->rank + 1; r < p->turnorder.size(); ++r) {
        const jobtype* later = p->turnorder[r];
        while (later->status.load() == kv_jobpending) std::this_thread::yield();
        while (!later->passed.load() && !later->waiting.load()) std::this_thread::yield();
    }
}

// Under the Pearson coefficient a child equal to a member is often better
// evaluated than the member, which then takes the child's evaluation: taken
// when the batch ends, in job order, so that the slaves (which read the
// member meanwhile) give the run thread alone's run.
TEST(ChipindiRun, MembersTakeBetterEvaluationsOfTheirSolutionAsWithoutSlaves) {
    runshape shape;
    shape.euclid = false;
    const runresult alone = runprofiles(shape);
    for (const auto& [slaves, runthreadworks] : {std::pair{1u, false}, {2u, false}, {8u, false}, {8u, true}}) {
        SCOPED_TRACE(testing::Message() << slaves << " slaves, run thread works " << runthreadworks);
        shape.slaves = slaves;
        shape.runthreadworks = runthreadworks;
        expectsamerun(runprofiles(shape), alone);
    }
}

TEST(ChipindiRun, JobsThatFinishInTheReverseOrderGiveTheRunThreadAlonesRun) {
    const runresult alone = runprofiles(runshape{0, false, 8, 60});
    const runresult reversed = runprofiles(runshape{8, false, 8, 60, laterjobsfirst});
    expectsamerun(reversed, alone);
}

std::string notesheld;

TEST(ChipindiRun, ProjectOfARunReadsBackWithTheSameGroupingsNamesAndSettings) {
    tempdir dir;
    const std::string project = dir.file("run.zmg");
    std::vector<std::vector<int32_t>> saved;
    std::vector<std::string> names;
    {
        chipworld w(6, 0);
        setrandseed(99);
        ASSERT_TRUE(w.load(fixture, 3));
        w.run(8, 4);
        w.master->infoat(0)->setname("first cluster");
        w.master->infoat(2)->setname("third");
        w.master->infoat(1)->visible = 0;
        chipview.showcenters = 1;
        chipview.perspec = 2.5f;
        notesheld = "Run notes\nwithout a final newline";
        chipviewhooks.notestext = [] { return notesheld; };
        EXPECT_FALSE(saveclusteringproject(w.master, project.c_str()));
        EXPECT_TRUE(w.host.printed("Data saved as Zelmarinth Clustering Project.\n", 0x17F0000));
        EXPECT_EQ(w.inst->clusteringprojectpath, project);
        saved.push_back(partition(w.master));
        for (uint32_t k = 1; k < w.pop->nbrindis; ++k) saved.push_back(partition(w.member(k)));
        for (uint32_t p = 0; p < w.master->groupcount; ++p) {
            const chipinfo* ci = w.master->infoat(p);
            names.push_back(ci->name ? ci->name : "");
        }
    }
    chipworld w(6, 0);
    ASSERT_TRUE(w.load(project, 5));
    // The notes go to this test rather than to a notes window.
    notesheld.clear();
    chipviewhooks.noteswindowexists = [] { return true; };
    chipviewhooks.setnotestext = [](const std::string& t) { notesheld = t; };
    // The project's run parameters replaced the settings given.
    EXPECT_EQ(runsettings.nbrclusters, 3u);
    EXPECT_EQ(runsettings.disttype, 2);
    EXPECT_EQ(w.inst->nbrobj, 36u);
    EXPECT_FALSE(readproject(w.inst, project.c_str(), w.pop));
    EXPECT_EQ(notesheld, "Run notes\nwithout a final newline") << w.host.consoletext();
    EXPECT_EQ(chipview.showcenters, 1);
    EXPECT_FLOAT_EQ(chipview.perspec, 2.5f);
    EXPECT_TRUE(samepartition(partition(w.master), saved[0]));
    EXPECT_TRUE(samepartition(partition(w.member(0)), saved[0]));
    for (uint32_t k = 1; k < w.pop->nbrindis; ++k) EXPECT_TRUE(samepartition(partition(w.member(k)), saved[k]));
    // Names and visibility follow their groups (member 0 carries them).
    std::vector<std::string> back;
    for (uint32_t p = 0; p < w.master->groupcount; ++p) {
        const chipinfo* ci = w.master->infoat(p);
        back.push_back(ci->name ? ci->name : "");
    }
    EXPECT_EQ(back, names);
    EXPECT_EQ(w.master->infoat(1)->visible, 0);
    EXPECT_EQ(w.master->infoat(0)->visible, 1);
    EXPECT_NEAR(valueof(w.master), referencecriterion(w.master), 1e-3);
}

}  // namespace
}  // namespace zm_chip_test
