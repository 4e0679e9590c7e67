/*
 * Starts a real helper program through the spawner and judges the result from outside: by the
 * files it leaves, the state of its slot and what the system says about its process. The helper's
 * first word picks its behaviour, such as echoing its input or pausing. A test fills a request,
 * calls spawnprogram and then joins the slot before it reads output, because a start without
 * waiting returns while the child may still run. Slots and the waiter callback are shared by the
 * whole process, so the fixture shuts the spawner down and restores the waiter after each test.
 */
#include "engine/addons/spawner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/model_host.h"
#include "tests/support/test_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// Set at build time through the macro; request() puts this path in front of the words a test
// gives.
const std::string child = ZM_ADDON_CHILD;

// The overload with an error code does not throw, so a lookup that fails counts as "not there" and
// cannot abort a test.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Whether a process still exists (a zombie counts as reaped here: kill
// reaches it, so the test asks waitpid, which only the watcher may do; a
// process that is neither running nor waiting to be reaped is gone).
bool alive(int32_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class SpawnerTest : public ::testing::Test {
protected:
    void SetUp() override { savedwaiter = spawnwaiter; }
    // The shutdown ends children that a failed assertion left running, so the next test finds its
    // slots free. It happens before the fixture's members are destroyed, while the temporary
    // folder still exists.
    void TearDown() override {
        prgspawnshutdown();
        spawnwaiter = savedwaiter;
    }

    // Puts the helper's path before the words: request({"echo"}, 0) runs {child, "echo"} in slot
    // 0. A slot of -1 leaves the choice to the spawner. Paths and flags keep their defaults until
    // the test sets them.
    spawnrequest request(std::vector<std::string> words, int32_t slot) {
        spawnrequest q;
        q.arguments = std::move(words);
        q.arguments.insert(q.arguments.begin(), child);
        q.description = "test task";
        q.slot = slot;
        return q;
    }

    zm_test::test_host host;
    tempfolder folder;
    spawnwaitfn savedwaiter = nullptr;
};

TEST_F(SpawnerTest, FiveMegabytesOfInputArriveWholeAndTheChildSeesTheirEnd) {
    // Five megabytes are far more than a pipe holds, so input must still be fed while the child is
    // already writing its output; doing one after the other would block both sides.
    std::string data(5 * 1024 * 1024, '\0');
    // The product alone repeats every 256 bytes; the quotient shifts the pattern by one every 4099
    // bytes, so lost or swapped blocks show. Byte 3 is 393 & 255 = 137, while byte 4099, at the
    // same place in its 256, is 138.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    spawnrequest q = request({"echo"}, 0);
    q.inputpath = folder.write("in.bin", data);
    q.outputpath = folder.path() + "/out.bin";
    ASSERT_EQ(spawnprogram(q), spawnstarted);
    // The echoing child ends only at the end of its input.
    prgspawnjoin(0);
    // A plain comparison keeps a failure from printing both five-megabyte strings.
    EXPECT_TRUE(readwhole(q.outputpath) == data);
    // Without keepinput the spawner deletes the input file once the task is over.
    EXPECT_FALSE(exists(q.inputpath));
    EXPECT_TRUE(prgspawnslotfree(0));
    EXPECT_TRUE(prgspawnended(0)->load());
}

TEST_F(SpawnerTest, AChildThatReadsLittleOrNothingEndsTheWriterCleanly) {
    // Too much for a pipe's buffer, so data is still unwritten when the child leaves. A write to a
    // pipe without a reader raises SIGPIPE, which by default would end the test process itself.
    const std::string data(3 * 1024 * 1024, 'x');
    for (const char* mode : {"readone", "exit"}) {
        SCOPED_TRACE(mode);
        spawnrequest q = request({mode, "0"}, 1);
        q.inputpath = folder.write("in.txt", data);
        ASSERT_EQ(spawnprogram(q), spawnstarted);
        prgspawnjoin(1);
        EXPECT_FALSE(exists(q.inputpath));
        EXPECT_TRUE(prgspawnslotfree(1));
    }
}

TEST_F(SpawnerTest, TheKeepFlagLeavesTheInputFile) {
    spawnrequest q = request({"readone"}, 2);
    q.inputpath = folder.write("keep.txt", "abc");
    // Reverses the default deletion, and the file must also keep its content.
    q.keepinput = true;
    ASSERT_EQ(spawnprogram(q), spawnstarted);
    prgspawnjoin(2);
    EXPECT_EQ(readwhole(q.inputpath), "abc");
}

TEST_F(SpawnerTest, TheChildSeesOnlyTheStandardDescriptorsInItsWorkFolder) {
    spawnrequest q = request({"fds"}, 0);
    q.outputpath = folder.path() + "/fds.txt";
    q.inputpath = folder.write("in.txt", "x");
    ASSERT_EQ(spawnprogram(q), spawnstarted);
    prgspawnjoin(0);
    // Any further number would be a descriptor inherited from the parent. An inherited write end
    // of the child's own input pipe would be the worst case: the child would then never see the
    // end of its input.
    EXPECT_EQ(readwhole(q.outputpath), "0\n1\n2\n");

    // Slot 0 can be used again at once because the join above has freed it.
    spawnrequest w = request({"cwd"}, 0);
    w.outputpath = folder.path() + "/cwd.txt";
    w.workfolder = folder.path();
    ASSERT_EQ(spawnprogram(w), spawnstarted);
    prgspawnjoin(0);
    // The child reports its folder with links resolved, so the expected path is made canonical
    // too; a temporary folder reached through a link would differ otherwise.
    EXPECT_EQ(readwhole(w.outputpath), std::filesystem::canonical(folder.path()).string() + "\n");
}

TEST_F(SpawnerTest, WordsReachTheChildAsTheyAreWithoutAShell) {
    // A shell would split, expand or unquote these words, and would drop the unquoted empty one at
    // the end.
    const std::vector<std::string> words{"a b", "\"quoted\"", "$HOME", "x;y", "*", "back\\slash", ""};
    std::vector<std::string> all{"args"};
    all.insert(all.end(), words.begin(), words.end());
    spawnrequest q = request(all, 0);
    q.outputpath = folder.path() + "/args.txt";
    ASSERT_EQ(spawnprogram(q), spawnstarted);
    prgspawnjoin(0);
    std::string expected;
    // The helper prints one word a line, so the empty word must appear as a bare line end.
    for (const std::string& w : words) expected += w + "\n";
    EXPECT_EQ(readwhole(q.outputpath), expected);
}

TEST_F(SpawnerTest, AnExistingOutputFileIsReplaced) {
    spawnrequest q = request({"args", "new"}, 0);
    // The old content is longer than the new four bytes; opening the file without truncating it
    // would leave 996 old characters behind "new\n".
    q.outputpath = folder.write("out.txt", std::string(1000, 'o'));
    ASSERT_EQ(spawnprogram(q), spawnstarted);
    prgspawnjoin(0);
    EXPECT_EQ(readwhole(q.outputpath), "new\n");
}

TEST_F(SpawnerTest, FailuresBeforeTheStartStartNothing) {
    struct failcase {
        const char* name;
        spawnrequest q;
        int32_t code;
        const char* logline;  // null: none
    };
    // The four requests fail at different steps: opening the input, the output file, the error
    // file, and starting the program. The two bad output paths lie in folders that don't exist, so
    // the files can't be created either.
    spawnrequest missinginput = request({"echo"}, 0);
    missinginput.inputpath = folder.path() + "/none.txt";
    spawnrequest badoutput = request({"echo"}, 0);
    badoutput.outputpath = folder.path() + "/no/such/folder/out.txt";
    spawnrequest baderror = request({"echo"}, 0);
    baderror.errorpath = folder.path() + "/no/such/folder/err.txt";
    spawnrequest noprogram = request({}, 0);
    // Replaces the whole list, since request() has already put the working helper in front.
    noprogram.arguments = {folder.path() + "/no-such-program"};
    const std::vector<failcase> cases{
        {"missing input", missinginput, spawnnoinput, "Can't open '%s' for reading.\n"},
        {"output file", badoutput, spawnstdoutfile, nullptr},
        {"error file", baderror, spawnstderrfile, nullptr},
        {"no program", noprogram, spawnfailed, nullptr},
    };
    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the last console line can only come from this case.
        host.console.clear();
        EXPECT_EQ(spawnprogram(c.q), c.code);
        // The slot must be given back on each failure path; otherwise the next case would get
        // spawnnoslot in place of its own code.
        EXPECT_TRUE(prgspawnslotfree(0));
        EXPECT_EQ(prgspawnpid(0), 0);
        if (c.logline) {
            char line[512];
            std::snprintf(line, sizeof line, c.logline, c.q.inputpath.c_str());
            ASSERT_FALSE(host.console.empty());
            EXPECT_NE(host.console.back().find(line), std::string::npos);
        }
    }
}

