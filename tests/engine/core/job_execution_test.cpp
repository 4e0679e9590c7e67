// The job body, on the run thread alone (no slave threads).
#include <gtest/gtest.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using JobExecution = enginetest;

// Without slaves a job works on the member itself; master copy 1 holds the
// member as it was before the job, for the duplicate tests meanwhile.
TEST_F(JobExecution, WithoutSlavesTheMemberIsItsOwnWorkerAndMasterCopyOneTheSnapshot) {
    world w(4, 1);
    population* p = w.pop;
    p->clearjobs();
    p->addjob(kv_jobmutate, 2, 2, 0, 0, 12345);
    ASSERT_EQ(p->runjobs(5), 1);
    EXPECT_EQ(knobs.snapshot.load(), 1);
    EXPECT_EQ(ops.with("mut")[0], fmt("mut %u state 12345", w.m(2)->id));
    EXPECT_EQ(w.m(2)->workingcopy, nullptr);  // only while the job runs
    EXPECT_EQ(w.m(2)->origin.load(), kv_originmutated);
    EXPECT_EQ(w.m(2)->busy, 0);
}

// A mutation that keeps producing duplicates gives up after ten attempts
// and re-initialises the worker at random.
TEST_F(JobExecution, TenDuplicateMutationsEndInAFreshStart) {
    world w(4, 1);
    for (uint32_t k = 0; k < 4; ++k) {
        w.m(k)->reset();
        w.m(k)->markchanged(255);
        w.m(k)->getfitness();
    }
    knobs.mutatenoop = true;
    population* p = w.pop;
    ops.clear();
    p->clearjobs();
    p->addjob(kv_jobmutate, 1, 1, 0, 0, 7);
    ASSERT_EQ(p->runjobs(5), 1);
    auto lines = ops.lines;
    ASSERT_EQ(lines.size(), 11u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i].rfind(fmt("mut %u ", w.m(1)->id), 0), 0u) << i;
    EXPECT_EQ(lines[10].rfind("init -1 ", 0), 0u);
    EXPECT_EQ(w.m(1)->origin.load(), kv_origininit);
    EXPECT_EQ(w.m(1)->changed, 0);  // evaluated at the end of the job
}

TEST_F(JobExecution, ACrossoverCreditsAndMarksItsParents) {
    world w(4, 1);
    population* p = w.pop;
    p->clearjobs();
    p->addjob(kv_jobcross, 2, 3, 0, 1, 99);
    ASSERT_EQ(p->runjobs(3), 1);
    EXPECT_EQ(ops.with("cross")[0], fmt("cross %u+%u -> %u,%u state 99", w.m(0)->id, w.m(1)->id, w.m(2)->id, w.m(3)->id));
    EXPECT_EQ(w.m(0)->offspringcredit.load(), 2.0f);  // one credit from each child
    EXPECT_EQ(w.m(1)->offspringcredit.load(), 2.0f);
    EXPECT_EQ(w.m(0)->origin.load(), kv_origincrossparent);
    EXPECT_EQ(w.m(2)->origin.load(), kv_origincrosschild);
    EXPECT_EQ(w.m(3)->origin.load(), kv_origincrosschild);
    EXPECT_EQ(w.m(2)->changed, 0);
    EXPECT_EQ(w.m(3)->changed, 0);
}

// A duplicate test during a job compares with the members as they were
// before the job: without slaves the second child is overwritten in place,
// and the first child is compared with its snapshot, not with its new state.
TEST_F(JobExecution, ADuplicateTestDuringACrossoverSeesTheOtherChildAsItWasBefore) {
    world w(4, 1);
    // Parents 0000 0000 and 1111 1111 (gene 0 first): the first child takes
    // the genes from the cut on from the second parent, the second child
    // those before it.
    uint32_t seed = 99, cut = 0;
    for (;; ++seed) {
        refgen r(seed);
        cut = r.below(8);
        if (cut > 0) break;
    }
    const uint32_t firstchild = 0xFFu & ~((1u << cut) - 1u);
    w.m(0)->setvalue(0x00);
    w.m(1)->setvalue(0xFF);
    w.m(2)->setvalue(firstchild ^ 0x80u);  // unlike anything here
    w.m(3)->setvalue(firstchild);          // what the first child becomes
    knobs.probechild = true;
    population* p = w.pop;
    p->clearjobs();
    p->addjob(kv_jobcross, 2, 3, 0, 1, seed);
    ASSERT_EQ(p->runjobs(3), 1);
    ASSERT_EQ(w.m(2)->number(), firstchild);
    EXPECT_EQ(w.m(3)->number(), 0xFFu >> (8 - cut));
    EXPECT_EQ(knobs.childunique.load(), 0);
}

TEST_F(JobExecution, AParentThatFindsNoMateStillCrosses) {
    world w(4, 1);
    knobs.refusemates = true;
    host.clear();
    w.pop->nextgeneration(true);
    EXPECT_EQ(ops.with("cross").size(), 1u);
    EXPECT_TRUE(host.saw("No mate for "));
    EXPECT_EQ(host.colourof("No mate for "), 0x7Fu);
}

}  // namespace
