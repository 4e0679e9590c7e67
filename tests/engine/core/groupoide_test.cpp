/*
 * Exercises a grouping, which splits objects among numbered groups and a phantom that holds the
 * unassigned ones. A typical test lets a world make groupings, gives them a start with build, runs
 * an operation, and then compares layout and group order and asks checkinvariants for an empty
 * complaint. Group numbers and positions in the group order are separate things, and many expected
 * values depend on the difference. Notices and status lines collect in the global recorder rec, so
 * tests clear it before the call whose output they check.
 */
#include "engine/core/groupoide.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <algorithm>
#include <vector>

#include "grouping_testkit.h"

using namespace grouptest;
using V = std::vector<uint32_t>;
using L = std::vector<V>;

namespace {

// The buffer holds a count word, one word per object and 4 spare bytes. Filling it with 0xAA
// beforehand makes a word that getstamp fails to write stand out in the comparison.
std::vector<uint8_t> stampof(groupoide* g) {
    std::vector<uint8_t> s(4 * size_t(g->nbrobj) + 8, 0xAA);
    uint32_t hash = 0;
    EXPECT_TRUE(g->getstamp(s.data(), &hash));
    return s;
}

// Copying through memcpy avoids reading the bytes through a misaligned or wrongly typed pointer;
// bytes beyond the last full word are dropped.
std::vector<uint32_t> words(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> w(bytes.size() / 4);
    std::memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
}

}  // namespace

// ---- shape, clearing, sizing --------------------------------------------------------

TEST(GroupoideShape, ClearedGroupingHoldsEveryObjectInThePhantom) {
    world w(5, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {3, 1}}, {2, {4}}});
    g->clear();
    EXPECT_EQ(layout(g), (L{{0, 1, 2, 3, 4}}));
    EXPECT_EQ(g->groupcount, 0u);
    EXPECT_EQ(checkinvariants(g), "");
    // Group count 0, then G for each object, then the 4 spare bytes.
    EXPECT_EQ(words(stampof(g)), (V{0, 5, 5, 5, 5, 5, 0}));
}

TEST(GroupoideShape, CapacityComesFromTheInstance) {
    struct sizing {
        uint32_t n, wanted, most, capacity;
    };
    // For ten objects the capacity is 10 with nothing wanted, 6 with 2 wanted and 10 with 5
    // wanted, while a maximum of 4 brings that last case down to 4.
    for (const sizing& c : {sizing{10, 0, 0, 10}, sizing{10, 2, 0, 6}, sizing{10, 5, 0, 10}, sizing{10, 5, 4, 4},
                            sizing{0, 0, 0, 0}}) {
        world w(c.n, 0);
        w.inst.wanted = c.wanted;
        w.inst.most = c.most;
        groupoide* g = w.make();
        EXPECT_EQ(g->groupcapacity, c.capacity) << "N " << c.n << " groupcount " << c.wanted << " max " << c.most;
        EXPECT_EQ(g->nbrobj, c.n);
        // Ordinary groups are numbered from 0 to capacity - 1, so the phantom's number is the
        // capacity itself and moves with it.
        EXPECT_EQ(g->phantom()->number, c.capacity);
        EXPECT_EQ(checkinvariants(g), "");
    }
}

TEST(GroupoideShape, AGroupingOfAPlainInstanceHasNoObjects) {
    world w(4, 0);
    groupoide* g = w.make();
    instance plain;
    // A plain instance has no object count to offer, so the grouping prepared for 4 objects
    // shrinks to none, and randomfill must cope with having nothing to place.
    EXPECT_TRUE(g->prepareinstance(&plain));
    EXPECT_EQ(g->nbrobj, 0u);
    EXPECT_EQ(g->groupcapacity, 0u);
    EXPECT_EQ(checkinvariants(g), "");
    g->randomfill();
    EXPECT_EQ(g->groupcount, 0u);
}

// ---- group operations ---------------------------------------------------------------

