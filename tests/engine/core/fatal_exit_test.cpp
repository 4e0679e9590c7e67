// The engine's fatal ends: the help browser is told to close, then the
// process ends with -1 (no memory for the population), -2 (no slave thread
// could start) or -3 (inconsistent job dispatcher): exit statuses 255, 254
// and 253.
#include "engine/core/fatal_exit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/user_paths.h"

#include "ga_testkit.h"

namespace {

using namespace gatest;

void stderrtxt(uint32_t, const char* t) { std::fputs(t, stderr); }
void stderrmsg(const char* t, const char*) { std::fprintf(stderr, "[msg] %s\n", t); }

struct FatalExit : enginetest {
    void SetUp() override {
        enginetest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        fitnessprototype = &prototypefitness;
    }
    // Inside the dying child: report on stderr, where the test reads it.
    static void tostderr() {
        settxtwritefunc(stderrtxt);
        setmsgfunc(stderrmsg);
    }
};

TEST_F(FatalExit, ClosesTheHelpBrowserAndExitsWithTheCode) {
    EXPECT_EXIT(fatalexit(kv_exitdispatcher), ::testing::ExitedWithCode(253), "\\[closehelp\\]");
    EXPECT_EXIT(fatalexit(kv_exitnomemory), ::testing::ExitedWithCode(255), "\\[closehelp\\]");
}

// The dying child makes its private temporary folder under a base folder
// the parent made and handed over in the environment (the threadsafe style
// runs the child as a new process), puts a file in it and ends fatally.
TEST_F(FatalExit, RemovesThePrivateTemporaryFolder) {
    const char* handed = std::getenv("ZM_FATAL_TMPBASE");
    const char* oldtmp = std::getenv("TMPDIR");
    const std::string keptmp = oldtmp ? oldtmp : "";
    std::string base;
    if (handed) {
        base = handed;
    } else {
        base = (std::filesystem::temp_directory_path() / "zmfatalXXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        setenv("ZM_FATAL_TMPBASE", base.c_str(), 1);
    }
    setenv("TMPDIR", base.c_str(), 1);
    struct tc {
        int code;
        int status;
    };
    for (tc c : {tc{kv_exitnomemory, 255}, tc{kv_exitnothreads, 254}, tc{kv_exitdispatcher, 253}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EXIT(
            {
                const std::string folder = privatetempfolder();
                if (folder.rfind(base + "/", 0) != 0) std::_Exit(1);
                std::ofstream(folder + "/scratch.txt") << "work in progress";
                fatalexit(c.code);
            },
            ::testing::ExitedWithCode(c.status), "");
        EXPECT_TRUE(std::filesystem::is_empty(base)) << "left behind under " << base;
    }
    if (oldtmp)
        setenv("TMPDIR", keptmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    if (!handed) {
        unsetenv("ZM_FATAL_TMPBASE");
        std::filesystem::remove_all(base);
    }
}

TEST_F(FatalExit, APopulationWithoutMemoryEndsWithMinusOne) {
    EXPECT_EXIT(
        {
            tostderr();
            knobs.newobjectlimit = 3;
            testindi master;
            population pop(&master, 8, false, 1);
        },
        ::testing::ExitedWithCode(255), "\\[msg\\] Low memory 4\\.\n\n\\[closehelp\\]");
}

TEST_F(FatalExit, MemoryThatRunsOutWhileTheMembersAreSizedEndsWithMinusOne) {
    // The estimate let the population be built, then member 1 found no
    // memory: what was made is freed before the message.
    EXPECT_EXIT(
        {
            tostderr();
            knobs.preparedbytes = 1000;
            knobs.failprepare = 3;  // the best copy, members 0 and 1, then member 2
            testinst inst;
            testindi master;
            population pop(&master, 8, false, 1);
            pop.setinstance(&inst);
            setmsgfunc([](const char* text, const char*) {
                std::fprintf(stderr, "[msg] %s after freeing %d\n", text, knobs.released.load());
            });
            pop.readinstance("set.txt");
        },
        ::testing::ExitedWithCode(255), "\\[msg\\] Out of core in indi\\[2\\]\\.  after freeing 3\n\\[closehelp\\]");
}

// Scratch individuals are made at their first use, in a job on a slave:
// memory that runs out there ends the run with the message that names the
// individual, as during the load (members 0..3, the run thread's two
// workers, then the slave's).
TEST_F(FatalExit, AScratchIndividualThatFindsNoMemoryAtItsFirstUseEndsWithMinusOne) {
    EXPECT_EXIT(
        {
            tostderr();
            world w(4, 10);
            knobs.failprepare = knobs.prepared.load();
            population* p = w.pop;
            p->clearjobs();
            p->addjob(kv_jobmutate, 2, 2, 0, 0, 12345);
            p->runjobs(5);
        },
        ::testing::ExitedWithCode(255), "\\[msg\\] Out of core in indi\\[6\\]\\. \n\\[closehelp\\]");
}

TEST_F(FatalExit, SlavesThatCannotStartEndWithMinusTwo) {
    EXPECT_EXIT(
        {
            tostderr();
            threadconfig = 20;
            threadconfigset = 1;
            testinst inst;
            inst.allocdatafails = true;
            testindi master;
            population pop(&master, 8, false, 1);
            pop.setinstance(&inst);
        },
        ::testing::ExitedWithCode(254), "ParPrologue failed\\.\n\\[closehelp\\]");
}

// A job body that marks another pending job idle leaves the dispatcher
// counting a job it cannot find.
TEST_F(FatalExit, AnInconsistentDispatcherEndsWithMinusThree) {
    EXPECT_EXIT(
        {
            tostderr();
            world w(4, 10);
            population* p = w.pop;
            p->clearjobs();
            for (uint32_t k = 0; k < 3; ++k) {
                w.m(k)->markchanged(255);
                p->addjob(kv_jobevaluate, k, k, 0, 0, 0);
            }
            knobs.clobber = &p->jobs[2];
            p->runjobs(7);
        },
        ::testing::ExitedWithCode(253), "\\[msg\\] Slave\\(s\\) starving with nbrjobs 1\\.\n\n\\[closehelp\\]");
}

}  // namespace
