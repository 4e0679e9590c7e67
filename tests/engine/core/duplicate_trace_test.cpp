#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ga_testkit.h"

namespace {

using namespace gatest;

struct DuplicateTrace : enginetest {
    // Members 0..3 hold the solutions 0x10, 0x20, 0x30, 0x40.
    static void setmembers(world& w) {
        for (uint32_t k = 0; k < 4; ++k) {
            setvalue(w.m(k), (k + 1) * 16);
            w.m(k)->getfitness();
        }
        w.master->getfitness();
    }
    static void setvalue(testindi* x, uint32_t v) {
        x->reset();
        for (uint32_t b = 0; b < 8; ++b) x->genes[b] = (v >> b) & 1;
        x->markchanged(255);
    }
    static std::string tracetext(FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string s;
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, f)) s.append(buf, n);
        return s;
    }
};

TEST_F(DuplicateTrace, WithoutAStampSizeThereIsNoTrace) {
    world w(4, 1, false);
    w.inst->stampsize = 0;
    w.pop->alloctrace(0);
    EXPECT_EQ(w.pop->traceinuse, 0);
    EXPECT_TRUE(host.saw("StampSize undefined.\n"));
    EXPECT_EQ(host.colourof("StampSize undefined.\n"), 0xFFu);
    // Uniqueness then rests on the members alone.
    setmembers(w);
    testindi probe;
    probe.pop = w.pop;
    setvalue(&probe, 0x20);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);
    setvalue(&probe, 0x21);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 1);
}

TEST_F(DuplicateTrace, TheTableIsSizedFromTheMemoryBudget) {
    struct sizecase {
        uint32_t stampsize, budget, entrysize, buckets;
    };
    // E = stamp size + 11 rounded up to 16; B = budget x 2^20 / (E + 14),
    // at most 65535.
    const sizecase cases[] = {
        {21, 20, 32, 65535},  // 455902 capped
        {21, 1, 32, 22795},
        {5, 1, 16, 34952},
        {100, 2, 112, 16644},
    };
    world w(4, 1, false);
    for (const auto& c : cases) {
        w.inst->stampsize = c.stampsize;
        tracememory = c.budget;
        w.pop->alloctrace(0);
        EXPECT_EQ(w.pop->traceinuse, 1);
        EXPECT_EQ(w.pop->traceentrysize, c.entrysize) << c.stampsize;
        EXPECT_EQ(w.pop->tracebucketcount, c.buckets) << c.stampsize;
    }
    w.inst->usetracetable = false;
    w.pop->alloctrace(0);
    EXPECT_EQ(w.pop->traceinuse, 0);
}

// Two entries: once both are used, a new stamp replaces the least recently
// used one; a stamp looked up again moves to the front and survives.
TEST_F(DuplicateTrace, LeastRecentlyUsedStampsAreReplaced) {
    world w(4, 1, false);
    setmembers(w);
    w.pop->alloctrace(2);
    ASSERT_EQ(w.pop->traceinuse, 1);
    testindi a, b, c, probe;
    for (testindi* x : {&a, &b, &c, &probe}) x->pop = w.pop;
    setvalue(&a, 1);
    setvalue(&b, 2);
    setvalue(&c, 3);

    w.pop->traceadd(&a);
    w.pop->traceadd(&b);
    setvalue(&probe, 1);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);  // a is traced: touched, now the newest
    w.pop->traceadd(&c);                       // replaces b, the least recently used
    setvalue(&probe, 2);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 1);
    setvalue(&probe, 1);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);
    setvalue(&probe, 3);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);
    // Adding a stamp that is there already only refreshes it.
    w.pop->traceadd(&c);
    EXPECT_EQ(w.pop->tracefree, 0u);
}

