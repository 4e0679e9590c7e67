/*
 * Exercises the operators that rearrange a groupoide: reversal, inversion, random placement,
 * mutation, injection, crossover and sorting. Small hand-built groupings fix exact layouts, and a
 * random driver then mixes the operators with copying, clearing and binary round trips, running
 * checkinvariants on the whole pool after each step. Operators that draw random numbers are
 * checked by seeding threadrandstate[0], replaying the draws on a local copy of the state and
 * comparing both states and results, so the number and order of draws is part of what is tested.
 * The last part runs a population on a small problem. The tests share global state (flags, the
 * static testinfo settings, the recorder), which the constructor of world resets, so a test
 * changes these after building its world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/groupoide.h"
#include "engine/core/population.h"
#include "grouping_testkit.h"

using namespace grouptest;
using V = std::vector<uint32_t>;
using L = std::vector<V>;

namespace {

// The partition a child must hold after donor d injected its groups from
// position b down to a (with wrap) into a copy of receiver r, when every
// group is injectable and the child never runs out of groups.
L expectedinject(const groupoide* d, const groupoide* r, uint32_t a, uint32_t b) {
    L section;
    std::set<uint32_t> moved;
    const uint32_t n = d->groupcount;
    // The end test sits at the bottom of the loop, so a equal to b takes one group and not a full
    // circle. With n = 4, b = 1 and a = 3 the walk visits 1, 0, 3.
    for (uint32_t pos = b;; pos = pos ? pos - 1 : n - 1) {
        const group* g = d->grouporder[pos].grp;
        V members(g->run, g->run + g->count);
        moved.insert(members.begin(), members.end());
        std::sort(members.begin(), members.end());
        section.push_back(members);
        if (pos == a) break;
    }
    L out = section;
    // The receiver's groups lose the moved objects, and a group left with nothing disappears.
    // Objects the receiver had unassigned are in no set here, so they show up only if the donor
    // brought them.
    for (const V& s : partition(r)) {
        V rest;
        for (uint32_t o : s)
            if (!moved.count(o)) rest.push_back(o);
        if (!rest.empty()) out.push_back(rest);
    }
    // Sorting brings the result into the form partition() returns, so the two compare with ==.
    std::sort(out.begin(), out.end());
    return out;
}

uint32_t partitionhash(const groupoide* g) {
    uint32_t h = 0;
    // XOR makes the result independent of the order of the groups, and sethash sorts the members
    // first, so equal partitions hash alike whatever their numbering.
    for (const V& s : partition(g)) h ^= sethash(s, g->nbrobj);
    return h;
}

// The state after a number of raw steps, for comparison with threadrandstate[0] after an operator.
// It takes one draw of the engine to be one raw step, whatever the range of that draw.
uint32_t afterdraws(uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) randomraw(state);
    return state;
}

// Five single-object groups A..E (numbers 0..4) in this order.
void fivegroups(world& w, groupoide* g) { w.build(g, {{0, {0}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}}); }

}  // namespace

// ---- inversion ----------------------------------------------------------------------------

TEST(GroupingInversion, ReverseSegmentCases) {
    // The fields a and b are positions in the group order, both inclusive, and order lists the
    // group numbers expected afterwards.
    struct reversal {
        uint32_t a, b, result;
        V order;
    };
    // With a greater than b the segment runs over the end. For 3,1 it covers positions 3, 4, 0, 1;
    // their groups 3, 4, 0, 1 go back as 1, 0, 4, 3, which gives 4, 3, 2, 1, 0 while group 2
    // stays. A position equal to the group count is refused and leaves the order alone.
    for (const reversal& c : {reversal{1, 3, kv_movedone, {0, 3, 2, 1, 4}},
                              reversal{3, 1, kv_movedone, {4, 3, 2, 1, 0}},
                              reversal{4, 2, kv_movedone, {1, 0, 4, 3, 2}},
                              reversal{0, 4, kv_movedone, {4, 3, 2, 1, 0}},
                              reversal{2, 2, kv_movenone, {0, 1, 2, 3, 4}},
                              reversal{5, 1, kv_movebadposition, {0, 1, 2, 3, 4}},
                              reversal{1, 5, kv_movebadposition, {0, 1, 2, 3, 4}}}) {
        world w(5, 0);
        groupoide* g = w.make();
        fivegroups(w, g);
        EXPECT_EQ(g->reversesegment(c.a, c.b), c.result) << c.a << "," << c.b;
        EXPECT_EQ(ordernumbers(g), c.order) << c.a << "," << c.b;
        EXPECT_EQ(checkinvariants(g), "");
        // The objects moved with their groups.
        for (uint32_t p = 0; p < 5; ++p) EXPECT_EQ(g->objorder[p], c.order[p]);
    }
}

TEST(GroupingInversion, InvertKeepsThePartitionAndDrawsTwice) {
    world w(9, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {0, 1}}, {1, {2}}, {2, {3, 4, 5}}, {3, {6}}, {4, {7, 8}}});
    auto before = partition(g);
    // A known state lets the check below count the draws of the inversion, one for each end of the
    // segment.
    threadrandstate[0] = 99;
    g->invert();
    EXPECT_EQ(threadrandstate[0], afterdraws(99, 2));
    EXPECT_EQ(partition(g), before);
    EXPECT_EQ(checkinvariants(g), "");
}

// ---- placing objects -------------------------------------------------------------------------

TEST(GroupingPlacement, FindGroupForAnObjectAloneInItsGroup) {
    world open(4, 0);
    groupoide* g = open.make();
    open.build(g, {{0, {0, 1}}});
    // The one group in use already holds object 0, so it is no answer, and the search goes on to a
    // group not yet in use.
    EXPECT_EQ(g->findgroupfor(0), 1) << "a new group: the first free entry";
    EXPECT_EQ(g->findgroupfor(2), 0) << "an unassigned object joins the group in use";

    // Capacity 1 leaves no free group, and the group in use is the object's own, hence -1. The
    // worlds here nest: each saves the prototypes of the one before, and destruction in reverse
    // order restores them.
    world full(4, 1);
    groupoide* h = full.make();
    full.build(h, {{0, {0, 1}}});
    EXPECT_EQ(h->findgroupfor(0), -1);

    world empty(4, 0);
    groupoide* e = empty.make();
    EXPECT_EQ(e->findgroupfor(3), 0) << "no group in use: the group of entry 0";
}

TEST(GroupingPlacement, RandomFillLeavesWhatNoGroupTakes) {
    world w(6, 2);
    // This has to follow the construction of the world, which sets the limit back to -1.
    testinfo::limit = 1;  // every group refuses a second object
    groupoide* g = w.make();
    // Starting from 0 makes the 255 below proof that randomfill itself marked the grouping.
    g->changed = 0;
    g->randomfill();
    // Two groups of one object each take two of the six objects, and the other four stay with the
    // phantom.
    EXPECT_EQ(g->groupcount, 2u);
    EXPECT_EQ(g->phantom()->count, 4u);
    EXPECT_EQ(g->changed, 255);
    // One notice per refused draw, each naming an object left unassigned.
    ASSERT_EQ(rec.console.size(), 4u);
    for (auto& [colour, text] : rec.console) {
        EXPECT_EQ(colour, 0x10000FFu);
        // 99 is no object number here, so the value used below can only come from the parsed
        // notice.
        unsigned o = 99;
        ASSERT_EQ(std::sscanf(text.c_str(), "No grp for obj %u.\n", &o), 1) << text;
        // The phantom has the number of the capacity, 2 here, so this says that the object named
        // is unassigned.
        EXPECT_EQ(g->groupof[o], 2u) << text;
    }
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupingPlacement, RandomFillPlacesEverythingWhenGroupsAccept) {
    world w(20, 0);
    testinfo::limit = 3;
    groupoide* g = w.make();
    g->randomfill();
    EXPECT_EQ(g->phantom()->count, 0u);
    // A new group may open only when those in use refuse: 20 objects at three to a group make six
    // full groups and one of two.
    EXPECT_EQ(g->groupcount, 7u);
    for (uint32_t p = 0; p < g->groupcount; ++p) EXPECT_LE(g->groupat(p)->count, 3u);
    EXPECT_TRUE(rec.console.empty());
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupingPlacement, AnAbortStopsRandomFillAtOnce) {
    world w(6, 0);
    groupoide* g = w.make();
    // The flag is global to the engine, so it goes back to 0 right after the call, ahead of the
    // check.
    abortflag = 1;
    g->randomfill();
    abortflag = 0;
    EXPECT_EQ(g->phantom()->count, 6u);
}

TEST(GroupingMutation, MutateDissolvesAndPlacesAgain) {
    world w(12, 0);
    testinfo::limit = 3;
    groupoide* g = w.make();
    g->randomfill();
    g->changed = 0;
    g->mutate();
    // Capacity equals the twelve objects, so a free group can be opened whenever those in use are
    // full, and nothing may be left over.
    EXPECT_EQ(g->phantom()->count, 0u);
    EXPECT_EQ(g->changed, 255);
    EXPECT_EQ(checkinvariants(g), "");
}

// ---- injection -----------------------------------------------------------------------------------

TEST(GroupingInjection, APositionBeyondTheGroupsIsReduced) {
    world w(6, 0);
    groupoide* c = w.make();
    w.build(c, {{0, {0, 1}}, {1, {2, 3}}});
    const uint32_t objects[] = {4, 5};
    // Position 7 does not exist with two groups in use, so the new group goes to the end, position
    // 2. The log line shows the position as asked for, before it is reduced.
    uint32_t g = groupoide::injectgroup(c, 7, 2, objects, nullptr);
    ASSERT_EQ(rec.work.size(), 1u);
    EXPECT_EQ(rec.work[0], "** Inject at 7/2");
    EXPECT_EQ(g, c->grouporder[2].number);
    // The last list is the phantom's, empty here because 4 and 5 were the unassigned objects.
    EXPECT_EQ(layout(c), (L{{0, 1}, {2, 3}, {4, 5}, {}}));
    EXPECT_TRUE(c->groups[g].injected);
    EXPECT_EQ(checkinvariants(c), "");
}

TEST(GroupingInjection, DonorStatisticsAndHashTravelWithTheGroup) {
    world w(6, 0);
    groupoide* d = w.make();
    groupoide* c = w.make();
    w.build(d, {{0, {4, 1}}});
    d->computestamp();
    // A marker value: testinfo::copyfrom carries it along and reset clears it, so 31 in the child
    // shows that the donor's statistics were copied and not started afresh.
    infoof(d, 0)->value = 31;
    w.build(c, {{0, {0, 1, 2}}, {1, {3, 4, 5}}});
    uint32_t g = groupoide::injectgroup(c, 0, 2, d->grouporder[0].run, d->grouporder[0].info);
    EXPECT_EQ(c->groups[g].entry->info, c->grouporder[0].info);
    EXPECT_EQ(infoof(c, 0)->value, 31);
    // For the members 1 and 4 of six objects the hash is 1 * 6 + 4 = 10. checkinvariants accepts
    // that value or 0, which it takes as not computed, so a hash left over from the previous
    // occupant of the entry would fail.
    EXPECT_EQ(c->grouporder[0].hash, d->grouporder[0].hash);
    EXPECT_FALSE(c->groups[g].damaged);
    // The injected run keeps the donor's member order, 4 before 1. The receiver's groups lose one
    // object each and move back one position.
    EXPECT_EQ(layout(c), (L{{4, 1}, {0, 2}, {3, 5}, {}}));
    EXPECT_TRUE(c->groupat(1)->damaged);
    EXPECT_EQ(checkinvariants(c), "");
}

TEST(GroupingInjection, WithoutAFreeGroupTheObjectsJoinAGroupOfTheirs) {
    world w(6, 2);
    groupoide* d = w.make();
    groupoide* c = w.make();
    w.build(d, {{0, {1, 4}}});
    infoof(d, 0)->value = 8;
    w.build(c, {{0, {0, 1}}, {1, {2, 3}}});
    // Object 1's group receives 4; it keeps 0 too, so the donor's
    // statistics do not describe it.
    uint32_t g = groupoide::injectgroup(c, 1, 2, d->grouporder[0].run, d->grouporder[0].info);
    // The call returns a group number, not a position: the group of object 1 keeps its number 0
    // although it moves to position 1, the position asked for.
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(layout(c), (L{{2, 3}, {0, 1, 4}, {5}}));
    EXPECT_NE(infoof(c, 1)->value, 8);
    EXPECT_TRUE(c->groups[0].damaged);
    EXPECT_EQ(checkinvariants(c), "");

    // Unassigned objects with no free group stay where they are.
    const uint32_t lone[] = {5};
    // The result 2 is the phantom's number, so a caller must not take the returned number for a
    // group in use without checking it.
    EXPECT_EQ(groupoide::injectgroup(c, 0, 1, lone, nullptr), 2u);
    EXPECT_EQ(layout(c), (L{{2, 3}, {0, 1, 4}, {5}}));
}

TEST(GroupingInjection, ASingleGroupSection) {
    world w(6, 0);
    groupoide* d = w.make();
    groupoide* r = w.make();
    groupoide* c = w.make();
    w.build(d, {{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5}}});
    w.build(r, {{0, {0, 2, 4}}, {1, {1, 3, 5}}});
    d->inject(r, c, 1, 1, 0);
    // Group {2, 3} goes in at position 0, the last argument. The receiver's {0, 2, 4} loses 2 and
    // its {1, 3, 5} loses 3, which also makes both damaged.
    EXPECT_EQ(layout(c), (L{{2, 3}, {0, 4}, {1, 5}, {}}));
    // This is the size of the receiver before the injection, while the child itself now has three
    // groups.
    EXPECT_EQ(c->receivergroupcount, 2u);
    uint32_t injected = 0;
    // The groups array has one element more than the capacity, the phantom at index groupcapacity,
    // so the bound is inclusive.
    for (uint32_t i = 0; i <= c->groupcapacity; ++i) injected += c->groups[i].injected;
    EXPECT_EQ(injected, 1u);
    EXPECT_TRUE(c->groupat(1)->damaged);
    EXPECT_TRUE(c->groupat(2)->damaged);
    EXPECT_EQ(c->changed, 255);
    EXPECT_EQ(checkinvariants(c), "");
}

TEST(GroupingInjection, AWrappedSectionKeepsTheDonorsOrder) {
    world w(6, 0);
    groupoide* d = w.make();
    groupoide* r = w.make();
    groupoide* c = w.make();
    w.build(d, {{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5}}});
    w.build(r, {{0, {0, 2, 4}}, {1, {1, 3, 5}}});
    // From position 0 down to 2: positions 0, then 2.
    d->inject(r, c, 2, 0, 1);
    // Putting each group in at position 1 pushes the one before it back: first {0, 1} lands there,
    // then {4, 5} in front of it. Walking the donor downwards therefore leaves the section in the
    // donor's circular order, in which position 2 is followed by 0.
    EXPECT_EQ(layout(c), (L{{2}, {4, 5}, {0, 1}, {3}, {}}));
    // Position 1 is within the child's groups, so the injection has no position to reduce and logs
    // nothing.
    EXPECT_TRUE(rec.work.empty());
    EXPECT_EQ(checkinvariants(c), "");
}

TEST(GroupingInjection, NothingInjectableLeavesTheReceiversGrouping) {
    world w(6, 0);
    groupoide* d = w.make();
    groupoide* r = w.make();
    groupoide* c = w.make();
    w.build(d, {{0, {0, 1}}, {1, {2, 3}}});
    w.build(r, {{0, {0, 2, 4}}, {1, {1, 3, 5}}});
    testinfo::injectable = false;
    d->inject(r, c, 0, 1, 0);
    EXPECT_TRUE(c->issame(r));
    EXPECT_EQ(rec.work, (std::vector<std::string>{"No inject"}));
    for (uint32_t i = 0; i <= c->groupcapacity; ++i) EXPECT_TRUE(c->groups[i].damaged);
}

// ---- crossover -------------------------------------------------------------------------------------

namespace {

// Four groupings in one world, two parents and two empty children. The parents have different
// group counts, 4 and 3, so a draw made with the wrong parent's count gives a different range.
struct crossworld {
    world w{8, 0};
    groupoide *p1, *p2, *c1, *c2;
    crossworld() {
        p1 = w.make();
        p2 = w.make();
        c1 = w.make();
        c2 = w.make();
        w.build(p1, {{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5}}, {3, {6, 7}}});
        w.build(p2, {{0, {0, 4}}, {1, {1, 5}}, {2, {2, 6, 3, 7}}});
        // The tests read these logs by index and by size, so they start empty after the set-up.
        rec.work.clear();
        rec.stateatwork.clear();
    }
};

}  // namespace

TEST(GroupingCrossover, ThreeDrawsBeforeTheSecondChildAndTwoAfter) {
    crossworld x;
    const uint32_t seed = 4242;
    threadrandstate[0] = seed;
    x.p1->crossover(x.p2, x.c1, x.c2);
    EXPECT_EQ(rec.work, (std::vector<std::string>{"** Cross1", "** Cross2"}));
    ASSERT_EQ(rec.stateatwork.size(), 2u);
    // The recorder stores the thread's random state when a line arrives, which places the draws in
    // time: the first line comes before any draw, the second after three of them.
    EXPECT_EQ(rec.stateatwork[0], seed);
    EXPECT_EQ(rec.stateatwork[1], afterdraws(seed, 3));
    EXPECT_EQ(threadrandstate[0], afterdraws(seed, 5));

    uint32_t st = seed;
    // Declarators are evaluated left to right, so e1 takes the first draw and s1 the second. The
    // range is 4, the group count of the donor p1.
    uint32_t e1 = randomdraw(st, 4), s1 = randomdraw(st, 4);
    // The value of the third draw is dropped, since it has no effect on the expected partition,
    // but its step is needed to bring st to where the second child begins.
    randomdraw(st, 3);
    uint32_t e2 = randomdraw(st, 3), s2 = randomdraw(st, 3);
    EXPECT_EQ(partition(x.c1), expectedinject(x.p1, x.p2, e1, s1));
    EXPECT_EQ(partition(x.c2), expectedinject(x.p2, x.p1, e2, s2));
    EXPECT_EQ(checkinvariants(x.c1), "");
    EXPECT_EQ(checkinvariants(x.c2), "");
}

TEST(GroupingCrossover, ASectionOfOneGroupInjectsExactlyThatGroup) {
    crossworld x;
    // A seed whose first two draws below 4 agree.
    uint32_t seed = 1;
    for (;; ++seed) {
        uint32_t st = seed;
        // The order in which the two calls run is unspecified, but equality is symmetric, so the
        // seed found does not depend on it.
        if (randomdraw(st, 4) == randomdraw(st, 4)) break;
    }
    uint32_t st = seed;
    uint32_t e1 = randomdraw(st, 4);
    threadrandstate[0] = seed;
    x.p1->crossover(x.p2, x.c1, x.c2);
    uint32_t injected = 0;
    for (uint32_t i = 0; i <= x.c1->groupcapacity; ++i) injected += x.c1->groups[i].injected;
    // Equal ends must mean one group. Taken for a full circle, they would inject all four groups
    // of p1.
    EXPECT_EQ(injected, 1u) << "seed " << seed;
    EXPECT_EQ(partition(x.c1), expectedinject(x.p1, x.p2, e1, e1)) << "seed " << seed;
}

TEST(GroupingCrossover, AParentWithoutGroupsChangesNothing) {
    // Either parent being empty must stop the crossover, so both roles are tried, each in a fresh
    // set-up.
    for (bool firstempty : {true, false}) {
        crossworld x;
        (firstempty ? x.p1 : x.p2)->clear();
        // The layouts are taken after the parent is cleared and before the crossover, and cover
        // order and unassigned objects as well as the partition.
        auto l1 = layout(x.c1), l2 = layout(x.c2);
        x.c1->changed = x.c2->changed = 0;
        threadrandstate[0] = 77;
        x.p1->crossover(x.p2, x.c1, x.c2);
        EXPECT_EQ(threadrandstate[0], 77u) << "no draw";
        EXPECT_TRUE(rec.work.empty());
        EXPECT_EQ(layout(x.c1), l1);
        EXPECT_EQ(layout(x.c2), l2);
        EXPECT_EQ(x.c1->changed, 0);
    }
}

TEST(GroupingCrossover, AnAbortChangesNothing) {
    crossworld x;
    abortflag = 1;
    threadrandstate[0] = 5;
    x.p1->crossover(x.p2, x.c1, x.c2);
    abortflag = 0;
    EXPECT_EQ(threadrandstate[0], 5u);
    // The children were never built, so an untouched child still has no groups.
    EXPECT_EQ(x.c1->groupcount, 0u);
}

// ---- sorting groups -----------------------------------------------------------------------------

TEST(GroupingSort, LargestGroupFirstAndRenumbered) {
    world w(10, 0);
    groupoide* g = w.make();
    groupoide* t = w.make();
    w.build(g, {{0, {0, 1}}, {1, {2, 3, 4, 5}}, {2, {6, 7, 8}}});
    infoof(g, 0)->value = 10;
    infoof(g, 1)->value = 20;
    infoof(g, 2)->value = 30;
    // Position 10 is the capacity and thus the phantom's entry. Its statistics must stay in place
    // while those of the groups move.
    infoof(g, 10)->value = 99;
    auto before = partition(g);
    // Filled with a value that is not expected anywhere below, so an entry the sort does not write
    // is noticed.
    std::vector<int32_t> renumber(10, 7);
    g->changed = 0;
    ASSERT_TRUE(g->sortgroups(groupoide::comparegroupsize, t, renumber.data()));
    EXPECT_EQ(ordernumbers(g), (V{0, 1, 2}));
    EXPECT_EQ(layout(g), (L{{2, 3, 4, 5}, {6, 7, 8}, {0, 1}, {9}}));
    // Indexed by old number, giving the new one: old group 0 has two members and becomes 2, old 1
    // has four and becomes 0, old 2 has three and becomes 1. Numbers that were not in use get -1.
    EXPECT_EQ(renumber, (std::vector<int32_t>{2, 0, 1, -1, -1, -1, -1, -1, -1, -1}));
    // The statistics follow their groups: 20 belonged to the group of four, which is now first.
    EXPECT_EQ(infoof(g, 0)->value, 20);
    EXPECT_EQ(infoof(g, 1)->value, 30);
    EXPECT_EQ(infoof(g, 2)->value, 10);
    EXPECT_EQ(infoof(g, 10)->value, 99);
    EXPECT_EQ(partition(g), before);
    EXPECT_EQ(g->changed, 255);
    EXPECT_EQ(checkinvariants(g), "");

    world none(3, 0);
    groupoide* e = none.make();
    // Without groups the sort succeeds, and neither a scratch grouping nor a renumbering table is
    // needed.
    EXPECT_TRUE(e->sortgroups(groupoide::comparegroupsize, nullptr, nullptr));
}

// ---- the invariants under long random sequences of every operator -------------------------------------

namespace {

// The last enumerator is the number of operations and the bound of the draw. Inserting or
// reordering entries changes the sequence that a seed produces and the op number in a failure
// message.
enum op : uint32_t {
    op_add,
    op_insert,
    op_move,
    op_dissolve,
    op_reverse,
    op_randomfill,
    op_mutate,
    op_invert,
    op_crossover,
    op_injectgroup,
    op_sort,
    op_copy,
    op_clear,
    op_policy,
    op_binary,
    op_count
};

// Runs `steps` random operations on a pool of groupings; an empty string
// when every check held, else the first failure.
std::string randomsequence(uint32_t seed, uint32_t steps) {
    // The driver has its own random state, apart from threadrandstate[0]. Its choices therefore do
    // not disturb the engine's draws, which the crossover case replays.
    uint32_t r = seed * 2654435761u + 1;
    auto pick = [&r](uint32_t n) { return randomdraw(r, n); };
    const uint32_t N = 1 + pick(24);
    // About half of the runs have a group for each object; the others get a capacity between 1 and
    // N, so that running out of groups is covered too.
    const uint32_t G = pick(2) ? N : 1 + pick(N);
    world w(N, G == N ? 0 : G);
    std::vector<groupoide*> pool;
    for (int i = 0; i < 4; ++i) pool.push_back(w.make());
    groupoide* scratch = w.make();
    threadrandstate[0] = seed;

    for (uint32_t step = 0; step < steps; ++step) {
        rec.console.clear();
        rec.work.clear();
        const uint32_t o = pick(op_count);
        const std::string where = "step " + std::to_string(step) + " op " + std::to_string(o) + ": ";
        groupoide* g = pool[pick(4)];
        const auto before = partition(g);
        const uint32_t count = g->groupcount;
        switch (o) {
            // The index may be G, the phantom, so these operations also take objects out of their
            // groups.
            case op_add: g->groups[pick(G + 1)].addobject(pick(N)); break;
            case op_insert: g->groups[pick(G + 1)].insertobject(pick(N)); break;
            case op_move:
                // The target may be count, one past the last position in use.
                if (count) g->groupat(pick(count))->movetoposition(pick(count + 1));
                if (partition(g) != before) return where + "a move changed the partition";
                break;
            case op_dissolve: g->groups[pick(G + 1)].dissolve(); break;
            case op_reverse: {
                // Either position may equal count, which is out of range. The expected order then
                // stays as it was, as it does for a grouping without groups.
                uint32_t a = pick(count + 1), b = pick(count + 1);
                V order = ordernumbers(g), expected = order;
                if (a < count && b < count) {
                    V section;
                    // Collects the circular section from a to b. The second walk below visits the
                    // same positions and writes the numbers back reversed.
                    for (uint32_t p = a;; p = (p + 1) % count) {
                        section.push_back(order[p]);
                        if (p == b) break;
                    }
                    std::reverse(section.begin(), section.end());
                    uint32_t k = 0;
                    for (uint32_t p = a;; p = (p + 1) % count) {
                        expected[p] = section[k++];
                        if (p == b) break;
                    }
                }
                g->reversesegment(a, b);
                if (ordernumbers(g) != expected) return where + "reversal gave the wrong order";
                break;
            }
            case op_randomfill:
            case op_mutate:
                o == op_randomfill ? g->randomfill() : g->mutate();
                // Mutating a grouping without groups is exempt, as it need not place the objects
                // that were unassigned before. With a limit set, leftovers are legitimate.
                if (testinfo::limit < 0 && (o == op_randomfill || count) && g->phantom()->count)
                    return where + "objects left over though every group accepts";
                if (g->changed != 255) return where + "not marked changed";
                break;
            case op_invert:
                g->invert();
                if (partition(g) != before) return where + "inversion changed the partition";
                break;
            case op_crossover: {
                std::vector<groupoide*> four = pool;
                // A shuffle of the pool yields four distinct groupings, so no child is also a
                // parent and the parents can still be read after the call.
                for (uint32_t i = 3; i > 0; --i) std::swap(four[i], four[pick(i + 1)]);
                groupoide *p1 = four[0], *p2 = four[1], *c1 = four[2], *c2 = four[3];
                uint32_t n1 = p1->groupcount, n2 = p2->groupcount, st = threadrandstate[0];
                auto l1 = layout(c1), l2 = layout(c2);
                p1->crossover(p2, c1, c2);
                if (n1 == 0 || n2 == 0) {
                    if (layout(c1) != l1 || layout(c2) != l2 || threadrandstate[0] != st)
                        return where + "a crossover with an empty parent did something";
                    break;
                }
                uint32_t e1 = randomdraw(st, n1), s1 = randomdraw(st, n1);
                randomdraw(st, n2);
                uint32_t e2 = randomdraw(st, n2), s2 = randomdraw(st, n2);
                if (threadrandstate[0] != st) return where + "crossover drew other than five numbers";
                // The prediction needs a group for each injection, which G == N provides. If the
                // table is full there, the groups hold one object each, and joining a member's
                // group gives the same partition as opening a new one.
                if (G == N) {
                    L x1 = testinfo::injectable ? expectedinject(p1, p2, e1, s1) : partition(p2);
                    L x2 = testinfo::injectable ? expectedinject(p2, p1, e2, s2) : partition(p1);
                    if (partition(c1) != x1) return where + "first child is not the injection";
                    if (partition(c2) != x2) return where + "second child is not the injection";
                }
                for (groupoide* c : {c1, c2})
                    if (std::string s = checkinvariants(c); !s.empty()) return where + "child: " + s;
                break;
            }
            case op_injectgroup: {
                V objects;
                uint32_t m = 1 + pick(N);
                for (uint32_t i = 0; i < N; ++i) objects.push_back(i);
                // A partial shuffle: slot i swaps with a slot from i to N - 1, so the first m
                // entries are distinct objects, as an injected group requires.
                for (uint32_t i = 0; i < m; ++i) std::swap(objects[i], objects[i + pick(N - i)]);
                objects.resize(m);
                // Or, with a donor, the objects of one of its groups.
                groupoide* donor = pool[pick(4)];
                groupinfo* info = nullptr;
                if (donor->groupcount && pick(2)) {
                    const groupcontents& e = donor->grouporder[pick(donor->groupcount)];
                    info = e.info;
                    // The members are copied because the donor may be g itself, whose object order
                    // changes during the injection.
                    objects.assign(e.run, e.run + e.grp->count);
                    m = uint32_t(objects.size());
                }
                // Read before the call, since the injection may use up the last free group.
                bool hadfree = g->groupcount < G;
                // The position can be up to count + 2, so positions beyond the groups are tried as
                // well.
                uint32_t num = groupoide::injectgroup(g, pick(count + 3), m, objects.data(), info);
                // Without a free group the objects may join a larger group or stay unassigned, so
                // the exact content can be demanded only in this case.
                if (hadfree) {
                    V got(g->groups[num].run, g->groups[num].run + g->groups[num].count), want = objects;
                    std::sort(got.begin(), got.end());
                    std::sort(want.begin(), want.end());
                    if (got != want) return where + "the new group does not hold exactly the objects";
                }
                break;
            }
            case op_sort: {
                V oldof(g->groupof.get(), g->groupof.get() + N);
                // -2 is neither a new number nor the mark for an unused one, so an entry that was
                // skipped cannot pass the check below.
                std::vector<int32_t> renumber(G, -2);
                if (!g->sortgroups(groupoide::comparegroupsize, scratch, renumber.data()))
                    return where + "sort failed";
                if (partition(g) != before) return where + "sorting changed the partition";
                for (uint32_t p = 0; p < g->groupcount; ++p) {
                    if (g->grouporder[p].number != p) return where + "sorted groups not numbered in order";
                    if (p && g->groupat(p)->count > g->groupat(p - 1)->count) return where + "not largest first";
                }
                // Unassigned objects carry the number G, for which the table has no entry, so they
                // are left out.
                for (uint32_t i = 0; i < N; ++i)
                    if (oldof[i] < G && uint32_t(renumber[oldof[i]]) != g->groupof[i])
                        return where + "renumbering table wrong";
                break;
            }
            case op_copy: {
                groupoide* from = pool[pick(4)];
                g->copyfrom(from);
                // The source may be g itself. issame ignores the order of the groups, so the
                // layouts are compared as well.
                if (!g->issame(from) || layout(g) != layout(from)) return where + "copy differs";
                break;
            }
            case op_clear:
                // Only about one pick in eight clears, so the pool keeps groupings with content
                // for the other operations.
                if (pick(8) == 0) g->clear();
                break;
            case op_policy:
                // Both settings are static and apply to the whole pool from the next step on.
                // Groups already above a new limit stay as they are.
                testinfo::limit = pick(3) ? -1 : int32_t(1 + pick(4));
                testinfo::injectable = pick(4) != 0;
                break;
            case op_binary: {
                FILE* f = std::tmpfile();
                bool ok = g->savebinary(f);
                // The stream changes from writing to reading, which needs a repositioning call in
                // between.
                std::rewind(f);
                groupoide* into = pool[pick(4)];
                ok = ok && into->loadbinary(f);
                std::fclose(f);
                // Loading into g itself is allowed; it is then covered by the load result and the
                // invariants, as there is no separate original to compare with.
                if (!ok || (into != g && !into->issame(g))) return where + "binary round trip failed";
                break;
            }
        }
        // The whole pool is checked, not just g, because crossover and loading write to other
        // members.
        for (groupoide* p : pool) {
            if (std::string s = checkinvariants(p); !s.empty()) return where + s;
            std::vector<uint8_t> stamp(4 * size_t(N) + 8);
            uint32_t hash = 0;
            // Marking the stamp stale makes getstamp work from the present groups, so the
            // comparison does not rest on an earlier result.
            p->stampstale = 1;
            p->getstamp(stamp.data(), &hash);
            if (hash != partitionhash(p)) return where + "stamp hash differs from the partition's";
            if (!p->matchesstamp(stamp.data())) return where + "a grouping does not match its own stamp";
            for (groupoide* q : pool)
                if (p->issame(q) != (partition(p) == partition(q)))
                    return where + "issame disagrees with the partitions";
        }
    }
    return "";
}

}  // namespace

TEST(GroupingProperties, InvariantsHoldAfterLongRandomSequences) {
    // 60 seeds of 400 steps give 24000 operations. A sequence depends on its seed alone, so the
    // seed and step in a failure message are enough to repeat it.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::string failure = randomsequence(seed, 400);
        ASSERT_EQ(failure, "") << "seed " << seed;
    }
}

// ---- whole runs of the engine on a grouping problem ------------------------------------------

namespace {

// Thirty objects; a grouping is better the closer its groups are to three
// members, and every unassigned object costs.
struct runinstance : testinstance {
    // The file name is ignored; the instance is just a number of objects.
    bool readfile(const char*, int32_t, population*, int32_t) override {
        nbrobj = 30;
        return true;
    }
};

struct runindi : groupoide {
    // evaluate returns a pointer to this member, so the result lives as long as the individual and
    // is overwritten by its next evaluation.
    DMINfitness result;
    individual* newobject() override { return new runindi(); }
    // The second scratch individual of the local moves, as the clustering
    // layers provide it.
    uint32_t scratchcount() override { return groupoide::scratchcount() + 1; }
    FITTYPE* evaluate() override {
        // Lower is better. Ten groups of three cost 0; seven groups of four and one of two cost 7
        // * 1 + 1 = 8. An unassigned object costs 10, while a group of one costs 4, so opening a
        // group is the cheaper choice.
        double v = 10.0 * phantom()->count;
        for (uint32_t p = 0; p < groupcount; ++p) {
            double d = double(groupat(p)->count) - 3.0;
            v += d * d;
        }
        result.value = v;
        return &result;
    }
};

// Sets up a run and restores the globals afterwards. The member w comes first, so its constructor
// resets the settings before the body changes them, and its destructor runs last. The saved
// pointers are initialised before the body overwrites the globals.
struct runworld {
    world w{0, 0};
    runinstance* inst;
    runindi* master;
    population* pop;
    instance* savedinstance = curinstance;
    individual* savedmaster = masterindi;
    population* savedpopulation = curpopulation;

    runworld(int32_t config, uint32_t localmoves) {
        // The prototype belongs to the world, whose destructor deletes whatever the global points
        // to then, so the old object is freed here and the new one is left to it.
        delete fitnessprototype;
        fitnessprototype = new DMINfitness();
        extralocalmoves = localmoves;
        threadconfig = config;
        threadconfigset = 1;
        autoinitpop = 1;
        testinfo::limit = 4;  // groups of up to four, so there is something to improve
        setrandseed(kv_initialrandstate);
        inst = new runinstance();
        curinstance = inst;
        master = new runindi();
        masterindi = master;
        pop = new population(master, 16, false, 1);
        curpopulation = pop;
        // The instance is attached before it is read: reading sets the number of objects, and with
        // autoinitpop set the population is also initialised.
        pop->setinstance(inst);
        pop->readinstance("thirty");
    }
    ~runworld() {
        // The population goes first, as it was given both the master and the instance.
        delete pop;
        curinstance = savedinstance;  // the prototype stays the test world's
        delete inst;
        delete master;
        masterindi = savedmaster;
        curpopulation = savedpopulation;
        // The thread settings are reset here; extralocalmoves and the testinfo settings are reset
        // by the world's destructor, which runs after this body.
        threadconfig = 0;
        threadconfigset = 0;
    }
    runworld(const runworld&) = delete;
    runworld& operator=(const runworld&) = delete;

    // Returns an empty string when the master and the whole population are sound, else the first
    // fault with the index of its entry.
    std::string check() {
        for (uint32_t k = 0; k < pop->indi.size(); ++k) {
            auto* g = dynamic_cast<groupoide*>(pop->indi[k]);
            if (!g) return "entry " + std::to_string(k) + " is no grouping";
            if (std::string s = checkinvariants(g); !s.empty()) return "entry " + std::to_string(k) + ": " + s;
        }
        return checkinvariants(master);
    }
};

}  // namespace

TEST(GroupingRuns, GenerationsKeepEveryGroupingWhole) {
    struct runcase {
        int32_t config;      // slaves x 10, + 1 when the run thread works
        uint32_t localmoves;
    };
    // The three cases are the run thread alone without and with local moves, and two slaves plus
    // the working run thread (2 x 10 + 1 = 21).
    for (const runcase& c : {runcase{1, 0}, runcase{1, 2}, runcase{21, 2}}) {
        runworld r(c.config, c.localmoves);
        ASSERT_EQ(r.check(), "") << "after initialisation, config " << c.config;
        // The value is copied before the run, since the master's fitness may be replaced or
        // overwritten by a better solution.
        double first = static_cast<Dfitness*>(r.master->fitness)->value;
        EXPECT_EQ(r.pop->optimize(1000, 25, true), 3) << "config " << c.config;
        EXPECT_EQ(r.check(), "") << "config " << c.config << " local moves " << c.localmoves;
        // The fitness is minimised, so the master may stay equal but must not get worse.
        EXPECT_LE(static_cast<Dfitness*>(r.master->fitness)->value, first);
        EXPECT_EQ(r.master->phantom()->count, 0u);
        // The recorder was emptied when this case's world was built, so the line shows that
        // crossover took place in this very run.
        EXPECT_GT(std::count(rec.work.begin(), rec.work.end(), "** Cross1"), 0) << "config " << c.config;
    }
}
