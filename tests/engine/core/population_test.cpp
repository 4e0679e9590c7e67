#include "engine/core/population.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using Population = enginetest;

struct configcase {
    int32_t config;
    bool given;
    std::vector<std::pair<bool, std::string>> answers;  // to "Number of threads to run:"
    uint32_t slaves;
    uint8_t masterworks;
    int prompts;
};

TEST_F(Population, ThreadConfiguration) {
    const configcase cases[] = {
        {0, false, {}, 0, 1, 0},
        {0, true, {}, 0, 1, 0},
        {1, true, {}, 0, 1, 0},
        {20, true, {}, 2, 0, 0},
        {21, true, {}, 2, 1, 0},
        {650, true, {{true, "2"}}, 2, 0, 1},
        {650, true, {{true, "100"}, {true, "3"}}, 3, 0, 2},
        {650, true, {{false, ""}}, 64, 0, 1},    // cancelled: the most there can be
        {650, true, {{true, "many"}}, 64, 0, 1}, // no number: the same
        {650, true, {{true, "0"}}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        resetengine();
        threadconfig = c.config;
        threadconfigset = c.given ? 1 : 0;
        fitnessprototype = &prototypefitness;
        for (auto& a : c.answers) host.answers.push_back(a);
        testindi master;
        population pop(&master, 64, false, 1);
        EXPECT_EQ(pop.threadcount, c.slaves) << c.config;
        EXPECT_EQ(pop.masterworks, c.masterworks) << c.config;
        EXPECT_EQ(static_cast<int>(host.prompts.size()), c.prompts) << c.config;
        if (c.prompts) {
            ASSERT_FALSE(host.messages.empty());
            EXPECT_EQ(host.messages[0], "64 threads at most, please.");
            EXPECT_EQ(host.prompts[0], "Number of threads to run:");
        }
    }
}

TEST_F(Population, SizeSetting) {
    fitnessprototype = &prototypefitness;
    testindi master;
    {
        popsizesetting = 40;
        population pop(&master, 16, false, 1);
        EXPECT_EQ(pop.size(), 40u);
        EXPECT_EQ(pop.jobs.size(), 40u);
    }
    {
        popsizesetting = 0;
        population pop(&master, 16, false, 1);
        EXPECT_EQ(pop.size(), 16u);
    }
}

TEST_F(Population, MembersGetConsecutiveIdsAndEveryThreadAScratchBlock) {
    knobs.extrascratch = 1;
    world w(4, 21, false);
    population* p = w.pop;
    EXPECT_EQ(p->scratchper, 3u);
    EXPECT_EQ(p->indi.size(), 4u + 3u * 3u);
    for (size_t k = 0; k < p->indi.size(); ++k) {
        ASSERT_NE(p->indi[k], nullptr) << k;  // the run thread's block too
        EXPECT_EQ(p->indi[k]->id, p->firstid + k);
        EXPECT_EQ(p->indi[k]->ismember, k < 4 ? 1 : 0);
    }
    EXPECT_NE(p->mastercopy1, nullptr);
    EXPECT_EQ(p->auxindi.size(), 1u);
}

// Every slave asked for runs; only one per member takes jobs, and only
// those hold work data and scratch members.
TEST_F(Population, SlavesBeyondTheMembersRunWithoutWorkData) {
    knobs.extrascratch = 1;
    world w(4, 80, false);
    population* p = w.pop;
    EXPECT_EQ(p->threadcount, 8u);
    ASSERT_EQ(p->threads.size(), 8u);
    EXPECT_EQ(p->jobunits, 4u);
    EXPECT_FALSE(host.saw("Only 4 slave thread(s): the population has 4 members.\n"));
    EXPECT_TRUE(host.saw("Starting 8 slave thread(s).\n"));
    for (uint32_t t = 0; t < 8; ++t) EXPECT_EQ(p->threads[t]->data != nullptr, t < 4) << t;
    EXPECT_EQ(p->indi.size(), 4u + p->scratchper * (4u + 1u));
}

// However many members, no more than kv_maxjobunits slaves take jobs and
// hold work data: the others only share the loops the jobs post.
TEST_F(Population, AtMostTheJobUnitLimitHoldsWorkData) {
    world w(40, 320, false);
    population* p = w.pop;
    ASSERT_EQ(p->threads.size(), 32u);
    EXPECT_EQ(p->jobunits, kv_maxjobunits);
    for (uint32_t t = 0; t < 32; ++t) EXPECT_EQ(p->threads[t]->data != nullptr, t < kv_maxjobunits) << t;
    EXPECT_EQ(p->indi.size(), 40u + p->scratchper * (kv_maxjobunits + 1u));
}

TEST_F(Population, StartingThreadsReportsEachOne) {
    world w(8, 21, false);
    EXPECT_TRUE(host.saw("Starting 2 slave thread(s).\n"));
    EXPECT_TRUE(host.saw("Thread 0 is running.\n"));
    EXPECT_EQ(host.colourof("Thread 1 is running.\n"), 0x7F00u);
    EXPECT_TRUE(host.saw("Total of 3 (3) processor(s):\n"));
    EXPECT_TRUE(host.saw("2 processor(s) in 0 slave host(s), 2 slave thread(s), and 1 master.\n"));
    EXPECT_EQ(slavecount, 2u);
    EXPECT_EQ(threadsbound, 1);
}

// The run thread keeps data of its own even when it only hands jobs out:
// the master individual never works on a slave's data.
TEST_F(Population, TheRunThreadAlwaysHasItsOwnThreadData) {
    world w(8, 20);
    population* p = w.pop;
    ASSERT_EQ(p->masterworks, 0);
    threaddatatype* own = p->threaddataof(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->thread, 0);
    for (uint32_t t = 1; t <= p->threadcount; ++t) EXPECT_NE(p->threaddataof(int32_t(t)), own);
    EXPECT_EQ(w.master->threadindex, 0);
    EXPECT_EQ(host.text().find("connected to slave"), std::string::npos);
    EXPECT_EQ(p->optimize(100, 3, true), 3);
    EXPECT_EQ(w.master->threadindex, 0);
    EXPECT_EQ(w.master->randomstate, &threadrandstate[0]);
}

TEST_F(Population, ThreadDataIsAllFreedWithThePopulation) {
    world w(8, 21);
    testinst* inst = w.inst;
    EXPECT_EQ(inst->datamade.load(), 3);  // two slaves and the run thread
    EXPECT_EQ(inst->livedata(), 3u);
    EXPECT_EQ(inst->liveworkbuffers(), 3u);
    delete w.pop;
    EXPECT_EQ(inst->livedata(), 0u);
    EXPECT_EQ(inst->liveworkbuffers(), 0u);
    w.pop = new population(w.master, 4, false, 1);  // for the world's own teardown
}

TEST_F(Population, AnUnreadableFileLeavesTheInstanceUndefined) {
    world w(4, 1, false);
    w.inst->readok = false;
    EXPECT_EQ(w.pop->readinstance("missing.dat"), 0);
    EXPECT_EQ(w.inst->name, "UNDEFINED");
    EXPECT_EQ(w.pop->state, 0);
    EXPECT_EQ(w.pop->optimize(100, 10, true), 0);
    EXPECT_TRUE(host.saw("Must load an instance.\n"));
}

// The members are sized for the data only when the population fits the
// memory budget: the best copy is prepared first and its figure tells what
// all the individuals need.  A refusal names the largest population that
// fits; nothing more is taken and the load is abandoned.
TEST_F(Population, APopulationIsSizedForTheDataOnlyWhenItFitsTheMemory) {
    constexpr uint64_t mb = 1u << 20;
    const struct {
        const char* budget;  // in MB beyond the individuals besides the members; null: the machine's
        int32_t loaded;
        const char* says;    // the refusal's last line, or ""
    } cases[] = {
        {nullptr, 1, ""},
        {"4", 1, ""},
        {"3.5", 0, "The largest population that fits has 3 members:\nplease call Zelmarinth with the parameter -p3."},
        {"1", 0, "The largest population that fits has 1 member:\nplease call Zelmarinth with the parameter -p1."},
        {"0.5", 0, "Not even one member fits."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget ? c.budget : "machine");
        resetengine();
        knobs.preparedbytes = mb;
        world w(4, 1, false);
        if (c.budget) {
            const double members = std::stod(c.budget) + w.pop->extraindividuals();
            setenv("ZELMARINTH_MEMORY_BUDGET", std::to_string(uint64_t(members * double(mb))).c_str(), 1);
        }
        EXPECT_EQ(w.pop->readinstance("data/set.txt"), c.loaded);
        if (c.loaded) {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(w.pop->state, 2);
            EXPECT_EQ(knobs.released.load(), 0);
            continue;
        }
        ASSERT_EQ(host.messages.size(), 1u);
        const std::string& m = host.messages[0];
        EXPECT_EQ(m.rfind("A population of 4 members needs about ", 0), 0u) << m;
        EXPECT_NE(m.find(" of memory for this data; "), std::string::npos) << m;
        EXPECT_EQ(m.substr(m.size() - std::strlen(c.says)), c.says);
        // Only the best copy was sized, and it was freed again.
        EXPECT_EQ(knobs.prepared.load(), 1);
        EXPECT_EQ(knobs.released.load(), 1);
        EXPECT_EQ(w.pop->state, 0);
        EXPECT_EQ(w.inst->name, "UNDEFINED");
    }
}

TEST_F(Population, AStopWhileTheMembersAreSizedAbandonsTheLoad) {
    knobs.preparedbytes = 1000;
    knobs.interruptprepare = 2;  // after the best copy and member 0
    world w(4, 1, false);
    EXPECT_EQ(w.pop->readinstance("data/set.txt"), 0);
    EXPECT_EQ(knobs.prepared.load(), 3);
    EXPECT_EQ(knobs.released.load(), 3);
    EXPECT_EQ(w.pop->state, 0);
    EXPECT_EQ(w.inst->name, "UNDEFINED");
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Population, ALongPathIsKeptWholeForReadingAgain) {
    // Tools read the data again from this name after the old data are
    // freed: a cut name would open another file.
    world w(4, 1, false);
    const std::string path = "data/" + std::string(200, 'd') + "/" + std::string(150, 'f') + ".txt";
    EXPECT_EQ(w.pop->readinstance(path.c_str()), 1);
    EXPECT_EQ(w.pop->instname, path);
    EXPECT_EQ(w.inst->name, path);
}

TEST_F(Population, LoadingPreparesAndInitialisesAtOnce) {
    world w(4, 1, false);
    EXPECT_EQ(w.pop->readinstance("data/set.txt"), 1);
    EXPECT_EQ(w.inst->name, "data/set.txt");
    EXPECT_EQ(w.pop->state, 2);
    EXPECT_EQ(w.pop->generation, 0);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(w.m(k)->initialised, 1);
    EXPECT_TRUE(host.saw("Initializing the population...\n"));
    EXPECT_TRUE(host.saw("Population initialized in 00:00:00.0 (0 s/10).\n"));
    // The best copy is the best member, and it leads the selection order.
    uint32_t best = 0;
    for (uint32_t k = 1; k < 4; ++k)
        if (w.m(k)->value() > w.m(best)->value()) best = k;
    EXPECT_EQ(static_cast<Dfitness*>(w.master->fitness)->value, w.m(best)->value());
    EXPECT_EQ(w.pop->selorder[0], best);
}

TEST_F(Population, AStopConditionMetAtInitialisationIsReported) {
    knobs.stopat = 0;
    world w(4, 1, false);
    EXPECT_EQ(w.pop->readinstance("x"), 2);
    EXPECT_TRUE(host.saw("Stop condition attained.\n"));
}

TEST_F(Population, ARandomInstanceWithoutANameIsCalledRandom) {
    world w(4, 1, false);
    EXPECT_EQ(w.pop->randinstance(), 1);
    EXPECT_EQ(w.inst->name, "RANDOM");
}

// Initialisation jobs run in member order, each from its own seed: the
// engine's draws in turn.
TEST_F(Population, InitialisationSeedsAreTheEnginesDrawsInMemberOrder) {
    world w(6, 1);
    refgen ref(kv_initialrandstate);
    auto inits = ops.with("init");
    ASSERT_EQ(inits.size(), 6u);
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(inits[k], fmt("init %u state %u thread 0", k, ref.raw()));
}

TEST_F(Population, WithoutAutomaticInitialisationTheFirstRunInitialises) {
    autoinitpop = 0;
    world w(4, 1, false);
    EXPECT_EQ(w.pop->readinstance("x"), 255);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(w.m(k)->initialised, 0);
    EXPECT_TRUE(ops.with("init").empty());
    EXPECT_EQ(w.pop->optimize(100, 1, true), 3);
    EXPECT_EQ(ops.with("init").size(), 4u);
    EXPECT_EQ(w.pop->generation, 1);
}

// "Population initialized in" times the initialisation jobs, not the time
// the user spends in a dialog before them (while the first run waits) or
// before the loading initialises at once.
TEST_F(Population, TheInitialisationTimeCountsTheJobsOnly) {
    const struct {
        bool autoinit;
        int64_t userms, workms;
        const char* report;
    } cases[] = {
        {false, 3600000, 0, "Population initialized in 00:00:00.0 (0 s/10).\n"},
        {false, 3600000, 250, "Population initialized in 00:00:01.0 (10 s/10).\n"},
        {true, 0, 250, "Population initialized in 00:00:01.0 (10 s/10).\n"},
    };
    for (const auto& c : cases) {
        resetengine();
        autoinitpop = c.autoinit ? 1 : 0;
        knobs.initworkms = c.workms;
        world w(4, 1, false);
        const int32_t loaded = w.pop->readinstance("x");
        fakenow += c.userms;
        if (!c.autoinit) {
            EXPECT_EQ(loaded, 255);
            EXPECT_EQ(w.pop->optimize(100, 1, true), 3);
        }
        EXPECT_TRUE(host.saw(c.report)) << c.report;
        EXPECT_EQ(w.pop->initelapsed, uint32_t(4 * c.workms)) << c.report;
    }
}

// An interrupt during the initialisation jobs ends the run with 1; the next
// run initialises the members still uninitialised from the same seeds.
TEST_F(Population, AnInterruptDuringInitialisationResumes) {
    autoinitpop = 0;
    world w(5, 1, false);
    ASSERT_EQ(w.pop->readinstance("x"), 255);
    knobs.interruptinit = 2;
    EXPECT_EQ(w.pop->optimize(100, 1, true), 1);
    EXPECT_EQ(w.m(0)->initialised, 1);
    EXPECT_EQ(w.m(1)->initialised, 1);
    for (uint32_t k = 2; k < 5; ++k) EXPECT_EQ(w.m(k)->initialised, 0) << k;
    auto first = ops.with("init");
    ASSERT_EQ(first.size(), 3u);

    abortflag = 0;
    stoprequested = 0;
    knobs.interruptinit = -1;
    ops.clear();
    EXPECT_EQ(w.pop->optimize(100, 1, true), 3);
    auto second = ops.with("init");
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0], first[2]);  // member 2 again, from its own seed
    EXPECT_EQ(second[1].rfind("init 3 ", 0), 0u);
    EXPECT_EQ(second[2].rfind("init 4 ", 0), 0u);
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(w.m(k)->initialised, 1);
}

