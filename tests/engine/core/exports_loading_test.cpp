// Loading exports and the outside-caller interface on the bit-string test
// problem: display switching, and that only records the engine handed out
// are ever taken back.
#include <gtest/gtest.h>

#include "engine/data/gene_matrix.h"
#include "ga_testkit.h"

namespace {

using namespace gatest;

// An instance that hands out outside-caller records and notes what it is
// given back.
class extinst : public testinst {
public:
    // Two slots handed out in turn, so a test can tell by address which call produced a record.
    // They live inside the instance and must not be used after it is deleted.
    extdatatype made[2];
    int nextrecord = 0;
    // The last word received by freedata4ext and setdata4ext; 0 means that nothing has come
    // through.
    intptr_t freed = 0, taken = 0;
    bool refuse = false;
    int afterinstances = 0;

    intptr_t randinstance4ext() override { return reinterpret_cast<intptr_t>(&made[nextrecord++ % 2]); }
    // Only "good.txt" loads. It draws from the same slots as randinstance4ext, and a failed read
    // does not advance nextrecord.
    intptr_t readinstance4ext(intptr_t path) override {
        return std::string(reinterpret_cast<const char*>(path)) == "good.txt" ? randinstance4ext() : 0;
    }
    void freedata4ext(intptr_t word) override { freed = word; }
    bool setdata4ext(intptr_t data) override {
        taken = data;
        return !refuse;
    }
};

class counting : public testindi {
public:
    // Static because newobject() makes further objects of this class: the count covers them all,
    // whichever one is called.
    static inline int afterinstances = 0;
    individual* newobject() override { return new counting(); }
    void afterinstance() override { ++afterinstances; }
};

// A small population wired to the two recording classes above. The globals and the instance are
// set up before the population is built, and the population is deleted before the instance and the
// master it was given.
struct extworld {
    extinst* inst;
    counting* master;
    population* pop;
    explicit extworld(uint32_t n) {
        fitnessprototype = &prototypefitness;
        threadconfig = 1;
        threadconfigset = 1;
        inst = new extinst();
        curinstance = inst;
        master = new counting();
        masterindi = master;
        pop = new population(master, n, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
        // Cleared last, so calls made during construction or left over from an earlier test do not
        // count.
        counting::afterinstances = 0;
    }
    ~extworld() {
        delete pop;
        delete inst;
        delete master;
    }
};

using LoadingExports = enginetest;

TEST_F(LoadingExports, ALoadSwitchesDisplaysOffAndOnAgainWhenItLoaded) {
    extworld w(4);
    displayenabled = 1;
    // Raised beforehand so the test can see the load put it back to 0 and leave the population in
    // state 2.
    autoinitpop = 1;
    EXPECT_NE(readinstance("data.txt"), 0);
    EXPECT_EQ(displayenabled.load(), 1);
    EXPECT_EQ(autoinitpop.load(), 0);
    EXPECT_EQ(counting::afterinstances, 1);
    EXPECT_EQ(w.pop->state, 2);

    w.inst->readok = false;
    EXPECT_EQ(readinstance("data.txt"), 0);
    // A failed read leaves the displays off; only the successful one above turned them on again.
    EXPECT_EQ(displayenabled.load(), 0);
    EXPECT_EQ(counting::afterinstances, 1);  // only after a successful read

    // The return value is 0 here, yet the hook still runs, so the count and not the result shows
    // that an instance was made.
    EXPECT_EQ(randinstance(), 0);
    EXPECT_EQ(counting::afterinstances, 2);  // always after a random instance
    EXPECT_EQ(displayenabled.load(), 0);

    EXPECT_EQ(readinstance(nullptr), 0);
    EXPECT_EQ(host.messages.back(), "No file name given.");
}

TEST_F(LoadingExports, OnlyRecordsTheEngineHandedOutAreTakenBack) {
    extworld w(4);
    // A record on the test's own stack, which the engine never handed out. Optimize must turn it
    // down before the instance sees it, hence taken and extdata stay 0.
    extdatatype stranger;
    EXPECT_EQ(Optimize(&stranger, 0), 0);
    EXPECT_TRUE(host.saw("Optimize: the data record was not made by the engine.\n"));
    EXPECT_EQ(w.inst->taken, 0);
    EXPECT_EQ(w.inst->extdata, 0);
    EXPECT_EQ(freedata4ext(&stranger), 0);
    EXPECT_EQ(freedata4ext(nullptr), 0);
    EXPECT_EQ(w.inst->freed, 0);

    extdatatype* record = randinstance4ext();
    ASSERT_EQ(record, &w.inst->made[0]);
    EXPECT_EQ(displayenabled.load(), 1);
    EXPECT_EQ(readinstance4ext(nullptr), nullptr);
    EXPECT_EQ(readinstance4ext("bad.txt"), nullptr);
    EXPECT_EQ(displayenabled.load(), 0);
    extdatatype* second = readinstance4ext("good.txt");
    // The null and "bad.txt" attempts used up no slot, so this record is the second one.
    EXPECT_EQ(second, &w.inst->made[1]);

    knobs.constantfitness = true;
    setstep(2);
    EXPECT_EQ(Optimize(record, 12345), 3);
    EXPECT_EQ(w.inst->taken, reinterpret_cast<intptr_t>(record));
    EXPECT_EQ(w.inst->extdata, reinterpret_cast<intptr_t>(record));
    // The run has really gone ahead; compare the refused record in the next test, where generation
    // stays at -1.
    EXPECT_EQ(w.pop->generation, 2);

    EXPECT_EQ(freedata4ext(record), 1);
    EXPECT_EQ(w.inst->freed, reinterpret_cast<intptr_t>(record));
    EXPECT_EQ(w.inst->extdata, 0);  // no dangling outside data
    // Freed records are strangers again.
    w.inst->freed = 0;
    // Cleared just above, so a second release reaching the instance would show up as a non-zero
    // word.
    EXPECT_EQ(freedata4ext(record), 0);
    EXPECT_EQ(w.inst->freed, 0);
    EXPECT_EQ(Optimize(record, 0), 0);
    // Releasing the first record did not affect the second, which still counts as handed out.
    EXPECT_EQ(freedata4ext(second), 1);
}

TEST_F(LoadingExports, ARefusedRecordRunsNothing) {
    extworld w(4);
    extdatatype* record = randinstance4ext();
    w.inst->refuse = true;
    EXPECT_EQ(Optimize(record, 0), 0);
    // State 0 and generation -1 show that the population was not started once setdata4ext returned
    // false.
    EXPECT_EQ(w.pop->state, 0);
    EXPECT_EQ(w.pop->generation, -1);
    // Given back while w still exists, since the record is part of the instance that w deletes.
    freedata4ext(record);
}

TEST_F(LoadingExports, MemoryInputKeepsBothValuesOnSuccess) {
    extworld w(4);
    const char block[] = "abc";
    // A null block or a negative size is refused, and memio stays untouched.
    EXPECT_EQ(setinstancememio(nullptr, 5), 0);
    EXPECT_EQ(setinstancememio(block, -1), 0);
    EXPECT_EQ(w.inst->memio[0], 0);
    // The stored word is the caller's own address, so the block has to outlive its use. The size 3
    // leaves out the terminating zero of "abc".
    EXPECT_EQ(setinstancememio(block, 3), reinterpret_cast<intptr_t>(block));
    EXPECT_EQ(w.inst->memio[0], reinterpret_cast<intptr_t>(block));
    EXPECT_EQ(w.inst->memio[1], 3);
    EXPECT_EQ(displayenabled.load(), 1);
}

TEST_F(LoadingExports, UpdateNowSaysSoWhenTheInstanceHasNothingToApply) {
    extworld w(4);
    updateinstancenow();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Procedure failed or unavailable."});
}

}  // namespace
