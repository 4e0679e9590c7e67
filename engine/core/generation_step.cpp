// One generation of the grouping genetic algorithm: inversion, a big jump
// or crossover, mutation of duplicates and of over-used members, a
// diversity pass, evaluation of everything that changed, and the update of
// the best copy.  The expensive operators run as jobs (job_dispatcher.cpp);
// the choices are drawn here, on the run thread, from the engine's global
// generator, so a run without slave threads repeats exactly from its seed.
#include <algorithm>
#include <cstdint>
#include <optional>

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

namespace {

// A step's answer: the generation's result when the step ends it, nothing
// when the generation goes on.
using stepend = std::optional<int32_t>;

// Where a generation goes on: a new one from its start, one that an
// interrupt cut short from the step after the batch it resumed.
enum class stage : uint8_t { start, mutation, diversity, diversityjobs, evaluation, bestofgeneration };

// One call of the generation step: the population, and what its steps hand
// on to later ones.
class generationpass {
public:
    generationpass(population& p, bool q) : pop(p), quiet(q) {}

    int32_t run() {
        stage from = stage::start;
        if (pop.interruptedphase) {
            // An abort the cut-short batch took stays pending: the run stops
            // here, the phase kept for a resume, rather than run the batch
            // again only to be cut short again, for ever.
            if (interruptflag.exchange(0) || abortpending()) return -1;
            if (stepend r = resume(from)) return *r;
        }
        if (from == stage::start) {
            if (interruptflag.exchange(0) || abortpending()) return -1;
            begin();        // 1
            inversion();    // 2
            if (bigjumpdue()) {
                bigjump();  // 3
                from = stage::diversity;
            } else {
                if (stepend r = crossover()) return *r;  // 4
                from = stage::mutation;
            }
        }
        if (from == stage::mutation) {
            bool made = mutateduplicates();  // 5
            made = freshmutation() || made;  // 6
            if (made && pop.runjobs(phasemutation) == 0) return -1;
            from = stage::diversity;
        }
        if (from == stage::diversity || from == stage::diversityjobs) {
            if (stepend r = diversity(from == stage::diversityjobs)) return *r;  // 7
            from = stage::evaluation;
        }
        if (from == stage::evaluation)
            if (stepend r = evaluation()) return *r;  // 8
        if (abortpending()) return 0;
        bestofgeneration();     // 9
        return improvement();   // 10 to 12
    }

private:
    population& pop;
    const bool quiet;
    bool frontmutated = false;  // the fresh mutation took position 0
    int32_t hook = -1;          // the member the instance's hook named, or -1

    individual* at(uint32_t pos) const { return pop.indi[pop.selorder[pos]]; }
    void worklog(const char* what) const {
        if (!quiet) pop.master->worklog(what);
    }

    // 0. The batch an interrupt cut short runs again; the step after it is
    // where the generation goes on.
    stepend resume(stage& next) {
        const uint8_t phase = pop.interruptedphase;
        pop.interruptedphase = 0;
        pop.startgenclock();
        switch (phase) {
            case phasebigjump:
                runbigjump();
                next = stage::diversity;
                break;
            case phasecross:
                if (stepend r = runcrossings()) return r;
                next = stage::mutation;
                break;
            case phasemutation:
                pop.runjobs(phasemutation);
                next = stage::diversity;
                break;
            case phasediversity:
                next = stage::diversityjobs;
                break;
            case phaseevaluation:
                pop.runjobs(phaseevaluation);
                next = stage::bestofgeneration;
                break;
            default:
                next = stage::start;
                break;
        }
        return std::nullopt;
    }

    // 1. Start.
    void begin() {
        pop.startgenclock();
        pop.master->startgeneration();
        pop.newbestrevisit = 0;
        pop.trace("Generation %lu:\n", ul(pop.generation));
    }

