// Run-control exports on the bit-string test problem, run thread only.
#include <gtest/gtest.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using RunExports = enginetest;

TEST_F(RunExports, WithoutAPopulationEveryExportGivesItsNeutralValue) {
    ASSERT_EQ(curpopulation, nullptr);
    EXPECT_EQ(getmaxage(), 100u);
    EXPECT_EQ(getgenstep(), 1000000u);
    // The variable starts at 7 so that a write by the refused call would show.
    int32_t generation = 7;
    uint32_t age = 7;
    EXPECT_EQ(getgenandage(&generation, &age), 0);
    EXPECT_EQ(generation, 7);
    EXPECT_EQ(setmaxage(5), 0);
    EXPECT_EQ(updatemaxage(5), 0);
    EXPECT_EQ(setstep(5), 0);
    EXPECT_EQ(MMIreset(1), 1);
    EXPECT_EQ(ga_canclose(0, 0), 1);
    EXPECT_EQ(callpreloopfunc(), 0);
    // Both flags are raised beforehand to show that ga_optimize lowers them even when there is no
    // population to run.
    stoprequested = 1;
    abortflag = 1;
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_EQ(stoprequested.load(), 0);
    EXPECT_EQ(abortflag.load(), 0);
    EXPECT_EQ(Optimize(nullptr, 0), 0);
    // These two settings are held in globals, so they are accepted and echoed back without a
    // population.
    EXPECT_EQ(setpopulationsize(12), 12u);
    EXPECT_EQ(popsizesetting, 12u);
    EXPECT_EQ(setpopsavestep(3), 3u);
    EXPECT_EQ(popsavestep, 3u);
}

TEST_F(RunExports, AbortRequestsOnlySetFlags) {
    displayenabled = 1;
    EXPECT_EQ(abortrequest(), 1);
    EXPECT_EQ(interruptflag.load(), 1);
    EXPECT_EQ(stoprequested.load(), 1);
    EXPECT_EQ(abortflag.load(), 1);
    EXPECT_EQ(fastabortflag.load(), 0);
    EXPECT_EQ(displayenabled.load(), 1);

    // Only interruptflag is lowered here, so finding it at 1 again proves that the fast request
    // raises it too. stoprequested and abortflag still stand from the first request.
    interruptflag = 0;
    EXPECT_EQ(fastabortrequest(), 1);
    EXPECT_EQ(displayenabled.load(), 0);
    EXPECT_EQ(interruptflag.load(), 1);
    EXPECT_EQ(fastabortflag.load(), 1);

    resetengine();
    interruptrequest();
    EXPECT_EQ(interruptrequested.load(), 1);
    EXPECT_EQ(abortflag.load() | fastabortflag.load() | interruptflag.load() | stoprequested.load(), 0);
    // resetengine does not assign interruptrequested, so the test lowers it itself; otherwise the
    // 1 would carry over into later tests.
    interruptrequested = 0;
}

TEST_F(RunExports, SettersReachThePopulation) {
    // Configuration 1 means no slaves, with the run thread doing the jobs itself.
    world w(4, 1);
    EXPECT_EQ(setmaxage(40), 1);
    EXPECT_EQ(w.pop->maxage, 40u);
    EXPECT_EQ(w.pop->workmaxage, 40u);
    // updatemaxage moves the working limit alone: maxage stays 40, and getmaxage reports that 40
    // rather than the 60.
    EXPECT_EQ(updatemaxage(60), 1);
    EXPECT_EQ(w.pop->maxage, 40u);
    EXPECT_EQ(w.pop->workmaxage, 60u);
    EXPECT_EQ(getmaxage(), 40u);
    EXPECT_EQ(setstep(7), 1);
    EXPECT_EQ(getgenstep(), 7u);
    // The start values differ from what a fresh population reports, generation 0 and age 1, so
    // both writes are visible.
    int32_t generation = -5;
    uint32_t age = 0;
    EXPECT_EQ(getgenandage(&generation, &age), 1);
    EXPECT_EQ(generation, 0);
    EXPECT_EQ(age, 1u);
    EXPECT_EQ(getgenandage(nullptr, nullptr), 1);
}

TEST_F(RunExports, ARunEndedOnTheStepGoesOnForAWholeNewStep) {
    knobs.constantfitness = true;
    world w(6, 1);
    setstep(3);
    // A stop request left over from before the call must not shorten the run: it is lowered, and
    // all 3 generations are still made.
    stoprequested = 1;
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(w.pop->generation, 3);
    EXPECT_EQ(w.pop->state, 3);
    EXPECT_EQ(stoprequested.load(), 0);
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(w.pop->generation, 6);
    EXPECT_EQ(w.pop->genstep, 3u);
}

