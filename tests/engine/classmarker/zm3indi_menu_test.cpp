/*
 * Runs the split search, the hidden-class search and the user menu on a small random data set with
 * known classes. Each test builds a menuworld, which prepares the instance and gives it markers,
 * then checks the class numbers returned, the console text and the questions put to the host. The
 * searches take a seed that the caller owns and passes by address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/zm3indi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarker/cm_testkit.h"

namespace {

using zm_cm_test::cmworld;

// Three classes of 6 samples with 4 raised genes each; the instance's
// markers come from its own classes.
struct menuworld {
    menuworld() {
        w.setrandom(30, {6, 6, 6}, 4, 11);
        w.inst->cmparams.logtransform = 0;
        w.inst->cmparams.valfloor = -1e6f;
        w.inst->cmparams.valmindiff = 0.0f;
        w.inst->cmparams.valminratio = 0.0f;
        prepared = w.inst->prepareclassmarker(nullptr);
        // When instcmdta alone is null, prepared stays true but markers stays empty, which is why
        // the split test asserts both.
        if (!prepared || !w.inst->instcmdta) return;
        cmdtatype reduced;
        std::vector<markertype> found;
        markersearch(*w.inst, *w.inst->instcmdta, reduced, nullptr, nullptr, w.inst->sampleclass.data(), w.inst->nbrclasses,
                     found);
        w.inst->markers = found;
    }
    cmworld w;
    bool prepared = false;
};

TEST(Zm3IndiMenu, SplitSearchKeepsOtherClassesAndRepeatsWithItsSeed) {
    menuworld mw;
    ASSERT_TRUE(mw.prepared);
    ASSERT_FALSE(mw.w.inst->markers.empty());
    const std::vector<int32_t> current(mw.w.inst->sampleclass.begin(), mw.w.inst->sampleclass.begin() + 18);
    std::vector<int32_t> best, again;
    uint32_t state = 7;
    const double score = cmsplitsearch(*mw.w.inst, 1, 12, &state, best);
    ASSERT_EQ(best.size(), 18u);
    EXPECT_GE(score, 0.0);
    for (size_t s = 0; s < 18; ++s) {
        // Classes are numbered 0 to 2, so 3 is the first free number: a sample of class 1 stays or
        // moves there, the others keep theirs.
        if (current[s] != 1) EXPECT_EQ(best[s], current[s]) << s;
        else EXPECT_TRUE(best[s] == 1 || best[s] == 3) << s;
    }
    EXPECT_TRUE(mw.w.host.consoletext().find("Score without split: ") != std::string::npos);
    EXPECT_TRUE(mw.w.host.consoletext().find("Classes after split:\n") != std::string::npos);
    EXPECT_TRUE(mw.w.host.consoletext().find("\r   12/12\n") != std::string::npos);
    // The first call had state by pointer, so the seed is set back to 7 before the second; score
    // and classes must then match exactly.
    state = 7;
    EXPECT_EQ(cmsplitsearch(*mw.w.inst, 1, 12, &state, again), score);
    EXPECT_EQ(again, best);
}

TEST(Zm3IndiMenu, HiddenClassSearchAndTooFewSamples) {
    menuworld mw;
    ASSERT_TRUE(mw.prepared);
    const std::vector<int32_t> current(mw.w.inst->sampleclass.begin(), mw.w.inst->sampleclass.begin() + 18);
    std::vector<int32_t> best;
    uint32_t state = 3;
    cmhiddensearch(*mw.w.inst, 8, &state, best);
    ASSERT_EQ(best.size(), 18u);
    for (size_t s = 0; s < 18; ++s) EXPECT_TRUE(best[s] == current[s] || best[s] == 3) << s;
    EXPECT_TRUE(mw.w.host.consoletext().find("Score without hidden class: ") != std::string::npos);
    // A class of two samples cannot be split.
    mw.w.inst->sampleclass[0] = 9;
    mw.w.inst->sampleclass[1] = 9;
    // Class 9 now holds samples 0 and 1, under the minimum of 3; -1.0 lies outside the scores of 0
    // or more that the split test expects.
    EXPECT_EQ(cmsplitsearch(*mw.w.inst, 9, 5, &state, best), -1.0);
    EXPECT_EQ(mw.w.host.messages.back(), "Can't split less than 3 samples.");
}

TEST(Zm3IndiMenu, UserMenuLoopsUntilQuit) {
    menuworld mw;
    ASSERT_TRUE(mw.prepared);
    static std::vector<std::string> questions;
    questions.clear();
    hostcb.yn.store([](const char* text, const char*) -> uint8_t {
        questions.emplace_back(text ? text : "");
        return 0;
    });
    zm3indi indi;
    indi.inst = mw.w.inst;
    // Re-classify, the split question (answered no), the hidden-class one
    // (no), then Quit.
    mw.w.host.menuanswers = {0, 3, 4, 6};
    indi.calluserfunc();
    hostcb.yn.reset();
    // The instance was borrowed from mw, so indi lets go of it before either is destroyed.
    indi.inst = nullptr;
    // One menu per answer: 0, 3 and 4 each lead back to the menu and 6 leaves it.
    ASSERT_EQ(mw.w.host.menus.size(), 4u);
    EXPECT_EQ(mw.w.host.menus[0][0], "Zelmarinth3");
    EXPECT_EQ(mw.w.host.menus[0][2], "Re-classify all with current markers");
    EXPECT_TRUE(mw.w.host.consoletext().find("ClassMarker (re-)classification:\n") != std::string::npos);
    // Without a view no class is selected: no question for the split.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Ok for identification of a hidden class?");
}

}  // namespace
