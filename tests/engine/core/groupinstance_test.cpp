/*
 * Checks an instance's object count record, prepared data, per-thread buffers, defaults and
 * ownership of the global information prototype. Tests set nbrobj by hand, because table sizes,
 * the stamp size and the group capacity follow from it. A world sets the scene, and notices land
 * in the shared recorder rec, which is read after the call under test. Buffers follow a fixed
 * order: allocate the thread record, then its work buffers, and free them in reverse.
 */
#include "engine/core/groupinstance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "grouping_testkit.h"

using namespace grouptest;

namespace {

// The rewind matters: without it the loader would start reading at the end of the bytes just
// written. The caller closes the file, which also deletes it.
FILE* filewith(const std::vector<uint8_t>& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

}  // namespace

TEST(GroupInstance, ObjectCountRecord) {
    world w(0, 0);
    struct countcase {
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t count;  // afterwards
        const char* message;
    };
    // 200000 = 0x00030D40, 200001 = 0x00030D41.
    for (const countcase& c : {countcase{{0x40, 0x0D, 0x03, 0x00}, true, 200000, ""},
                               countcase{{0x41, 0x0D, 0x03, 0x00}, false, 17,
                                         "NBROBJ 200001 would exceed MAXNBROBJ of 200000.\n"},
                               countcase{{0x05, 0x00}, false, 17, ""}}) {
        groupinstance inst;
        // A count of 17 beforehand shows that a refused record leaves the old value alone, both
        // when the number is too large and when two of its four bytes are lacking.
        inst.nbrobj = 17;
        rec.console.clear();
        FILE* f = filewith(c.bytes);
        EXPECT_EQ(inst.loadbinary(f), c.ok);
        std::fclose(f);
        EXPECT_EQ(inst.nbrobj, c.count);
        EXPECT_EQ(rec.text(), c.message);
        if (!rec.console.empty()) {
            EXPECT_EQ(rec.console[0].first, 0xFFu);
        }
    }

    groupinstance inst;
    inst.nbrobj = 200000;
    FILE* f = std::tmpfile();
    EXPECT_TRUE(inst.savebinary(f));
    // The record is the bare count, four bytes with the low byte first, so 0x00030D40 is stored as
    // 40 0D 03 00.
    EXPECT_EQ(std::ftell(f), 4);
    std::rewind(f);
    uint8_t b[4];
    ASSERT_EQ(std::fread(b, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0x40, 0x0D, 0x03, 0x00}));
}

TEST(GroupInstance, PreparedDataReportsUniqueObjects) {
    world w(0, 0);
    groupinstance inst;
    inst.nbrobj = 7;
    inst.preparedata(nullptr, 0);
    // Seven objects take 4 x 7 + 8 = 36 bytes. Without data no two objects can be found equal, so
    // each represents itself.
    EXPECT_EQ(inst.stampsize, 36u);
    EXPECT_EQ(inst.allunique, 1);
    EXPECT_EQ(inst.preparefailed, 0);
    ASSERT_EQ(rec.console.size(), 1u);
    EXPECT_EQ(rec.console[0], (std::pair<uint32_t, std::string>{0x1000000, "All 7 objects are unique.\n"}));
    ASSERT_EQ(inst.represent.size(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(inst.represent[i], i);
        EXPECT_EQ(inst.uniquemarks[i], 1);
    }
}

TEST(GroupInstance, ThreadDataAndWorkBuffers) {
    world w(0, 0);
    groupinstance inst;
    inst.nbrobj = 9;
    threaddatatype* data = nullptr;
    ASSERT_TRUE(inst.allocthreaddata(&data));
    // This local rec hides the recorder of the same name for the rest of the test.
    auto* rec = dynamic_cast<groupthreaddata*>(data);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->holder, -1);
    EXPECT_EQ(rec->worktab[0], nullptr);
    EXPECT_EQ(rec->marktab[2], nullptr);

    ASSERT_TRUE(inst.allocthreadwork(rec));
    EXPECT_EQ(rec->tablesize, 10u);
    for (auto* t : rec->worktab) {
        ASSERT_NE(t, nullptr);
        t[9] = -1;  // N + 1 entries each
    }
    for (auto* m : rec->marktab) m[9] = 1;
    for (auto* a : rec->swaparea) a[kv_swapareasize - 1] = 1;
    // Made again for a new object count, the old buffers are freed first.
    inst.nbrobj = 20;
    ASSERT_TRUE(inst.allocthreadwork(rec));
    // With 20 objects a table has 21 entries, so index 20 is the last one and proves that the
    // tables grew.
    rec->worktab[2][20] = 5;
    inst.freethreadwork(rec);
    for (auto* t : rec->worktab) EXPECT_EQ(t, nullptr);
    for (auto* a : rec->swaparea) EXPECT_EQ(a, nullptr);
    for (auto* m : rec->marktab) EXPECT_EQ(m, nullptr);

    // A record that got only part of its buffers frees exactly those.
    rec->worktab[0] = static_cast<int32_t*>(std::calloc(4, 4));
    rec->worktab[1] = static_cast<int32_t*>(std::calloc(4, 4));
    rec->swaparea[0] = static_cast<uint8_t*>(std::calloc(20, 1));
    inst.freethreadwork(rec);
    EXPECT_EQ(rec->worktab[0], nullptr);
    EXPECT_EQ(rec->swaparea[0], nullptr);
    inst.freethreaddata(rec);

    // A base record has no room for the buffers.
    threaddatatype plain;
    EXPECT_FALSE(inst.allocthreadwork(&plain));
}

TEST(GroupInstance, FactoryDefaultsAndCapacity) {
    world w(0, 0);
    groupinstance proto;
    instance* made = proto.newobject();
    auto* gi = dynamic_cast<groupinstance*>(made);
    ASSERT_NE(gi, nullptr);
    EXPECT_EQ(gi->objsize, sizeof(groupinstance));
    EXPECT_EQ(gi->nbrobj, 0u);
    EXPECT_EQ(gi->groupcount(), 0u);
    EXPECT_EQ(gi->maxgroupcount(), 0u);
    gi->nbrobj = 12;
    // With no group count and no maximum set, the capacity falls back to the object count.
    EXPECT_EQ(gi->groupcapacity(), 12u);
    made->destroy();
}

TEST(GroupInstance, TheProcessInstanceOwnsTheInformationPrototype) {
    world w(0, 0);
    groupinfo* kept = infoprototype;
    {
        groupinstance other;  // not the process's instance
    }
    EXPECT_EQ(infoprototype, kept);

    instance* savedcur = curinstance;
    // The fresh prototype is there to be given up: destroying the current instance takes it along
    // and clears both globals. The saved pointers go back afterwards for later users.
    infoprototype = groupinfo().newobject();
    auto* mine = new groupinstance();
    curinstance = mine;
    mine->destroy();
    EXPECT_EQ(infoprototype, nullptr);
    EXPECT_EQ(curinstance, nullptr);
    curinstance = savedcur;
    infoprototype = kept;
}
