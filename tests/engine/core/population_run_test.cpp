// The run loop and its stop codes, on the run thread alone (no slave
// threads): every run repeats exactly from its seed.
#include <gtest/gtest.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using RunLoop = enginetest;

struct stopcase {
    const char* what;
    uint32_t maxage, step;
    double stopat;
    uint8_t code;
    int32_t generation;
    const char* message;
};

// Constant fitness: nothing ever improves, so after g generations the age is
// 1 + g.  The step counts generations of this call.
TEST_F(RunLoop, StopCodesAndTheirPrecedence) {
    const stopcase cases[] = {
        {"maximum age", 5, 1000, 1e300, 2, 4, "Maximum age attained.\n"},
        {"age 0 counts as 100", 0, 1000, 1e300, 2, 99, "Maximum age attained.\n"},
        {"100 generations", 100, 1000000, 1e300, 2, 99, "Maximum age attained.\n"},
        {"generational step", 100, 3, 1e300, 3, 3, "Generational step attained.\n"},
        {"step 50", 100, 50, 1e300, 3, 50, "Generational step attained.\n"},
        {"step before age", 4, 3, 1e300, 3, 3, "Generational step attained.\n"},
        {"age before a later step", 3, 5, 1e300, 2, 2, "Maximum age attained.\n"},
        {"stop condition before step", 100, 1, 0.0, 5, 1, "Stop condition attained.\n"},
    };
    for (const auto& c : cases) {
        resetengine();
        knobs.constantfitness = true;
        knobs.stopat = c.stopat;
        world w(6, 1);
        host.clear();
        EXPECT_EQ(w.pop->optimize(c.maxage, c.step, true), c.code) << c.what;
        EXPECT_EQ(w.pop->generation, c.generation) << c.what;
        EXPECT_TRUE(host.saw(c.message)) << c.what;
        EXPECT_TRUE(host.saw("Time elapsed was  00:00:00.0 (0 s/10).\n")) << c.what;
    }
}

TEST_F(RunLoop, AStepOfZeroReturnsAtOnce) {
    world w(4, 1);
    EXPECT_EQ(w.pop->optimize(100, 0, true), 3);
    EXPECT_EQ(w.pop->generation, 0);
}

TEST_F(RunLoop, TheStopQuestionAnsweredNoRunsOn) {
    knobs.stopat = 0;
    world w(4, 1);
    w.pop->stopquestionanswered = 1;
    EXPECT_EQ(w.pop->optimize(100, 2, true), 3);
}

TEST_F(RunLoop, ATimeLimitEndsTheRun) {
    knobs.constantfitness = true;
    world w(4, 1);
    w.pop->timelimit = 1000;
    // Time passes only while generations run.
    fakenow += 5000;
    EXPECT_EQ(w.pop->optimize(100, 50, true), 3);
    w.pop->genstep = 0;
    w.pop->genclock->reset(false);
    fakenow += 1000;
    EXPECT_EQ(w.pop->optimize(100, 50, true), 4);
    EXPECT_TRUE(host.saw("Maximum time exceeded.\n"));
}

TEST_F(RunLoop, AnAbortEndsTheRunWithAUserBreak) {
    world w(8, 1);
    knobs.interruptcross = 0;
    EXPECT_EQ(w.pop->optimize(100, 10, true), 1);
    EXPECT_TRUE(host.saw("User break detected.\n"));
    EXPECT_EQ(w.pop->generation, 0);
}

TEST_F(RunLoop, TheFirstProgressLineIsBoldAndShowsTheBest) {
    world w(4, 1);
    host.clear();
    w.pop->optimize(100, 1, true);
    ASSERT_GE(host.console.size(), 3u);
    EXPECT_EQ(host.console[0].second, fmt("\r%7lu age %5u %7luev ", 0ul, 1u, 4ul));
    EXPECT_EQ(host.console[0].first, 0x1000000u);
}

// Two runs from the same seed make the same jobs in the same order with the
// same draws, and end the same way.
TEST_F(RunLoop, RunsWithoutSlavesRepeatExactly) {
    std::vector<std::string> first;
    uint8_t code1;
    int32_t gen1;
    {
        world w(12, 1);
        code1 = w.pop->optimize(8, 40, false);
        gen1 = w.pop->generation;
        first = ops.lines;
    }
    resetengine();
    world w(12, 1);
    EXPECT_EQ(w.pop->optimize(8, 40, false), code1);
    EXPECT_EQ(w.pop->generation, gen1);
    EXPECT_EQ(ops.lines, first);
    EXPECT_GT(first.size(), 40u);
}

