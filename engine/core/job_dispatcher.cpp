// The job dispatcher: the run thread hands a batch's jobs to the slaves (or
// runs them itself without slaves) and accounts for each job as it ends.
//
// Hand-over: the run thread puts a job into a slave's slot and sets its go
// event; the slave runs it, clears the slot and signals its slot of the done
// board (a wait-for-any over all slaves) while it waits for the next go, in
// one step.  Events are latched, so no signal is lost between the two.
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
#include "engine/core/spin_wait.h"
#include "engine/core/timerclock.h"

namespace pt = plat::thread;
using spinwait::spinuntil;

namespace {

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
        // The best copy follows the initialisations in job order, as without
        // slaves, whichever slave finished first.
        if (job->kind == kv_jobinit) accountinits();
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
    beginturns();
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
                    if (job->kind == kv_jobinit) accountinits();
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
    applytakes();
    batchrunning = 0;
    // A slave may raise an abort (and the interrupt that comes with it)
    // after the loop's last look at the flags - between its interrupt test
    // and a hand-out, or while the last jobs run.  Whichever test it slipped
    // past, a batch that leaves a job to run is cut short, never "all done":
    // the caller then keeps its phase and the jobs left are run on resuming.
    if (!interrupted && anyunfinished(jobs)) cutshort();
    return interrupted ? 0 : 1;
}

