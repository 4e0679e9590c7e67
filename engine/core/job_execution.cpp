// The body of one job, on the thread that was given it.
//
// Without slave threads a job works on its member in place; master copy 1
// (and 2 for the second child) keep a snapshot of the member from before
// the job, against which duplicate tests on the run thread compare.  With
// slave threads a job works on a worker of its thread (the first entries of
// the thread's scratch block) and copies the evaluated result into the
// member under the member's lock; other slaves read members only under that
// lock.  Initialisation and evaluation jobs work on the member in place:
// their batches hold no other kind of job, so nothing reads the member
// meanwhile.
//
// A crossover or mutation takes its turn (job_order.cpp) before it first
// compares a result with the members, or at the latest before it copies its
// result in: from then on it sees the members as a run without slaves does.
#include "engine/core/engine_flags.h"
#include "engine/core/individual.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {
constexpr int mutationattempts = 10;
}  // namespace

// Worker `offset` (0 or 1) of the thread member m is bound to, re-bound to
// that thread when it belongs to another one or is stale.
individual* population::jobworker(individual* m, uint32_t offset) {
    size_t k = size_t(nbrindis) + size_t(scratchper) * uint32_t(m->threadindex) + offset;
    individual* w = indi[k];
    makescratch(w);
    if (w->threadindex != m->threadindex || w->stale) {
        w->threadindex = m->threadindex;
        w->copythreaddata(m);
        w->stale = 0;
    }
    return w;
}

// The snapshot of member m from before its job, kept in `copy`.
void population::snapshot(individual* m, individual* copy) {
    if (copy->threadindex != m->threadindex || copy->stale) {
        copy->threadindex = m->threadindex;
        copy->copythreaddata(m);
        copy->stale = 0;
    }
    copy->copyfrom(m);
    copy->servedid = static_cast<int32_t>(m->id);
    m->workingcopy = copy;
}

// Evaluates a member when changed.  A member that other slaves may compare
// with meanwhile changes only by `copyback`, so this writes nothing then.
void population::evaluatemember(individual* m) { m->getfitness(); }

// The member takes its worker's result (with slaves only; otherwise the
// worker is the member).  The worker is evaluated first, on its own thread:
// the member's lock is held for the copy alone, so that the other slaves'
// comparisons with the member never wait for an evaluation.
void population::copyback(individual* m, individual* w) {
    if (m == w) return;
    w->getfitness();
    m->lock->lockedcopyfrom(w, &individual::copyfrom);
}

