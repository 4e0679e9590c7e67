/*
 * Tests the individual base class, partly on lone objects and partly inside small worlds whose
 * second argument sets up the threads. It follows an individual from its ID through the cached
 * fitness and its change marks, copying, the binary record and the claim on per-thread data, and
 * then checks the messages, status and benchmark lines it prints. Output is read back from the
 * recording host, and time comes from a fake clock that the tests advance by hand. Many tests
 * first set fields to the opposite of what they expect, so that a call which does nothing fails.
 */
#include "engine/core/individual.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <memory>

#include "ga_testkit.h"

namespace {

using namespace gatest;

// The base set-up runs first, so the fitness prototype chosen here is the one in force when a test
// begins.
struct Individual : enginetest {
    void SetUp() override {
        enginetest::SetUp();
        fitnessprototype = &prototypefitness;
    }
};

// With a at ID k and b at k + 1 the next ID is k + 2. Deleting b lowers it to k + 1, which c then
// receives. Deleting in reverse order of creation keeps the IDs unique.
TEST_F(Individual, IdsCountUpOnConstructionAndDownOnDestruction) {
    auto* a = new testindi();
    auto* b = new testindi();
    EXPECT_EQ(b->id, a->id + 1);
    uint32_t bid = b->id;
    delete b;
    auto* c = new testindi();
    EXPECT_EQ(c->id, bid);  // the counter went down with b
    delete c;
    delete a;
}

// The count-down can hand out the ID of a live individual: destroying an
// earlier one lowers the counter below a later one's ID.  Debug builds stop
// at that point; every build can see it through the live-ID count.
TEST_F(Individual, AReusedIdOfALiveIndividualIsCaught) {
    // With a at k and b at k + 1, deleting a lowers the next ID from k + 2 to k + 1, the ID b
    // still holds.
    auto* a = new testindi();
    auto* b = new testindi();
    uint32_t bid = b->id;
    EXPECT_EQ(individual::liveidcount(bid), 1u);
    delete a;
#ifdef NDEBUG
    auto* c = new testindi();
    EXPECT_EQ(c->id, bid);
    EXPECT_EQ(individual::liveidcount(bid), 2u);
    delete c;
#else
    // The death test runs its statement in a child process, so the ID counter and b in this
    // process are untouched by the failed construction.
    EXPECT_DEATH({ new testindi(); }, "two live individuals share an ID");
#endif
    delete b;
}

TEST_F(Individual, ANewIndividualIsEvaluatedOnItsFirstFitnessOnly) {
    testindi x;
    // 255 marks an individual that still needs its evaluation; the first getfitness brings it down
    // to 0. The IDs and the thread index use -1 for none.
    EXPECT_EQ(x.changed, 255);
    EXPECT_EQ(x.stampstale, 1);
    EXPECT_EQ(x.servedid, -1);
    EXPECT_EQ(x.successorid, -1);
    EXPECT_EQ(x.threadindex, -1);
    x.genes[1] = 1;
    EXPECT_EQ(static_cast<Dfitness*>(x.getfitness())->value, 2.0);
    EXPECT_EQ(x.changed, 0);
    x.genes[0] = 1;  // not marked: the cached value stands
    EXPECT_EQ(static_cast<Dfitness*>(x.getfitness())->value, 2.0);
    // Evaluations are counted by ID: two fitness calls, one evaluation. Code that changes genes
    // must therefore mark the change, or the old value is served.
    EXPECT_EQ(ops.evals[x.id], 1);
}

TEST_F(Individual, CopyFromAStaleStampLeavesTheTargetsHashAndMarksItStale) {
    testindi a, b;
    // The two stamps differ in hash and in flag, so it shows which of them the copy took. A stale
    // hash describes nothing, so the first copy passes on only the flag and b keeps 77; once a's
    // stamp is fresh, the second copy takes its 5.
    b.stamphash = 77;
    b.stampstale = 0;
    a.stamphash = 5;
    a.stampstale = 1;
    a.initialised = 1;
    a.offspringcredit = 2.5f;
    a.origin = 4;
    a.prevorigin = 2;
    a.genes[3] = 1;
    b.copyfrom(&a);
    EXPECT_EQ(b.stamphash, 77u);
    EXPECT_EQ(b.stampstale, 1);
    EXPECT_EQ(b.initialised, 1);
    EXPECT_EQ(b.offspringcredit.load(), 2.5f);
    EXPECT_EQ(b.origin.load(), 4);
    EXPECT_EQ(b.prevorigin.load(), 2);
    EXPECT_EQ(b.genes[3], 1);  // copyextra ran
    EXPECT_EQ(b.copycount, 1);
    a.stampstale = 0;
    b.copyfrom(&a);
    EXPECT_EQ(b.stamphash, 5u);
    EXPECT_EQ(b.stampstale, 0);
}

TEST_F(Individual, MarkChangedSetsTheGenerationAndClearsTheCredit) {
    world w(4, 1);
    testindi* m = w.m(2);
    // The change is dated with the population's generation, which is why this test needs a world.
    w.pop->generation = 7;
    m->offspringcredit = 3.0f;
    m->changed = 0;
    m->stampstale = 0;
    // The argument is stored as the change mark itself. The credit goes back to zero, as it was
    // earned by the genes before the change.
    m->markchanged(4);
    EXPECT_EQ(m->changed, 4);
    EXPECT_EQ(m->stampstale, 1);
    EXPECT_EQ(m->changegen, 7u);
    EXPECT_EQ(m->offspringcredit.load(), 0.0f);
}

struct terminationcase {
    uint8_t code;
    const char* text;
    uint32_t colour;
};

TEST_F(Individual, TerminationMessagesByStopCode) {
    // Codes 0 and 9 lie on either side of the known range 1 to 5 and must share the fallback text
    // and colour.
    const terminationcase cases[] = {
        {1, "User break detected.\n", 0xFF},          {2, "Maximum age attained.\n", 0x7F7F},
        {3, "Generational step attained.\n", 0x7F7F}, {4, "Maximum time exceeded.\n", 0x7F7F},
        {5, "Stop condition attained.\n", 0x1007F00}, {0, "Unknown termination condition.\n", 0xFF},
        {9, "Unknown termination condition.\n", 0xFF},
    };
    testindi x;
    for (const auto& c : cases) {
        host.clear();
        // Code 5 is printed in quiet mode, as it is the one code that would also sound the beep.
        x.printtermination(c.code, c.code == 5);
        ASSERT_EQ(host.console.size(), 1u) << int(c.code);
        EXPECT_EQ(host.console[0].second, c.text);
        EXPECT_EQ(host.console[0].first, c.colour);
    }
    host.clear();
    // A fast abort silences the message altogether, even for a known code.
    fastabortflag = 1;
    x.printtermination(2, false);
    EXPECT_TRUE(host.console.empty());
}

// The beep callback takes no arguments, so its count has to live outside the test.
int beeps = 0;
void countbeep() { ++beeps; }

TEST_F(Individual, OnlyAStopConditionEndsWithTheSoundUnlessQuietOrOutsideData) {
    setbeepfunc(countbeep);
    testindi x;
    testinst in;
    x.inst = &in;
    beeps = 0;
    for (uint8_t code : {1, 2, 3, 4}) x.printtermination(code, false);
    EXPECT_EQ(beeps, 0);
    x.printtermination(5, true);
    EXPECT_EQ(beeps, 0) << "quiet";
    // This call and the one after it differ only in extdata, so the beep at the end is due to that
    // flag alone.
    in.extdata = 1;
    x.printtermination(5, false);
    EXPECT_EQ(beeps, 0) << "an outside caller's run stays silent";
    in.extdata = 0;
    x.printtermination(5, false);
    EXPECT_EQ(beeps, 1);
    // The instance is declared after x and so is destroyed first; without this line x would go
    // through its own destructor holding a dangling pointer.
    x.inst = nullptr;
    setbeepfunc(nullptr);
}

TEST_F(Individual, TerminationStartsANewLineOnceTheRunHasAged) {
    world w(4, 1);
    // A new world shows age 1 in its status line, so 2 is the first age at which earlier output
    // may need ending. The line break arrives as a message of its own, before the termination
    // text.
    w.pop->age = 2;
    host.clear();
    w.master->printtermination(3, false);
    ASSERT_EQ(host.console.size(), 2u);
    EXPECT_EQ(host.console[0].second, "\n");
}

TEST_F(Individual, StatusLines) {
    world w(4, 1);
    // 1.5 s on the generation stopwatch, best found at 0.2 s.
    w.pop->genclock->reset(false);
    // The fake clock counts milliseconds: 1500 prints as 00:00:01.5, and the best time of 200 as
    // 00:00:00.2.
    fakenow += 1500;
    w.pop->timeofbest = 200;
    host.clear();
    // A non-zero argument names an individual, while 0 asks for the summary with age and time. The
    // number is printed unsigned, so -1 appears as 4294967295.
    w.master->showstatus(3);
    w.master->showstatus(0);
    w.master->showstatus(-1);
    ASSERT_EQ(host.status.size(), 3u);
    EXPECT_EQ(host.status[0], "Gen 0. Individual 3");
    EXPECT_EQ(host.status[1], "Gen 0. Age 1. Time 00:00:01.5 (best 00:00:00.2)");
    EXPECT_EQ(host.status[2], "Gen 0. Individual 4294967295");
    // An abort suppresses further status lines, so the count stays at three.
    abortflag = 1;
    w.master->showstatus(0);
    EXPECT_EQ(host.status.size(), 3u);
}

TEST_F(Individual, BinaryRecordIsFitnessThenThreeLittleEndianWords) {
    testindi a;
    a.genes[0] = 1;
    a.genes[2] = 1;  // value 5
    // Four different bytes, so a wrong byte order in the record cannot go unnoticed.
    a.changegen = 0x01020304;
    a.offspringcredit = 1.0f;  // 0x3F800000
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Saving evaluates a new individual first and refreshes its stamp, so the record holds a
    // current fitness and hash rather than stale ones.
    ASSERT_TRUE(a.savebinary(f));
    EXPECT_EQ(a.changed, 0);  // evaluated first
    EXPECT_EQ(a.stampstale, 0);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(f);
    unsigned char bytes[20];
    ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, f), sizeof bytes);
    // As a double, 5 is 1.25 * 2^2: the exponent field is 1023 + 2 = 0x401 and the fraction begins
    // with 4, giving 0x4014 followed by zeros, lowest byte first.
    const unsigned char five[8] = {0, 0, 0, 0, 0, 0, 0x14, 0x40};  // 5.0
    EXPECT_EQ(0, std::memcmp(bytes, five, 8));
    const unsigned char gen[4] = {4, 3, 2, 1}, credit[4] = {0, 0, 0x80, 0x3F};
    EXPECT_EQ(0, std::memcmp(bytes + 8, gen, 4));
    EXPECT_EQ(0, std::memcmp(bytes + 12, credit, 4));
    uint32_t h = a.computestamp();
    // The expected bytes are cut out with shifts, so this comparison does not depend on the byte
    // order of the machine running the test.
    const unsigned char hash[4] = {uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)};
    EXPECT_EQ(0, std::memcmp(bytes + 16, hash, 4));

    std::rewind(f);
    testindi b;
    ASSERT_TRUE(b.loadbinary(f));
    EXPECT_EQ(static_cast<Dfitness*>(b.fitness)->value, 5.0);
    EXPECT_EQ(b.changegen, 0x01020304u);
    EXPECT_EQ(b.offspringcredit.load(), 1.0f);
    EXPECT_EQ(b.stamphash, h);
    // Loading clears both marks, so the fitness and hash read from the record stand without a new
    // evaluation.
    EXPECT_EQ(b.changed, 0);
    EXPECT_EQ(b.stampstale, 0);
    // A short record fails.
    std::rewind(f);
    unsigned char head[10];
    // Taking ten of the twenty bytes leaves ten: enough for the eight-byte fitness, but not for
    // the three words after it.
    ASSERT_EQ(std::fread(head, 1, 10, f), 10u);
    testindi c;
    EXPECT_FALSE(c.loadbinary(f));
    std::fclose(f);
}

