// The help board: while a slave waits for its next job it runs chunks of the
// range tasks that running jobs post (help_board.h).  A slave that sleeps
// leaves its go event on the board, so that a poster wakes it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/core/help_board.h"
#include "engine/core/help_board_slaves.h"
#include "engine/core/population.h"
#include "engine/core/spin_wait.h"

using spinwait::cpurelax;

namespace helpboard {
namespace {

// One posted range task.  A record is never freed: a helper that looks at
// a record the poster is closing or opening again finds it closed, or open
// with the fields of the task that opened it.  `users` counts the helpers
// between their look at `open` and their last touch of the record; the
// poster returns only when it is 0 again.
struct alignas(64) rangetask {
    std::atomic<bool> taken{false};  // a poster holds the record
    std::atomic<bool> open{false};   // chunks may be taken
    // Chunks of the task; a helper's first look, before it counts itself in.
    std::atomic<uint32_t> chunks{0};
    std::atomic<uint32_t> next{0};      // the next chunk to take
    chunkbody body = nullptr;
    void* context = nullptr;
    uint32_t n = 0, chunk = 0;
    // Apart from the fields every look reads: helpers that count themselves
    // in and out, and finished chunks, do not slow down those looks.
    alignas(64) std::atomic<uint32_t> users{0};
    alignas(64) std::atomic<uint32_t> finished{0};  // chunks run
};

// Up to one task per engine thread, and some for other posting threads.
constexpr uint32_t kv_tasks = 80;
rangetask tasks[kv_tasks];
std::atomic<uint32_t> opentasks{0};
// Tasks posted so far: a waiting slave looks out for a new one, not for
// tasks open (those whose chunks are all taken keep it from sleeping).
std::atomic<uint32_t> posted{0};
// Slave threads alive to help, and the go events of those asleep (by slave
// number - 1).
std::atomic<uint32_t> helpers{0};
std::atomic<plat::thread::event*> sleepers[64];
// Idle slaves looking out for posted loops now: they take a new loop's
// chunks within a microsecond, so a poster wakes sleepers only for the
// chunks they leave.
std::atomic<uint32_t> lookers{0};
// Posters waking that slave now: a slave that leaves waits until none is,
// so that no poster sets the event of a slave already gone.
std::atomic<uint32_t> waking[64];
// Inside a chunk (or a poster's own task) the calling thread posts nothing:
// a nested loop runs inline, so no chunk ever waits for another.
thread_local uint32_t depth = 0;

// An idle slave's look-out for the next posted loop or job before it
// sleeps, counted from the last chunk it ran: a job posts its loops a
// fraction of a millisecond apart, and a slave woken from sleep comes late
// for a loop of that length - the more so on a loaded machine, where a
// woken thread first waits for a processor and a process whose slaves
// sleep gets few of them.  The look-out spins with
// the processor's pause, and every few tens of microseconds offers the
// processor to a thread waiting for it (a thread at work, ours or another
// program's, goes first; the look-out keeps its place).  After the
// look-out the slave sleeps and takes no processor time at all until a job
// or a posted loop wakes it.
constexpr int64_t kv_lookout = 500000;  // nanoseconds
constexpr int64_t kv_offerevery = 50000;
constexpr int64_t kv_posterlookout = 2000000;

int64_t nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A look between two readings of the clock takes a few microseconds; a
// thread that finds much more time gone lost its processor meanwhile, to
// another thread that was waiting for one.
constexpr int64_t kv_displaced = 200000;

// Looks out until arrived() answers true (true) or the look-out's time has
// passed (false).  A thread that lost its processor during the look-out
// stops looking at once (false): the machine has more threads ready than
// processors, and a thread spinning there takes the processor from work
// that is ready - a job of this run, or another program's.  It then sleeps
// until woken, and comes back to look out on a machine with room again.
template <typename F>
bool lookout(F&& arrived, int64_t duration = kv_lookout) {
    const int64_t start = nanoseconds();
    int64_t offer = start + kv_offerevery, last = start;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (arrived()) return true;
            cpurelax();
        }
        const int64_t now = nanoseconds();
        if (now - start >= duration || now - last >= kv_displaced) return false;
        last = now;
        if (now >= offer) {
            std::this_thread::yield();
            offer = now + kv_offerevery;
        }
    }
}

