// The generation step, on the run thread alone (no slave threads), where
// every job and every draw is determined by the seed.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using GenerationStep = enginetest;

std::string prefixof(const std::string& line, int words) {
    size_t p = 0;
    for (int i = 0; i < words && p != std::string::npos; ++i) p = line.find(' ', p + 1);
    return line.substr(0, p);
}

// The tournament over `order` when every fitness is equal: the member drawn
// first always loses, and the previous front keeps position 0.  `ref` stands
// where the generation draws it.
std::vector<uint32_t> equaltournament(refgen& ref, std::vector<uint32_t> order) {
    const size_t n = order.size();
    std::vector<uint32_t> work = order, sel(n);
    for (uint32_t c = static_cast<uint32_t>(n); c > 1; --c) {
        uint32_t p = ref.below(c);
        ref.below(c);  // the second contestant: it wins
        sel[c - 1] = work[p];
        work.erase(work.begin() + p);
    }
    sel[0] = order[0];
    if (work[0] != order[0])
        for (size_t k = 1; k < n; ++k)
            if (sel[k] == order[0]) sel[k] = work[0];
    return sel;
}

// The log of a mutation job on member `id` from `seed` when a mutation
// changes nothing: ten attempts, each a duplicate, then the fresh start.
std::vector<std::string> failedmutation(uint32_t id, uint32_t seed) {
    refgen r(seed);
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 10; ++attempt) {
        lines.push_back(fmt("mut %u state %u", id, r.s));
        r.below(8);
    }
    lines.push_back(fmt("init -1 state %u thread 0", r.s));
    return lines;
}

// With every fitness equal, the tournament always drops the member drawn
// first, so the whole order of draws can be followed by hand: one
// inversion, the tournament over 8 members, then two crossovers whose
// children are the last four tournament positions.
TEST_F(GenerationStep, ExactDrawsAndJobOrderOfAGeneration) {
    knobs.constantfitness = true;
    world w(8, 1);
    const uint32_t id0 = w.pop->firstid;
    refgen ref(kv_initialrandstate);
    for (int k = 0; k < 8; ++k) ref.raw();  // the initialisation seeds
    ASSERT_EQ(w.pop->selorder, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    ops.clear();

    ASSERT_EQ(w.pop->nextgeneration(true), 0);

    // Inversion: a member, then its thread's seed.
    uint32_t inverted = ref.below(8);
    uint32_t invseed = ref.raw();
    std::vector<uint32_t> sel = equaltournament(ref, {0, 1, 2, 3, 4, 5, 6, 7});
    // Crossovers: parent h = j / 2, mate drawn below d = 4 until it is not h.
    std::vector<std::string> crossings;
    for (uint32_t j = 0, k = 7; j + 2 < k; j += 2, k -= 2) {
        uint32_t h = j / 2;
        uint32_t m = ref.below(4);
        while (m == h) m = ref.below(4);
        uint32_t seed = ref.raw();
        crossings.push_back(
            fmt("cross %u+%u -> %u,%u state %u", id0 + sel[h], id0 + sel[m], id0 + sel[k], id0 + sel[k - 1], seed));
    }

    auto inv = ops.with("inv");
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv[0], fmt("inv %u state %u", id0 + inverted, invseed));
    auto cross = ops.with("cross");
    EXPECT_EQ(cross, crossings);
    EXPECT_EQ(w.pop->generation, 1);
}

TEST_F(GenerationStep, SixteenMembersMakeTwoInversionsAndFourCrossoversIntoTheBackHalf) {
    world w(16, 1);
    w.inst->recordselection = true;
    ops.clear();
    host.clear();
    w.pop->nextgeneration(false);
    EXPECT_EQ(ops.with("inv").size(), 2u);
    auto cross = ops.with("cross");
    ASSERT_EQ(cross.size(), 4u);
    // The order after the tournament, as the evaluation phase sees it.
    ASSERT_EQ(w.inst->selections.size(), 2u);
    const std::vector<uint32_t>& sel = w.inst->selections[1];
    std::set<uint32_t> backhalf, children;
    for (uint32_t p = 8; p < 16; ++p) backhalf.insert(w.pop->firstid + sel[p]);
    for (auto& line : cross) {
        unsigned p1, p2, c1, c2, st;
        ASSERT_EQ(std::sscanf(line.c_str(), "cross %u+%u -> %u,%u state %u", &p1, &p2, &c1, &c2, &st), 5);
        children.insert(c1);
        children.insert(c2);
        EXPECT_EQ(backhalf.count(p1), 0u);
        EXPECT_EQ(backhalf.count(p2), 0u);
    }
    EXPECT_EQ(children, backhalf);
    for (uint32_t p = 0; p < 16; ++p) EXPECT_EQ(w.pop->replaced[sel[p]] & 1, p >= 8 ? 1 : 0) << p;
    EXPECT_EQ(host.countwork("** Inv"), 1);
    EXPECT_EQ(host.countwork("** Cross"), 1);
    EXPECT_EQ(host.countwork("** MuFresh"), 1);
}