TEST(GroupOperations, OpeningTheFirstFreeGroupNeedsNoNotice) {
    world w(6, 0);
    groupoide* g = w.make();
    EXPECT_EQ(g->groups[0].addobject(3), uint32_t(kv_fromphantom | kv_groupopened));
    EXPECT_EQ(layout(g), (L{{3}, {0, 1, 2, 4, 5}}));
    EXPECT_TRUE(rec.console.empty());
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupOperations, OpeningAGroupFurtherBackWarnsAndOpensItAtTheEnd) {
    world w(6, 0);
    groupoide* g = w.make();
    g->groups[0].addobject(3);
    // Group 1 would be next in line, so asking for group 4 raises the notice. It still lands at
    // position 1, right behind group 0, because open groups stay contiguous in the order.
    EXPECT_EQ(g->groups[4].addobject(5), uint32_t(kv_fromphantom | kv_groupopened));
    ASSERT_EQ(rec.console.size(), 1u) << "one notice, not one from each layer";
    EXPECT_EQ(rec.console[0].second, "Creating suboptimal group 4.\n");
    EXPECT_EQ(rec.console[0].first, 0xFFu);
    EXPECT_EQ(ordernumbers(g), (V{0, 4}));
    EXPECT_EQ(layout(g), (L{{3}, {5}, {0, 1, 2, 4}}));

    rec.console.clear();
    // A direct insertobject reports with its own wording, whereas addobject above gave a single
    // notice without the Raw prefix.
    g->groups[5].insertobject(1);
    ASSERT_EQ(rec.console.size(), 1u);
    EXPECT_EQ(rec.console[0].second, "RawCreating suboptimal group 5.\n");
    EXPECT_EQ(ordernumbers(g), (V{0, 4, 5}));
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupOperations, MovingTheLastObjectOutClosesTheGroup) {
    world w(6, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {0, 1}}, {1, {2}}, {2, {3, 4}}});
    // Object 2 was alone in group 1, so the move closes that group. Group 2 slides from position 1
    // to position 2's former place in front, leaving the order 0, 2.
    EXPECT_EQ(g->groups[0].addobject(2), uint32_t(kv_groupclosed));
    EXPECT_EQ(ordernumbers(g), (V{0, 2}));
    EXPECT_EQ(layout(g), (L{{0, 1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(g->groups[1].entry, &g->grouporder[2]) << "the closed group is the first free one";
    EXPECT_TRUE(g->groups[1].damaged);
    EXPECT_EQ(checkinvariants(g), "");
    // Back to the phantom: bit 2 again, and the objects behind it keep
    // their places.
    EXPECT_EQ(g->groups[6].insertobject(3), 0u);
    EXPECT_EQ(g->groups[6].insertobject(4), uint32_t(kv_groupclosed));
    // Objects sent to the phantom are appended behind 5, in the order of the moves.
    EXPECT_EQ(layout(g), (L{{0, 1, 2}, {5, 3, 4}}));
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupOperations, AddingTellsTheInformationObjectsOncePerMove) {
    world w(4, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {0}}, {1, {1, 2}}});
    testinfo* first = infoof(g, 0);
    uint32_t before = first->added;
    // Object 2 stays behind in group 1, so this move closes nothing; the move of object 2 further
    // down empties the group and triggers the reset.
    g->groups[0].addobject(1);
    EXPECT_EQ(first->added, before + 1);
    g->groups[0].addobject(1);
    EXPECT_EQ(first->added, before + 1) << "an object already there is no news";
    // The group that lost its last object is reset.
    testinfo* second = infoof(g, 1);
    uint32_t resets = second->resets;
    g->groups[0].addobject(2);
    EXPECT_EQ(second->resets, resets + 1);
}

TEST(GroupOperations, ABatchOfMovesEndsAsTheMovesOneByOne) {
    // Random groupings and random move lists (into empty groups, to and
    // from the phantom, objects moved twice or back, groups closed): the
    // batch must give the same layout, positions, group order, hashes,
    // result bits and notices as the moves one by one.
    std::mt19937 draw(7);
    // The fixed seed makes the rounds repeat exactly, so the round number in a failure message is
    // enough to find the case again.
    for (int round = 0; round < 300; ++round) {
        const uint32_t n = 1 + draw() % 40, cap = 1 + draw() % 8;
        world w(n, cap);
        groupoide* single = w.make();
        groupoide* batch = w.make();
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> start;
        for (uint32_t o = 0; o < n; ++o) {
            // The draw has one value more than there are groups; that value, cap, stands for the
            // phantom, whose objects are left out of the start list.
            const uint32_t gnum = draw() % (cap + 1);
            if (gnum == cap) continue;
            // Groups enter the list when their first object turns up, so their order varies from
            // round to round instead of following their numbers.
            auto it = std::find_if(start.begin(), start.end(), [&](auto& e) { return e.first == gnum; });
            if (it == start.end()) start.push_back({gnum, {o}});
            else it->second.push_back(o);
        }
        w.build(single, start);
        w.build(batch, start);
        // Building may have raised notices of its own; dropping them leaves just those of the
        // moves to compare.
        rec = {};
        const uint32_t moves = draw() % (2 * n + 1);
        std::vector<std::pair<uint32_t, uint32_t>> list;
        for (uint32_t m = 0; m < moves; ++m) list.push_back({draw() % n, draw() % (cap + 1)});
        std::vector<uint32_t> r1, r2;
        for (auto [o, gnum] : list) r1.push_back(single->groups[gnum].addobject(o));
        // The notices are copied before the recorder is emptied for the batch, as both groupings
        // report to the same one.
        const auto notices = rec.console;
        rec = {};
        batch->beginmoves();
        // Result bits are collected while the batch is still open, so addobject must already know
        // whether a group opens or closes before endmoves settles the layout.
        for (auto [o, gnum] : list) r2.push_back(batch->groups[gnum].addobject(o));
        batch->endmoves();
        const std::string what = "round " + std::to_string(round);
        EXPECT_EQ(r2, r1) << what;
        EXPECT_EQ(rec.console, notices) << what;
        EXPECT_EQ(layout(batch), layout(single)) << what;
        EXPECT_EQ(ordernumbers(batch), ordernumbers(single)) << what;
        EXPECT_EQ(checkinvariants(batch), "") << what;
        // The loop runs up to and including cap, so closed groups and the phantom at the last
        // position are compared too.
        for (uint32_t p = 0; p <= cap; ++p) {
            const testinfo* a = infoof(single, p);
            const testinfo* b = infoof(batch, p);
            EXPECT_EQ(batch->grouporder[p].number, single->grouporder[p].number) << what;
            EXPECT_EQ(batch->grouporder[p].hash, single->grouporder[p].hash) << what;
            EXPECT_EQ(batch->grouporder[p].grp->damaged, single->grouporder[p].grp->damaged) << what;
            EXPECT_EQ(b->added, a->added) << what;
            EXPECT_EQ(b->resets, a->resets) << what;
            EXPECT_EQ(b->beforeadds, a->beforeadds) << what;
            EXPECT_EQ(b->solemembers, a->solemembers) << what << " position " << p;
        }
        // A batch with no move changes nothing; the next batch starts afresh.
        batch->beginmoves();
        batch->endmoves();
        EXPECT_EQ(layout(batch), layout(single)) << what;
    }
}

TEST(GroupOperations, DissolveMovesTheGroupToTheFrontOfThePhantom) {
    world w(6, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {0, 1}}, {1, {2, 3}}, {2, {4}}});
    auto before = layout(g);
    // With nothing to dissolve, the result is 6 and the layout stays as it was. This holds for the
    // phantom and for a group without objects.
    EXPECT_EQ(g->phantom()->dissolve(), 6u);
    EXPECT_EQ(g->groups[4].dissolve(), 6u) << "an empty group";
    EXPECT_EQ(layout(g), before);

    EXPECT_EQ(g->groups[1].dissolve(), 0u);
    EXPECT_EQ(layout(g), (L{{0, 1}, {4}, {2, 3, 5}}));
    EXPECT_EQ(g->groupcount, 2u);
    EXPECT_EQ(g->groupof[2], 6u);
    // Positions count within a group: object 5 was first in the phantom and is now third, behind 2
    // and 3, hence index 2.
    EXPECT_EQ(g->positions[5], 2u);
    EXPECT_EQ(checkinvariants(g), "");
}

