/*
 * Checks that the lock classes run an operation while holding the lock and release it afterwards.
 * GeneralSync takes any callable through locked() and reports its nesting through depth(). The
 * pyxaindilock and pyxatracelock objects also keep a pointer to their owner and call a member
 * function of it, given as a member pointer, under the lock. Small toy owners record what was
 * called on which side.
 */
#include "engine/core/locks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A stand-in for an individual: its lock points back at it, as the real
// individual's constructor does.
struct toyindi {
    toyindi() : lock(this) {}
    int payload = 0;
    int copies = 0;
    int depthseen = -1;
    pyxaindilock lock;

    // The counter rises on the object that receives the data, which lets a test tell the direction
    // of a copy.
    void copyfrom(const toyindi* other) {
        payload = other->payload;
        ++copies;
    }
    bool issame(const toyindi* other) const { return payload == other->payload; }
};

struct toypop {
    toypop() : tracelock(this) {}
    std::vector<int> touched;
    pyxatracelock tracelock;
    // Returns the depth seen inside the call, as proof that the lock was held then.
    int tracetouch(int* entry) {
        touched.push_back(*entry);
        return tracelock.depth();
    }
};

TEST(Locks, LockedRunsTheOperationInsideTheDepthCount) {
    GeneralSync lock;
    EXPECT_EQ(lock.depth(), 0);
    // Depth 1 gives 1 * 10 + 7 = 17, so one number shows both the held lock and the returned
    // value.
    int r = lock.locked([&] { return lock.depth() * 10 + 7; });
    EXPECT_EQ(r, 17);
    EXPECT_EQ(lock.depth(), 0);

    // The holder may enter again.
    int inner = lock.locked([&] { return lock.locked([&] { return lock.depth(); }); });
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(lock.depth(), 0);
}

TEST(Locks, AThrowingOperationStillReleases) {
    GeneralSync lock;
    EXPECT_THROW(lock.locked([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(lock.depth(), 0);
    bool entered = false;
    // This needs a second thread: the holder may enter again, so this thread could acquire even a
    // lock that was never released.
    std::thread other([&] {
        lock.Acquire();  // would block forever if the lock were still held
        entered = true;
        lock.Release();
    });
    other.join();
    EXPECT_TRUE(entered);
}

TEST(Locks, IndividualOperationsRunInTheirDirection) {
    toyindi indi, source, worker;
    source.payload = 5;
    indi.lock.lockedcopyfrom(&source, &toyindi::copyfrom);
    EXPECT_EQ(indi.payload, 5) << "the lock's individual copies the other";
    EXPECT_EQ(indi.copies, 1);
    EXPECT_EQ(source.copies, 0);

    indi.payload = 8;
    indi.lock.lockedcopyto(&worker, &toyindi::copyfrom);
    EXPECT_EQ(worker.payload, 8) << "the other copies the lock's individual";
    // Still 1 from the first copy, because the second one ran on worker.
    EXPECT_EQ(indi.copies, 1);

    EXPECT_TRUE(indi.lock.lockedissame(&worker, &toyindi::issame));
    EXPECT_FALSE(indi.lock.lockedissame(&source, &toyindi::issame));
    EXPECT_EQ(indi.lock.indi(), &indi);
    EXPECT_EQ(indi.lock.depth(), 0);
}

TEST(Locks, TraceTouchRunsUnderTheTraceLock) {
    toypop pop;
    int entry = 42;
    int depth = pop.tracelock.lockedtracetouch(&entry, &toypop::tracetouch);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(pop.touched, std::vector<int>{42});
    EXPECT_EQ(pop.tracelock.depth(), 0);
    EXPECT_EQ(pop.tracelock.pop(), &pop);
}

// Several threads copy into one individual at once: every copy is whole and
// no two overlap (the depth never exceeds 1).
TEST(Locks, CopiesFromSeveralThreadsAreSerialised) {
    struct guarded {
        guarded() : lock(this) {}
        long a = 0, b = 0;
        int maxdepth = 0;
        pyxaindilock lock;
        void add(const long* n) {
            // The fields are plain and rely on the lock held by lockedcopyfrom. The sums a and b
            // change in two steps, so overlapping calls could lose updates.
            maxdepth = std::max(maxdepth, lock.depth());
            a += *n;
            b -= *n;
        }
    } target;
    constexpr int threads = 8, rounds = 5000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            // Thread t adds t + 1 in each round, so the total is 5000 * (8 * 9 / 2) = 180000.
            // Capturing t by value matters, as the loop changes it while threads start.
            long n = t + 1;
            for (int i = 0; i < rounds; ++i) target.lock.lockedcopyfrom(&n, &guarded::add);
        });
    for (auto& th : pool) th.join();
    long expected = rounds * (threads * (threads + 1) / 2);
    EXPECT_EQ(target.a, expected);
    EXPECT_EQ(target.b, -expected);
    EXPECT_EQ(target.maxdepth, 1);
    EXPECT_EQ(target.lock.depth(), 0);
}

}  // namespace
