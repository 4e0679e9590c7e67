#include "platform/thread/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <vector>

using namespace plat::thread;

TEST(Event, SignalBeforeWaitIsKeptForExactlyOneWaiter) {
    event e;
    e.set();
    e.set();  // a second set while latched adds nothing
    EXPECT_TRUE(e.trywait());
    EXPECT_FALSE(e.trywait()) << "auto-reset: the first wait took the signal";
}

TEST(Event, ResetDropsThePendingSignal) {
    event e;
    e.set();
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(Event, WaitTimesOutWithoutSignal) {
    event e;
    EXPECT_FALSE(e.wait(1));
}

TEST(Event, WakesAWaitingThread) {
    event go, done;
    std::thread t([&] {
        go.wait();
        done.set();
    });
    go.set();
    EXPECT_TRUE(done.wait());
    t.join();
}

TEST(DoneBoard, WaitAnyTakesLowestSignalledSlotFirst) {
    doneboard board(8);
    board.signal(5);
    board.signal(2);
    board.signal(7);
    EXPECT_EQ(board.waitany(0), 2);
    EXPECT_EQ(board.waitany(0), 5);
    EXPECT_EQ(board.waitany(0), 7);
    EXPECT_EQ(board.waitany(0), -1);
}

TEST(DoneBoard, SlotsAreLatchedAndIndependent) {
    doneboard board(3);
    board.signal(1);
    board.signal(1);
    EXPECT_FALSE(board.waitone(0, 0));
    EXPECT_TRUE(board.waitone(1, 0));
    EXPECT_FALSE(board.waitone(1, 0));
    board.signal(9);  // out of range: ignored
    EXPECT_EQ(board.waitany(0), -1);
    board.signal(2);
    board.reset(2);
    EXPECT_EQ(board.waitany(0), -1);
}

// A miniature of the job hand-over: each worker waits for its go event, does
// the job in its slot, signals its done slot and waits for go again.  Every
// job must run exactly once, whatever the interleaving.
TEST(DoneBoard, HandOverRunsEveryJobExactlyOnce) {
    for (size_t workers : {1u, 2u, 8u, 32u}) {
        const int jobs = 2000;
        doneboard done(workers);
        std::vector<std::unique_ptr<event>> go;
        for (size_t i = 0; i < workers; ++i) go.push_back(std::make_unique<event>());
        std::vector<std::atomic<int>> slot(workers);
        std::vector<std::atomic<int>> runs(jobs);
        std::atomic<bool> quit{false};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < workers; ++i) {
            slot[i] = -1;
            threads.emplace_back([&, i] {
                go[i]->wait();
                while (!quit.load()) {
                    int job = slot[i].exchange(-1);
                    if (job >= 0) runs[job].fetch_add(1);
                    signalandwait(done, i, *go[i]);
                }
            });
        }
        std::vector<bool> free(workers, true);
        int next = 0, outstanding = 0;
        while (next < jobs || outstanding > 0) {
            bool handed = false;
            for (size_t i = 0; i < workers && next < jobs; ++i)
                if (free[i]) {
                    free[i] = false;
                    slot[i] = next++;
                    ++outstanding;
                    go[i]->set();
                    handed = true;
                }
            if (!handed || next == jobs) {
                int finished = done.waitany();
                ASSERT_GE(finished, 0);
                free[finished] = true;
                --outstanding;
            }
        }
        quit = true;
        for (size_t i = 0; i < workers; ++i) go[i]->set();
        for (auto& t : threads) t.join();
        for (int j = 0; j < jobs; ++j) ASSERT_EQ(runs[j].load(), 1) << "job " << j << ", " << workers << " workers";
    }
}

TEST(Semaphore, CountsAndTimesOut) {
    semaphore s(1, 2);
    EXPECT_TRUE(s.acquire(0));
    EXPECT_FALSE(s.acquire(1)) << "empty semaphore times out";
    EXPECT_TRUE(s.release(2));
    EXPECT_FALSE(s.release(1)) << "past the maximum is refused";
    EXPECT_EQ(s.count(), 2);
    EXPECT_FALSE(s.release(0));
}

TEST(Semaphore, GuardsACriticalRegionAcrossThreads) {
    semaphore s(1, 1);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                ASSERT_TRUE(s.acquire());
                ++counter;
                s.release();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(CriticalSection, OwnerMayEnterAgain) {
    criticalsection cs;
    cs.enter();
    EXPECT_TRUE(cs.tryenter());
    std::atomic<bool> other{true};
    std::thread t([&] { other = cs.tryenter(); });
    t.join();
    EXPECT_FALSE(other.load()) << "another thread is kept out while held";
    cs.leave();
    cs.leave();
    std::thread t2([&] {
        other = cs.tryenter();
        if (other) cs.leave();
    });
    t2.join();
    EXPECT_TRUE(other.load());
}

TEST(Worker, SuspendHoldsAtTheGateAndResumeReleases) {
    worker w;
    std::atomic<int> passes{0};
    event passed;
    w.suspend();
    w.suspend();
    ASSERT_TRUE(w.start([&](worker& self) {
        while (!self.terminaterequested()) {
            self.gate();
            if (self.terminaterequested()) break;
            passes.fetch_add(1);
            passed.set();
            sleepms(1);
        }
    }));
    EXPECT_FALSE(passed.wait(20)) << "suspended twice: held";
    w.resume();
    EXPECT_TRUE(w.suspended()) << "one resume undoes one suspend";
    EXPECT_FALSE(passed.wait(20));
    w.resume();
    EXPECT_TRUE(passed.wait()) << "second resume lets it run";
    w.resume();  // extra resume is harmless
    EXPECT_FALSE(w.suspended());
    w.requestterminate();
    w.join();
    EXPECT_GT(passes.load(), 0);
}

TEST(Worker, TerminateRequestPassesASuspendedGate) {
    worker w;
    w.suspend();
    std::atomic<bool> ended{false};
    ASSERT_TRUE(w.start([&](worker& self) {
        self.gate();
        ended = true;
    }));
    w.requestterminate();
    w.join();
    EXPECT_TRUE(ended.load());
}

TEST(Priority, LevelsMapToNiceOffsetsAndOthersAreRefused) {
    struct {
        int32_t level, offset;
    } cases[] = {{0, 0}, {1, -5}, {2, -10}, {-1, 5}, {-2, 10}};
    for (auto c : cases) EXPECT_EQ(priorityniceoffset(c.level), c.offset) << c.level;
    EXPECT_FALSE(setcurrentthreadpriority(3));
    EXPECT_FALSE(setcurrentthreadpriority(-3));
    worker w;
    EXPECT_FALSE(w.setpriority(7));
    EXPECT_TRUE(w.setpriority(-1)) << "before start the level is kept for the start";
    EXPECT_EQ(w.priority(), -1);
}
