// The application object's base operations and the exports that reach it.
#include "engine/core/application.h"

#include <gtest/gtest.h>

#include "ga_testkit.h"

namespace {

using namespace gatest;

class ApplicationExports : public enginetest {
protected:
    // Tests that set curapplication never delete it, so it is destroyed here, before the base
    // fixture winds down. The first test creates none, so deleteapplication() also runs with a
    // null curapplication.
    void TearDown() override {
        deleteapplication();
        enginetest::TearDown();
    }
};

// A product layer answering what the base leaves open.
class productapp : public Kvapplication {
public:
    // Starts at -1, a value no test passes as a job, so a call that never arrived can be told from
    // one that did.
    intptr_t lastjob = -1;
    Kvapplication* newobject() override { return new productapp(); }
    const char* softwarename() override { return "Product"; }
    // Answers for window 7 alone; the null for other windows lets the test see both outcomes pass
    // through the export.
    const char* grwinhelp(int32_t window, intptr_t, intptr_t, individual*) override {
        return window == 7 ? "Interface/Info.htm" : nullptr;
    }
    // Returns something other than the job itself (4 gives 40), so the test can check the argument
    // going in and the result coming back separately.
    intptr_t threadcall(int32_t job, intptr_t) override {
        lastjob = job;
        return job * 10;
    }
    // Claims type 4 only. For another type it returns false without writing to result.
    bool matherr(int32_t type, const char*, double, double, double* result) override {
        if (type != 4) return false;
        *result = 0.0;
        return true;
    }
};

TEST_F(ApplicationExports, WithoutAnApplicationObjectTheQueriesAnswerNull) {
    ASSERT_EQ(curapplication, nullptr);
    EXPECT_EQ(softwarename(), nullptr);
    EXPECT_EQ(releasename(), nullptr);
    EXPECT_EQ(runoptionname(), nullptr);
    EXPECT_EQ(netversionavailable(), 0);
    // Starts non-null, so the null expected below shows that the export clears the caller's
    // pointer even when there is no application to ask.
    const char* version = "stale";
    EXPECT_EQ(netversion(&version, "proxy", "8080", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(version, nullptr);
    EXPECT_EQ(threadcall(1, 0), 0);
    EXPECT_EQ(importdata(), nullptr);
    // The whole list is compared, so the queries before importdata() must have reported nothing.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Error: application not created."});
    double result = 1.0;
    EXPECT_FALSE(appmatherr(3, "exp", 1000.0, 0.0, &result));
    EXPECT_EQ(runtitle(), nullptr);
}

TEST_F(ApplicationExports, TheBaseClassNamesNothingAndHandlesNoMathError) {
    curapplication = new Kvapplication();
    EXPECT_EQ(softwarename(), nullptr);
    EXPECT_EQ(releasename(), nullptr);
    EXPECT_EQ(globalreleasename(), nullptr);
    EXPECT_EQ(buildnumber(), nullptr);
    EXPECT_EQ(netversionavailable(), 0);
    EXPECT_EQ(runoptionname(), nullptr);
    EXPECT_EQ(stopoptionname(), nullptr);
    EXPECT_EQ(grwinhelp(0, 0, 0), nullptr);
    EXPECT_EQ(importdata(), nullptr);
    EXPECT_TRUE(host.messages.empty());
    // A recognisable value: it must still be 1.0 after an unhandled error.
    double result = 1.0;
    EXPECT_FALSE(appmatherr(3, "exp", 1000.0, 0.0, &result));
    EXPECT_EQ(result, 1.0);
    // The copy never becomes curapplication, so the fixture's teardown would not reach it and the
    // test destroys it itself.
    Kvapplication* copy = curapplication->newobject();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->objsize, sizeof(Kvapplication));
    copy->destroy();
}

TEST_F(ApplicationExports, ExportsForwardToTheProductLayer) {
    // The typed pointer is kept to read lastjob later; the object is still released through
    // curapplication in TearDown.
    auto* app = new productapp();
    curapplication = app;
    EXPECT_STREQ(softwarename(), "Product");
    EXPECT_STREQ(grwinhelp(7, 1, 2), "Interface/Info.htm");
    EXPECT_EQ(grwinhelp(0, 1, 2), nullptr);
    // Both flags are raised first, so the zeros below show that threadcall() clears them.
    abortflag = 1;
    stoprequested = 1;
    EXPECT_EQ(threadcall(4, 0), 40);
    EXPECT_EQ(app->lastjob, 4);
    EXPECT_EQ(abortflag.load(), 0);
    EXPECT_EQ(stoprequested.load(), 0);
    double result = 1.0;
    EXPECT_TRUE(appmatherr(4, "exp", -1000.0, 0.0, &result));
    EXPECT_EQ(result, 0.0);
}

TEST_F(ApplicationExports, TheMultiHostModeIsAbsent) {
    EXPECT_EQ(algoisMP(), 1);
    EXPECT_EQ(algoisMASTER(), 0);
    EXPECT_EQ(setoneparslave(1, 2, 3), 0);
}

}  // namespace
