/*
 * Checks a pausable stopwatch against a clock that the tests move by hand. The fixture installs a
 * clock function reading one shared atomic, so time passes only through advance and the expected
 * values are exact. A reading is asked for in milliseconds with true and in tenths of a second,
 * cut down, with false. The later tests cover the text forms and the list that links the live
 * stopwatches, on which pauseall, resumeall and deleteall work.
 */
#include "engine/core/timerclock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// Atomic because one test makes and reads a stopwatch on a second thread, which comes here through
// fakeclock.
std::atomic<int64_t> fakenow{0};
int64_t fakeclock() { return fakenow.load(); }

struct Timerclock : ::testing::Test {
    void SetUp() override {
        // A start other than zero makes a reading that forgot to subtract it differ from the
        // expected one.
        fakenow = 100000;
        timerclock::setclock(fakeclock);
    }
    void TearDown() override { timerclock::setclock(nullptr); }
    static void advance(int64_t ms) { fakenow += ms; }
};

TEST_F(Timerclock, RunsFromConstructionInMillisecondsAndTenths) {
    timerclock t;
    EXPECT_EQ(t.pausedepth(), 0);
    advance(2599);
    EXPECT_EQ(t.elapsed(true), 2599);
    // Repeats the reading taken by the line above in the other unit: 2599 / 100 is cut to 25, not
    // rounded to 26.
    EXPECT_EQ(t.lastelapsed(false), 25);
    advance(1);
    EXPECT_EQ(t.lastelapsed(true), 2599) << "no clock reading";
    EXPECT_EQ(t.elapsed(false), 26);
    // The reading before was asked for in tenths, yet 2600 comes back: the milliseconds are what
    // is kept.
    EXPECT_EQ(t.lastelapsed(true), 2600);
}

TEST_F(Timerclock, NestedPausesKeepTheTimeBetweenThemOnce) {
    timerclock t;
    advance(1000);
    EXPECT_EQ(t.pause(), 10);
    advance(1000);
    EXPECT_EQ(t.pause(), 10) << "the second pause adds nothing";
    EXPECT_EQ(t.pausedepth(), 2);
    advance(1000);
    t.resume();
    EXPECT_EQ(t.pausedepth(), 1) << "still paused after one resume";
    advance(1000);
    // 4000 ms have passed, but only the 1000 before the first pause count, as the depth has not
    // been back at zero since.
    EXPECT_EQ(t.elapsed(true), 1000);
    t.resume();
    EXPECT_EQ(t.pausedepth(), 0);
    advance(500);
    EXPECT_EQ(t.elapsed(true), 1500);
}

TEST_F(Timerclock, PauseResumeCyclesAddUp) {
    timerclock t;
    advance(1000);
    EXPECT_EQ(t.pause(), 10);
    advance(500);
    t.resume();
    advance(300);
    // 1000 + 300 ms of running give 13 tenths; the 500 ms pause between them is left out.
    EXPECT_EQ(t.pause(), 13);
    advance(9000);
    t.resume();
    advance(50);
    EXPECT_EQ(t.elapsed(true), 1350);
}

TEST_F(Timerclock, ResumeOnARunningStopwatchChangesNothing) {
    timerclock t;
    advance(700);
    // A resume without a pause must neither take the depth below zero nor lose the 700 ms already
    // run.
    t.resume();
    EXPECT_EQ(t.pausedepth(), 0);
    advance(300);
    EXPECT_EQ(t.elapsed(true), 1000);
}

TEST_F(Timerclock, ResetRunningOrPaused) {
    timerclock t;
    advance(5000);
    // With true the stopwatch restarts at zero and paused once, so a single resume sets it going.
    t.reset(true);
    EXPECT_EQ(t.pausedepth(), 1);
    advance(4000);
    EXPECT_EQ(t.elapsed(true), 0);
    t.resume();
    advance(250);
    EXPECT_EQ(t.elapsed(true), 250);
    t.pause();
    t.pause();
    // With false both pauses are dropped at once, and it runs without a resume.
    t.reset(false);
    EXPECT_EQ(t.pausedepth(), 0);
    advance(40);
    EXPECT_EQ(t.elapsed(true), 40);
}

