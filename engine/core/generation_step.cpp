// One generation of the grouping genetic algorithm: inversion, a big jump
// or crossover, mutation of duplicates and of over-used members, a
// diversity pass, evaluation of everything that changed, and the update of
// the best copy.  The expensive operators run as jobs (slave_threads.cpp);
// the choices are drawn here, on the run thread, from the engine's global
// generator, so a run without slave threads repeats exactly from its seed.
#include <algorithm>
#include <cstdint>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {

constexpr uint32_t bigjumpafter = 20;      // generations without improvement
constexpr uint32_t bigjumpagainafter = 40; // once a big jump happened
constexpr int64_t freshmutationage = 20;
constexpr float offspringlimit = 6.0f;

// Phases of a generation (kept when an interrupt cuts a batch short).
constexpr uint8_t phasebigjump = 2;
constexpr uint8_t phasecross = 3;
constexpr uint8_t phasemutation = 5;
constexpr uint8_t phasediversity = 6;
constexpr uint8_t phaseevaluation = 7;

unsigned long ul(int64_t v) { return static_cast<unsigned long>(v); }

}  // namespace

void population::tournamentorder(uint32_t n) {
    if (n == 0 || n > nbrindis) n = nbrindis;
    std::vector<uint32_t>& work = temporder;
    work.assign(selorder.begin(), selorder.begin() + n);
    const uint32_t previousfront = work[0];
    uint32_t c = n;
    while (c > 1) {
        uint32_t p = randomdraw(c);
        uint32_t q = randomdraw(c);
        if (p == q) q = q ? q - 1 : 1;
        individual* a = indi[work[p]];
        individual* b = indi[work[q]];
        a->getfitness();
        b->getfitness();
        uint32_t loser = a->fitness->isbetter(b->fitness) ? q : p;
        selorder[c - 1] = work[loser];
        work.erase(work.begin() + loser);
        --c;
    }
    const uint32_t winner = work[0];
    if (winner != previousfront) {
        // The previous front keeps position 0; the winner takes its place.
        for (uint32_t k = 1; k < n; ++k) {
            if (selorder[k] == previousfront) {
                selorder[k] = winner;
                break;
            }
        }
        selorder[0] = previousfront;
    } else {
        selorder[0] = winner;
    }
    work.resize(nbrindis);
}