TEST_F(GenerationStep, FewerThanFourMembersNeverCross) {
    world w(3, 1);
    for (int g = 0; g < 10; ++g) w.pop->nextgeneration(false);
    EXPECT_TRUE(ops.with("cross").empty());
    EXPECT_EQ(host.countwork("** Cross"), 0);
    EXPECT_EQ(w.pop->generation, 10);
}

// Twenty generations without improvement bring a big jump; after one, forty
// more are needed.
TEST_F(GenerationStep, BigJumpsAfterTwentyThenFortyGenerationsWithoutImprovement) {
    knobs.constantfitness = true;
    world w(6, 1);
    std::vector<int> jumps;
    for (int g = 1; g <= 100; ++g) {
        int before = host.countwork("** BigJump");
        ASSERT_EQ(w.pop->nextgeneration(false), 0);
        if (host.countwork("** BigJump") > before) jumps.push_back(g);
    }
    EXPECT_EQ(jumps, (std::vector<int>{20, 59, 98}));
}

TEST_F(GenerationStep, AnImprovementPutsOffTheBigJump) {
    knobs.constantfitness = true;
    world w(6, 1);
    for (int g = 1; g <= 18; ++g) w.pop->nextgeneration(true);
    EXPECT_EQ(w.pop->stagnation, 19u);
    // Generation 19 improves: the members are now worth more than the best
    // copy (all genes 0, worth 0).
    knobs.constantfitness = false;
    w.master->reset();
    w.m(0)->genes[3] = 1;
    for (uint32_t k = 0; k < 6; ++k) w.m(k)->markchanged(255);
    ASSERT_EQ(w.pop->nextgeneration(true), 1);
    EXPECT_EQ(w.pop->stagnation, 1u);
    EXPECT_EQ(w.pop->age, 1u);
    knobs.constantfitness = true;
    std::vector<int> jumps;
    for (int g = 20; g <= 40; ++g) {
        int before = host.countwork("** BigJump");
        w.pop->nextgeneration(false);
        if (host.countwork("** BigJump") > before) jumps.push_back(g);
    }
    EXPECT_EQ(jumps, std::vector<int>{39});
}

// Members with distinct solutions, none of them in the trace: only the
// offspring credit decides who is mutated afresh.
TEST_F(GenerationStep, AMemberCreditedWithSixOffspringIsAlwaysMutated) {
    for (float credit : {5.9f, 6.0f}) {
        resetengine();
        world w(3, 1);
        for (uint32_t k = 0; k < 3; ++k) {
            w.m(k)->reset();
            w.m(k)->genes[k] = 1;
            w.m(k)->genes[7] = 1;
            w.m(k)->markchanged(255);
            w.m(k)->getfitness();
        }
        // Selection order 0, 1, 2 with member 0 the best and changed just now.
        w.m(0)->genes[6] = 1;
        w.m(0)->markchanged(255);
        w.pop->selorder = {0, 1, 2};
        w.pop->alloctrace(0);
        testindi* target = w.m(2);
        target->offspringcredit = credit;
        ops.clear();
        w.pop->nextgeneration(true);
        bool mutated = false;
        for (auto& l : ops.with("mut"))
            if (prefixof(l, 2) == fmt("mut %u", target->id)) mutated = true;
        EXPECT_EQ(mutated, credit >= 6.0f) << credit;
    }
}