TEST_F(Timerclock, HoursMinutesSecondsTenths) {
    // Both texts cut to the tenth below, as 3723400 and 3723499 show with the same text, and the
    // hours grow past two digits instead of wrapping at 100.
    const struct {
        int64_t ms;
        const char* hms;
        const char* hmstenths;
    } cases[] = {
        {0, "00:00:00.0", "00:00:00.0 (0 s/10)"},
        {99, "00:00:00.0", "00:00:00.0 (0 s/10)"},
        {100, "00:00:00.1", "00:00:00.1 (1 s/10)"},
        {59999, "00:00:59.9", "00:00:59.9 (599 s/10)"},
        {60000, "00:01:00.0", "00:01:00.0 (600 s/10)"},
        {3723400, "01:02:03.4", "01:02:03.4 (37234 s/10)"},
        {3723499, "01:02:03.4", "01:02:03.4 (37234 s/10)"},
        {360000000, "100:00:00.0", "100:00:00.0 (3600000 s/10)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        timerclock t;
        advance(c.ms);
        EXPECT_STREQ(t.hms(), c.hms);
        // The text call took the reading, so lastelapsed gives it back in full milliseconds.
        EXPECT_EQ(t.lastelapsed(true), c.ms) << "hms keeps its reading";
        EXPECT_STREQ(t.hmstenths(), c.hmstenths);
    }
}

TEST_F(Timerclock, TextsBelongToTheCallingThreadAndOperation) {
    timerclock a;
    advance(3723400);
    const char* mine = a.hms();
    // Must not overwrite the text that mine points to: both pointers are compared after the thread
    // has ended.
    const char* minetenths = a.hmstenths();
    std::string other;
    std::thread th([&] {
        timerclock b;  // made on this thread, read at once: 0
        other = b.hms();
    });
    th.join();
    EXPECT_EQ(other, "00:00:00.0");
    EXPECT_STREQ(mine, "01:02:03.4") << "another thread's call does not overwrite this one";
    EXPECT_STREQ(minetenths, "01:02:03.4 (37234 s/10)");
}

TEST_F(Timerclock, PauseAllSparesTheExemptOnes) {
    timerclock plain, exempt;
    exempt.exempt = 1;
    advance(1000);
    timerclock::pauseall();
    EXPECT_EQ(plain.pausedepth(), 1);
    EXPECT_EQ(exempt.pausedepth(), 0);
    advance(1000);
    EXPECT_EQ(plain.elapsed(true), 1000);
    EXPECT_EQ(exempt.elapsed(true), 2000);
    timerclock::resumeall();
    EXPECT_EQ(plain.pausedepth(), 0);
    EXPECT_EQ(exempt.pausedepth(), 0);
    advance(500);
    EXPECT_EQ(plain.elapsed(true), 1500);
    EXPECT_EQ(exempt.elapsed(true), 2500);
}

TEST_F(Timerclock, ListIsNewestFirstAndDestroyingTheHeadMovesIt) {
    auto* a = new timerclock;
    auto* b = new timerclock;
    auto* c = new timerclock;
    // Each new stopwatch links itself in at the head, so following nextclock goes from the newest
    // to the oldest.
    EXPECT_EQ(timerclock::head(), c);
    EXPECT_EQ(c->nextclock(), b);
    EXPECT_EQ(b->nextclock(), a);
    delete c;
    EXPECT_EQ(timerclock::head(), b);
    delete a;  // from the tail end: b keeps what followed a
    EXPECT_EQ(timerclock::head(), b);
    auto* d = new timerclock;
    EXPECT_EQ(d->nextclock(), b);
    delete b;  // from the middle
    EXPECT_EQ(timerclock::head(), d);
    EXPECT_NE(d->nextclock(), b);
    delete d;
}

TEST_F(Timerclock, DeleteAllEmptiesTheList) {
    new timerclock;
    new timerclock;
    new timerclock;
    timerclock::deleteall();
    EXPECT_EQ(timerclock::head(), nullptr);
    auto t = std::make_unique<timerclock>();
    EXPECT_EQ(timerclock::head(), t.get());
    // Null shows that none of the three earlier ones is still linked behind the new head.
    EXPECT_EQ(t->nextclock(), nullptr);
}

}  // namespace