int32_t population::nextgeneration(bool quiet) {
    const uint32_t N = nbrindis;
    bool frontmutated = false;
    bool made = false;
    int32_t hook = -1;

    if (interruptedphase) {
        if (interruptflag.exchange(0)) return -1;
        uint8_t phase = interruptedphase;
        interruptedphase = 0;
        genclock->resume();
        switch (phase) {
            case phasebigjump:
                runjobs(phasebigjump);
                stagnation = 1;
                bigjumpdone = 1;
                goto diversity;
            case phasecross: {
                int32_t rc = runjobs(phasecross);
                if (fastabortflag) return 0;
                if (rc == 0) return -1;
                goto mutation;
            }
            case phasemutation:
                runjobs(phasemutation);
                goto diversity;
            case phasediversity:
                made = true;
                goto diversityrun;
            case phaseevaluation:
                runjobs(phaseevaluation);
                goto bestofgeneration;
            default:
                break;
        }
    }

    // 1. Start.
    if (interruptflag.exchange(0) || fastabortflag || abortflag) return -1;
    genclock->resume();
    master->startgeneration();
    newbestrevisit = 0;
    trace("Generation %lu:\n", ul(generation));

    // 2. Inversion, on the run thread.
    if (!quiet) master->worklog("** Inv");
    trace("Rnd %lu\n", ul(randstate));
    for (uint32_t i = 0; i < N / 8; ++i) {
        individual* m = indi[randomdraw(N)];
        m->bindtothread(0);
        threadrandstate[0] = randomraw();
        m->claimthreaddata();
        traceindi("Inv<-ID%u", m, m->id);
        m->invert();
        traceindi("Inv->ID%u", m, m->id);
    }

    // 3. Big jump: every member is mutated, no crossover this generation.
    if (stagnation >= (bigjumpdone ? bigjumpagainafter : bigjumpafter)) {
        if (!quiet) master->worklog("** BigJump");
        clearjobs();
        for (uint32_t pos = 0; pos < N; ++pos) addjob(kv_jobmutate, selorder[pos], selorder[pos], 0, 0, randomraw());
        runjobs(phasebigjump);
        stagnation = 1;
        bigjumpdone = 1;
        goto diversity;
    }

    // 4. Crossover: the children replace the back of the tournament order.
    inst->generationhook(this);
    tournamentorder(0);
    for (uint8_t& r : replaced) r &= uint8_t(~1u);
    if (N >= 4) {
        if (!quiet) master->worklog("** Cross");
        const uint32_t d = static_cast<uint32_t>(static_cast<float>(N / 2) * crossoverrate);
        clearjobs();
        uint32_t crossings = 0;
        for (uint32_t j = 0, k = N - 1; j + 2 < k && crossings < d; j += 2, k -= 2) {
            if (traceinuse) {
                traceadd(indi[selorder[k - 1]]);
                traceadd(indi[selorder[k]]);
            }
            const uint32_t h = j / 2;
            individual* parent1 = indi[selorder[h]];
            uint32_t m = randomdraw(d);
            bool found = false;
            for (uint32_t tests = 0; tests < 2 * N; ++tests) {
                if (m != h && parent1->canmate(indi[selorder[m]])) {
                    found = true;
                    break;
                }
                m = randomdraw(d);
            }
            if (!found) {
                txtprintf(0x7F, "No mate for ");
                parent1->printdetails();
                txtprintf(0x7F, "\n");
            }
            individual* parent2 = indi[selorder[m]];
            trace("Rnd %lu\n", ul(randstate));
            traceindi("Xp1<-ID%u", parent1, parent1->id);
            traceindi("Xp2<-ID%u", parent2, parent2->id);
            trace("X->ID%u+ID%u\n", indi[selorder[k]]->id, indi[selorder[k - 1]]->id);
            addjob(kv_jobcross, selorder[k], selorder[k - 1], selorder[h], selorder[m], randomraw());
            replaced[selorder[k]] |= 1;
            replaced[selorder[k - 1]] |= 1;
            ++crossings;
        }
        int32_t rc = runjobs(phasecross);
        if (fastabortflag) return 0;
        if (rc == 0) return -1;
    }

mutation:
    // 5. Mutation of duplicates (position 0 is not compared).
    made = false;
    clearjobs();
    std::fill(hasjob.begin(), hasjob.end(), 0);
    for (uint32_t j = 2; j < N; ++j) {
        uint32_t mj = selorder[j];
        if (hasjob[mj]) continue;
        for (uint32_t i = 1; i < j; ++i) {
            if (!indi[mj]->issame(indi[selorder[i]])) continue;
            trace("Rnd %lu\n", ul(randstate));
            traceindi("Mut<-ID%u ", indi[mj], indi[mj]->id);
            if (traceinuse && !(replaced[mj] & 1)) traceadd(indi[mj]);
            addjob(kv_jobmutate, mj, mj, 0, 0, randomraw());
            hasjob[mj] = 1;
            made = true;
            break;
        }
    }

    // 6. Fresh mutation of over-used and duplicated members.
    {
        if (!quiet) master->worklog("** MuFresh");
        individual* front = indi[selorder[0]];
        uint32_t start = (int64_t(generation) - int64_t(front->changegen) <= freshmutationage) ? 1 : 0;
        for (uint32_t i = start; i < N; ++i) {
            uint32_t mi = selorder[i];
            if (hasjob[mi]) continue;
            individual* m = indi[mi];
            if (m->offspringcredit.load() < offspringlimit && isunique(m, 0)) continue;
            trace("%f chld in ID%u (Noisy%u)\n", double(m->offspringcredit.load()), m->id, i);
            trace("Rnd %lu\n", ul(randstate));
            traceindi("Mut<-ID%u ", m, m->id);
            if (traceinuse && !(replaced[mi] & 1)) traceadd(m);
            addjob(kv_jobmutate, mi, mi, 0, 0, randomraw());
            hasjob[mi] = 1;
            made = true;
            if (i == 0) frontmutated = true;
        }
        if (made && runjobs(phasemutation) == 0) return -1;
    }

diversity:
    // 7. Diversity: a member that duplicates one before it is mutated.
    if (fastabortflag || abortflag) return 0;
    if (interruptedphase) goto evaluation;
    made = false;
    clearjobs();
    for (uint32_t j = N - 1; j >= 1; --j) {
        if (j == selorder[0]) continue;
        if (!isunique(indi[j], j - 1)) {
            if (abortpending()) return -1;
            addjob(kv_jobmutate, j, j, 0, 0, randomraw());
            made = true;
        }
    }
diversityrun:
    if (made) {
        master->worklog("** ParDivers");
        runjobs(phasediversity);
    }

evaluation:
    // 8. Evaluation of everything that changed.
    hook = inst->generationhook(this);
    if (!interruptedphase) {
        clearjobs();
        made = false;
        for (uint32_t k = 0; k < N; ++k) {
            if (indi[k]->changed) {
                addjob(kv_jobevaluate, k, k, 0, 0, randomraw());
                made = true;
            }
        }
        if (fastabortflag || abortflag) return 0;
        if (made) {
            if (!quiet) master->worklog("** Eval");
            runjobs(phaseevaluation);
        }
    }

bestofgeneration:
    // 9. The generation's best moves to the front.
    if (fastabortflag || abortflag) return 0;
    {
        uint32_t bestpos = 0;
        FITTYPE* best = indi[selorder[0]]->getfitness();
        for (uint32_t p = 1; p < N; ++p) {
            FITTYPE* f = indi[selorder[p]]->getfitness();
            if (f->isbetter(best)) {
                best = f;
                bestpos = p;
            }
        }
        if (frontmutated || !best->isequal(prevgenbest)) {
            indi[selorder[bestpos]]->changegen = static_cast<uint32_t>(generation);
            std::swap(selorder[0], selorder[bestpos]);
        }
        genbest->assign(best);
        prevgenbest->assign(best);
    }

    // 10. Did the best copy improve?
    int32_t f = -1;
    {
        FITTYPE* bestsofar = master->fitness;
        for (uint32_t p = 0; p < N; ++p) {
            individual* m = indi[selorder[p]];
            if (m->getfitness()->isbetter(bestsofar)) {
                f = static_cast<int32_t>(p);
                bestsofar = m->fitness;
            }
        }
        ++generation;
        ++genstep;
        rankmembers();
        median->assign(indi[rankorder[(N - 1) / 2]]->fitness);
        if (hook >= 0 && static_cast<uint32_t>(hook) < N) {
            // The hook names a member; the update below works on positions.
            auto it = std::find(selorder.begin(), selorder.end(), static_cast<uint32_t>(hook));
            f = static_cast<int32_t>(it - selorder.begin());
        }
        if (f >= 0) newbestrevisit = master->issame(indi[selorder[f]]) ? 1 : 0;
        genclock->pause();
    }

    // 11. No improvement.
    if (f < 0) {
        inst->endgeneration(this);
        ++stagnation;
        ++age;
        if ((age % 32 == 0 || progresseverygeneration) && !quiet) {
            txtprintf(0, "\r%7lu age %5u %7luev ", ul(generation), age, ul(evaluations.load()));
            individual* genbestmember = indi[selorder[0]];
            genbestmember->bindtothread(0);
            genbestmember->printvalue(0);
            txtprintf(0, " \r");
        }
        return interruptedphase ? -1 : 0;
    }

    // 12. Improvement (or a revisit of the best copy).
    genofbest = static_cast<uint32_t>(generation);
    evalsatbest = evaluations.load();
    timeofbest = static_cast<uint32_t>(genclock->elapsed(true));
    {
        individual* m = indi[selorder[f]];
        m->takestoptest();
        setbest(m);
        std::swap(selorder[0], selorder[f]);
    }
    inst->endgeneration(this);
    if (newbestrevisit) {
        ++age;
        txtprintf(0, "\r%7lu age %5u %7luev ", ul(generation), age ? age : 1u, ul(evaluations.load()));
        master->printvalue(0);
        txtprintf(0, "\n");
        graphrequest();
        return interruptedphase ? -1 : 0;
    }
    if (!quiet) {
        txtprintf(0x1000000, "\r%7lu --> %5u %7luev ", ul(generation), age ? age : 1u, ul(evaluations.load()));
        master->printvalue(1);
        txtprintf(0x1000000, "\n");
    }
    age = 1;
    stagnation = 1;
    bigjumpdone = 0;
    return interruptedphase ? -1 : 1;
}