// Runs chunk c of task t.
void runchunk(rangetask& t, uint32_t c) {
    const uint32_t from = c * t.chunk;
    const uint32_t to = from + t.chunk < t.n ? from + t.chunk : t.n;
    ++depth;
    t.body(t.context, from, to);
    --depth;
    t.finished.fetch_add(1, std::memory_order_acq_rel);
}

// Wakes up to `wanted` sleeping slaves, fewer by those looking out, for
// chunks still to take: `left` of them.
void wakesleepers(uint32_t wanted, uint32_t left) {
    const uint32_t looking = lookers.load(std::memory_order_seq_cst);
    if (looking >= left) return;
    wanted = std::min(wanted, left - looking);
    for (uint32_t i = 0; i < 64 && wanted > 0; ++i) {
        if (!sleepers[i].load(std::memory_order_relaxed)) continue;
        waking[i].fetch_add(1, std::memory_order_seq_cst);
        if (plat::thread::event* e = sleepers[i].exchange(nullptr, std::memory_order_seq_cst)) {
            e->set();
            --wanted;
        }
        waking[i].fetch_sub(1, std::memory_order_release);
    }
}

// Takes and runs one chunk of task t; whether it ran one.
bool helpwith(rangetask& t) {
    if (t.next.load(std::memory_order_relaxed) >= t.chunks.load(std::memory_order_relaxed)) return false;
    t.users.fetch_add(1, std::memory_order_seq_cst);
    bool ran = false;
    // The task's own count: read once it is seen open.
    const bool open = t.open.load(std::memory_order_seq_cst);
    const uint32_t chunks = t.chunks.load(std::memory_order_relaxed);
    if (open && t.next.load(std::memory_order_relaxed) < chunks) {
        const uint32_t c = t.next.fetch_add(1, std::memory_order_acq_rel);
        if (c < chunks) {
            // Wake-ups go down a tree: each helper brings two more while
            // chunks are left for them, so the poster pays for two only and
            // the helpers at work double with each wake-up's delay.
            if (c + 2 < chunks) wakesleepers(2, chunks - c - 2);
            runchunk(t, c);
            ran = true;
            // The last chunk wakes the poster if it sleeps on the count.
            if (t.finished.load(std::memory_order_acquire) == chunks) t.finished.notify_all();
        }
    }
    t.users.fetch_sub(1, std::memory_order_release);
    return ran;
}

rangetask* claimtask() {
    for (rangetask& t : tasks) {
        bool expected = false;
        if (!t.taken.load(std::memory_order_relaxed) &&
            t.taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return &t;
    }
    return nullptr;
}

}  // namespace

bool helpone() {
    if (opentasks.load(std::memory_order_seq_cst) == 0) return false;
    for (rangetask& t : tasks)
        if (t.open.load(std::memory_order_relaxed) && helpwith(t)) return true;
    return false;
}

bool helpuntil(bool (*done)(void*), void* context) {
    for (;;) {
        if (done(context)) return true;
        if (helpone()) continue;
        const uint32_t seen = posted.load(std::memory_order_seq_cst);
        if (!lookout([&] { return done(context) || posted.load(std::memory_order_relaxed) != seen; }))
            return done(context);
    }
}

bool sharing() { return depth == 0 && helpers.load(std::memory_order_relaxed) > 0; }