TEST_F(RunExports, AnInterruptedStepCountsFromThePopulationsStart) {
    knobs.constantfitness = true;
    world w(6, 1);
    setstep(10);
    // Two generations were run in an earlier call that ended otherwise.
    EXPECT_EQ(w.pop->optimize(100, 2, true), 3);
    EXPECT_EQ(w.pop->generation, 2);
    // The run below ends at generation 10, not 12 or 3: the step of 10 is counted from generation
    // 0, so the 2 generations already made belong to it, and the 1 put in genstep does not shorten
    // it.
    w.pop->genstep = 1;
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(w.pop->generation, 10);
}

TEST_F(RunExports, TheWorkingMaximumAgeStopsBeforeAnyGeneration) {
    knobs.constantfitness = true;
    world w(6, 1);
    // The age already equals the working limit of 5, so the run ends with 2 before its first
    // generation. With ignoremaxage set, the same age no longer stops it.
    w.pop->age = 5;
    updatemaxage(5);
    EXPECT_EQ(ga_optimize(), 2);
    EXPECT_EQ(w.pop->generation, 0);
    w.pop->ignoremaxage = 1;
    setstep(1);
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(w.pop->generation, 1);
}

TEST_F(RunExports, TheStopQuestionIsAskedOnce) {
    knobs.stopat = 0;  // every solution meets the stop condition
    world w(4, 1);
    setstep(2);
    host.yesno = 1;
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_EQ(host.questions, std::vector<std::string>{"Stop condition attained. Stop here?"});
    EXPECT_EQ(w.pop->generation, 0);

    // After a no the condition is still met, but stopquestionanswered keeps the question from
    // coming back: one question in the first call, one in the second and none in the third make 2.
    host.yesno = 0;
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(w.pop->stopquestionanswered, 1);
    EXPECT_EQ(w.pop->generation, 2);
    EXPECT_EQ(ga_optimize(), 3);
    EXPECT_EQ(host.questions.size(), 2u);
}

// ga_optimize asks the instance before it runs and stops with a user break
// when it is not ready; ga_continue runs without asking.
TEST_F(RunExports, OnlyOptimizeAsksTheInstanceWhetherItIsReady) {
    knobs.constantfitness = true;
    world w(4, 1);
    setstep(1);
    w.inst->ready = false;
    EXPECT_EQ(ga_optimize(), KV_STOP_USERBREAK);
    EXPECT_EQ(w.inst->readyasked, 1);
    EXPECT_EQ(w.pop->generation, 0);
    EXPECT_EQ(ga_continue(), KV_STOP_STEP);
    EXPECT_EQ(w.inst->readyasked, 1);
    EXPECT_EQ(w.pop->generation, 1);
    EXPECT_EQ(w.pop->state, 3);
    w.inst->ready = true;
    EXPECT_EQ(ga_optimize(), KV_STOP_STEP);
    EXPECT_EQ(w.inst->readyasked, 2);
    EXPECT_EQ(w.pop->generation, 2);
}

TEST_F(RunExports, WithoutALoadedProblemNothingRunsAndTheStateStays) {
    // The instance is attached but readinstance is not called, so there is a population with no
    // problem loaded.
    world w(4, 1, false);
    EXPECT_EQ(ga_optimize(), 0);
    EXPECT_TRUE(host.saw("Must load an instance.\n"));
    EXPECT_EQ(w.pop->state, 0);
    // Still nothing to initialise on a second call.
    EXPECT_EQ(ga_optimize(), 0);
}

TEST_F(RunExports, CanCloseStoresTheReasonAndAsksAboutUnsavedResults) {
    knobs.constantfitness = true;
    world w(4, 1);
    setstep(1);
    ga_optimize();
    // closevalue is compared with the address itself, not with the text behind it, so the string
    // has to outlive the call; a literal does.
    const char* path = "/data/next.csv";
    // One generation was run and nothing saved, so closing depends on the answer: no gives 0, yes
    // gives 1.
    host.yesno = 0;
    EXPECT_EQ(ga_canclose(1, reinterpret_cast<intptr_t>(path)), 0);
    EXPECT_EQ(w.pop->closereason, 1);
    EXPECT_EQ(w.pop->closevalue, reinterpret_cast<intptr_t>(path));
    EXPECT_EQ(host.questions.back(), "Results not saved. Lose them?");
    host.yesno = 1;
    EXPECT_EQ(ga_canclose(0, 0), 1);
}

}  // namespace