// An interrupt cuts the crossover batch short: the step returns -1 and keeps
// its phase; the next call runs the crossover jobs still to run (the one the
// interrupt met, again from its seed, and the one not started) and goes on
// with the mutation phase of the same generation.
TEST_F(GenerationStep, AnInterruptDuringCrossoverResumesThatPhase) {
    world w(8, 1);
    knobs.interruptcross = 0;
    ops.clear();
    host.clear();
    EXPECT_EQ(w.pop->nextgeneration(false), -1);
    EXPECT_EQ(w.pop->interruptedphase, 3);
    EXPECT_EQ(w.pop->generation, 0);
    EXPECT_EQ(ops.with("cross").size(), 1u);
    EXPECT_EQ(host.countwork("** MuFresh"), 0);

    abortflag = 0;
    stoprequested = 0;
    size_t before = ops.lines.size();
    EXPECT_GE(w.pop->nextgeneration(false), 0);
    EXPECT_EQ(w.pop->generation, 1);
    EXPECT_EQ(w.pop->interruptedphase, 0);
    auto cross = ops.with("cross");
    ASSERT_EQ(cross.size(), 3u);
    EXPECT_EQ(cross[1], cross[0]);
    // No new generation began in between: no inversion after the interrupt.
    for (size_t i = before; i < ops.lines.size(); ++i) EXPECT_NE(ops.lines[i].rfind("inv", 0), 0u) << ops.lines[i];
    EXPECT_EQ(host.countwork("** MuFresh"), 1);
    EXPECT_EQ(host.countwork("** Inv"), 1);
}

// The mutation phases, with every fitness equal, no crossover (rate 0) and
// no inversion (N / 8 = 0), so that the generation's draws are the
// tournament's and the jobs' seeds.  A mutation changes nothing here, so
// every mutation job ends in a fresh start, which gives the solution P.
//   - duplicates: from position 2 on, a member equal to one at positions 1
//     to j-1 (never position 0) is mutated;
//   - fresh mutation: a member that is not unique among all members and the
//     trace is mutated, from position 1 while the front changed recently;
//   - diversity, after those jobs: member j (from N-1 down) is mutated when
//     it equals one of members 0 to j-2 - not member j-1 - or, for member
//     1, any member.
constexpr uint32_t F = 0x0F, X = 0x33, P = 0x55, Y = 0xF0;

// Every fitness equal, no crossover, and mutations that change nothing (so
// that each ends in the fresh start P).
void quietmutations() {
    knobs.constantfitness = true;
    knobs.mutatenoop = true;
    knobs.restartvalue = P;
    crossoverrate = 0.0f;
}

// Six members by tournament position F X X P Y F: position 2 duplicates
// position 1, position 5 only the front.  The tournament's order.
std::vector<uint32_t> placebyposition(world& w, refgen& ref) {
    for (int k = 0; k < 6; ++k) ref.raw();  // the initialisation seeds
    const std::vector<uint32_t> sel = equaltournament(ref, w.pop->selorder);
    const uint32_t bypos[6] = {F, X, X, P, Y, F};
    for (uint32_t pos = 0; pos < 6; ++pos) w.m(sel[pos])->setvalue(bypos[pos]);
    return sel;
}