void run(uint32_t n, uint32_t chunk, uint64_t work, chunkbody body, void* context) {
    if (n == 0) return;
    if (chunk == 0 || chunk > n) chunk = n;
    // As many chunks as the work fills, of equal whole multiples of the
    // caller's chunk.
    const uint64_t most = (uint64_t(n) + chunk - 1) / chunk;
    const uint64_t wanted = std::clamp<uint64_t>(work / kv_chunkwork, 1, most);
    const uint64_t share = (uint64_t(n) + wanted - 1) / wanted;
    chunk = uint32_t(std::min<uint64_t>(n, (share + chunk - 1) / chunk * chunk));
    const uint32_t chunks = (n + chunk - 1) / chunk;
    rangetask* t = nullptr;
    if (chunks > 1 && work >= kv_minwork && depth == 0 && helpers.load(std::memory_order_relaxed) > 0)
        t = claimtask();
    if (!t) {
        // Alone: the chunks in order, at their fixed boundaries.
        ++depth;
        for (uint32_t from = 0; from < n; from += chunk) body(context, from, from + chunk < n ? from + chunk : n);
        --depth;
        return;
    }
    // The record is closed and without users since its last poster left.
    t->body = body;
    t->context = context;
    t->n = n;
    t->chunk = chunk;
    t->next.store(0, std::memory_order_relaxed);
    t->chunks.store(chunks, std::memory_order_relaxed);
    t->finished.store(0, std::memory_order_relaxed);
    t->open.store(true, std::memory_order_seq_cst);
    opentasks.fetch_add(1, std::memory_order_seq_cst);
    posted.fetch_add(1, std::memory_order_seq_cst);
    wakesleepers(chunks > 2 ? 2 : chunks - 1, chunks - 1);
    // The poster's share: whatever no helper took first.
    for (;;) {
        const uint32_t c = t->next.fetch_add(1, std::memory_order_acq_rel);
        if (c >= chunks) break;
        runchunk(*t, c);
    }
    // Chunks helpers still run: some tens of microseconds, or longer when
    // the machine is busy and a helper waits for a processor.  The poster
    // looks out for them as an idle slave does for loops, for longer, as
    // its job goes on the moment they are in (a poster asleep on the count
    // is woken a wake-up's delay late, once per loop); then it sleeps on
    // the count until the last one is in.
    lookout([&] { return t->finished.load(std::memory_order_acquire) == chunks; }, kv_posterlookout);
    for (uint32_t f; (f = t->finished.load(std::memory_order_acquire)) != chunks;) t->finished.wait(f);
    t->open.store(false, std::memory_order_seq_cst);
    opentasks.fetch_sub(1, std::memory_order_seq_cst);
    while (t->users.load(std::memory_order_seq_cst) != 0) cpurelax();
    t->taken.store(false, std::memory_order_release);
}

// The slave side.
void enlist() { helpers.fetch_add(1, std::memory_order_relaxed); }
void retire(uint32_t number) {
    helpers.fetch_sub(1, std::memory_order_relaxed);
    if (number < 1 || number > 64) return;
    sleepers[number - 1].store(nullptr, std::memory_order_seq_cst);
    while (waking[number - 1].load(std::memory_order_seq_cst) != 0) cpurelax();
}

// Until the slot holds a job or the go event comes: chunks of posted tasks,
// then sleep (a poster's wake-up also ends it).
void idle(pyxathread& self) {
    auto jobin = [&] { return self.slot.load(std::memory_order_acquire) != nullptr; };
    // The look-out counts from the last chunk this slave ran, not from the
    // last loop it saw posted: where loops come often but in few chunks
    // each (small data), the slaves that find every chunk taken go to sleep
    // and leave their processors to the jobs, and those that take chunks
    // look on.
    int64_t lastran = nanoseconds();
    for (;;) {
        if (jobin() || self.thread.terminaterequested()) return;
        // A suspended slave takes no chunk: it stops at its gate.
        if (self.thread.suspended()) return;
        const uint32_t seen = posted.load(std::memory_order_seq_cst);
        bool helped = false;
        while (!jobin() && !self.thread.suspended() && helpone()) helped = true;
        if (helped) {
            lastran = nanoseconds();
            continue;
        }
        const int64_t left = kv_lookout - (nanoseconds() - lastran);
        if (left > 0) {
            lookers.fetch_add(1, std::memory_order_seq_cst);
            const bool arrived = lookout(
                [&] { return jobin() || self.thread.suspended() || posted.load(std::memory_order_relaxed) != seen; },
                left);
            lookers.fetch_sub(1, std::memory_order_seq_cst);
            if (arrived) continue;
        }
        std::atomic<plat::thread::event*>& mine = sleepers[self.number - 1];
        mine.store(&self.go, std::memory_order_seq_cst);
        // A task posted since the last look is seen here; a later one
        // finds the registration.
        if (posted.load(std::memory_order_seq_cst) != seen || jobin()) {
            // Still registered: nobody set go for the board.  Else a poster
            // did; the latched go then only makes a later wait return early.
            mine.exchange(nullptr, std::memory_order_seq_cst);
            continue;
        }
        self.go.wait();
        mine.exchange(nullptr, std::memory_order_seq_cst);
        return;
    }
}

}  // namespace helpboard