TEST(GroupOperations, MoveToPosition) {
    world w(6, 0);
    groupoide* g = w.make();
    w.build(g, {{0, {0}}, {1, {1, 2}}, {2, {3, 4, 5}}});
    EXPECT_EQ(g->groups[1].movetoposition(1), uint32_t(kv_movenone));
    // Three groups are open, so valid targets are 0 to 2. The phantom may not be moved at all,
    // even to a valid target.
    EXPECT_EQ(g->groups[1].movetoposition(3), uint32_t(kv_movebadposition));
    EXPECT_EQ(g->phantom()->movetoposition(0), uint32_t(kv_movebadposition));

    // Moving a group forward shifts the groups it passes back by one and carries its objects
    // along, so 0, 1, 2 becomes 2, 0, 1.
    EXPECT_EQ(g->groups[2].movetoposition(0), uint32_t(kv_movedone));
    EXPECT_EQ(ordernumbers(g), (V{2, 0, 1}));
    EXPECT_EQ(layout(g), (L{{3, 4, 5}, {0}, {1, 2}, {}}));
    EXPECT_EQ(checkinvariants(g), "");

    EXPECT_EQ(g->groups[0].movetoposition(2), uint32_t(kv_movedone));
    EXPECT_EQ(ordernumbers(g), (V{2, 1, 0}));
    EXPECT_EQ(layout(g), (L{{3, 4, 5}, {1, 2}, {0}, {}}));
    EXPECT_EQ(checkinvariants(g), "");
}

