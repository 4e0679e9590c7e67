// Slave threads: every job runs exactly once, statuses return to idle, an
// abort mid-batch resumes, and shutdown joins every thread.  These tests
// also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <dirent.h>
#include <unistd.h>

#include <cfenv>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using SlaveThreads = enginetest;

// The ids of the process's threads (a thread that has left but is not yet
// released by the kernel is still listed).
std::set<std::string> threadsofprocess() {
    std::set<std::string> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ids.insert(e->d_name);
        closedir(d);
    }
    return ids;
}

void expectallidle(population* p) {
    for (size_t k = 0; k < p->jobs.size(); ++k) EXPECT_EQ(p->jobs[k].status.load(), kv_jobidle) << k;
    for (auto& t : p->threads) EXPECT_EQ(t->slot.load(), nullptr);
    EXPECT_EQ(p->outstandingjobs, 0u);
}

class SlaveCounts : public SlaveThreads, public ::testing::WithParamInterface<int32_t> {};

// Jobs go only to the slaves that hold work data (no more of them than
// members, at most kv_maxjobunits): the other slaves have no thread data to
// work on, and a job handed to one of them ends the process.  In a child of
// its own, so that such a fault fails this test by its name.
TEST_F(SlaveThreads, JobsGoOnlyToTheSlavesThatHoldWorkData) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& [members, config] : {std::pair{4u, 80}, std::pair{40u, 320}, std::pair{2u, 31}}) {
        SCOPED_TRACE(config);
        EXPECT_EXIT(
            {
                world w(members, config);
                population* p = w.pop;
                if (p->jobunits >= p->threads.size()) std::_Exit(3);  // every slave a job unit: nothing shown
                p->clearjobs();
                for (uint32_t k = 0; k < members; ++k) {
                    w.m(k)->markchanged(255);
                    p->addjob(kv_jobevaluate, k, k, 0, 0, k);
                }
                const bool ran = p->runjobs(7) == 1 && p->optimize(100, 3, true) == 3;
                std::_Exit(ran ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_P(SlaveCounts, EveryJobRunsExactlyOnceAndStatusesReturnToIdle) {
    const int32_t config = GetParam();
    const uint32_t N = 40;
    world w(N, config);
    population* p = w.pop;
    ASSERT_EQ(p->threadcount, uint32_t(config / 10));
    // Initialisation ran as jobs: one per member.
    auto inits = ops.with("init");
    ASSERT_EQ(inits.size(), N);
    std::set<int> members;
    for (auto& l : inits) members.insert(std::atoi(l.c_str() + 5));
    EXPECT_EQ(members.size(), N);
    for (uint32_t k = 0; k < N; ++k) EXPECT_EQ(w.m(k)->initialised, 1);
    expectallidle(p);

    // A batch of evaluations: each member once.
    ops.clear();
    p->clearjobs();
    for (uint32_t k = 0; k < N; ++k) {
        w.m(k)->markchanged(255);
        p->addjob(kv_jobevaluate, k, k, 0, 0, k);
    }
    EXPECT_EQ(p->runjobs(7), 1);
    for (uint32_t k = 0; k < N; ++k) EXPECT_EQ(ops.evals[w.m(k)->id], 1) << k;
    for (uint32_t k = 0; k < N; ++k) EXPECT_EQ(w.m(k)->changed, 0);
    expectallidle(p);
    EXPECT_EQ(p->runjobs(7), -1);  // nothing pending

    // Whole generations.
    EXPECT_EQ(p->optimize(100, 5, true), 3);
    EXPECT_EQ(p->generation, 5);
    expectallidle(p);
    for (uint32_t k = 0; k < N; ++k) {
        EXPECT_EQ(w.m(k)->changed, 0) << k;
        EXPECT_EQ(w.m(k)->busy, 0) << k;
        EXPECT_EQ(w.m(k)->workingcopy, nullptr) << k;
    }
    // The best copy is at least as good as every member.
    for (uint32_t k = 0; k < N; ++k) EXPECT_FALSE(w.m(k)->fitness->isbetter(w.master->fitness));
}

INSTANTIATE_TEST_SUITE_P(Slaves, SlaveCounts, ::testing::Values(20, 21, 80, 81, 320, 321),
                         [](const auto& info) { return "config" + std::to_string(info.param); });

// Forces the interleaving a loaded machine makes now and then: once the job
// of member `abortmember` is out, the next time the dispatcher stands between
// its flag tests and a hand-out, that job's slave raises its abort, and the
// dispatcher goes on only after it did.
std::atomic<int> abortmember{-1};
void raiseabortinthewindow(population* p) {
    const int k = abortmember.load();
    if (k < 0 || p->jobs[size_t(k)].status.load() == kv_jobpending) return;
    abortmember = -1;
    knobs.releaseabort = true;
    while (!abortflag.load()) std::this_thread::yield();
}

class AbortMidBatch : public SlaveThreads, public ::testing::WithParamInterface<uint32_t> {};

// An abort during a batch: no new job starts, running jobs finish as
// aborted, the batch answers "interrupted" with its phase kept, and the next
// batch starts the jobs left.  Each member is still evaluated only once.
// The abort comes from the slave evaluating member 5 (jobs are still to be
// handed out) or member 15 (the last job: nothing is left to hand out).
TEST_P(AbortMidBatch, AnAbortMidBatchResumes) {
    const uint32_t N = 16;
    const uint32_t raiser = GetParam();
    world w(N, 20);
    population* p = w.pop;
    ops.clear();
    p->clearjobs();
    for (uint32_t k = 0; k < N; ++k) {
        w.m(k)->markchanged(255);
        p->addjob(kv_jobevaluate, k, k, 0, 0, 0);
    }
    knobs.interruptevalid = static_cast<int>(w.m(raiser)->id);
    knobs.holdabort = true;
    abortmember = static_cast<int>(raiser);
    p->handoutprobe = raiseabortinthewindow;
    EXPECT_EQ(p->runjobs(7), 0);
    EXPECT_EQ(abortmember.load(), -1);  // the interleaving was forced
    EXPECT_EQ(p->interrupted, 1);
    EXPECT_EQ(p->interruptedphase, 7);
    EXPECT_EQ(interruptflag.load(), 0);  // taken by the batch
    EXPECT_EQ(p->outstandingjobs, 0u);
    uint32_t left = 0;
    for (auto& j : p->jobs) {
        uint8_t s = j.status.load();
        EXPECT_TRUE(s == kv_jobidle || s == kv_jobpending || s == kv_jobaborted) << int(s);
        if (s != kv_jobidle) ++left;
    }
    EXPECT_GT(left, 0u);
    EXPECT_NE(p->jobs[raiser].status.load(), kv_jobidle);  // its job ended as aborted

    abortflag = 0;
    stoprequested = 0;
    knobs.interruptevalid = -1;
    EXPECT_EQ(p->runjobs(7), 1);
    expectallidle(p);
    for (uint32_t k = 0; k < N; ++k) EXPECT_EQ(ops.evals[w.m(k)->id], 1) << k;
}

INSTANTIATE_TEST_SUITE_P(Raiser, AbortMidBatch, ::testing::Values(5u, 15u),
                         [](const auto& info) { return "member" + std::to_string(info.param); });

// A batch that mutates every member, each marked as reset first.
void addmutations(world& w) {
    w.pop->clearjobs();
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k) {
        w.m(k)->setorigin(kv_originreset);
        w.pop->addjob(kv_jobmutate, k, k, 0, 0, 1000 + k);
    }
}

// The abort taken back, the batch cut short runs what is left: every
// member is mutated (or, never unique, started afresh).
void resumemutations(world& w) {
    abortflag = 0;
    stoprequested = 0;
    knobs.interruptmutid = -1;
    EXPECT_EQ(w.pop->runjobs(5), 1);
    expectallidle(w.pop);
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k) {
        uint8_t o = w.m(k)->origin.load();
        EXPECT_TRUE(o == kv_originmutated || o == kv_origininit) << k << " " << int(o);
    }
}

// A mutation cut short by an abort leaves its member as it was; its job is
// kept and runs on resuming, so no member misses its mutation.
TEST_F(SlaveThreads, AMutationCutShortByAnAbortRunsOnResuming) {
    const uint32_t N = 16;
    world w(N, 20);
    population* p = w.pop;
    addmutations(w);
    knobs.interruptmutid = static_cast<int>(w.m(N - 1)->id);
    const std::string before = w.m(N - 1)->bits();
    EXPECT_EQ(p->runjobs(5), 0);
    EXPECT_EQ(p->interruptedphase, 5);
    EXPECT_EQ(p->jobs[N - 1].status.load(), kv_jobaborted);
    EXPECT_EQ(w.m(N - 1)->bits(), before);
    EXPECT_EQ(w.m(N - 1)->origin.load(), kv_originreset);
    resumemutations(w);
}

// A job that waits for its turn behind a job an abort cuts short does not
// wait for ever: the earlier job ends its turn however it ends.  Member 0's
// mutation holds its abort until member 1's job waits behind it; the batch
// then ends as interrupted, member 0 as it was, and resuming runs what is
// left.  (The batch runs on a thread of its own so that this thread can see
// the wait.)
TEST_F(SlaveThreads, AJobWaitingForItsTurnBehindAnAbortedJobGoesOn) {
    const uint32_t N = 16;
    world w(N, 20);
    population* p = w.pop;
    addmutations(w);
    knobs.interruptmutid = static_cast<int>(w.m(0)->id);
    knobs.holdabort = true;
    const std::string before = w.m(0)->bits();
    int32_t answer = -1;
    std::thread batch([&] { answer = p->runjobs(5); });
    while (!p->jobs[1].waiting.load()) std::this_thread::yield();
    knobs.releaseabort = true;
    batch.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(p->interruptedphase, 5);
    EXPECT_EQ(p->jobs[0].status.load(), kv_jobaborted);
    EXPECT_EQ(w.m(0)->bits(), before);
    EXPECT_EQ(p->outstandingjobs, 0u);
    resumemutations(w);
}

// A member whose initialisation failed never becomes the best copy, though
// it holds the best solution there is (the last member, so that it comes
// after a best copy of the others); here no member recovers, so the run
// ends with the best copy as the batch left it.
TEST_F(SlaveThreads, AFailedInitialisationNeverBecomesTheBestCopy) {
    for (int32_t config : {1, 20}) {
        resetengine();
        autoinitpop = 0;
        knobs.failinitmember = 3;
        world w(4, config);
        EXPECT_EQ(w.pop->initialize(), 255) << config;
        EXPECT_EQ(w.m(3)->initialised, 0) << config;
        uint32_t best = 0;
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(w.m(k)->initialised, 1) << config;
            best = std::max(best, w.m(k)->number());
        }
        EXPECT_EQ(w.m(3)->number(), 0xFFu) << config;
        EXPECT_EQ(w.master->number(), best) << config;
        EXPECT_EQ(w.master->initialised, 1) << config;
    }
}

TEST_F(SlaveThreads, AnAbortedRunResumesWithTheSameGeneration) {
    world w(16, 41);
    knobs.interruptcross = 1;
    EXPECT_EQ(w.pop->optimize(100, 3, true), 1);
    EXPECT_EQ(w.pop->generation, 0);
    abortflag = 0;
    stoprequested = 0;
    EXPECT_EQ(w.pop->optimize(100, 3, true), 3);
    EXPECT_EQ(w.pop->generation, 3);
    expectallidle(w.pop);
}

// A joined thread leaves /proc/self/task a moment after the join returns
// (the kernel wakes the joiner before it releases the task), and so may a
// thread of an earlier test still be listed when this one starts: the test
// follows the threads the population started, by id, and waits for them to
// leave the list, however loaded the machine, giving up only after a minute.
size_t stillthere(const std::set<std::string>& ids) {
    const std::set<std::string> now = threadsofprocess();
    size_t n = 0;
    for (const std::string& id : ids) n += now.count(id);
    return n;
}

size_t stillthereafterwaiting(const std::set<std::string>& ids) {
    size_t n = stillthere(ids);
    for (int i = 0; i < 60000 && n != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = stillthere(ids);
    }
    return n;
}

TEST_F(SlaveThreads, ShutdownJoinsEveryThread) {
    // A sanitizer runtime starts a helper thread of its own with the first
    // thread the process creates: let that happen before the count.
    std::thread([] {}).join();
    const std::set<std::string> before = threadsofprocess();
    std::set<std::string> started;
    {
        world w(40, 320);
        for (const std::string& id : threadsofprocess())
            if (!before.count(id)) started.insert(id);
        EXPECT_EQ(started.size(), 32u);
        w.pop->optimize(100, 2, true);
    }
    EXPECT_EQ(stillthereafterwaiting(started), 0u);
}

// Slaves beyond the members are started all the same; they take no job,
// and every job still runs exactly once.
TEST_F(SlaveThreads, SlavesBeyondTheMembersTakeNoJobAndShutDown) {
    const uint32_t N = 8;
    world w(N, 320);
    population* p = w.pop;
    ASSERT_EQ(p->threadcount, 32u);
    ASSERT_EQ(p->threads.size(), 32u);
    EXPECT_EQ(p->jobunits, N);
    ops.clear();
    p->clearjobs();
    for (uint32_t k = 0; k < N; ++k) {
        w.m(k)->markchanged(255);
        p->addjob(kv_jobevaluate, k, k, 0, 0, k);
    }
    EXPECT_EQ(p->runjobs(7), 1);
    for (uint32_t k = 0; k < N; ++k) EXPECT_EQ(ops.evals[w.m(k)->id], 1) << k;
    expectallidle(p);
    EXPECT_EQ(p->optimize(100, 3, true), 3);
    EXPECT_EQ(p->generation, 3);
    expectallidle(p);
}

TEST_F(SlaveThreads, SuspendResumeAndPriority) {
    world w(8, 20);
    population* p = w.pop;
    SuspendAllThreads();
    for (auto& t : p->threads) EXPECT_TRUE(t->thread.suspended());
    EXPECT_EQ(p->genclock->pausedepth(), 2);  // paused since preparation, and once more
    EXPECT_EQ(p->prgclock->pausedepth(), 0);  // the program stopwatch runs on
    ResumeAllThreads();
    for (auto& t : p->threads) EXPECT_FALSE(t->thread.suspended());
    EXPECT_EQ(p->genclock->pausedepth(), 1);

    SetPriorityOfAllThreads(-1);
    for (auto& t : p->threads) EXPECT_EQ(t->thread.priority(), -1);
    SetPriorityOfAllThreads(7);  // not a level: nothing changes
    for (auto& t : p->threads) EXPECT_EQ(t->thread.priority(), -1);

    // Suspended slaves are let through for the shut-down.
    SuspendAllThreads();
    SuspendAllThreads();
}

// Threads start in whatever rounding their creator had; the engine's
// threads compute rounding to nearest all the same.
TEST_F(SlaveThreads, EveryThreadComputesInTheEnginesFloatingPointState) {
    fitnessprototype = &prototypefitness;
    threadconfig = 21;
    threadconfigset = 1;
    testinst inst;
    testindi master;
    std::fesetround(FE_UPWARD);
    auto* pop = new population(&master, 8, false, 1);
    EXPECT_TRUE(isenginefpustate());  // the thread that built it
    std::fesetround(FE_UPWARD);
    pop->setinstance(&inst);
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(pop->readinstance("x"), 1);
    EXPECT_FALSE(knobs.fpubad.load());
    delete pop;
}

TEST_F(SlaveThreads, ThreadConfigExportStoresTheValue) {
    EXPECT_EQ(setthreadconfig(41), 41);
    EXPECT_EQ(threadconfig, 41);
    EXPECT_EQ(threadconfigset, 1);
}

TEST_F(SlaveThreads, JobsOfAnUnknownKindAreIgnored) {
    world w(4, 1);
    population* p = w.pop;
    p->clearjobs();
    p->addjob(21, 0, 0, 0, 0, 0);
    p->addjob(kv_jobauxbestfit, 1, 1, 0, 0, 0);
    EXPECT_EQ(p->runjobs(7), 1);
    EXPECT_TRUE(host.saw("Work 21 ignored.\n"));
    EXPECT_EQ(host.colourof("Work 21 ignored.\n"), 0x7Fu);
    EXPECT_TRUE(host.saw("Master failed job 21 (wrkptr " + fmt("%p", static_cast<void*>(&p->jobs[0])) + ").\n"));
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Threaded auxbestfit not implemented in dothejob.");
    expectallidle(p);
}

}  // namespace
