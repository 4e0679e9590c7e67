/*
 * Tests the folder explorer, the texts its members give for size, date and extension, and the file
 * copying built on it. An explorer counts the entries when it is constructed and reads them in
 * Explore(), which fills the member list and writes the trace. The system returns entries in no
 * fixed order, so members are compared as sets, and the trace is checked against the order the
 * explorer itself kept. The copy tests look at the target folder afterwards, including after a
 * write that fails midway.
 */
#include "engine/explorer/dir_explorer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "tests/engine/explorer/explorer_fixture.h"

namespace {

using zm_explorer_test::dataroot;
using zm_model_test::readwhole;
using zm_model_test::recordinghost;

// Splits at line feeds and drops them; a final line feed adds no empty entry, so the result can be
// counted directly.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct membershape {
    std::string name;
    int directory, visible;
    // Sets order and drop duplicates by name alone, while comparing two sets uses operator== and
    // so checks the flags as well.
    bool operator<(const membershape& o) const { return name < o.name; }
    bool operator==(const membershape& o) const {
        return name == o.name && directory == o.directory && visible == o.visible;
    }
};

TEST(DirExplorer, ListsAFolderWithItsKindsCountsAndTrace) {
    recordinghost host;
    dataroot data;
    KvString log;
    KvDirExplorer e(data.yeast, &log);
    // Counted at construction: every entry the system lists, "." and ".."
    // and the FIFO included.
    EXPECT_EQ(e.maximum, 16);
    // Depth is the number of slashes in the path, the closing one included.
    EXPECT_EQ(e.depth, static_cast<int32_t>(std::count(data.yeast.begin(), data.yeast.end(), '/')));
    e.Explore();

    std::set<membershape> got;
    for (const auto& m : e.members) got.insert({m->name, m->directory, m->visible});
    // Fifteen members; with the FIFO they make the 16 entries counted. "link" counts as a
    // directory because its target is one. ZMComments.txt and zmcomments.txt are separate entries,
    // which needs a file system that distinguishes case.
    const std::set<membershape> want = {
        {".", 1, 0},           {"..", 1, 0},          {"sub", 1, 1},           {"link", 1, 1},
        {"ZMComments.txt", 0, 1}, {"run.zmg", 0, 1},   {"markers.zmp", 0, 1},   {"genes.csv", 0, 1},
        {"classes.zmc", 0, 1}, {"tree.zmt", 0, 1},     {"notes.txt", 0, 1},     {"README", 0, 1},
        {"data.CSV", 0, 1},    {"zmcomments.txt", 0, 1}, {".hidden.zmg", 0, 0},
    };
    EXPECT_EQ(got, want) << "the FIFO is no member";
    EXPECT_EQ(e.visiblefiles, 10);
    EXPECT_EQ(e.visibledirectories, 2);
    // Includes the hidden "." and "..", unlike the 2 visible ones above.
    EXPECT_EQ(e.directoriesread, 4);
    EXPECT_EQ(e.readcount, 16);

    // Hidden members keep size and date 0; an empty file reads "0 B".
    for (const auto& m : e.members) {
        if (m->name == ".hidden.zmg") {
            EXPECT_EQ(m->size, 0);
        }
        if (m->name == "README") {
            EXPECT_EQ(m->size, 0);
            EXPECT_EQ(m->GetSizeText(), "0 B");
        }
    }

    const std::vector<std::string> trace = lines(log.text());
    ASSERT_GE(trace.size(), 7u);
    EXPECT_EQ(trace[0], "Exploring " + data.yeast);
    EXPECT_EQ(trace[1], "Directory OK");
    // One size request for each of the 10 visible files; hidden files and folders get none.
    const std::vector<std::string> sizes(trace.begin() + 2, trace.begin() + 2 + 10);
    for (const std::string& s : sizes) EXPECT_EQ(s.rfind("#128#Ask size for " + data.yeast, 0), 0u) << s;
    const size_t head = 2 + 10;
    // Two opening lines, 10 size requests, 4 summary lines and one line per member: 2 + 10 + 4 +
    // 15 = 31. This must be an ASSERT, since the indexing below depends on it.
    ASSERT_EQ(trace.size(), head + 4 + e.members.size());
    EXPECT_EQ(trace[head + 0], "#8388608#Max files 16");
    // Visible files first, then the total in parentheses, which adds .hidden.zmg.
    EXPECT_EQ(trace[head + 1], "#8388608#Files 10 (11)");
    EXPECT_EQ(trace[head + 2], "#8388608#Directories 2 (4)");
    EXPECT_EQ(trace[head + 3], "#8388608#-------------------");
    for (size_t i = 0; i < e.members.size(); ++i) {
        const DirMember& m = *e.members[i];
        const std::string n = std::to_string(i + 1);
        // Hidden is tested before directory, so "." and ".." are traced as Name lines. Numbering
        // starts at 1.
        const std::string want_line = !m.visible   ? "#255#" + n + " Name " + m.name
                                      : m.directory ? "#32768#" + n + " Directory " + m.name
                                                    : "#8388608#" + n + " File " + m.name;
        EXPECT_EQ(trace[head + 4 + i], want_line);
    }

    // GetFile and GetDirectory walk the member order.
    std::vector<std::string> files, folders;
    // The index counts visible files only, not positions in members, and the null returned past
    // the last one ends the loop.
    for (int32_t i = 0; DirMember* m = e.GetFile(i); ++i) files.push_back(m->name);
    for (int32_t i = 0; DirMember* m = e.GetDirectory(i); ++i) folders.push_back(m->name);
    EXPECT_EQ(files.size(), 10u);
    EXPECT_EQ(folders.size(), 2u);
    EXPECT_EQ(e.GetFile(-1), nullptr);
    EXPECT_EQ(e.GetFile(10), nullptr);
    EXPECT_EQ(e.GetFullPath(e.GetFile(0)), data.yeast + files[0]);
    EXPECT_EQ(e.GetFullPath(nullptr), "");
}

