// Threads and synchronisation for code written around auto-reset events,
// wait-for-any, counting semaphores with a timed wait, re-entrant critical
// sections, thread suspension and thread priorities.
//
// - `event` is a latched auto-reset event: a set() is kept until exactly one
//   wait takes it, so a signal sent before the waiter arrives is never lost.
// - `doneboard` is the wait-for-any of a group of such events: one board of N
//   latched slots; a wait takes the lowest signalled slot.
// - Suspension is a gate a worker passes between jobs, never a forced stop:
//   a suspended worker finishes what it is doing and then waits.
// - Priorities are best-effort nice values; a refused change is ignored.
//
// Timeouts are milliseconds; `infinite` waits without limit and 0 only polls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::thread {

constexpr int32_t infinite = -1;

// Sleeps the calling thread.
void sleepms(uint32_t ms);

class event {
public:
    event() = default;
    event(const event&) = delete;
    event& operator=(const event&) = delete;

    void set();
    void reset();
    // Takes the signal; false when none came within the timeout.
    bool wait(int32_t timeoutms = infinite);
    bool trywait() { return wait(0); }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

class doneboard {
public:
    explicit doneboard(size_t slots);
    doneboard(const doneboard&) = delete;
    doneboard& operator=(const doneboard&) = delete;

    size_t size() const { return slots_.size(); }
    void signal(size_t slot);
    void reset(size_t slot);
    // Takes the lowest signalled slot and returns its index; -1 when none
    // was signalled within the timeout.
    int32_t waitany(int32_t timeoutms = infinite);
    // Takes the given slot's signal.
    bool waitone(size_t slot, int32_t timeoutms = infinite);

private:
    int32_t takelowest();
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<uint8_t> slots_;
    size_t pending_ = 0;
};

// Signals slot `slot` of `done` and waits for `go`.  Both are latched, so a
// go that arrives between the two steps is kept: the pair acts as one step.
bool signalandwait(doneboard& done, size_t slot, event& go, int32_t timeoutms = infinite);

class semaphore {
public:
    semaphore(int32_t initial, int32_t maximum);
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    bool acquire(int32_t timeoutms = infinite);
    // Adds n counts; refuses (false, nothing added) past the maximum.
    bool release(int32_t n = 1);
    int32_t count();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int32_t count_;
    int32_t maximum_;
};

// A mutual-exclusion lock the owning thread may enter again.
class criticalsection {
public:
    void enter() { mutex_.lock(); }
    bool tryenter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }
    // BasicLockable, for std::lock_guard and friends.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};

// Priority levels: 0 normal, 1 higher, 2 highest, -1 lower, -2 lowest.
// Returns false for other levels (nothing changes) and when the system
// refused; the change is then simply not made.
bool setcurrentthreadpriority(int32_t level);
// The nice value a level maps to, relative to the process's own.
int32_t priorityniceoffset(int32_t level);

// A thread with a terminate request, a suspend gate and a priority.
class worker {
public:
    using body = std::function<void(worker&)>;

    worker() = default;
    ~worker();
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    // Starts the thread running `b`; false when it could not be created.
    bool start(body b);
    bool running() const { return thread_.joinable(); }
    void join();

    void requestterminate() { terminate_.store(true); }
    bool terminaterequested() const { return terminate_.load(); }

    // Suspension nests: each suspend needs a resume.  The worker stops at
    // its next call of gate() while suspended.
    void suspend();
    void resume();
    bool suspended() const { return suspendcount_.load() > 0; }
    // Called by the body between jobs: waits while suspended (a terminate
    // request also lets it through).
    void gate();

    // Applies at once when the thread runs, else when it starts.
    bool setpriority(int32_t level);
    int32_t priority() const { return priority_.load(); }

private:
    void applypriority();

    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<int32_t> suspendcount_{0};
    std::atomic<int32_t> priority_{0};
    std::atomic<int32_t> tid_{0};
    std::mutex gatemutex_;
    std::condition_variable gatecv_;
};

}  // namespace plat::thread