// ---- comparison and stamps ------------------------------------------------------------

TEST(GroupoideCompare, SamePartitionUnderOtherNumbersIsTheSame) {
    world w(6, 0);
    groupoide* a = w.make();
    groupoide* b = w.make();
    w.build(a, {{0, {0, 1}}, {1, {2, 3}}, {2, {4}}});
    // Group numbers, group order and the order of objects inside groups all differ from a; just
    // the partition agrees.
    w.build(b, {{4, {3, 2}}, {0, {4}}, {2, {1, 0}}});
    EXPECT_TRUE(a->issame(b));
    EXPECT_TRUE(b->issame(a));
    auto sa = stampof(a);
    EXPECT_TRUE(b->matchesstamp(sa.data()));
    EXPECT_TRUE(a->matchesstamp(sa.data()));

    b->groups[b->groupof[4]].insertobject(5);  // object 5 joins 4's group
    EXPECT_FALSE(a->issame(b));
    EXPECT_FALSE(b->matchesstamp(sa.data()));

    // Both groupings have three groups here, so comparing the counts cannot tell them apart; the
    // members must be looked at.
    w.build(b, {{0, {0, 1}}, {1, {2, 3, 4}}, {2, {5}}});  // one object moved
    EXPECT_FALSE(a->issame(b));
    EXPECT_FALSE(b->matchesstamp(sa.data()));
}

TEST(GroupoideCompare, TheUnassignedObjectsOnlyMatchTheUnassigned) {
    world w(4, 0);
    groupoide* a = w.make();
    groupoide* b = w.make();
    // The same counts everywhere, but a's unassigned object 3 is grouped
    // in b, and b's unassigned object 2 is grouped in a.
    w.build(a, {{0, {0, 1}}, {1, {2}}});
    w.build(b, {{0, {0, 1}}, {1, {3}}});
    EXPECT_FALSE(a->issame(b));
    EXPECT_FALSE(b->issame(a));
    auto sa = stampof(a);
    EXPECT_FALSE(b->matchesstamp(sa.data()));
}

TEST(GroupoideCompare, StampHashIgnoresTheNumbering) {
    world w(5, 0);
    groupoide* a = w.make();
    groupoide* b = w.make();
    w.build(a, {{0, {3, 1}}, {1, {4}}});
    w.build(b, {{1, {3, 1}}, {0, {4}}});
    // hash{1, 3} = (0 x 5 + 1) x 5 + 3 = 8, hash{4} = 4; 8 xor 4 = 12.
    EXPECT_EQ(a->computestamp(), 12u);
    EXPECT_EQ(b->computestamp(), 12u);
    // Read as words: 2 groups, then object 0 in the phantom (5), 1 in group 0, 2 in the phantom, 3
    // in group 0, 4 in group 1, then the spare word.
    EXPECT_EQ(words(stampof(a)), (V{2, 5, 0, 5, 0, 1, 0}));
    uint32_t hash = 0;
    // Marking the stamp stale and passing no buffer asks for the hash alone, which must come out
    // the same.
    a->stampstale = 1;
    a->getstamp(nullptr, &hash);
    EXPECT_EQ(hash, 12u);
}