TEST_F(Individual, ThreadDataPassesFromHolderToClaimant) {
    world w(4, 1);
    threaddatatype* data = w.pop->threaddataof(0);
    ASSERT_NE(data, nullptr);
    // A holder of -1 means that nobody has the data, so the first claim has no former holder to
    // deal with.
    data->holder = -1;
    testindi* a = w.m(0);
    testindi* b = w.m(1);
    EXPECT_TRUE(a->claimthreaddata());
    EXPECT_EQ(data->holder, int32_t(a->id));
    // The result tells whether the data changed hands, not whether the caller has it: a repeated
    // claim by the holder returns false.
    EXPECT_FALSE(a->claimthreaddata());  // holds it already
    EXPECT_TRUE(b->claimthreaddata());
    EXPECT_EQ(data->holder, int32_t(b->id));
    // The former holder remembers who took over from it.
    EXPECT_EQ(a->successorid, int32_t(b->id));
    EXPECT_EQ(b->randomstate, &threadrandstate[0]);
    b->dropthreaddata();
    EXPECT_EQ(data->holder, -1);

    host.clear();
    // An ID that belongs to no individual: the claim reports it but still goes through, so a lost
    // holder does not block the data.
    data->holder = 999999;
    EXPECT_TRUE(a->claimthreaddata());
    EXPECT_TRUE(host.saw("Can't find individual of ID 999999.\n"));
    EXPECT_EQ(host.colourof("Can't find individual of ID 999999.\n"), 0xFFu);
    EXPECT_EQ(data->holder, int32_t(a->id));
}