TEST_F(Population, AFailedInitialisationWithoutRecoveryFailsTheRun) {
    autoinitpop = 0;
    world w(4, 1, false);
    ASSERT_EQ(w.pop->readinstance("x"), 255);
    knobs.failinit = true;
    EXPECT_EQ(w.pop->optimize(100, 1, true), 255);
    EXPECT_TRUE(host.saw(fmt("%u failed to initialize.\n", w.m(0)->id)));
    knobs.recoverinit = true;
    EXPECT_EQ(w.pop->optimize(100, 1, true), 3);
}

// The engine writes no population file, so the periodic save must not
// rename or delete files of those names that someone else put there.
TEST_F(Population, ThePeriodicSaveLeavesFilesItDidNotWriteAlone) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / fmt("zm_popsave_%d", int(::getpid()));
    fs::create_directories(dir);
    fs::path old = fs::current_path();
    fs::current_path(dir);
    {
        std::ofstream("pyxapop.pop") << "mine";
        std::ofstream("pyxapopb.pop") << "backup";
        fs::permissions("pyxapop.pop", fs::perms::owner_read);
    }
    popsavestep = 1;
    {
        world w(4, 1);
        EXPECT_EQ(w.pop->optimize(100, 2, true), 3);
    }
    auto content = [](const char* f) {
        std::ifstream in(f);
        std::string s;
        std::getline(in, s);
        return s;
    };
    EXPECT_EQ(content("pyxapop.pop"), "mine");
    EXPECT_EQ(content("pyxapopb.pop"), "backup");
    EXPECT_EQ(fs::status("pyxapop.pop").permissions() & fs::perms::owner_write, fs::perms::none);
    // One save after initialisation (with its first report), one per generation.
    std::vector<std::string> expect = {"Tried to save population\nto pyxapop0.pop",
                                       "Tried to save population\nto pyxapop.pop",
                                       "Tried to save population\nto pyxapop.pop",
                                       "Tried to save population\nto pyxapop.pop"};
    EXPECT_EQ(host.messages, expect);
    EXPECT_TRUE(host.saw("Saving current population..."));
    fs::current_path(old);
    fs::permissions(dir / "pyxapop.pop", fs::perms::owner_all);
    fs::remove_all(dir);
}