bool population::dothejob(jobtype* job) {
    const bool slaves = threadcount > 0;
    individual* ma = indi[job->a];
    individual* mb = nullptr;
    individual* wa = (job->kind == kv_jobinit || !slaves) ? ma : jobworker(ma, 0);
    individual* wb = nullptr;
    // A worker starts empty, standing for its member.
    auto freshworker = [&](individual* w, individual* m) {
        if (w == m) return;
        w->servedid = static_cast<int32_t>(m->id);
        w->reset();
        w->setorigin(kv_originreset);
    };
    if (wa != ma) wa->initialised = ma->initialised;
    // Snapshots (and so working copies) exist on the run thread only, the
    // one thread that reads working copies.
    const bool snapa = mastercopy1 && (!slaves || ma->threadindex == 0);
    bool snapb = false;
    if (snapa) snapshot(ma, mastercopy1);
    freshworker(wa, ma);
    uint32_t* seedstate = &threadrandstate[ma->threadindex < 0 ? 0 : ma->threadindex];

    enterjob(job);
    tracesuppress = 1;
    ma->busy = 1;
    bool ran = true;
    switch (job->kind) {
        case kv_jobinit: {
            *seedstate = job->seed;
            ma->changed = 255;
            ma->stampstale = 1;
            ma->changegen = static_cast<uint32_t>(generation);
            ma->offspringcredit = 0.0f;
            bool ok = ma->initialize(job->b);
            if (abortpending()) {
                ma->releasethreaddata();
                break;
            }
            if (!ok) txtprintf(0xFF, "%u failed to initialize.\n", ma->id);
            ma->setorigin(kv_origininit);
            ma->initialised = ok ? 1 : 0;
            evaluatemember(ma);
            traceindi("Ini->ID%u ", ma, ma->id);
            break;
        }
        case kv_jobcross: {
            mb = indi[job->b];
            individual* pc = indi[job->c];
            individual* pd = indi[job->d];
            wb = slaves ? jobworker(ma, 1) : mb;
            if (wb != mb) wb->initialised = ma->initialised;
            snapb = mastercopy2 && (!slaves || mb->threadindex == 0);
            if (snapb) snapshot(mb, mastercopy2);
            // With slaves the parents are shared by concurrent crossovers
            // and only read; they keep their binding.
            if (!slaves) {
                pc->servedid = static_cast<int32_t>(pc->id);
                pd->servedid = static_cast<int32_t>(pd->id);
            }
            bool aborted = false;
            for (;;) {
                freshworker(wb, mb);
                *seedstate = job->seed;
                mb->busy = 1;
                pc->crossover(pd, wa, wb);
                if (!waitturn() || abortpending()) {
                    aborted = true;
                    break;
                }
                if (looksheld()) break;
                // A member it passed over holds what one of its looks
                // found: the crossover runs again, in its turn.
                lookagain();
                wa->initialised = wb->initialised = ma->initialised;
                freshworker(wa, ma);
            }
            if (aborted) {
                wa->releasethreaddata();
                wb->releasethreaddata();
                break;
            }
            pc->setorigin(kv_origincrossparent);
            pd->setorigin(kv_origincrossparent);
            wa->setorigin(kv_origincrosschild);
            wb->setorigin(kv_origincrosschild);
            copyback(ma, wa);
            copyback(mb, wb);
            evaluatemember(ma);
            evaluatemember(mb);
            traceindi("Xc1->ID%u", ma, ma->id);
            traceindi("Xc2->ID%u", mb, mb->id);
            ma->creditparents(pc, pd);
            mb->creditparents(pd, pc);
            break;
        }
        case kv_jobmutate:
        case kv_jobrestart: {
            const bool mutation = job->kind == kv_jobmutate;
            bool unique = false;
            bool aborted = false;
            for (;;) {
                *seedstate = job->seed;
                if (wa != ma) ma->lock->lockedcopyto(wa, &individual::copyfrom);
                unique = false;
                for (int attempt = 0; attempt < mutationattempts; ++attempt) {
                    if (mutation)
                        wa->mutate();
                    else
                        wa->reinit();
                    if (abortpending()) {
                        aborted = true;
                        break;
                    }
                    wa->setorigin(mutation ? kv_originmutated : kv_originrestarted);
                    if (isunique(wa, 0)) {
                        unique = true;
                        break;
                    }
                }
                if (aborted || !waitturn()) {
                    aborted = true;
                    break;
                }
                if (looksheld()) break;
                // A member it passed over holds what one of its looks
                // found: the mutation runs again, in its turn.
                lookagain();
                freshworker(wa, ma);
            }
            if (aborted) {
                wa->releasethreaddata();
                break;
            }
            if (!unique) {
                wa->initialize(-1);
                wa->setorigin(kv_origininit);
            }
            copyback(ma, wa);
            evaluatemember(ma);
            traceindi(mutation ? "Mut->ID%u " : "SgM->ID%u ", ma, ma->id);
            break;
        }
        case kv_jobevaluate:
            evaluatemember(ma);
            break;
        case kv_jobreevaluate:
            ma->refreshfitness();
            break;
        case kv_jobauxbestfit:
            showmsg(-1, "Threaded auxbestfit not implemented in dothejob.");
            ran = false;
            break;
        default:
            txtprintf(0x7F, "Work %u ignored.\n", job->kind);
            ran = false;
            break;
    }

    ma->busy = 0;
    if (snapa) ma->workingcopy = nullptr;
    if (mb) {
        mb->busy = 0;
        if (snapb) mb->workingcopy = nullptr;
    }
    tracesuppress = 0;
    ma->dropthreaddata();
    if (mb) mb->dropthreaddata();
    if (wa != ma) wa->dropthreaddata();
    if (wb && wb != mb) wb->dropthreaddata();
    passturn(job);
    enterjob(nullptr);
    return ran;
}
