// Slave threads: their start, their loop between jobs, their stop, and the
// exports that suspend, resume and prioritise them.
//
// Hand-over: the run thread puts a job into a slave's slot and sets its go
// event; the slave runs it, clears the slot and signals its slot of the done
// board while it waits for the next go, in one step (job_dispatcher.cpp).
// Suspension is a gate the slave passes before each job.  Between jobs a
// slave helps with posted loops (help_board.cpp).
#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "engine/core/block_release.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/fpu_state.h"
#include "engine/core/help_board.h"
#include "engine/core/help_board_slaves.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/spin_wait.h"
#include "engine/core/timerclock.h"

namespace pt = plat::thread;
using spinwait::spinuntil;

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
    // The job threads' tables of megabytes go back to the system when freed
    // (block_release.h), rather than staying with every thread that made one.
    releaselargeblocks();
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
