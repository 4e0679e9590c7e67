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
// So that crossovers, whose first look comes early, still run side by side,
// a job looks before its turn where the members allow it: a member that an
// earlier job of the batch has not yet copied its result into is passed
// over, and the job notes the stamp hash of its own solution at that look
// (the hash of its groups, whatever their numbers: the same solution has
// the same hash).  When its turn comes it checks each note against the hash
// of what that member holds now: if none is equal, the members it passed
// over would not have stopped its look, and it saw what a run without
// slaves sees; else (the same solution, or another one of equal hash) it
// runs again from its start, in its turn (its evaluations taken back).
// Only hashes are noted: a whole stamp is 4 bytes a gene, and a crossover
// may look dozens of times.  Its moves in the trace's recency list wait for
// its turn too.
//
// A job that waits runs chunks of the loops other jobs post (help_board.h),
// then sleeps on the turn count until a job before it ends.  Every job ends
// its turn whatever happened to it, so a wait never outlives the jobs before
// it; an abort ends the wait at once, and the job then leaves its members as
// they are (it is run again on resuming).
//
// Threads: the run thread fills the turn order while no job runs; `turn`
// advances under `turnlock` and is read by every job.
#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/help_board.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/population.h"

namespace {

// The job the calling thread runs, and whether it holds its turn.
thread_local jobtype* currentjob = nullptr;
thread_local bool turnheld = false;

// What the calling thread's job passed over before its turn: per member
// passed over, the stamp hash of the job's solution at that look; the trace
// entries it touched; the evaluations it made.
struct passedover {
    uint32_t member;
    uint32_t hash;
};
thread_local std::vector<passedover> passed;
thread_local std::vector<uint8_t*> touches;
thread_local uint32_t evaluationsmade = 0;
thread_local uint32_t takesmade = 0;

void forgetlooks() {
    takesmade = 0;
    passed.clear();
    touches.clear();
    evaluationsmade = 0;
}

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
    targetrank.assign(nbrindis, kv_notarget);
    for (jobtype& j : jobs) {
        if (j.status.load() != kv_jobpending) continue;
        j.rank = static_cast<uint32_t>(turnorder.size());
        if (j.a < nbrindis) targetrank[j.a] = j.rank;
        if (j.kind == kv_jobcross && j.b < nbrindis) targetrank[j.b] = j.rank;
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
    forgetlooks();
}

bool population::looksahead(individual*) {
    jobtype* job = currentjob;
    if (!job || turnheld || threadcount == 0 || !batchrunning.load() || !inst || inst->stampsize == 0) return false;
    return job->kind == kv_jobcross || job->kind == kv_jobmutate || job->kind == kv_jobrestart;
}

bool population::notyetin(uint32_t k) const {
    const jobtype* job = currentjob;
    if (!job || k >= targetrank.size()) return false;
    const uint32_t r = targetrank[k];
    return r < job->rank && !turnorder[r]->passed.load(std::memory_order_acquire);
}

void population::notelook(individual* p, const std::vector<uint32_t>& over) {
    if (over.empty()) return;
    // Made from the solution itself, not taken from the job's own stamp,
    // which an operator marks stale only when it ends.  (Only individuals
    // with stamps look ahead.)
    const uint32_t hash = p->computestamp();
    for (uint32_t k : over) passed.push_back({k, hash});
}

bool population::looksheld() {
    // Each member's hash is made once, however many looks passed it over.
    std::sort(passed.begin(), passed.end(), [](const passedover& a, const passedover& b) {
        return a.member != b.member ? a.member < b.member : a.hash < b.hash;
    });
    for (size_t i = 0; i < passed.size();) {
        const uint32_t k = passed[i].member;
        individual* m = indi[k];
        const uint32_t now = m->lock->locked([&] { return m->computestamp(); });
        for (; i < passed.size() && passed[i].member == k; ++i)
            if (passed[i].hash == now) return false;
    }
    return true;
}

void population::taketouches() {
    for (uint8_t* rec : touches) tracelock->lockedtracetouch(rec, &population::tracetouch);
    touches.clear();
}

bool population::defertouch(uint8_t* rec) {
    if (!currentjob || threadcount == 0 || !batchrunning.load()) return false;
    touches.push_back(rec);
    return true;
}

void population::noteevaluation() { ++evaluationsmade; }

void population::lookagain() {
    evaluations.fetch_sub(evaluationsmade, std::memory_order_relaxed);
    if (currentjob) droptakes(currentjob->rank);
    forgetlooks();
}

void population::takeevaluation(individual* m, const FITTYPE* value) {
    jobtype* job = currentjob;
    if (!m->fitness || !value) return;
    uint32_t k = 0;
    while (k < nbrindis && indi[k] != m) ++k;
    // A snapshot from before a job (the run thread's own) is no member:
    // nobody else reads it.
    if (k == nbrindis || !job || !batchrunning.load() || job->rank >= turnorder.size() ||
        turnorder[job->rank] != job) {
        m->fitness->assign(value);
        return;
    }
    FITTYPE* copy = const_cast<FITTYPE*>(value)->newobject();
    copy->assign(value);
    std::lock_guard<std::mutex> hold(takelock);
    takes.push_back({job->rank, takesmade++, k, copy});
}

void population::droptakes(uint32_t rank) {
    std::lock_guard<std::mutex> hold(takelock);
    size_t kept = 0;
    for (pendingtake& t : takes) {
        if (t.rank == rank)
            t.value->destroy();
        else
            takes[kept++] = t;
    }
    takes.resize(kept);
}

void population::applytakes() {
    std::lock_guard<std::mutex> hold(takelock);
    std::sort(takes.begin(), takes.end(), [](const pendingtake& a, const pendingtake& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.seq < b.seq;
    });
    for (pendingtake& t : takes) {
        individual* m = t.member < nbrindis ? indi[t.member] : nullptr;
        // A member that its own job or a later one wrote holds another
        // solution now; the others take the better evaluation, as each
        // would have in its turn.
        const bool rewritten = t.member < targetrank.size() && targetrank[t.member] != kv_notarget &&
                               targetrank[t.member] >= t.rank;
        if (m && m->fitness && !rewritten && !m->changed && t.value->isbetter(m->fitness)) m->fitness->assign(t.value);
        t.value->destroy();
    }
    takes.clear();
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
    // The trace's recency list moves in job order; a job cut short before
    // its turn moves nothing.
    if (turnheld) taketouches();
    touches.clear();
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
