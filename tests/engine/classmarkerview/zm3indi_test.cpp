#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classmarker/zm3indi.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// The host's GUI-thread synchronisation, played on the test's thread.
intptr_t synchronise(intptr_t object, intptr_t a, intptr_t b) {
    return reinterpret_cast<individual*>(object)->grsynchronize(a, b);
}

double value(FITTYPE* f) { return dynamic_cast<Dfitness*>(f) ? dynamic_cast<Dfitness*>(f)->value : -1.0; }

TEST(Zm3Indi, AcceptedOnceWithTheViewUp) {
    viewworld w;
    w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}, {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    setgrsynchronizefunc(&synchronise);
    zm3indi indi;
    indi.inst = w.inst;
    EXPECT_EQ(value(indi.evaluate()), 0.0);
    // The master tab is given the classes again (here: one changed).
    w.inst->sampleclass = {0, 0, 0, 1};
    ASSERT_TRUE(indi.initialize(0));
    EXPECT_EQ(value(indi.evaluate()), 1.0);
    EXPECT_EQ(w.master().classes.begclass[1], 3);
    EXPECT_TRUE(w.host.messages.empty());
    // Saved to its path, a project is read back whole at its opening; the
    // master individual's start then keeps the project's classes.
    zm_model_test::tempfolder folder;
    const std::string path = folder.path() + "/p.zmp";
    w.inst->classmarkerprojectpath = path;
    w.master().classes.selclass = 1;
    indi.savesolutiondirect();
    EXPECT_EQ(w.host.messages.back(), "Project " + path + " saved");
    w.master().classes.selclass = 0;
    w.host.messages.clear();
    ASSERT_TRUE(w.inst->readprojecttabs(&indi));
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_EQ(w.master().classes.selclass, 1);
    w.inst->sampleclass = {0, 1, 1, 1};
    ASSERT_TRUE(indi.initialize(0));
    EXPECT_EQ(w.master().classes.selclass, 1);
    EXPECT_EQ(w.master().classes.begclass[1], 3);
    EXPECT_TRUE(w.host.messages.empty());
    w.inst->classmarkerprojectpath.clear();
    hostcb.grsynchronize.reset();
    indi.inst = nullptr;
}

// A project that cannot be read whole is refused at its opening with one
// message; its path is forgotten and its view gone, so that no save can
// write the dataset part alone over it.
TEST(Zm3Indi, AProjectNotReadWholeIsForgotten) {
    viewworld w;
    w.prepare({{1, 5, 2, 9}, {4, 1, 8, 2}, {7, 3, 3, 1}}, {"A|a", "A|b", "B|c", "B|d"});
    ASSERT_TRUE(w.prepared);
    setgrsynchronizefunc(&synchronise);
    zm3indi indi;
    indi.inst = w.inst;
    zm_model_test::tempfolder folder;
    const std::string missing = folder.path() + "/no/such/none.zmp";
    w.inst->classmarkerprojectpath = missing;
    EXPECT_FALSE(w.inst->readprojecttabs(&indi));
    EXPECT_EQ(w.host.messages, std::vector<std::string>{"Unable to open Project\nCan't open " + missing +
                                                        " for reading: No such file or directory."});
    EXPECT_TRUE(w.inst->classmarkerprojectpath.empty());
    EXPECT_EQ(w.control(), nullptr);
    EXPECT_FALSE(w.inst->projecttabsread);
    hostcb.grsynchronize.reset();
    indi.inst = nullptr;
}

}  // namespace