// With slaves and a working run thread, the run thread's block begins with
// its two job workers too; its scratch individuals lie after them, as on
// every other thread.
TEST_F(Individual, ScratchIndividualsLieAfterTheJobWorkersOnEveryThread) {
    // The scratch count must be set before the world is built, as the population's blocks are
    // sized from it: two job workers and one extra make the 3 checked below.
    knobs.extrascratch = 1;
    world w(4, 21);
    population* p = w.pop;
    ASSERT_EQ(p->threadcount, 2u);
    ASSERT_EQ(p->scratchper, 3u);
    const uint32_t N = 4;
    testindi* m = w.m(0);
    // The bound thread decides whose block getscratch looks in, so the binding has to come first.
    m->bindtothread(0);
    individual* s0 = m->getscratch(0);
    EXPECT_EQ(s0, p->indi[N + 2]);
    EXPECT_NE(s0, p->indi[N]);
    EXPECT_NE(s0, p->indi[N + 1]);
    EXPECT_EQ(s0->threadindex, 0);
    m->bindtothread(2);
    individual* s2 = m->getscratch(0);
    // Blocks of three follow the 4 members. Thread 2's block starts at 4 + 3 * 2 = 10; its workers
    // take 10 and 11, and its first scratch individual is 12.
    EXPECT_EQ(s2, p->indi[N + 3 * 2 + 2]);
    EXPECT_EQ(s2->threadindex, 2);
    EXPECT_EQ(s2->randomstate, &threadrandstate[2]);
    EXPECT_EQ(m->getscratch(1), nullptr);  // the block has one beyond the workers
}

