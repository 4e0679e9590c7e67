#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/app/application_seams.h"
#include "engine/classmarker/cm_task.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// Ten samples in classes A (4), B (3), C (3) over `genes` random genes.
void prepare10(viewworld& w, uint32_t genes = 12) {
    w.setrandom(genes, {4, 3, 3}, 4, 7);
    w.inst->cmparams.logtransform = 0;
    w.inst->cmparams.valfloor = -1e6f;
    w.inst->cmparams.valmindiff = 0.0f;
    w.inst->cmparams.valminratio = 0.0f;
    w.prepared = w.inst->prepareclassmarker(nullptr);
    ASSERT_TRUE(w.prepared);
}

TEST(Display3Classes, SplitJoinAndLabels) {
    viewworld w;
    prepare10(w);
    Display3& m = w.master();
    ASSERT_EQ(m.classes.nbrclass, 3);
    m.classes.islinked[0] = 1;
    m.classes.noflinklines = 1;
    ASSERT_TRUE(m.SplitClass(0));  // 0..3 splits at 2
    EXPECT_EQ(m.classes.nbrclass, 4);
    EXPECT_EQ(m.classes.begclass[1], 2);
    EXPECT_EQ(m.classes.begclass[2], 4);
    EXPECT_EQ(m.classes.begclass[4], 10);
    EXPECT_EQ(m.classes.classname[1], "Split class");
    EXPECT_EQ(m.classes.islinked[1], 1);
    EXPECT_EQ(m.classes.classname[2], "C1");
    EXPECT_EQ(w.inst->classlist.size(), 4u);
    EXPECT_EQ(w.inst->classlist[1].samples, 2u);
    EXPECT_EQ(w.host.console.back().text, "Split [0,4] ,center 2\n");
    zm_cmview_test::expectstatisticsfollowtheclasses(*w.inst, "a split");
    // Both halves carry class 0 of the page.
    m.classes.classes2c = {};
    m.classes.classes2c[2] = 1;
    m.classes.classes2c[3] = 2;
    EXPECT_STREQ(m.ClassLabel(0), "[*2] C0");
    EXPECT_STREQ(m.ClassLabel(1), "C1");
    // Joining the linked halves gives the group back and drops the link.
    ASSERT_TRUE(m.JoinLinkedClasses(1));
    EXPECT_EQ(m.classes.nbrclass, 3);
    EXPECT_EQ(m.classes.begclass[1], 4);
    EXPECT_EQ(m.classes.begclass[3], 10);
    EXPECT_EQ(m.classes.noflinklines, 0);
    EXPECT_EQ(m.classes.islinked[0], 0);
    zm_cmview_test::expectstatisticsfollowtheclasses(*w.inst, "a join");
    // No link: false.
    EXPECT_FALSE(m.JoinLinkedClasses(0));
    // A link with a gap is refused.
    m.classes.islinked[0] = m.classes.islinked[2] = 1;
    m.classes.noflinklines = 1;
    EXPECT_FALSE(m.JoinLinkedClasses(0));
    EXPECT_EQ(w.host.messages.back(), "Can't join non-adjacent classes.");
    EXPECT_EQ(m.classes.nbrclass, 3);
}

// The split point of an odd group rounds down: the first half is the
// smaller one.
TEST(Display3Classes, AnOddGroupSplitsBeforeItsMiddleSample) {
    const struct {
        int32_t group, first, end, centre;
    } cases[] = {{1, 4, 7, 5}, {2, 7, 10, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.group));
        viewworld w;
        prepare10(w);
        Display3& m = w.master();
        ASSERT_EQ(m.classes.begclass[c.group], c.first);
        ASSERT_EQ(m.classes.begclass[c.group + 1], c.end);
        ASSERT_TRUE(m.SplitClass(c.group));
        EXPECT_EQ(m.classes.begclass[c.group + 1], c.centre);
        EXPECT_EQ(m.classes.begclass[c.group + 2], c.end);
        EXPECT_EQ(w.host.console.back().text, "Split [" + std::to_string(c.first) + "," + std::to_string(c.end) +
                                                  "] ,center " + std::to_string(c.centre) + "\n");
    }
}

TEST(Display3Classes, PruneClosesTheGap) {
    viewworld w;
    prepare10(w);
    Display3& m = w.master();
    m.classes.noflinklines = 3;
    m.classes.islinked[0] = 2;  // link 1 unused, link 2 alone, link 3 joins two groups
    m.classes.islinked[1] = 3;
    m.classes.islinked[2] = 3;
    m.PruneClassLinks();
    EXPECT_EQ(m.classes.noflinklines, 1);
    EXPECT_EQ(m.classes.islinked[0], 0);
    EXPECT_EQ(m.classes.islinked[1], 1);
    EXPECT_EQ(m.classes.islinked[2], 1);
}

