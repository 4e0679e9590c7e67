// Graphics-window event exports: served only while displays are on, for
// the host's windows, after selecting the window; objects handed back by the
// host are checked before use.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/grenv.h"
#include "tests/engine/core/ga_testkit.h"

namespace {

using namespace gatest;

// Record of what the handlers and host callbacks below saw. It lives in one global because the two
// callbacks are plain functions that receive no object; SetUp empties it for each test.
struct eventlog {
    std::vector<std::string> calls;
    std::vector<int32_t> selected;
    int repaints = 0;
    uint8_t busyduringpress = 0;
    uint8_t deviceatcall = 0;
};
eventlog events;

void cb_select(int32_t window) { events.selected.push_back(window); }
void cb_repaint() { ++events.repaints; }

class eventindi : public testindi {
public:
    individual* newobject() override { return new eventindi(); }
    // The answer 77 lets a test recognise the handler's own result coming back through the export.
    // The busy mark is copied here because it is already down again when the export returns.
    intptr_t grmousedn(int32_t x, int32_t y, int32_t window) override {
        events.calls.push_back(fmt("dn %d %d %d", x, y, window));
        events.busyduringpress = busyinmouse;
        return 77;
    }
    // Notes the device in force during the call, which proves the window was selected before the
    // handler ran and not after it.
    void grmouseup(int32_t x, int32_t y, int32_t window) override {
        events.calls.push_back(fmt("up %d %d %d", x, y, window));
        events.deviceatcall = grenv.device;
    }
    void spendtime() override {
        events.calls.push_back("idle");
        grselectdevice(9);  // idle work that draws elsewhere
    }
    intptr_t graphdisplay(intptr_t argument, int32_t flag) override {
        events.calls.push_back(fmt("display %ld %d", static_cast<long>(argument), flag));
        return 5;
    }
    // The sum shows that both arguments arrive, as in 2 + 3 = 5.
    intptr_t grsynchronize(intptr_t a, intptr_t b) override { return a + b; }
};

class GraphicsExports : public enginetest {
protected:
    void SetUp() override {
        enginetest::SetUp();
        events = {};
        setselectgrdevice(cb_select);
        setrepaintfunc(cb_repaint);
        loaded = std::make_unique<worldof<eventindi>>(4, 1);
        inst = loaded->inst;
        master = loaded->master;
        pop = loaded->pop;
    }
    // The world goes before the base fixture is torn down. The device number is global, so without
    // the reset a window chosen here, such as 24, would carry over into the next test.
    void TearDown() override {
        loaded.reset();
        grenv.device = 0;
        enginetest::TearDown();
    }
    std::unique_ptr<worldof<eventindi>> loaded;
    // This pointer and the two after it are borrowed from loaded and dangle once TearDown resets
    // it.
    testinst* inst;
    eventindi* master;
    population* pop;
};

TEST_F(GraphicsExports, NothingIsServedWhileDisplaysAreOff) {
    displayenabled = 0;
    EXPECT_EQ(grmousedn(10, 20, 0), 0);
    grmouseup(10, 20, 0);
    spendtime();
    EXPECT_TRUE(events.calls.empty());
    EXPECT_TRUE(events.selected.empty());
}

TEST_F(GraphicsExports, APressSelectsItsWindowAndMarksTheMasterBusy) {
    displayenabled = 1;
    EXPECT_EQ(grmousedn(10, 20, 3), 77);
    EXPECT_EQ(events.calls, std::vector<std::string>{"dn 10 20 3"});
    EXPECT_EQ(events.selected, std::vector<int32_t>{3});
    EXPECT_EQ(events.busyduringpress, 1);
    EXPECT_EQ(master->busyinmouse, 0);
    EXPECT_EQ(grenv.device, 3);

    // Window 24 is the highest one accepted: 25 and -1 below answer 0 and leave the log at two
    // entries, this release and the press before it.
    grmouseup(4, 5, 24);
    EXPECT_EQ(events.calls.back(), "up 4 5 24");
    EXPECT_EQ(events.deviceatcall, 24);

    // Windows the host does not have are ignored.
    EXPECT_EQ(grmousedn(1, 1, 25), 0);
    EXPECT_EQ(grmousedn(1, 1, -1), 0);
    EXPECT_EQ(events.calls.size(), 2u);
}

TEST_F(GraphicsExports, TheIdleTickSelectsTheFormerDeviceAgain) {
    displayenabled = 1;
    grselectdevice(2);
    // Selecting device 2 has itself reached cb_select, so the list is emptied to leave just what
    // the tick does: the handler's move to 9, then the return to 2.
    events.selected.clear();
    spendtime();
    EXPECT_EQ(events.calls, std::vector<std::string>{"idle"});
    EXPECT_EQ(events.selected, (std::vector<int32_t>{9, 2}));
    EXPECT_EQ(grenv.device, 2);
}

TEST_F(GraphicsExports, DisplayRequestsReachOnlyIndividualsTheEngineHandedOut) {
    const intptr_t word = reinterpret_cast<intptr_t>(master);
    EXPECT_EQ(graphdisplayglobal(word, 3, 1), 5);
    EXPECT_EQ(events.calls, std::vector<std::string>{"display 3 1"});
    EXPECT_EQ(events.repaints, 1);

    // A live object of the right class, but one that the engine did not hand out, so a check by
    // type alone would let it through.
    eventindi stranger;
    EXPECT_EQ(graphdisplayglobal(reinterpret_cast<intptr_t>(&stranger), 3, 1), 0);
    EXPECT_EQ(graphdisplayglobal(0, 3, 1), 0);
    abortflag = 1;
    EXPECT_EQ(graphdisplayglobal(word, 3, 1), 0);
    // The flag is global and must be down again for the calls by rank below.
    abortflag = 0;
    EXPECT_EQ(events.calls.size(), 1u);
    EXPECT_EQ(events.repaints, 1);

    // Member n by rank: rank n - 1 draws with argument n - 1.
    pop->rankmembers();
    EXPECT_EQ(graphdisplayindi(2), 5);
    EXPECT_EQ(events.calls.back(), "display 1 1");
    // Number 0 draws with argument 0, not -1, so it gives the same picture as number 1; number 5
    // is refused.
    EXPECT_EQ(graphdisplayindi(0), 5);
    EXPECT_EQ(events.calls.back(), "display 0 1");
    EXPECT_EQ(graphdisplayindi(5), 0);
}

TEST_F(GraphicsExports, SynchronisationRunsTheObjectsGraphWorkAlsoThroughTheHostSlot) {
    const intptr_t word = reinterpret_cast<intptr_t>(pop->member(2));
    EXPECT_EQ(grsynchronizecall(word, 2, 3), 5);
    EXPECT_EQ(hostcb.grsynchronize(word, 4, 5), 9);
    eventindi stranger;
    EXPECT_EQ(grsynchronizecall(reinterpret_cast<intptr_t>(&stranger), 2, 3), 0);
    EXPECT_EQ(hostcb.grsynchronize(0, 2, 3), 0);
}

TEST_F(GraphicsExports, WithoutAMasterIndividualOnlyNeutralAnswers) {
    displayenabled = 1;
    // The master is kept aside and put back before the last checks, which need an individual to
    // ask.
    individual* saved = masterindi;
    masterindi = nullptr;
    EXPECT_EQ(grmousedn(1, 1, 0), 0);
    // Here the neutral answer is 1, unlike the 0 of its neighbours.
    EXPECT_EQ(grshowwinsatstart(), 1);
    EXPECT_EQ(grpopupoptcall(1, 2, 3, 4), 0);
    EXPECT_EQ(cmdgrkeydn('A', 8, 0, 0), 0);
    masterindi = saved;
    EXPECT_EQ(grmouseok4drag(1, 1, 0), 1);
    // Thirty-three null entries: a menu without items answers 0, just as a null list does.
    const char* items[33] = {};
    EXPECT_EQ(grpopup(1, 1, 0, items), 0);
    EXPECT_EQ(grpopup(1, 1, 0, nullptr), 0);
}

}  // namespace