TEST_F(SpawnerTest, TheSeventeenthRunningTaskFindsNoSlotAndNoLaunchEndsARunningChild) {
    std::vector<int32_t> pids;
    // With slot -1 the launches are expected to fill the slots from 0 upwards, which is why the
    // pid is read from slot i.
    for (int32_t i = 0; i < prgspawnslots; ++i) {
        ASSERT_EQ(spawnprogram(request({"pause"}, -1)), spawnstarted);
        pids.push_back(prgspawnpid(i));
    }
    // Refused both when any slot would do and when a busy one is named; neither call may end a
    // child to make room.
    EXPECT_EQ(spawnprogram(request({"pause"}, -1)), spawnnoslot);
    EXPECT_EQ(spawnprogram(request({"pause"}, 3)), spawnnoslot);
    for (int32_t pid : pids) EXPECT_TRUE(alive(pid));
    for (int32_t i = 0; i < prgspawnslots; ++i) EXPECT_FALSE(prgspawnended(i)->load());
    prgspawnshutdown();
    for (int32_t i = 0; i < prgspawnslots; ++i) EXPECT_TRUE(prgspawnslotfree(i));
    // Reaped: no zombie is left for the engine's process.
    for (int32_t pid : pids) {
        // -1 means this process has no such child any more. 0 would mean it still runs, and the
        // pid itself that a zombie had been waiting until now.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_FALSE(alive(pid));
    }
}