// ---- copies ---------------------------------------------------------------------------

TEST(GroupoideCopy, CopyTakesGroupsOrderNumbersAndStatistics) {
    world w(7, 0);
    groupoide* a = w.make();
    groupoide* b = w.make();
    w.build(a, {{3, {6, 0}}, {1, {2}}, {5, {1, 4}}});
    a->computestamp();
    // infoof goes by position, not by group number, so 10, 20 and 30 belong to groups 3, 1 and 5.
    for (uint32_t p = 0; p < 3; ++p) infoof(a, p)->value = int32_t(10 * (p + 1));
    infoof(a, 7)->value = 77;  // the phantom's (it holds 3 and 5)
    b->copyfrom(a);
    EXPECT_EQ(layout(b), layout(a));
    EXPECT_EQ(ordernumbers(b), ordernumbers(a));
    for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(infoof(b, p)->value, int32_t(10 * (p + 1)));
    EXPECT_EQ(infoof(b, 7)->value, 77);
    EXPECT_EQ(checkinvariants(b), "");
    EXPECT_TRUE(b->issame(a));
    EXPECT_EQ(b->copycount, 1);

    // An empty phantom is emptied, not copied.
    w.build(a, {{0, {0, 1, 2, 3, 4, 5, 6}}});
    infoof(a, 7)->value = 5;
    infoof(b, 7)->value = 9;
    // The value 9 must survive, since a's phantom has no objects and its 5 is therefore not taken
    // over.
    b->copyfrom(a);
    EXPECT_EQ(infoof(b, 7)->value, 9);
    EXPECT_EQ(checkinvariants(b), "");
}

TEST(GroupoideCopy, CopyOfAnotherSizeTakesTheSize) {
    world w(7, 0);
    groupoide* big = w.make();
    testinstance small;
    small.nbrobj = 3;
    groupoide* s = w.make();
    // This binds the grouping to the smaller instance, giving it 3 objects and a capacity of 3,
    // which copyfrom must then carry over to the grouping made for 7.
    s->prepareinstance(&small);
    s->groups[1].insertobject(2);
    big->copyfrom(s);
    EXPECT_EQ(big->nbrobj, 3u);
    EXPECT_EQ(big->groupcapacity, 3u);
    EXPECT_EQ(layout(big), layout(s));
    EXPECT_EQ(checkinvariants(big), "");
}

TEST(GroupoideCopy, InformationCopyKeepsItsOwnLink) {
    world w(3, 0);
    groupoide* g = w.make();
    testinfo* a = infoof(g, 0);
    testinfo* b = infoof(g, 1);
    b->value = 42;
    // The value is copied but the entry pointer is not: it ties an information object to its own
    // slot in the group order, and copying it would leave two objects claiming one slot.
    a->copyfrom(b);
    EXPECT_EQ(a->value, 42);
    EXPECT_EQ(a->entry, &g->grouporder[0]);
    EXPECT_EQ(b->entry, &g->grouporder[1]);
    groupinfo* plain = groupinfo().newobject();
    EXPECT_EQ(plain->objsize, sizeof(groupinfo));
    EXPECT_TRUE(plain->ok4obj(0));
    EXPECT_TRUE(plain->isinjectable());
    plain->destroy();
}

// ---- binary record ---------------------------------------------------------------------