TEST_F(Population, DiscardingUnsavedResultsIsAsked) {
    world w(4, 1);
    host.yesno = 0;
    // Prepared but never optimised: nothing was computed, nothing is asked.
    w.pop->state = 2;
    EXPECT_TRUE(w.pop->confirmdiscard());
    EXPECT_TRUE(host.questions.empty());
    w.pop->state = 3;
    EXPECT_FALSE(w.pop->confirmdiscard());
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Results not saved. Lose them?");
    w.pop->marksaved();
    EXPECT_TRUE(w.pop->confirmdiscard());
    // A generation after the save is a result the save does not hold.
    ++w.pop->generation;
    EXPECT_FALSE(w.pop->confirmdiscard());
    EXPECT_EQ(host.questions.size(), 2u);
    host.questions.clear();
    w.pop->gensaved = -1;
    abortflag = 1;
    EXPECT_TRUE(w.pop->confirmdiscard());
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(Population, RankOrderIsBestFirstWithTiesByMemberNumber) {
    world w(5, 1);
    const uint8_t values[5] = {2, 7, 2, 1, 7};
    for (uint32_t k = 0; k < 5; ++k) {
        w.m(k)->reset();
        for (int b = 0; b < 3; ++b) w.m(k)->genes[b] = (values[k] >> b) & 1;
        w.m(k)->markchanged(255);
    }
    w.pop->rankmembers();
    EXPECT_EQ(w.pop->rankorder, (std::vector<uint32_t>{1, 4, 0, 2, 3}));
}

TEST_F(Population, TheListingShowsMembersInRankOrder) {
    world w(4, 1);
    const uint8_t values[4] = {1, 3, 2, 0};
    for (uint32_t k = 0; k < 4; ++k) {
        w.m(k)->reset();
        for (int b = 0; b < 2; ++b) w.m(k)->genes[b] = (values[k] >> b) & 1;
        w.m(k)->markchanged(255);
    }
    w.master->copyfrom(w.m(1));
    host.clear();
    w.pop->show();
    EXPECT_EQ(host.text(),
              "Current population in decreasing quality:\n"
              "3.000000   2.000000   1.000000\n0.000000\n");
}

TEST_F(Population, ReevaluationKeepsTheBestEver) {
    world w(4, 1);
    w.master->copyfrom(w.m(w.pop->selorder[0]));
    host.clear();
    w.pop->reevaluate();
    EXPECT_TRUE(host.saw("Best ever is present in current population.\n"));
    EXPECT_TRUE(host.saw("Population reevaluated in 00:00:00.0 (0 s/10).\n"));
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(w.m(k)->changed, 0);
}

TEST_F(Population, DestructionClearsTheCurrentPopulation) {
    world w(4, 1, false);
    ASSERT_EQ(curpopulation, w.pop);
    delete w.pop;
    EXPECT_EQ(curpopulation, nullptr);
    w.pop = new population(w.master, 4, false, 1);
}

}  // namespace
