// Turns within a batch: the jobs of one batch compare their results with
// the members and copy them into their own members in the batch's order.
//
// Without slaves the jobs run one after the other in table order, so job k
// finds the jobs before it done and those after it not begun, and what it
// decides (whether a child duplicates a member, which of two equals stays)
// follows from that.  With slaves the jobs run at once, and a job that
// looked at another job's member before or after that job copied its result
// in would decide by which slave came first.  So a job takes its turn before
// its first look at another member (or, without one, before its copy-back):
// it waits until every job before it in the batch has run to its end.  The
// jobs are handed out in table order, so those are always running or done;
// the jobs after it cannot copy anything in before it has finished, so they
// still show the state they had when the batch began.  What runs before the
// first look (most of a mutation, the first steps of a crossover) stays
// concurrent.
//
// A job that waits runs chunks of the loops other jobs post (help_board.h),
// then sleeps on the turn count until a job before it ends.  Every job ends
// its turn whatever happened to it, so a wait never outlives the jobs before
// it; an abort ends the wait at once, and the job then leaves its members as
// they are (it is run again on resuming).
//
// Threads: the run thread fills the turn order while no job runs; `turn`
// advances under `turnlock` and is read by every job.
#include <mutex>

#include "engine/core/engine_flags.h"
#include "engine/core/help_board.h"
#include "engine/core/population.h"

namespace {

// The job the calling thread runs, and whether it holds its turn.
thread_local jobtype* currentjob = nullptr;
thread_local bool turnheld = false;

struct turnwait {
    population* pop;
    uint32_t rank;
};

bool turncame(void* context) {
    const auto* w = static_cast<const turnwait*>(context);
    return w->pop->turn.load(std::memory_order_acquire) >= w->rank || abortpending();
}

}  // namespace

void population::beginturns() {
    turnorder.clear();
    for (jobtype& j : jobs) {
        if (j.status.load() != kv_jobpending) continue;
        j.rank = static_cast<uint32_t>(turnorder.size());
        j.passed.store(0, std::memory_order_relaxed);
        j.waiting.store(0, std::memory_order_relaxed);
        turnorder.push_back(&j);
    }
    turn.store(0, std::memory_order_release);
    initcursor = 0;
}

void population::enterjob(jobtype* job) {
    currentjob = job;
    turnheld = false;
}

bool population::waitturn() {
    jobtype* job = currentjob;
    // Only the jobs of a batch with slaves take turns: without slaves they
    // come one after the other anyway.
    if (!job || turnheld || threadcount == 0 || !batchrunning.load()) return true;
    if (turnprobe) turnprobe(this, job);
    turnwait w{this, job->rank};
    if (!turncame(&w)) {
        job->waiting.store(1, std::memory_order_seq_cst);
        while (!helpboard::helpuntil(turncame, &w)) {
            const uint32_t t = turn.load(std::memory_order_acquire);
            if (t >= w.rank || abortpending()) break;
            turn.wait(t, std::memory_order_acquire);
        }
        job->waiting.store(0, std::memory_order_seq_cst);
    }
    if (turn.load(std::memory_order_acquire) < w.rank) return false;
    turnheld = true;
    return true;
}

void population::passturn(jobtype* job) {
    if (job->rank >= turnorder.size() || turnorder[job->rank] != job) return;
    {
        std::lock_guard<std::mutex> hold(turnlock);
        job->passed.store(1, std::memory_order_release);
        uint32_t t = turn.load(std::memory_order_relaxed);
        const uint32_t from = t;
        while (t < turnorder.size() && turnorder[t]->passed.load(std::memory_order_acquire)) ++t;
        if (t == from) return;
        turn.store(t, std::memory_order_release);
    }
    turn.notify_all();
}

void population::accountinits() {
    while (initcursor < turnorder.size()) {
        jobtype* j = turnorder[initcursor];
        if (!j->passed.load(std::memory_order_acquire)) break;
        ++initcursor;
        if (j->kind != kv_jobinit) continue;
        initprogress(progressdone + 1, nbrindis);
        initbestupdate(indi[j->a]);
    }
}