namespace {

struct savedrecord {
    std::vector<uint8_t> bytes;
    size_t groupstart = 0;  // offset of the grouping's part
};

// The grouping's part sits at the end of the record, so its start is counted back from there and
// the length of what precedes it need not be known. It has a count word, three words per object,
// two words per group including the phantom, and one information word per open group and for the
// phantom. With 6 objects, capacity 4 and 2 open groups that is 4 + 72 + 40 + 12 = 128 bytes.
savedrecord save(groupoide* g) {
    FILE* f = std::tmpfile();
    EXPECT_TRUE(g->savebinary(f));
    savedrecord r;
    r.bytes.resize(size_t(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(std::fread(r.bytes.data(), 1, r.bytes.size(), f), r.bytes.size());
    std::fclose(f);
    size_t n = g->nbrobj, groups = size_t(g->groupcapacity) + 1;
    size_t infos = 4 * (size_t(g->groupcount) + 1);
    r.groupstart = r.bytes.size() - (4 + 12 * n + 8 * groups + infos);
    return r;
}

bool load(groupoide* g, const std::vector<uint8_t>& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    bool ok = g->loadbinary(f);
    std::fclose(f);
    return ok;
}

// Writes the low byte first, whatever the byte order of the machine.
void putword(std::vector<uint8_t>& b, size_t at, uint32_t w) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(w >> (8 * i));
}

}  // namespace

TEST(GroupoideBinary, RecordRoundTrip) {
    world w(6, 4);
    groupoide* a = w.make();
    groupoide* b = w.make();
    w.build(a, {{2, {5, 1}}, {0, {3}}});
    infoof(a, 0)->value = 11;
    infoof(a, 1)->value = 22;
    // Position 4 is the phantom's, as the capacity is 4; its information is saved along with that
    // of the two open groups.
    infoof(a, 4)->value = 44;
    savedrecord r = save(a);
    // Group count, then the three object tables.
    uint32_t count;
    std::memcpy(&count, &r.bytes[r.groupstart], 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(r.bytes[r.groupstart + 4], 5) << "object order starts with group 2's run";

    ASSERT_TRUE(load(b, r.bytes));
    EXPECT_EQ(layout(b), layout(a));
    EXPECT_EQ(ordernumbers(b), ordernumbers(a));
    EXPECT_EQ(infoof(b, 0)->value, 11);
    EXPECT_EQ(infoof(b, 1)->value, 22);
    EXPECT_EQ(infoof(b, 4)->value, 44);
    EXPECT_EQ(checkinvariants(b), "");
    EXPECT_TRUE(b->issame(a));
}

TEST(GroupoideBinary, ADamagedRecordChangesNothing) {
    world w(6, 4);
    groupoide* a = w.make();
    groupoide* b = w.make();
    w.build(a, {{2, {5, 1}}, {0, {3}}});
    w.build(b, {{1, {0, 1, 2}}});
    savedrecord r = save(a);
    // Six objects make each object table 24 bytes long. The group numbers of the objects follow
    // the object order, and the group entries, pairs of number and size, begin two tables after
    // that.
    const size_t order = r.groupstart + 4, of = order + 24, entries = of + 48;
    struct damage {
        size_t at;
        uint32_t value;
        const char* what;
    };
    // Each case breaks one rule: 5 groups exceed the capacity of 4, object 6 does not exist,
    // object 5 appears twice, an open group bears the phantom's number 4, a size of 2 becomes 3,
    // and object 5 names group 0 though it lies in group 2's run.
    for (const damage& d : {damage{r.groupstart, 5, "group count"}, damage{order, 6, "object order"},
                            damage{order + 4, 5, "object order"}, damage{entries, 4, "group numbers"},
                            damage{entries + 4, 3, "group sizes"}, damage{of + 4 * 5, 0, "object groups"}}) {
        std::vector<uint8_t> bytes = r.bytes;
        putword(bytes, d.at, d.value);
        // b holds a different grouping from the record, so a loader that wrote to it before
        // finishing its checks would be noticed here.
        auto before = layout(b);
        rec.console.clear();
        EXPECT_FALSE(load(b, bytes)) << d.what;
        EXPECT_EQ(rec.text(), std::string("Damaged grouping record: ") + d.what + ".\n");
        EXPECT_EQ(layout(b), before);
        EXPECT_EQ(checkinvariants(b), "");
    }
    // A cut record fails too.
    std::vector<uint8_t> cut(r.bytes.begin(), r.bytes.begin() + long(r.groupstart) + 10);
    EXPECT_FALSE(load(b, cut));
}

// ---- listings -------------------------------------------------------------------------------

TEST(GroupoideListings, ConsoleTraceAndStatus) {
    world w(5, 0);
    groupoide* g = w.make();
    w.build(g, {{2, {4, 1}}, {0, {3}}});
    rec.console.clear();
    g->printdetails();
    // G gives the position and id the group number, so group 2, opened first, is listed as
    // G0(id2).
    EXPECT_EQ(rec.text(), "2 groups: G0(id2): 4 1 G1(id0): 3 G5(Phantom): 0 2\n");
    EXPECT_EQ(rec.console[0].first, 0xFFFFu);
    EXPECT_EQ(rec.console[1], (std::pair<uint32_t, std::string>{0xFFFF00, "G0(id2):"}));
    EXPECT_EQ(rec.console[2], (std::pair<uint32_t, std::string>{0, " 4 1"}));

    FILE* f = std::tmpfile();
    g->printtrace(f);
    char text[64] = {};
    std::rewind(f);
    // Reading one byte less than the zeroed buffer holds keeps the text terminated for the
    // comparison.
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, f), 0u);
    std::fclose(f);
    // The trace lists the open groups in order and leaves out the phantom's objects 0 and 2.
    EXPECT_STREQ(text, "Stmp: 4 1.  3. \n");

