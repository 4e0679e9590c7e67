/*
 * Blocking waits are built from a mutex, a condition variable and a little guarded state: a flag,
 * a slot table with a count, or a counter. Those waits share one helper that returns with the lock
 * held, so the caller takes the signal before another waiter can see it. The worker keeps its
 * requests in atomics instead, and they take effect only when its body calls gate() or tests the
 * terminate flag. A priority level becomes a nice offset and is applied to one kernel thread id.
 */
#include "platform/thread/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace plat::thread {

namespace {

// Any negative timeout waits without limit, not just -1. The lock is held again on return, so the
// caller can take what the predicate saw.
template <typename Pred>
bool waitfor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int32_t timeoutms,
             Pred ready) {
    if (timeoutms < 0) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutms), ready);
}

int32_t currenttid() { return static_cast<int32_t>(::syscall(SYS_gettid)); }

// The nice value threads start with, taken once: levels are offsets from it.
int32_t basenice() {
    static const int32_t base = [] {
        // -1 is a valid nice value as well as the error return, so errno must be cleared first to
        // tell them apart.
        errno = 0;
        int n = ::getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : n;
    }();
    return base;
}

bool applynice(int32_t tid, int32_t level) {
    if (level < -2 || level > 2) return false;
    int32_t nice = basenice() + priorityniceoffset(level);
    // With a base of 15, level -2 gives 25, which is held at 19.
    if (nice < -20) nice = -20;
    if (nice > 19) nice = 19;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

}  // namespace

void sleepms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- event

void event::set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void event::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool event::wait(int32_t timeoutms) {
    std::unique_lock lock(mutex_);
    if (!waitfor(lock, cv_, timeoutms, [this] { return signalled_; })) return false;
    signalled_ = false;
    return true;
}

// ---- doneboard

doneboard::doneboard(size_t slots) : slots_(slots, 0) {}

void doneboard::signal(size_t slot) {
    if (slot >= slots_.size()) return;
    {
        std::lock_guard lock(mutex_);
        // pending_ equals the number of set slots, so signalling a set slot again must not count
        // twice.
        if (!slots_[slot]) {
            slots_[slot] = 1;
            ++pending_;
        }
    }
    cv_.notify_all();
}

void doneboard::reset(size_t slot) {
    if (slot >= slots_.size()) return;
    std::lock_guard lock(mutex_);
    if (slots_[slot]) {
        slots_[slot] = 0;
        --pending_;
    }
}

// Expects mutex_ to be held. With slots 1 and 3 set it returns 1, lowers pending_ from 2 to 1 and
// leaves 3 for the next wait.
int32_t doneboard::takelowest() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i]) {
            slots_[i] = 0;
            --pending_;
            return static_cast<int32_t>(i);
        }
    return -1;
}

int32_t doneboard::waitany(int32_t timeoutms) {
    std::unique_lock lock(mutex_);
    if (!waitfor(lock, cv_, timeoutms, [this] { return pending_ > 0; })) return -1;
    return takelowest();
}

bool doneboard::waitone(size_t slot, int32_t timeoutms) {
    if (slot >= slots_.size()) return false;
    std::unique_lock lock(mutex_);
    if (!waitfor(lock, cv_, timeoutms, [&] { return slots_[slot] != 0; })) return false;
    slots_[slot] = 0;
    --pending_;
    return true;
}

bool signalandwait(doneboard& done, size_t slot, event& go, int32_t timeoutms) {
    done.signal(slot);
    return go.wait(timeoutms);
}

// ---- semaphore

semaphore::semaphore(int32_t initial, int32_t maximum)
    : count_(initial < 0 ? 0 : initial), maximum_(maximum < 1 ? 1 : maximum) {
    if (count_ > maximum_) count_ = maximum_;
}

bool semaphore::acquire(int32_t timeoutms) {
    std::unique_lock lock(mutex_);
    if (!waitfor(lock, cv_, timeoutms, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

bool semaphore::release(int32_t n) {
    if (n < 1) return false;
    {
        std::lock_guard lock(mutex_);
        // Written as a subtraction so that a large n cannot overflow: with a maximum of 5 and a
        // count of 3, n = 3 exceeds 2 and is refused.
        if (n > maximum_ - count_) return false;
        count_ += n;
    }
    cv_.notify_all();
    return true;
}

int32_t semaphore::count() {
    std::lock_guard lock(mutex_);
    return count_;
}

// ---- priorities

int32_t priorityniceoffset(int32_t level) {
    switch (level) {
        case 2: return -10;
        case 1: return -5;
        case 0: return 0;
        case -1: return 5;
        case -2: return 10;
        default: return 0;
    }
}

bool setcurrentthreadpriority(int32_t level) { return applynice(currenttid(), level); }

// ---- worker

worker::~worker() {
    if (thread_.joinable()) {
        requestterminate();
        {
            // Taking the mutex waits out a worker in gate() that has tested the flags but not yet
            // slept, so the notify reaches it.
            std::lock_guard lock(gatemutex_);
        }
        gatecv_.notify_all();
        thread_.join();
    }
}

bool worker::start(body b) {
    // A finished thread stays joinable until join(), so a restart needs join() first.
    if (thread_.joinable()) return false;
    terminate_.store(false);
    try {
        thread_ = std::thread([this, b = std::move(b)] {
            // The id is published before priority_ is read, while setpriority() stores priority_
            // before reading the id, so at least one side applies a concurrent change.
            tid_.store(currenttid());
            applypriority();
            b(*this);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void worker::join() {
    if (thread_.joinable()) thread_.join();
}

void worker::suspend() { suspendcount_.fetch_add(1); }

void worker::resume() {
    int32_t n = suspendcount_.load();
    // A failed exchange reloads n, and the count stops at 0, so a surplus resume is not saved up
    // against a later suspend.
    while (n > 0 && !suspendcount_.compare_exchange_weak(n, n - 1)) {
    }
    {
        std::lock_guard lock(gatemutex_);
    }
    gatecv_.notify_all();
}

void worker::gate() {
    if (suspendcount_.load() <= 0) return;
    std::unique_lock lock(gatemutex_);
    // Polls as well, so a resume between the test and the wait is never lost.
    while (suspendcount_.load() > 0 && !terminate_.load())
        gatecv_.wait_for(lock, std::chrono::milliseconds(5));
}

bool worker::setpriority(int32_t level) {
    if (level < -2 || level > 2) return false;
    priority_.store(level);
    if (tid_.load() == 0) return true;
    return applynice(tid_.load(), level);
}

void worker::applypriority() {
    if (priority_.load() != 0) applynice(tid_.load(), priority_.load());
}

}  // namespace plat::thread
