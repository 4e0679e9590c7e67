// Slave threads and the job dispatcher.
//
// Hand-over: the run thread puts a job into a slave's slot and sets its go
// event; the slave runs it, clears the slot and signals its slot of the done
// board (a wait-for-any over all slaves) while it waits for the next go, in
// one step.  Events are latched, so no signal is lost between the two.
// Suspension is a gate the slave passes before each job.
//
// The help board: while a slave waits for its next job it runs chunks of the
// range tasks that running jobs post (help_board.h).  A slave that sleeps
// leaves its go event on the board, so that a poster wakes it.
#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/fpu_state.h"
#include "engine/core/help_board.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/timerclock.h"

namespace pt = plat::thread;

namespace {

// The answer to a job handed out, or the last chunks of a posted loop that
// helpers still run, usually come within microseconds - far sooner than a
// sleeping thread is woken.  So the run thread and a poster look for a
// short while before they sleep or yield.  An idle slave does not: once it
// finds no share it sleeps until a job or a posted loop wakes it, so that
// the processors go to the threads at work.
constexpr auto spinfor = std::chrono::microseconds(50);

inline void cpurelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

template <typename F>
bool spinuntil(F&& ready, std::chrono::microseconds spin = spinfor) {
    const auto end = std::chrono::steady_clock::now() + spin;
    do {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            cpurelax();
        }
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// The next finished slave (its slot number), waiting without limit.  The
// count of signals not yet taken lets the look-out go without the board's
// lock, which the slaves need to signal.
int32_t waitdone(pt::doneboard& board, std::atomic<uint32_t>& signalled) {
    // The look-out runs chunks that jobs posted meanwhile.
    spinuntil([&] {
        if (signalled.load(std::memory_order_acquire) > 0) return true;
        helpboard::helpone();
        return signalled.load(std::memory_order_acquire) > 0;
    });
    int32_t s = board.waitany(pt::infinite);
    if (s >= 0) signalled.fetch_sub(1, std::memory_order_acq_rel);
    return s;
}

// A finished slave, without waiting; -1 when none.
int32_t polldone(pt::doneboard& board, std::atomic<uint32_t>& signalled) {
    if (signalled.load(std::memory_order_acquire) == 0) return -1;
    int32_t s = board.waitany(0);
    if (s >= 0) signalled.fetch_sub(1, std::memory_order_acq_rel);
    return s;
}

// Whether a job of the batch is still to run (pending, or cut short by an
// abort and to be run again).
bool anyunfinished(const std::vector<jobtype>& jobs) {
    for (const jobtype& j : jobs) {
        const uint8_t s = j.status.load();
        if (s == kv_jobpending || s == kv_jobaborted) return true;
    }
    return false;
}

}  // namespace

// ---- the help board ------------------------------------------------------------------------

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
// Posters waking that slave now: a slave that leaves waits until none is,
// so that no poster sets the event of a slave already gone.
std::atomic<uint32_t> waking[64];
// Inside a chunk (or a poster's own task) the calling thread posts nothing:
// a nested loop runs inline, so no chunk ever waits for another.
thread_local uint32_t depth = 0;

// Runs chunk c of task t.
void runchunk(rangetask& t, uint32_t c) {
    const uint32_t from = c * t.chunk;
    const uint32_t to = from + t.chunk < t.n ? from + t.chunk : t.n;
    ++depth;
    t.body(t.context, from, to);
    --depth;
    t.finished.fetch_add(1, std::memory_order_acq_rel);
}

// Wakes up to `wanted` sleeping slaves.
void wakesleepers(uint32_t wanted) {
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
            if (c + 2 < chunks) wakesleepers(c + 3 < chunks ? 2 : 1);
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
    wakesleepers(chunks > 2 ? 2 : chunks - 1);
    // The poster's share: whatever no helper took first.
    for (;;) {
        const uint32_t c = t->next.fetch_add(1, std::memory_order_acq_rel);
        if (c >= chunks) break;
        runchunk(*t, c);
    }
    // Chunks helpers still run: a few microseconds, or longer when the
    // machine is busy and a helper waits for a processor; then the poster
    // sleeps on the count until the last one is in.
    spinuntil([&] { return t->finished.load(std::memory_order_acquire) == chunks; });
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
    for (;;) {
        if (jobin() || self.thread.terminaterequested()) return;
        // A suspended slave takes no chunk: it stops at its gate.
        if (self.thread.suspended()) return;
        const uint32_t seen = posted.load(std::memory_order_seq_cst);
        bool helped = false;
        while (!jobin() && !self.thread.suspended() && helpone()) helped = true;
        if (helped) continue;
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

// ---- pyxathread -------------------------------------------------------------------

pyxathread::pyxathread(uint32_t n, population* p, threaddatatype* d, pt::doneboard* board)
    : number(n), pop(p), data(d), done(board) {}

pyxathread::~pyxathread() {
    // Normally the thread has left already (shut-down job); otherwise wake
    // it wherever it waits so that it sees the request.
    thread.requestterminate();
    while (thread.suspended()) thread.resume();
    go.set();
    thread.join();
}

bool pyxathread::initialize() {
    setenginefpustate();
    return true;
}

bool pyxathread::start() {
    return thread.start([this](pt::worker&) { Execute(); });
}

void pyxathread::Execute() {
    initok = initialize() ? 1 : 0;
    const bool helping = number >= 1 && number <= 64;
    if (helping) helpboard::enlist();
    ready.set();
    // The first job's go comes through the loop's wait for a job.
    for (;;) {
        thread.gate();
        if (thread.terminaterequested()) {
            pt::setcurrentthreadpriority(0);
            if (data) {
                pop->inst->freethreadwork(data);
                data = nullptr;
                if (jobtype* j = slot.load()) j->status = kv_jobdone;
            }
            break;
        }
        jobtype* job = slot.load();
        if (!job) {
            if (helping)
                helpboard::idle(*this);
            else
                go.wait(5);
            continue;
        }
        if (job->kind == kv_jobshutdown) {
            if (data) pop->inst->freethreadwork(data);
            slot.store(nullptr);
            break;
        }
        individual* a = pop->indi[job->a];
        a->bindtothread(static_cast<int32_t>(number));
        if (job->kind == kv_jobcross) pop->indi[job->b]->bindtothread(static_cast<int32_t>(number));
        pop->dothejob(job);
        job->status = abortpending() ? kv_jobaborted : kv_jobdone;
        slot.store(nullptr);
        // Done, then the next go (both latched: nothing is lost between).
        done->signal(number - 1);
        pop->donesignals.fetch_add(1, std::memory_order_acq_rel);
        if (helping)
            helpboard::idle(*this);
        else {
            spinuntil([this] { return slot.load(std::memory_order_acquire) != nullptr; });
            go.wait();
        }
    }
    if (helping) helpboard::retire(number);
    while (!thread.terminaterequested()) pt::sleepms(5);
}

// ---- start and stop ---------------------------------------------------------------------

bool population::startthreads() {
    if (doneboard || threadcount == 0) return true;  // none wanted, or started already
    const uint32_t wanted = threadcount;
    txtprintf(0, "Starting %u slave thread(s).\n", wanted);
    try {
        doneboard = std::make_unique<pt::doneboard>(wanted);
        threads.reserve(wanted);
        curjob.assign(wanted, nullptr);
        avail.assign(wanted, 0);
        std::vector<jobtype> records(wanted);
        shutdownjobs.swap(records);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t i = 0; i < wanted; ++i) {
        // Only a slave that takes jobs works on members: the others need no
        // work data of their own.
        threaddatatype* d = nullptr;
        if (i < jobunits) {
            if (!inst->allocthreaddata(&d) || !d) break;
            d->thread = static_cast<int32_t>(i + 1);
            d->holder = -1;
        }
        auto* t = new (std::nothrow) pyxathread(i + 1, this, d, doneboard.get());
        if (!t) {
            if (d) inst->freethreaddata(d);
            break;
        }
        threads.emplace_back(t);
        if (!t->start()) {
            threads.pop_back();
            if (d) inst->freethreaddata(d);
            break;
        }
    }
    for (uint32_t i = 0; i < threads.size(); ++i) {
        txtprintf(0x7F00, "Thread %u is running.\n", i);
        threads[i]->ready.wait();
        if (!threads[i]->initok) txtprintf(0xFF, "Thread %u failed initialization.\n", i);
    }
    // A slave that could not start is left out; with none at all the
    // configuration cannot be met.
    if (threads.empty()) return false;
    threadcount = static_cast<uint32_t>(threads.size());
    jobunits = std::min(jobunits, threadcount);
    slavecount = threadcount;
    slaveprocessors = threadcount;

    if (!threadconfigset) {
        masterworks = askyesno(-1, "%u active slave processor(s) - should this master work too?", threadcount) ? 1 : 0;
        if (masterworks)
            txtprintf(0x7F00, "%u processors active: %u slaves plus this master.\n", threadcount + 1, threadcount);
    }
    if (threadcount + masterworks > 1) {
        txtprintf(0, "\n");
        txtprintf(0x17F7F00, "Total of %u (%u) processor(s):\n", threadcount + masterworks, masterworks + threadcount);
        txtprintf(0x7F7F00, "%u processor(s) in %u slave host(s), %u slave thread(s), and %u master.\n",
                  threadcount, 0u, threadcount, uint32_t(masterworks));
        txtprintf(0, "\n");
    }
    return true;
}

void population::stopthreads() {
    for (uint32_t i = 0; i < threads.size(); ++i) {
        pyxathread& t = *threads[i];
        jobtype& j = shutdownjobs[i];
        j.kind = kv_jobshutdown;
        j.status = kv_jobhanded;
        while (t.slot.load()) pt::sleepms(5);
        t.slot.store(&j);
        while (t.thread.suspended()) {
            t.thread.resume();
            if (t.thread.suspended()) pt::sleepms(5);
        }
        t.go.set();
    }
    for (auto& t : threads)
        while (t->slot.load()) pt::sleepms(5);
    for (auto& t : threads) t->thread.requestterminate();
    for (auto& t : threads) t->thread.join();
    for (auto& t : threads) {
        if (inst && t->data) inst->freethreaddata(t->data);
        t->data = nullptr;
    }
    slavecount = 0;
}

void population::endthreads() {
    if (!threads.empty()) stopthreads();
    threads.clear();
    curjob.clear();
    avail.clear();
    doneboard.reset();
    threadcount = 0;
    if (runthreaddata && inst) {
        inst->freethreadwork(runthreaddata);
        inst->freethreaddata(runthreaddata);
    }
    runthreaddata = nullptr;
}

void population::suspendthreads() {
    for (auto& t : threads) t->thread.suspend();
}

void population::resumethreads() {
    for (auto& t : threads)
        if (t->thread.suspended()) t->thread.resume();
}

void population::setthreadpriority(int32_t level) {
    if (level < -2 || level > 2) return;
    for (auto& t : threads) t->thread.setpriority(level);
}

// ---- the dispatcher --------------------------------------------------------------------------

// Best-copy update after an initialisation job.
void population::initbestupdate(individual* m) {
    if (!m->initialised) return;
    // The member's slave may already run its next job: the run thread looks
    // at the member on its own thread's data only.
    if (m->threadindex != 0) m->bindtothread(0);
    if (!master->initialised) {
        m->takestoptest();
        setbest(m);
        master->showstatus(-1);
        graphrequest();
        return;
    }
    m->getfitness();
    if (m->fitness->isbetter(master->fitness)) {
        m->takestoptest();
        setbest(m);
        master->showstatus(-1);
        graphrequest();
    } else {
        master->showstatus(-1);
    }
}

void population::accountfinished(int32_t s) {
    jobtype* job = curjob[size_t(s)];
    curjob[size_t(s)] = nullptr;
    if (job) {
        if (job->kind == kv_jobinit) {
            initprogress(progressdone + 1, nbrindis);
            initbestupdate(indi[job->a]);
        }
        if (job->status.load() != kv_jobaborted) job->status = kv_jobidle;
    }
    ++avail[size_t(s)];
    ++freeunits;
    --outstandingjobs;
}

jobtype* population::firstpending() {
    for (jobtype& j : jobs)
        if (j.status.load() == kv_jobpending) return &j;
    return nullptr;
}

int32_t population::runjobs(uint8_t phase) {
    const uint32_t N = nbrindis;
    interrupted = 0;
    interruptedphase = 0;
    for (jobtype& j : jobs)
        if (j.status.load() == kv_jobaborted) j.status = kv_jobpending;
    const bool initmode = (jobs[0].kind == kv_jobinit && jobs[0].status.load() == kv_jobpending) ||
                          (jobs[N - 1].kind == kv_jobinit && jobs[N - 1].status.load() == kv_jobpending);
    pendingjobs = countpending();
    if (pendingjobs == 0) return -1;
    if (initmode) initprogress(N - pendingjobs, N);
    // Jobs go to the slaves that hold work data; the others share the
    // loops the jobs post.
    const uint32_t units = std::min(jobunits, static_cast<uint32_t>(threads.size()));
    // Every thread's work data starts the batch free: an individual that
    // kept hold of some since the last batch may be in a job on another
    // thread by now, and must not be called from this one.
    for (uint32_t t = 0; t <= units; ++t) {
        threaddatatype* d = threaddataof(static_cast<int32_t>(t));
        if (!d || d->holder == -1) continue;
        if (individual* h = findbyid(d->holder)) h->releasethreaddata();
        d->holder = -1;
    }
    for (uint32_t u = 0; u < units; ++u) avail[u] = 1;
    freeunits = units;
    outstandingjobs = 0;
    justran = 0;
    batchrunning = 1;
    // The batch is cut short: the interrupt is taken and, outside the
    // initialisation, the phase kept so that the caller resumes it.
    auto cutshort = [&] {
        interruptflag = 0;
        if (!initmode) interruptedphase = phase;
        pendingjobs = 0;
        interrupted = 1;
    };

    for (;;) {
        if (abortpending() && jobs[0].kind != kv_jobshutdown) pendingjobs = 0;
        if (interruptflag.load()) {
            cutshort();
            break;
        }
        if (freeunits == 0) {
            if (units > 0) {
                bool block = !masterworks || justran;
                int32_t s = block ? waitdone(*doneboard, donesignals) : polldone(*doneboard, donesignals);
                if (s >= 0) {
                    accountfinished(s);
                    continue;
                }
                if (block) {
                    pt::sleepms(20);
                    continue;
                }
            }
            if (pendingjobs > 0) {
                if (!masterworks || (justran && units > 0)) {
                    if (pollsleep) pt::sleepms(pollsleep);
                    continue;
                }
                // The run thread runs the first pending job itself.
                if (abortpending()) break;  // leave, but only after the slaves' jobs are in
                jobtype* job = firstpending();
                if (!job) {
                    txtprintf(0xFF, "Can't find a job with nbrjobs %d.\n", static_cast<int>(pendingjobs));
                    pendingjobs = 0;
                    continue;
                }
                job->status = kv_jobhanded;
                indi[job->a]->bindtothread(0);
                if (job->kind == kv_jobcross) indi[job->b]->bindtothread(0);
                if (dothejob(job)) {
                    if (abortpending()) job->status = kv_jobaborted;
                    --pendingjobs;
                    if (job->kind == kv_jobinit) {
                        initprogress(progressdone + 1, N);
                        initbestupdate(indi[job->a]);
                    }
                    if (job->status.load() != kv_jobaborted) job->status = kv_jobidle;
                    justran = 1;
                } else {
                    txtprintf(0xFF, "Master failed job %u (wrkptr %p).\n", job->kind, static_cast<void*>(job));
                    // Left as it was: counted out so that the batch ends.
                    job->status = kv_jobidle;
                    --pendingjobs;
                }
                continue;
            }
            break;
        }
        if (handoutprobe) handoutprobe(this);
        if (pendingjobs > 0 && !abortpending()) {
            jobtype* job = firstpending();
            if (!job) {
                showmsg(-1, "Slave(s) starving with nbrjobs %u.\n", pendingjobs);
                fatalexit(kv_exitdispatcher);
            }
            uint32_t u = 0;
            while (u < units && avail[u] == 0) ++u;
            if (u == units) {
                showmsg(-1, "No free slave available, though nbravail %u.", freeunits);
                fatalexit(kv_exitdispatcher);
            }
            --avail[u];
            --freeunits;
            job->status = kv_jobhanded;
            job->unit = u;
            --pendingjobs;
            curjob[u] = job;
            threads[u]->slot.store(job);
            threads[u]->go.set();
            justran = 0;
            ++outstandingjobs;
            continue;
        }
        break;
    }

    while (outstandingjobs > 0) {
        int32_t s = waitdone(*doneboard, donesignals);
        if (s < 0) {
            txtprintf(0xFF, "Master wait failed 2.\n");
            pt::sleepms(20);
            continue;
        }
        accountfinished(s);
    }
    batchrunning = 0;
    // A slave may raise an abort (and the interrupt that comes with it)
    // after the loop's last look at the flags - between its interrupt test
    // and a hand-out, or while the last jobs run.  Whichever test it slipped
    // past, a batch that leaves a job to run is cut short, never "all done":
    // the caller then keeps its phase and the jobs left are run on resuming.
    if (!interrupted && anyunfinished(jobs)) cutshort();
    return interrupted ? 0 : 1;
}

// ---- exports -----------------------------------------------------------------------------------

extern "C" void SuspendAllThreads(void) {
    timerclock::pauseall();
    if (curpopulation) curpopulation->suspendthreads();
}

extern "C" void ResumeAllThreads(void) {
    if (curpopulation) curpopulation->resumethreads();
    timerclock::resumeall();
}

extern "C" void SetPriorityOfAllThreads(int32_t level) {
    if (curpopulation) curpopulation->setthreadpriority(level);
}

extern "C" int32_t setthreadconfig(int32_t value) {
    threadconfig = value;
    threadconfigset = 1;
    return value;
}