TEST_F(Individual, WithoutSlavesScratchStartsTheBlock) {
    knobs.extrascratch = 2;
    world w(4, 1);
    // No job workers are added here, so the block holds just the two requested and begins right
    // after the members, at index 4.
    ASSERT_EQ(w.pop->scratchper, 2u);
    testindi* m = w.m(1);
    EXPECT_EQ(m->getscratch(0), w.pop->indi[4]);
    EXPECT_EQ(m->getscratch(1), w.pop->indi[5]);
}

// One thread speaks for all in the work log. Each world has its own scope, so the first is torn
// down before the next one is built.
TEST_F(Individual, WorkLogComesFromTheRunThreadOrFromTheFirstSlave) {
    {
        world w(4, 21);  // the run thread works: thread 0 only
        testindi* m = w.m(0);
        host.clear();
        m->bindtothread(0);
        m->worklog("a");
        m->bindtothread(1);
        m->worklog("b");
        EXPECT_EQ(host.work, std::vector<std::string>{"a"});
    }
    {
        world w(4, 20);  // the run thread only hands out: threads 0 and 1
        testindi* m = w.m(0);
        host.clear();
        // Thread 2 has work too but must stay silent; the log keeps only t0 and t1.
        for (int t : {0, 1, 2}) {
            m->bindtothread(t);
            m->worklog(fmt("t%d", t).c_str());
        }
        EXPECT_EQ(host.work, (std::vector<std::string>{"t0", "t1"}));
    }
}