TEST_F(RunLoop, ImprovementsAreReportedInBold) {
    world w(12, 1);
    host.clear();
    w.pop->optimize(100, 30, false);
    bool improved = false;
    for (auto& c : host.console)
        if (c.second.find(" --> ") != std::string::npos) {
            improved = true;
            EXPECT_EQ(c.first, 0x1000000u);
        }
    EXPECT_TRUE(improved);
    EXPECT_GT(w.pop->genofbest, 0u);
}

// Every progress line carries the run's best in its value column: a line of
// a generation without improvement shows the same value as the last
// improvement, and that generation's own best only behind its mark.  The
// run ends with the run's best and the generation that found it.
TEST_F(RunLoop, ProgressLinesKeepTheRunsBestWhereTheReaderLooks) {
    progresseverygeneration = 1;
    world w(12, 1);
    host.clear();
    w.pop->optimize(100, 30, false);
    progresseverygeneration = 0;
    std::string best;
    int marked = 0;
    const auto& c = host.console;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const std::string& t = c[i].second;
        if (t.find(" --> ") != std::string::npos || (best.empty() && t.find(" age ") != std::string::npos)) {
            best = c[i + 1].second;
        } else if (t.find(" age ") != std::string::npos) {
            EXPECT_EQ(c[i + 1].second, best) << "line " << i;
            if (i + 2 < c.size() && c[i + 2].second == "  generation's best ") ++marked;
        }
    }
    EXPECT_GT(marked, 0) << "no generation without improvement was reported";
    ASSERT_FALSE(best.empty());
    const std::string end = fmt(" found in generation %lu.\n", static_cast<unsigned long>(w.pop->genofbest));
    bool ended = false;
    for (size_t i = 0; i + 2 < c.size(); ++i)
        if (c[i].second == "Run's best " && c[i + 1].second == best && c[i + 2].second == end) ended = true;
    EXPECT_TRUE(ended) << "the run's best " << best << end;
}

// The run's clock ("Time elapsed", the time of the best) is the wall time
// from the start of the run's generations: what the host does between two
// generations counts too (under load it is not small), while a hold by the
// user and the time between two runs do not.  Here only the host's
// per-generation callback lets time pass, a second at each call.
std::vector<std::pair<int32_t, int64_t>> callbacks;  // (generation, fake clock at the call)
int32_t holdatgeneration = -1;
void asecondpergeneration(uint8_t, int32_t generation, int32_t) {
    callbacks.emplace_back(generation, fakenow.load());
    fakenow += 1000;
    if (generation == holdatgeneration) {
        SuspendAllThreads();
        fakenow += 60000;  // the user holds the run for a minute
        ResumeAllThreads();
    }
}

TEST_F(RunLoop, TheRunsClockCountsTheHostsTimeBetweenGenerations) {
    struct clockcase {
        const char* what;
        bool constant;  // nothing improves: four generations at a maximum age of 5
        int32_t hold;   // the generation after which the user holds the run, or -1
    };
    const clockcase cases[] = {
        {"four generations", true, -1},
        {"four generations, held after the second", true, 2},
        {"a run that improves", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetengine();
        knobs.constantfitness = c.constant;
        callbacks.clear();
        holdatgeneration = c.hold;
        world w(12, 1);
        setcallbackfunc(asecondpergeneration);
        host.clear();
        const int64_t start = fakenow.load();
        w.pop->optimize(c.constant ? 5 : 100, c.constant ? 1000 : 12, true);
        ASSERT_FALSE(callbacks.empty());
        const int64_t held = c.hold >= 0 ? 60000 : 0;
        const int64_t run = fakenow.load() - start - held;
        EXPECT_EQ(run, 1000 * int64_t(callbacks.size()));
        EXPECT_EQ(w.pop->genclock->elapsed(true), run);
        EXPECT_TRUE(host.saw(fmt("Time elapsed was  %s.\n", w.pop->genclock->hmstenths())));
        // The best was found inside its generation, after the callbacks of
        // the generations before it: a second of the clock each.
        int64_t found = 0;
        for (const auto& cb : callbacks)
            if (cb.first < int32_t(w.pop->genofbest)) found += 1000;
        EXPECT_EQ(int64_t(w.pop->timeofbest), found);
        if (!c.constant) {
            EXPECT_GT(w.pop->timeofbest, 0u);
        }
        // Between two runs the clock stands still.
        fakenow += 5000;
        EXPECT_EQ(w.pop->genclock->elapsed(true), run);
    }
}

}  // namespace