    // 2. Inversion, on the run thread.
    void inversion() {
        const uint32_t N = pop.nbrindis;
        worklog("** Inv");
        pop.trace("Rnd %lu\n", ul(randstate));
        for (uint32_t i = 0; i < N / 8; ++i) {
            individual* m = pop.indi[randomdraw(N)];
            m->bindtothread(0);
            threadrandstate[0] = randomraw();
            m->claimthreaddata();
            pop.traceindi("Inv<-ID%u", m, m->id);
            m->invert();
            pop.traceindi("Inv->ID%u", m, m->id);
        }
    }

    // 3. Big jump: every member is mutated, no crossover this generation.
    bool bigjumpdue() const { return pop.stagnation >= (pop.bigjumpdone ? bigjumpagainafter : bigjumpafter); }
    void bigjump() {
        worklog("** BigJump");
        pop.clearjobs();
        for (uint32_t pos = 0; pos < pop.nbrindis; ++pos)
            pop.addjob(kv_jobmutate, pop.selorder[pos], pop.selorder[pos], 0, 0, randomraw());
        runbigjump();
    }
    void runbigjump() {
        pop.runjobs(phasebigjump);
        pop.stagnation = 1;
        pop.bigjumpdone = 1;
    }

    // 4. Crossover: the children replace the back of the tournament order.
    stepend crossover() {
        const uint32_t N = pop.nbrindis;
        pop.inst->generationhook(&pop);
        pop.tournamentorder(0);
        for (uint8_t& r : pop.replaced) r &= uint8_t(~1u);
        if (N < 4) return std::nullopt;
        worklog("** Cross");
        const uint32_t d = static_cast<uint32_t>(static_cast<float>(N / 2) * crossoverrate);
        pop.clearjobs();
        uint32_t crossings = 0;
        for (uint32_t j = 0, k = N - 1; j + 2 < k && crossings < d; j += 2, k -= 2) {
            if (pop.traceinuse) {
                pop.traceadd(at(k - 1));
                pop.traceadd(at(k));
            }
            const uint32_t h = j / 2;
            const uint32_t m = drawmate(h, d);
            individual* parent1 = at(h);
            individual* parent2 = at(m);
            pop.trace("Rnd %lu\n", ul(randstate));
            pop.traceindi("Xp1<-ID%u", parent1, parent1->id);
            pop.traceindi("Xp2<-ID%u", parent2, parent2->id);
            pop.trace("X->ID%u+ID%u\n", at(k)->id, at(k - 1)->id);
            const std::vector<uint32_t>& sel = pop.selorder;
            pop.addjob(kv_jobcross, sel[k], sel[k - 1], sel[h], sel[m], randomraw());
            pop.replaced[sel[k]] |= 1;
            pop.replaced[sel[k - 1]] |= 1;
            ++crossings;
        }
        return runcrossings();
    }
    // The mate of the parent at position h: a position below d, drawn
    // again up to 2N times while it is h or refused; after the last refusal
    // the next draw is taken untested.
    uint32_t drawmate(uint32_t h, uint32_t d) const {
        individual* parent1 = at(h);
        uint32_t m = randomdraw(d);
        for (uint32_t tests = 0; tests < 2 * pop.nbrindis; ++tests) {
            if (m != h && parent1->canmate(at(m))) return m;
            m = randomdraw(d);
        }
        txtprintf(0x7F, "No mate for ");
        parent1->printdetails();
        txtprintf(0x7F, "\n");
        return m;
    }
    stepend runcrossings() {
        const int32_t rc = pop.runjobs(phasecross);
        if (fastabortflag) return 0;
        if (rc == 0) return -1;
        return std::nullopt;
    }

