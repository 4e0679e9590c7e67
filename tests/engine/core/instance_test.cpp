/*
 * A bare instance is used through the enginetest fixture to pin down its initial state, its
 * default answers, its effect on the current-instance globals when destroyed and the storage of
 * its name, with host.messages keeping the logged texts in order.
 */
#include "engine/core/instance.h"

#include <gtest/gtest.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

using Instance = enginetest;

TEST_F(Instance, AFreshInstanceIsUndefinedAndRefusesToBuildAProblem) {
    instance i;
    EXPECT_EQ(i.name, "UNDEFINED");
    EXPECT_EQ(i.stampsize, 0u);
    EXPECT_EQ(i.extdata, 0);
    EXPECT_FALSE(i.readfile("x", 0, nullptr, 1));
    EXPECT_FALSE(i.randinstance(0, nullptr));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], "Procedure not defined. ");
    EXPECT_EQ(host.messages[1], "Procedure not defined. ");
}

TEST_F(Instance, DefaultAnswers) {
    instance i;
    EXPECT_TRUE(i.usetrace());
    EXPECT_TRUE(i.MMIreset(1, nullptr));
    EXPECT_EQ(i.generationhook(nullptr), -1);
    EXPECT_EQ(i.restoresolution(nullptr, "x"), -1);
    EXPECT_EQ(i.confirmdiscard(nullptr), -1);
    EXPECT_EQ(i.setinstancememio(42, 7), 42);
    EXPECT_EQ(i.getdatafromclipboard(), 0);
    i.loadfailed(nullptr);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], "Sorry, not available.");
    EXPECT_EQ(host.messages[1], "Cannot load the instance. ");
    threaddatatype* d = nullptr;
    ASSERT_TRUE(i.allocthreaddata(&d));
    EXPECT_EQ(d->holder, -1);
    i.freethreaddata(d);
}

TEST_F(Instance, DestroyingTheCurrentInstanceClearsIt) {
    auto* i = new instance();
    // Both globals are set to values that differ from the expected ones, so the checks after the
    // delete can fail. The heap object lets the test choose the moment of destruction while
    // curinstance still points at it.
    curinstance = i;
    displayenabled = 1;
    delete i;
    EXPECT_EQ(curinstance, nullptr);
    EXPECT_EQ(displayenabled.load(), 0);
}

TEST_F(Instance, NamesAreKeptWhole) {
    // The name is the path the data are read again from: a cut one names
    // another file.
    instance i;
    std::string longname(300, 'a');
    i.setname(longname.c_str());
    EXPECT_EQ(i.name, longname);
    // A null name stores an empty one: neither the long name nor "UNDEFINED" may remain.
    i.setname(nullptr);
    EXPECT_EQ(i.name, "");
}

}  // namespace