TEST_F(GenerationStep, DuplicatesFreshMutationAndDiversityMutateExactlyTheirMembers) {
    quietmutations();
    world w(6, 1);
    const uint32_t id0 = w.pop->firstid;
    refgen ref(kv_initialrandstate);
    const std::vector<uint32_t> sel = placebyposition(w, ref);
    ASSERT_EQ(sel, (std::vector<uint32_t>{0, 2, 4, 3, 5, 1}));
    ops.clear();
    host.clear();

    ASSERT_EQ(w.pop->nextgeneration(true), 0);

    EXPECT_EQ(w.pop->selorder, sel);
    // Duplicates: member 4 (position 2).  Fresh mutation: members 2 and 1
    // (positions 1 and 5; position 2 has a job already).  They end as P,
    // beside member 3.  Diversity: member 4 equals members 1 and 2; member 3
    // member 1; member 2 is compared with member 0 alone; member 1 with all.
    std::vector<std::string> expected;
    for (uint32_t m : {4u, 2u, 1u, 4u, 3u, 1u}) {
        auto lines = failedmutation(id0 + m, ref.raw());
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(ops.lines, expected);
    EXPECT_EQ(host.countwork("** ParDivers"), 1);  // reported even when quiet
    for (uint32_t m : {1u, 2u, 3u, 4u}) EXPECT_EQ(w.m(m)->number(), P) << m;
    EXPECT_EQ(w.m(0)->number(), F);
    EXPECT_EQ(w.m(5)->number(), Y);
}

// An interrupt requested while a cut-short phase waits is taken before the
// phase resumes: that call returns -1 and runs nothing, the phase and the
// generation stay; the call after it resumes the phase and ends the
// generation.  Member 2 is mutated by the fresh mutation alone (phase 5),
// member 3 by the diversity pass alone (phase 6).
TEST_F(GenerationStep, APendingInterruptIsTakenBeforeAPhaseResumes) {
    const struct {
        uint32_t member;
        uint8_t phase;
    } cases[] = {{2, 5}, {3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase));
        quietmutations();
        world w(6, 1);
        refgen ref(kv_initialrandstate);
        placebyposition(w, ref);
        knobs.interruptmutid = static_cast<int>(w.pop->firstid + c.member);
        ops.clear();
        host.clear();
        w.pop->nextgeneration(true);
        ASSERT_EQ(w.pop->interruptedphase, c.phase);
        knobs.interruptmutid = -1;
        abortflag = 0;
        stoprequested = 0;
        interruptflag = 1;
        const size_t lines = ops.lines.size();
        const int diversity = host.countwork("** ParDivers");
        const auto generation = w.pop->generation;
        EXPECT_EQ(w.pop->nextgeneration(true), -1);
        EXPECT_EQ(interruptflag.load(), 0);
        EXPECT_EQ(w.pop->interruptedphase, c.phase);
        EXPECT_EQ(w.pop->generation, generation);
        EXPECT_EQ(ops.lines.size(), lines);
        EXPECT_EQ(host.countwork("** ParDivers"), diversity);
        EXPECT_GE(w.pop->nextgeneration(true), 0);
        EXPECT_EQ(w.pop->interruptedphase, 0);
        EXPECT_EQ(w.pop->generation, generation + 1);
        EXPECT_GT(ops.lines.size(), lines);
    }
}

// A mutation batch cut short resumes with the jobs it left and then the
// diversity pass of the same generation: member 3 (mutated by that pass
// alone, as above) is mutated after the resume.
TEST_F(GenerationStep, AResumedMutationPhaseGoesOnWithTheDiversityPass) {
    quietmutations();
    world w(6, 1);
    const uint32_t id0 = w.pop->firstid;
    refgen ref(kv_initialrandstate);
    placebyposition(w, ref);
    // Member 2 is mutated by the fresh mutation alone.
    knobs.interruptmutid = static_cast<int>(id0 + 2);
    ops.clear();
    host.clear();
    ASSERT_EQ(w.pop->nextgeneration(true), -1);
    ASSERT_EQ(w.pop->interruptedphase, 5);
    EXPECT_EQ(host.countwork("** ParDivers"), 0);
    knobs.interruptmutid = -1;
    abortflag = 0;
    stoprequested = 0;
    interruptflag = 0;
    ASSERT_EQ(w.pop->nextgeneration(true), 0);
    EXPECT_EQ(w.pop->interruptedphase, 0);
    EXPECT_EQ(w.pop->generation, 1);
    EXPECT_EQ(host.countwork("** ParDivers"), 1);
    EXPECT_FALSE(ops.with(fmt("mut %u ", id0 + 3)).empty());
    for (uint32_t m : {1u, 2u, 3u, 4u}) EXPECT_EQ(w.m(m)->number(), P) << m;
}

// An abort that cuts the diversity batch short stops the run: the step
// says "user break" at the latest on its next call, the phase kept for a
// resume, instead of resuming the batch only to be cut short again.
TEST_F(GenerationStep, AnAbortDuringTheDiversityBatchStopsTheRun) {
    quietmutations();
    world w(6, 1);
    refgen ref(kv_initialrandstate);
    placebyposition(w, ref);
    // As in the test above, member 3 is mutated by the diversity pass alone.
    knobs.interruptmutid = static_cast<int>(w.pop->firstid + 3);
    int32_t result = 0;
    int calls = 0;
    while (result != -1 && calls < 5) {
        result = w.pop->nextgeneration(true);
        ++calls;
    }
    EXPECT_EQ(result, -1);
    EXPECT_LE(calls, 2);
    EXPECT_EQ(w.pop->interruptedphase, 6);
}