    // A mutation job for the member at selection position `pos`, whose
    // solution is kept in the trace unless a crossover child replaced it.
    void addmutation(uint32_t pos) {
        const uint32_t mi = pop.selorder[pos];
        individual* m = pop.indi[mi];
        pop.trace("Rnd %lu\n", ul(randstate));
        pop.traceindi("Mut<-ID%u ", m, m->id);
        if (pop.traceinuse && !(pop.replaced[mi] & 1)) pop.traceadd(m);
        pop.addjob(kv_jobmutate, mi, mi, 0, 0, randomraw());
        pop.hasjob[mi] = 1;
    }

    // 5. Mutation of duplicates (position 0 is not compared).
    bool mutateduplicates() {
        bool made = false;
        pop.clearjobs();
        std::fill(pop.hasjob.begin(), pop.hasjob.end(), 0);
        for (uint32_t j = 2; j < pop.nbrindis; ++j) {
            if (pop.hasjob[pop.selorder[j]]) continue;
            for (uint32_t i = 1; i < j; ++i) {
                if (!at(j)->issame(at(i))) continue;
                addmutation(j);
                made = true;
                break;
            }
        }
        return made;
    }

    // 6. Fresh mutation of over-used and duplicated members; the front is
    // spared while it changed recently.
    bool freshmutation() {
        worklog("** MuFresh");
        bool made = false;
        const uint32_t start =
            (int64_t(pop.generation) - int64_t(at(0)->changegen) <= freshmutationage) ? 1 : 0;
        for (uint32_t i = start; i < pop.nbrindis; ++i) {
            if (pop.hasjob[pop.selorder[i]]) continue;
            individual* m = at(i);
            if (m->offspringcredit.load() < offspringlimit && pop.isunique(m, 0)) continue;
            pop.trace("%f chld in ID%u (Noisy%u)\n", double(m->offspringcredit.load()), m->id, i);
            addmutation(i);
            made = true;
            if (i == 0) frontmutated = true;
        }
        return made;
    }

    // 7. Diversity: a member that duplicates one before it is mutated.  A
    // resumed phase only runs the jobs left; after a batch cut short the
    // generation goes straight on to the evaluation.
    stepend diversity(bool resumed) {
        bool made = resumed;
        if (!resumed) {
            if (abortpending()) return 0;
            if (pop.interruptedphase) return std::nullopt;
            pop.clearjobs();
            for (uint32_t j = pop.nbrindis - 1; j >= 1; --j) {
                if (j == pop.selorder[0]) continue;
                if (!pop.isunique(pop.indi[j], j - 1)) {
                    if (abortpending()) return -1;
                    pop.addjob(kv_jobmutate, j, j, 0, 0, randomraw());
                    made = true;
                }
            }
        }
        if (made) {
            pop.master->worklog("** ParDivers");
            pop.runjobs(phasediversity);
        }
        return std::nullopt;
    }

    // 8. Evaluation of everything that changed (none after a batch cut
    // short).
    stepend evaluation() {
        hook = pop.inst->generationhook(&pop);
        if (pop.interruptedphase) return std::nullopt;
        pop.clearjobs();
        bool made = false;
        for (uint32_t k = 0; k < pop.nbrindis; ++k) {
            if (pop.indi[k]->changed) {
                pop.addjob(kv_jobevaluate, k, k, 0, 0, randomraw());
                made = true;
            }
        }
        if (abortpending()) return 0;
        if (made) {
            worklog("** Eval");
            pop.runjobs(phaseevaluation);
        }
        return std::nullopt;
    }

    // 9. The generation's best moves to the front.
    void bestofgeneration() {
        uint32_t bestpos = 0;
        FITTYPE* best = at(0)->getfitness();
        for (uint32_t p = 1; p < pop.nbrindis; ++p) {
            FITTYPE* f = at(p)->getfitness();
            if (f->isbetter(best)) {
                best = f;
                bestpos = p;
            }
        }
        if (frontmutated || !best->isequal(pop.prevgenbest)) {
            at(bestpos)->changegen = static_cast<uint32_t>(pop.generation);
            std::swap(pop.selorder[0], pop.selorder[bestpos]);
        }
        pop.genbest->assign(best);
        pop.prevgenbest->assign(best);
    }