// Every entry of the table is taken in turn, the last ones only after the
// first were looked up again: each must still name itself when it is
// touched, so the recency order (and with it which stamp is replaced next)
// holds for entries first written late as for the first.
TEST_F(DuplicateTrace, EntriesTakenLateKeepTheRecencyOrder) {
    struct lrucase {
        uint32_t entries;
        // The stamps (1..) added in turn; each one already there is looked
        // up instead (it moves to the front).
        std::vector<uint32_t> steps;
        std::vector<uint32_t> kept, gone;
    };
    const lrucase cases[] = {
        {1, {1, 2}, {2}, {1}},
        {3, {1, 2, 3, 1, 4}, {1, 3, 4}, {2}},
        {3, {1, 2, 3, 2, 1, 4, 5}, {1, 4, 5}, {2, 3}},
        {5, {1, 2, 1, 3, 1, 4, 5, 6, 7}, {1, 4, 5, 6, 7}, {2, 3}},
        {5, {1, 2, 3, 4, 5, 5, 4, 3, 2, 6, 7}, {2, 3, 4, 6, 7}, {1, 5}},
    };
    for (const auto& c : cases) {
        world w(4, 1, false);
        setmembers(w);
        w.pop->alloctrace(c.entries);
        ASSERT_EQ(w.pop->traceinuse, 1);
        testindi x, probe;
        x.pop = w.pop;
        probe.pop = w.pop;
        std::vector<bool> added(16, false);
        for (uint32_t v : c.steps) {
            if (added[v]) {
                setvalue(&probe, v);
                ASSERT_EQ(w.pop->isunique(&probe, 0), 0) << c.entries << " stamp " << v;
                continue;
            }
            setvalue(&x, v);
            w.pop->traceadd(&x);
            added[v] = true;
        }
        for (uint32_t v : c.kept) {
            setvalue(&probe, v);
            EXPECT_EQ(w.pop->isunique(&probe, 0), 0) << c.entries << " entries, kept " << v;
        }
        for (uint32_t v : c.gone) {
            setvalue(&probe, v);
            EXPECT_EQ(w.pop->isunique(&probe, 0), 1) << c.entries << " entries, gone " << v;
        }
    }
}

TEST_F(DuplicateTrace, ADuplicateOfAMemberIsAcceptedOnlyWhenBetterAndItsClassSaysSo) {
    world w(4, 1, false);
    setmembers(w);
    w.pop->alloctrace(16);
    testindi probe;
    probe.pop = w.pop;
    setvalue(&probe, 0x30);
    // Equal (not better): refused whatever the class says.
    knobs.acceptrevisit = true;
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);
    // Better than the member it duplicates: the class decides.
    knobs.constantfitness = false;
    w.m(2)->changed = 0;
    static_cast<Dfitness*>(w.m(2)->fitness)->value = 1.0;
    probe.markchanged(255);
    EXPECT_EQ(w.pop->isunique(&probe, 0), 1);
    knobs.acceptrevisit = false;
    EXPECT_EQ(w.pop->isunique(&probe, 0), 0);
    // Only members 0..n-1 are compared.
    EXPECT_EQ(w.pop->isunique(&probe, 2), 1);
}

TEST_F(DuplicateTrace, TheRunTraceNamesWhatWasFound) {
    world w(4, 1, false);
    setmembers(w);
    FILE* f = std::tmpfile();
    w.pop->tracefile = f;
    w.pop->alloctrace(16);
    testindi probe;
    probe.pop = w.pop;
    setvalue(&probe, 0x30);  // member 2: one member left to compare after it
    w.pop->isunique(&probe, 0);
    testindi old;
    old.pop = w.pop;
    setvalue(&old, 5);
    w.pop->traceadd(&old);
    setvalue(&probe, 5);
    w.pop->isunique(&probe, 0);
    setvalue(&probe, 6);
    w.pop->isunique(&probe, 0);
    w.pop->tracefile = nullptr;
    EXPECT_EQ(tracetext(f),
              fmt("16 trace entries\n"
                  "Pop2nd 1 for ID %u\n"
                  "EvID%-3u 00001100   ---> 48.000000\n"
                  "Trc2nd 15 for ID %u\n"
                  "EvID%-3u 10100000   ---> 5.000000\n"
                  "ID is unique\n",
                  probe.id, probe.id, probe.id, probe.id));
    std::fclose(f);
}

}  // namespace