// The front is spared by the fresh mutation while it changed within the
// last 20 generations; a front credited with six offspring is mutated once
// it is older.  When the front was mutated, the generation's best moves to
// the front and counts as changed now, even though it is no better than the
// previous generation's best.
TEST_F(GenerationStep, TheFrontIsSparedForTwentyGenerationsAndWhenMutatedGivesWayToTheBest) {
    struct row {
        int32_t generation;
        bool frontmutated;
    };
    for (row r : {row{20, false}, row{21, true}}) {
        resetengine();
        world w(3, 1);
        const uint32_t id0 = w.pop->firstid;
        // Member 0 (the front, changed in generation 0) is worth 1, member 1
        // 254 and member 2 100; the best copy (255) stays out of reach.
        w.m(0)->setvalue(1);
        w.m(1)->setvalue(254);
        w.m(2)->setvalue(100);
        w.master->setvalue(255);
        w.master->getfitness();
        w.pop->prevgenbest->assign(w.m(1)->getfitness());
        w.m(0)->offspringcredit = 6.0f;
        w.pop->selorder = {0, 1, 2};
        w.pop->generation = r.generation;
        refgen ref(kv_initialrandstate);
        for (int k = 0; k < 3 + 4; ++k) ref.raw();  // initialisation seeds, the tournament
        ops.clear();

        ASSERT_EQ(w.pop->nextgeneration(true), 0) << r.generation;

        auto muts = ops.with("mut");
        if (r.frontmutated) {
            ASSERT_EQ(muts.size(), 1u);
            EXPECT_EQ(muts[0], fmt("mut %u state %u", id0, ref.raw()));
            EXPECT_EQ(w.pop->selorder[0], 1u);
            EXPECT_EQ(w.m(1)->changegen, uint32_t(r.generation));
        } else {
            EXPECT_TRUE(muts.empty()) << muts[0];
            EXPECT_EQ(w.pop->selorder[0], 0u);
            EXPECT_EQ(w.m(1)->changegen, 0u);
        }
    }
}

TEST_F(GenerationStep, AHookNamingAMemberMakesItTheGenerationsBest) {
    knobs.constantfitness = true;
    world w(6, 1);
    w.inst->hookresult = 4;
    ASSERT_EQ(w.pop->nextgeneration(true), 1);
    EXPECT_EQ(w.pop->selorder[0], 4u);
    EXPECT_TRUE(w.master->issame(w.m(4)));
}

}  // namespace

namespace {

// The best copy's time, generation and evaluations are those of the
// generation that first found its solution: a later evaluation that finds
// the same solution better moves the best copy's worth, never its time.
TEST_F(GenerationStep, TheTimeOfTheBestIsWhenItsSolutionWasFirstFound) {
    knobs.mutatenoop = true;
    crossoverrate = 0.0f;
    knobs.evaluationms = 10;
    world w(4, 1);
    population* p = w.pop;
    uint32_t top = 0;
    for (uint32_t k = 1; k < 4; ++k)
        if (w.m(k)->value() > w.m(top)->value()) top = k;
    ASSERT_TRUE(p->master->issame(w.m(top)));

    struct step {
        const char* what;
        bool samesolution;  // else a better solution than the best copy's
    };
    const step steps[] = {{"a better solution", false}, {"the same solution evaluated better", true}};
    uint32_t foundgen = 0, foundevals = 0, foundtime = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        fakenow += 1000;
        if (s.samesolution) {
            knobs.evaluationbonus = 0.5;
            w.m(top)->markchanged(255);
        } else {
            top = (top + 1) % 4;
            const double better = testindi::of(p->master)->value() + 1;
            ASSERT_LT(better, 256.0);  // eight genes
            w.m(top)->setvalue(static_cast<uint32_t>(better));
        }
        // A new best answers 1; the same one, better evaluated, 0.
        ASSERT_EQ(p->nextgeneration(true), s.samesolution ? 0 : 1);
        ASSERT_TRUE(p->master->issame(w.m(top)));
        EXPECT_EQ(static_cast<Dfitness*>(p->master->fitness)->value, w.m(top)->value() + knobs.evaluationbonus);
        if (!s.samesolution) {
            foundgen = static_cast<uint32_t>(p->generation);
            foundevals = p->evaluations.load();
            foundtime = p->timeofbest;
            EXPECT_GT(foundtime, 0u);
        }
        EXPECT_EQ(p->genofbest, foundgen);
        EXPECT_EQ(p->evalsatbest, foundevals);
        EXPECT_EQ(p->timeofbest, foundtime);
    }
    EXPECT_GT(p->genclock->elapsed(true), int64_t(foundtime));
}

}  // namespace