TEST_F(Individual, DefaultOperations) {
    // Plain base objects, not testindi, so the calls below reach the base class's own versions.
    individual a, b;
    EXPECT_EQ(a.distance(&a), 0.0);
    EXPECT_EQ(a.distance(&b), 1.0);
    EXPECT_EQ(a.similarity(&a), FLT_MAX);
    EXPECT_EQ(a.similarity(&b), 0.0f);
    EXPECT_FALSE(a.issame(&b));
    EXPECT_TRUE(a.canmate(&b));
    EXPECT_TRUE(a.initialize(0));
    EXPECT_EQ(a.changed, 255);
    // Each new origin pushes the current one into prevorigin: after 4 and then 2, the origin is 2
    // and the previous one 4.
    a.setorigin(4);
    a.setorigin(2);
    EXPECT_EQ(a.origin.load(), 2);
    EXPECT_EQ(a.prevorigin.load(), 4);

    // Cleared first, because a new individual already carries 255 and the mark set by mutate would
    // not show.
    a.changed = 0;
    a.mutate();
    EXPECT_EQ(a.changed, 255);
    ASSERT_EQ(host.console.size(), 1u);
    EXPECT_EQ(host.console[0].second, fmt("Mut%u ", a.id));
    EXPECT_EQ(host.console[0].first, 0x100007Fu);

    individual c1, c2;
    // Crossover marks its children with 1 where mutation uses 255, so the two kinds of change can
    // be told apart.
    c1.changed = c2.changed = 0;
    a.crossover(&b, &c1, &c2);
    EXPECT_EQ(c1.changed, 1);
    EXPECT_EQ(c2.stampstale, 1);

    // Starting from 1.5 shows that credit is added to what the parent has: one child brings it to
    // 2.5.
    b.offspringcredit = 1.5f;
    c1.creditparents(&a, &b);
    EXPECT_EQ(b.offspringcredit.load(), 2.5f);

    EXPECT_FALSE(a.savesolution(nullptr));
    EXPECT_FALSE(a.savesolutiondirect());
    // Outside a population with benchmarks this too only reports the undefined procedure, so the
    // three calls leave three messages.
    a.askstoponbenchmarks();
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0], "Procedure not defined. ");
    EXPECT_EQ(host.messages[2], "Procedure not defined. ");
}

TEST_F(Individual, StopOnBenchmarksIsAskedWhenThereAreBenchmarks) {
    world w(4, 1);
    // Having benchmarks is what turns the report into a question; the host's answer is then stored
    // in the population.
    w.pop->nbrbenchmarks = 2;
    host.yesno = 1;
    w.master->askstoponbenchmarks();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "Stop on benchmarks? ");
    EXPECT_EQ(w.pop->stoponbenchmarks, 1);
}

TEST_F(Individual, BenchmarkLines) {
    world w(4, 1);
    w.pop->generation = 12;
    w.pop->evaluations = 345;
    // The stopwatch is reset before the fake clock moves, so only the 2500 ms added afterwards are
    // counted.
    w.pop->genclock->reset(false);
    fakenow += 2500;  // 25 tenths
    FILE* f = std::tmpfile();
    // The number passed in is appended to each key, giving BENCHGENS3 and so on, and the time is
    // written in whole tenths of a second.
    w.master->printbenchmark(f, 3);
    std::rewind(f);
    char buf[200] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "BENCHGENS3 12\nBENCHTIME3 25\nBENCHEVALS3 345\n");
}

}  // namespace