    // 10. The position of the last member better than everything before it,
    // the best copy included (or the member the hook named); -1 none.
    int32_t improvedposition() {
        const uint32_t N = pop.nbrindis;
        int32_t f = -1;
        FITTYPE* bestsofar = pop.master->fitness;
        for (uint32_t p = 0; p < N; ++p) {
            if (at(p)->getfitness()->isbetter(bestsofar)) {
                f = static_cast<int32_t>(p);
                bestsofar = at(p)->fitness;
            }
        }
        ++pop.generation;
        ++pop.genstep;
        pop.rankmembers();
        pop.median->assign(pop.indi[pop.rankorder[(N - 1) / 2]]->fitness);
        if (hook >= 0 && static_cast<uint32_t>(hook) < N) {
            // The hook names a member; the update below works on positions.
            auto it = std::find(pop.selorder.begin(), pop.selorder.end(), static_cast<uint32_t>(hook));
            f = static_cast<int32_t>(it - pop.selorder.begin());
        }
        if (f >= 0) pop.newbestrevisit = pop.master->issame(at(uint32_t(f))) ? 1 : 0;
        return f;
    }

    // 10 to 12. The best copy takes an improvement; the counters and the
    // progress line follow.
    int32_t improvement() {
        const int32_t f = improvedposition();
        if (f < 0) {
            noimprovement();
            return cutshort(0);
        }
        // The best copy's solution found again, better evaluated: it was
        // found when the best copy took it first, and that stays its time.
        if (!pop.newbestrevisit) {
            pop.genofbest = static_cast<uint32_t>(pop.generation);
            pop.evalsatbest = pop.evaluations.load();
            pop.timeofbest = static_cast<uint32_t>(pop.genclock->elapsed(true));
        }
        individual* m = at(uint32_t(f));
        m->takestoptest();
        pop.setbest(m);
        std::swap(pop.selorder[0], pop.selorder[uint32_t(f)]);
        pop.inst->endgeneration(&pop);
        if (pop.newbestrevisit) {
            ++pop.age;
            progressline(pop.age ? pop.age : 1u);
            pop.master->printvalue(0);
            txtprintf(0, "\n");
            pop.graphrequest();
            return cutshort(0);
        }
        if (!quiet) {
            txtprintf(0x1000000, "\r%7lu --> %5u %7luev ", ul(pop.generation), pop.age ? pop.age : 1u,
                      ul(pop.evaluations.load()));
            pop.master->printvalue(1);
            txtprintf(0x1000000, "\n");
        }
        pop.age = 1;
        pop.stagnation = 1;
        pop.bigjumpdone = 0;
        return cutshort(1);
    }

    // 11. No improvement: the counters age; now and then a progress line.
    // Its value is the run's best, as on every other progress line (a
    // reader follows that column); this generation's best, which may be
    // worse, follows marked as such.
    void noimprovement() {
        pop.inst->endgeneration(&pop);
        ++pop.stagnation;
        ++pop.age;
        if ((pop.age % 32 == 0 || progresseverygeneration) && !quiet) {
            progressline(pop.age);
            pop.master->printvalue(0);
            txtprintf(0, "  generation's best ");
            individual* genbestmember = at(0);
            genbestmember->bindtothread(0);
            genbestmember->printvalue(0);
            txtprintf(0, " \r");
        }
    }

    void progressline(uint32_t age) const {
        txtprintf(0, "\r%7lu age %5u %7luev ", ul(pop.generation), age, ul(pop.evaluations.load()));
    }
    // A generation whose batch an interrupt cut short answers -1 whatever
    // it found.
    int32_t cutshort(int32_t result) const { return pop.interruptedphase ? -1 : result; }
};

}  // namespace

int32_t population::nextgeneration(bool quiet) { return generationpass(*this, quiet).run(); }