    // A nonzero argument names an individual in the status line; zero gives the line with age and
    // evaluations instead.
    g->showstatus(3);
    g->showstatus(0);
    ASSERT_EQ(rec.status.size(), 2u);
    EXPECT_EQ(rec.status[0], "Gen 0. Individual 3. 2 groups.");
    EXPECT_EQ(rec.status[1], "Gen 0. Age 0.       0 evals. 2 groups.");

    rec.console.clear();
    g->printvalue(1);
    EXPECT_EQ(rec.text(), "0.000000 (2)");
}

// ---- small members --------------------------------------------------------------------------

TEST(GroupoideMembers, DrawBelowZeroLeavesTheStateAlone) {
    world w(3, 0);
    groupoide* g = w.make();
    threadrandstate[0] = 57615761u;
    EXPECT_EQ(g->randomdraw(0), 0u);
    EXPECT_EQ(threadrandstate[0], 57615761u);
    // s1 = 57615761 x 22695477 + 1, s2 = s1 x 22695477 + 1 (mod 2^32).
    uint32_t s1 = 57615761u * 22695477u + 1u, s2 = s1 * 22695477u + 1u;
    // One draw advances the generator twice and mixes both values, so the state left behind is s2,
    // not s1.
    EXPECT_EQ(g->randomdraw(1000), ((s1 / 1023u) ^ s2) % 1000u);
    EXPECT_EQ(threadrandstate[0], s2);
}

TEST(GroupoideMembers, OriginScratchCountAndRandomGroup) {
    world w(4, 0);
    groupoide* g = w.make();
    g->origin = 1;
    g->prevorigin = 4;
    g->setorigin(2);
    EXPECT_EQ(g->origin.load(), 2);
    EXPECT_EQ(g->prevorigin.load(), 4) << "the previous origin stays";

    // The qualified call bypasses the override and gives the base count to compare with.
    uint32_t base = g->individual::scratchcount();
    EXPECT_EQ(g->scratchcount(), base);
    extralocalmoves = 3;
    // Any extra local moves add one to the count, not their number: 3 gives base + 1. The global
    // is set back to 0 below so that it does not leak into other tests.
    EXPECT_EQ(g->scratchcount(), base + 1);
    extralocalmoves = 0;

    EXPECT_EQ(g->randomgroup(), -1);
    w.build(g, {{3, {0}}, {1, {1}}});
    // The result is a group number, not a position: the open groups sit at positions 0 and 1 but
    // are numbered 3 and 1. Without open groups it is -1, as checked above.
    for (int i = 0; i < 20; ++i) {
        int32_t r = g->randomgroup();
        EXPECT_TRUE(r == 3 || r == 1) << r;
    }
}

TEST(GroupoideMembers, BindingTakesTheThreadsWorkTables) {
    world w(4, 0);
    groupoide* g = w.make();
    // This rec hides the recorder. The pointers compared below must be equal, because a grouping
    // borrows the tables of the thread record and does not get its own.
    auto* rec = static_cast<groupthreaddata*>(w.data);
    EXPECT_EQ(g->worktab[3], rec->worktab[3]);
    EXPECT_EQ(g->marktab[2], rec->marktab[2]);
    EXPECT_EQ(g->swaparea[1], rec->swaparea[1]);
    groupoide* h = w.make();
    // Clearing one pointer first makes sure that the later match comes from copythreaddata and not
    // from make.
    h->worktab[0] = nullptr;
    h->copythreaddata(g);
    EXPECT_EQ(h->worktab[0], rec->worktab[0]);
}