TEST_F(SpawnerTest, AnAbandonedTaskRunsOnAndIsReapedLater) {
    // Answering false plays the user who gives up waiting; the child itself is not touched.
    spawnwaiter = [](const std::string&, const std::atomic<bool>*) { return false; };
    const std::string run = folder.path() + "/run";
    // The folder is really made, so that its absence at the end proves a removal.
    std::filesystem::create_directory(run);
    spawnrequest q = request({"pause"}, 5);
    // Makes spawnprogram call spawnwaiter before it returns, so the refusal comes back as
    // spawnabandoned.
    q.wait = true;
    q.inputpath = folder.write("in.txt", "data");
    q.cleanupfolder = run;
    EXPECT_EQ(spawnprogram(q), spawnabandoned);
    const int32_t pid = prgspawnpid(5);
    EXPECT_TRUE(alive(pid));
    EXPECT_FALSE(prgspawnslotfree(5));
    ::kill(pid, SIGTERM);  // the add-on is shut down by the user
    // Returns after the child is reaped and the files are cleared away, so the checks below need
    // no polling.
    prgspawnjoin(5);
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_FALSE(exists(q.inputpath));
    // After an abandoned wait no caller is left to read the folder, so the spawner removes it. A
    // wait that ends normally leaves it in place.
    EXPECT_FALSE(exists(run));
}

TEST_F(SpawnerTest, AWaitedTaskLeavesItsFolderToTheCaller) {
    // The waiting window's part: wait until the child has ended.
    spawnwaiter = [](const std::string&, const std::atomic<bool>* ended) {
        while (!ended->load()) std::this_thread::yield();
        return true;
    };
    const std::string run = folder.path() + "/run";
    std::filesystem::create_directory(run);
    spawnrequest q = request({"echo"}, 0);
    q.wait = true;
    q.inputpath = folder.write("run/in.txt", "hello");
    q.outputpath = run + "/output.txt";
    q.cleanupfolder = run;
    EXPECT_EQ(spawnprogram(q), spawnstarted);
    // Already true before the join, because the waiter returned on this flag.
    EXPECT_TRUE(prgspawnended(0)->load());
    prgspawnjoin(0);
    // Reading the output proves that the folder survived although cleanupfolder names it; just the
    // input file inside it is gone.
    EXPECT_EQ(readwhole(q.outputpath), "hello");
    EXPECT_FALSE(exists(q.inputpath));
}

TEST(SpawnerWords, TheLogShowsEveryWordQuoted) {
    // The quotes make the space inside the first word and the empty last word visible in the log.
    EXPECT_EQ(quotedarguments({"/opt/a b/tool", "-x", ""}), "\"/opt/a b/tool\" \"-x\" \"\"");
}

}  // namespace