TEST(DirExplorer, EmptyMissingAndUnsentFolders) {
    recordinghost host;
    zm_model_test::tempfolder tmp;
    {
        KvString log;
        KvDirExplorer e(tmp.path(), &log);
        e.Explore();
        // An empty folder still has "." and "..", both kept as hidden members.
        EXPECT_EQ(e.maximum, 2);
        EXPECT_EQ(e.visiblefiles + e.visibledirectories, 0);
        EXPECT_EQ(e.members.size(), 2u);
        const std::string t = log.text();
        EXPECT_NE(t.find("#255#1 Name "), std::string::npos);
        EXPECT_NE(t.find("#255#2 Name "), std::string::npos);
    }
    {
        KvString log;
        KvDirExplorer e(tmp.path() + "/missing/", &log);
        e.Explore();
        EXPECT_EQ(std::string(log.text()),
                  "Exploring " + tmp.path() + "/missing/\n#255#Error directory non accessible\n"
                  "#255#Unable to open directory\n#8388608#Max files 0\n#8388608#Files 0 (0)\n"
                  "#8388608#Directories 0 (0)\n#8388608#-------------------\n");
        EXPECT_EQ(e.GetFile(0), nullptr);
        EXPECT_EQ(e.GetDirectory(0), nullptr);
    }
    {
        KvString log;
        KvDirExplorer e("", &log);
        // Explore() is not called here, so the message comes from the constructor.
        EXPECT_EQ(std::string(log.text()), "#255#Error no directory sent\n");
    }
}

TEST(DirExplorer, EntriesAddedAfterConstructionAreNotRead) {
    recordinghost host;
    zm_model_test::tempfolder tmp;
    tmp.write("a.csv", "1");
    KvDirExplorer e(tmp.path(), nullptr);
    tmp.write("b.csv", "2");
    tmp.write("c.csv", "3");
    e.Explore();
    EXPECT_EQ(e.maximum, 3);
    EXPECT_EQ(e.readcount, 3);
    // Three reads are allowed, but the system may return the new files among them, so neither the
    // names nor the exact member count can be fixed here.
    EXPECT_LE(e.members.size(), 3u);
    // A second Explore on the same object reads nothing.
    e.FreeMembers();
    e.Explore();
    EXPECT_EQ(e.members.size(), 0u);
}

TEST(DirMember, SizeDateAndExtensionTexts) {
    struct sizecase {
        int64_t size;
        const char* text;
    };
    // Units step by 1000, not 1024, and the unit is picked before rounding: 999999 stays in KB and
    // its 999.999 prints as 1000.0. MB is the largest unit, hence 3000.0 MB.
    for (const sizecase& c : std::vector<sizecase>{{0, "0 B"},
                                                   {999, "999 B"},
                                                   {1000, "1.0 KB"},
                                                   {999999, "1000.0 KB"},
                                                   {1000000, "1.0 MB"},
                                                   {3000000000LL, "3000.0 MB"}}) {
        DirMember m;
        m.size = c.size;
        EXPECT_EQ(m.GetSizeText(), c.text) << c.size;
    }
    DirMember d;
    // Months count from 0, so 2 is March. A month past 11 has no name and is printed as its
    // number.
    d.day = 5, d.month = 2, d.year = 2003;
    EXPECT_EQ(d.GetDateText(), "5 Mar 2003");
    d.month = 12;
    EXPECT_EQ(d.GetDateText(), "5 12 2003");
    // The extension is what follows the last dot: "a.b.zmg" gives "zmg", and a leading dot counts
    // too, so ".hidden" gives "hidden". A closing dot or no dot gives an empty text.
    for (auto [name, ext] : std::vector<std::pair<const char*, const char*>>{
             {"data.csv", "csv"}, {"a.b.zmg", "zmg"}, {"notes.", ""}, {"README", ""}, {".hidden", "hidden"}}) {
        DirMember m;
        m.name = name;
        EXPECT_EQ(m.GetExtension(), ext) << name;
    }
}