TEST(Display3Classes, TaskButtonsAndRunCodes) {
    viewworld w;
    prepare10(w);
    Display3& m = w.master();
    ASSERT_GE(m.validgenes, 10);
    m.UpdateTaskButtons(false);
    EXPECT_EQ(m.controls.cancompute, 1);
    EXPECT_EQ(m.controls.cantrain, 0);
    // Two used groups linked: one class with the third.
    m.classes.islinked[0] = m.classes.islinked[1] = 1;
    m.classes.noflinklines = 1;
    m.UpdateTaskButtons(false);
    EXPECT_EQ(m.controls.cancompute, 1);
    m.classes.isused[2] = 0;
    m.UpdateTaskButtons(false);
    EXPECT_EQ(m.controls.cancompute, 0);
    m.classes.isused[2] = 1;
    m.classes.curstate[0] = m.classes.curstate[2] = 1;
    m.UpdateTaskButtons(false);
    EXPECT_EQ(m.controls.cantrain, 1);
    m.validgenes = 9;
    m.UpdateTaskButtons(false);
    EXPECT_EQ(m.controls.cancompute, 0);

    // Run codes: the linked groups share class 0; a hidden sample and an
    // unused group are left out (255).
    m.ispersonvisible[5] = 0;
    m.classes.isused[2] = 0;
    m.StartRun(3);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(m.runclass[s], 0) << s;
    for (int s = 7; s < 10; ++s) EXPECT_EQ(m.runclass[s], -1) << s;
    EXPECT_EQ(m.sampletest[0], 1);
    EXPECT_EQ(m.sampletest[4], 0);
    EXPECT_EQ(m.sampletest[5], 255);
    EXPECT_EQ(m.sampletest[8], 255);
    EXPECT_EQ(m.sampleused[5], 0);
    EXPECT_EQ(m.sampleused[4], 1);
}

// The host's run thread, played synchronously: the task, then the hand-over.
void runtaskthenresult(intptr_t, int32_t job, intptr_t object) {
    classmarkerseam.runtask(job, object);
    classmarkerseam.showcmresult(job, object);
}

TEST(Display3Classes, CrossValidationOpensAResultTab) {
    viewworld w;
    prepare10(w, 30);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    Display3& m = w.master();
    ASSERT_EQ(m.controls.cancompute, 1);
    ASSERT_EQ(m.KeyDown('C', 0, 0, 0), 1);
    ASSERT_EQ(c.curnbroftab, 2);
    Display3& r = *c.page(1);
    EXPECT_EQ(c.curpage, &r);
    EXPECT_EQ(r.iscomputed, 1);
    EXPECT_EQ(r.run.tcTask, 2);
    EXPECT_EQ(r.markers.nbrmarks, int32_t(w.inst->markers.size()));
    ASSERT_GT(r.markers.nbrmarks, 0);
    // Markers grouped by class in the tab.
    for (int32_t k = 1; k < r.markers.nbrmarks; ++k)
        EXPECT_LE(uint32_t(r.markers.marks[size_t(k - 1)].cls), uint32_t(r.markers.marks[size_t(k)].cls));
    EXPECT_EQ(r.run.hasvalidationtag, 1);
    EXPECT_EQ(r.layout.headh, 41);
    EXPECT_EQ(r.classes.classes2c[0], 0);
    EXPECT_EQ(r.classes.classes2c[2], 2);
    EXPECT_STREQ(c.TabName(1), "Result 1");
    hostcb.runthreadcall.reset();
}

// After a split and a filter run the statistics hold the new classes and
// values, and a cross-validation over the four classes reads only them.
TEST(Display3Classes, SplitThenFilterRunThenCrossValidation) {
    viewworld w;
    prepare10(w, 30);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    Display3& m = w.master();
    ASSERT_TRUE(m.SplitClass(0));
    ASSERT_EQ(w.inst->nbrclasses, 4u);
    zm_cmview_test::expectstatisticsfollowtheclasses(*w.inst, "a split");
    // A ceiling that clips the largest readings changes the values.
    float top = -1e30f;
    for (uint32_t g = 0; g < w.inst->nbrobj; ++g)
        for (uint32_t s = 0; s < 10; ++s) top = std::max(top, curmatrix.objdata[g]->origdata[s]);
    w.inst->cmparams.valceiling = top * 0.8f;
    m.RefilterMaster();
    zm_cmview_test::expectstatisticsfollowtheclasses(*w.inst, "a filter run");
    ASSERT_EQ(m.controls.cancompute, 1);
    ASSERT_EQ(m.KeyDown('C', 0, 0, 0), 1);
    ASSERT_EQ(c.curnbroftab, 2);
    EXPECT_EQ(c.page(1)->iscomputed, 1);
    hostcb.runthreadcall.reset();
}

TEST(Display3Classes, RunsWithoutResultMakeNoTab) {
    viewworld w;
    prepare10(w, 30);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    Display3& m = w.master();
    // A single used class.
    m.classes.isused[1] = m.classes.isused[2] = 0;
    m.controls.cancompute = 1;  // as if the buttons were stale
    m.StartCrossValidation();
    EXPECT_EQ(w.host.messages.back(), "Can't compute on a single class.");
    EXPECT_EQ(c.curnbroftab, 1);
    EXPECT_EQ(c.reserved, nullptr);
    // A cancelled parameter dialog.
    m.classes.isused[1] = m.classes.isused[2] = 1;
    setparameditfunc([](intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                        intptr_t) -> int32_t { return 2; });
    m.StartCrossValidation();
    EXPECT_EQ(c.curnbroftab, 1);
    // Train-and-test where class C has no training sample: its samples are
    // right by definition and every prediction is a trained class.
    hostcb.paramedit.reset();
    m.classes.curstate[0] = m.classes.curstate[1] = 1;
    m.StartTrainAndTest();
    ASSERT_EQ(c.curnbroftab, 2);
    Display3& r = *c.page(1);
    for (int s = 7; s < 10; ++s) EXPECT_EQ(r.run.validationtag[s], 1) << s;
    for (int s = 0; s < 10; ++s) EXPECT_LE(r.run.assignedclass[s], 1) << s;
    hostcb.runthreadcall.reset();
}

}  // namespace