TEST(DirExplorer, DatesAreUtcAndLargeSparseFilesKeepTheirSize) {
    recordinghost host;
    zm_model_test::tempfolder tmp;
    const std::string late = tmp.write("late.csv", "x");
    // 2003-03-05 23:30:00 UTC: the 6th of March east of Greenwich.
    dataroot::settime(late, 1046907000);
    const std::string big = tmp.path() + "/big.csv";
    {
        FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Sets the length without writing data. 3000000000 is above 2147483647, so a size passing
        // through a signed 32-bit integer would come out wrong.
        ASSERT_EQ(ftruncate(fileno(f), 3000000000LL), 0);
        std::fclose(f);
    }
    // Tokyo is nine hours ahead of UTC, so in local time the file dates from 08:30 on the 6th. The
    // zone is process-wide and is unset again once the folder has been read.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    KvDirExplorer e(tmp.path(), nullptr);
    e.Explore();
    unsetenv("TZ");
    tzset();
    int found = 0;
    for (int32_t i = 0; DirMember* m = e.GetFile(i); ++i) {
        if (m->name == "late.csv") {
            EXPECT_EQ(m->GetDateText(), "5 Mar 2003");
            ++found;
        }
        if (m->name == "big.csv") {
            EXPECT_EQ(m->size, 3000000000LL);
            EXPECT_EQ(m->GetSizeText(), "3000.0 MB");
            ++found;
        }
    }
    // Without this count the test would pass even if neither file had been listed.
    EXPECT_EQ(found, 2);
}

TEST(CopyFiles, CopiesOnlyTheVisibleFilesOfAFolder) {
    recordinghost host;
    dataroot data;
    zm_model_test::tempfolder to;
    EXPECT_EQ(copydirfiles(to.path() + "/", data.yeast), 0);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(to.path())) names.insert(e.path().filename().string());
    // Left out are .hidden.zmg, the FIFO, the subfolder and the link to a folder.
    EXPECT_EQ(names, (std::set<std::string>{"ZMComments.txt", "run.zmg", "markers.zmp", "genes.csv", "classes.zmc",
                                            "tree.zmt", "notes.txt", "README", "data.CSV", "zmcomments.txt"}));
    EXPECT_EQ(readwhole(to.path() + "/run.zmg"), zm_explorer_test::notesproject);
    EXPECT_TRUE(host.messages.empty());

    // copyfile returns true on failure. The first call has no source, the second a good source but
    // no target folder, and each reports its own message.
    EXPECT_TRUE(copyfile(to.path() + "/x", data.yeast + "absent"));
    EXPECT_TRUE(copyfile(to.path() + "/nofolder/x", data.yeast + "genes.csv"));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], "Can't open " + data.yeast + "absent for reading.");
    EXPECT_EQ(host.messages[1], "Can't open " + to.path() + "/nofolder/x for writing.");
}

TEST(CopyFiles, AFailedWriteLeavesTheOldTargetAndNoPartialFile) {
    zm_model_test::tempfolder tmp;
    const std::string source = tmp.write("source.csv", std::string(200000, 'a'));
    const std::string target = tmp.write("target.csv", "old content");
    // The size limit applies to the whole process and an unprivileged one cannot raise its hard
    // limit again, so the copy runs in a child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises SIGXFSZ, which would end the child. When ignored, the write
        // returns an error that copyfile can handle. The source has 200000 bytes and the limit is
        // 100000, so the failure comes partway through.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // runner.
        _exit(copyfile(target, source) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the failure is reported";
    EXPECT_EQ(readwhole(target), "old content");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) ++files, (void)e;
    // Only source and target; a leftover temporary file would make it 3.
    EXPECT_EQ(files, 2u) << "no temporary file is left";
}

}  // namespace
