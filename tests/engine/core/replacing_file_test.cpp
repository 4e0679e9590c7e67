// Saving through a temporary file beside the target: the content replaces
// the old file only when complete, and the saved file's permissions are
// those of any other file of the user: a new file 0666 less the umask, a
// replaced file its old mode.  A link saves into the file it names; a file
// the user may not write is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/replacing_file.h"

namespace {

namespace fs = std::filesystem;

class tempdir {
public:
    tempdir() {
        std::string pattern = (fs::temp_directory_path() / "zm_replacing_XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~tempdir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

// Sets the process umask for one scope.
class umaskscope {
public:
    explicit umaskscope(mode_t mask) : old(::umask(mask)) {}
    ~umaskscope() { ::umask(old); }

private:
    mode_t old;
};

mode_t modeof(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

std::string contentof(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ReplacingFile, SavedFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
    const struct {
        mode_t umask;
        int oldmode;  // -1: no file there before
        mode_t expected;
    } cases[] = {
        {022, -1, 0644},    {002, -1, 0664},    {077, -1, 0600},
        {022, 0664, 0664},  {002, 0640, 0640},  {022, 0600, 0600},  {002, 0755, 0755},
    };
    for (const auto& c : cases) {
        tempdir dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string target = dir.path + "/result.txt";
        if (c.oldmode >= 0) {
            std::ofstream(target) << "old";
            ASSERT_EQ(::chmod(target.c_str(), mode_t(c.oldmode)), 0);
        }
        umaskscope mask(c.umask);
        ASSERT_TRUE(replacefilecontent(target.c_str(), "new", 3));
        EXPECT_EQ(modeof(target), c.expected) << "umask " << std::oct << c.umask << " old " << c.oldmode;
        EXPECT_EQ(contentof(target), "new");
        // Nothing but the target is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    }
}

TEST(ReplacingFile, AnAbandonedSaveLeavesTheOldFileAndNoTemporaryFile) {
    tempdir dir;
    const std::string target = dir.path + "/kept.txt";
    std::ofstream(target) << "old";
    {
        replacingfile f;
        ASSERT_TRUE(f.open(target.c_str()));
        EXPECT_TRUE(f.write(std::string("half")));
        // Destroyed without commit.
    }
    EXPECT_EQ(contentof(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    // A folder that does not exist gives no file and no success.
    replacingfile g;
    EXPECT_FALSE(g.open((dir.path + "/missing/x.txt").c_str()));
    EXPECT_FALSE(g.commit());
}

// What a save through each kind of path does: which file gets the content,
// what stays, and what is left in the folders (no temporary file ever).
TEST(ReplacingFile, LinksAreFollowedAndFilesTheUserMayNotWriteAreRefused) {
    const struct {
        const char* what;
        // Prepares `dir` (with sub-folders a/ and b/); returns the path saved to.
        std::string (*prepare)(const std::string& dir);
        bool saved;
        const char* file;     // the file that must hold "new" (saved) or keep "old"
        const char* link;     // a path that must still be a symbolic link, or ""
        int error;            // errno of a refusal
    } cases[] = {
        {"a new file", [](const std::string& d) { return d + "/a/x.csv"; }, true, "a/x.csv", "", 0},
        {"a relative link",
         [](const std::string& d) {
             std::ofstream(d + "/a/real.csv") << "old";
             fs::create_symlink("real.csv", d + "/a/link.csv");
             return d + "/a/link.csv";
         },
         true, "a/real.csv", "a/link.csv", 0},
        {"a link into another folder",
         [](const std::string& d) {
             std::ofstream(d + "/b/real.csv") << "old";
             fs::create_symlink(d + "/b/real.csv", d + "/a/link.csv");
             return d + "/a/link.csv";
         },
         true, "b/real.csv", "a/link.csv", 0},
        {"a chain of links, one relative to its own folder",
         [](const std::string& d) {
             std::ofstream(d + "/b/real.csv") << "old";
             fs::create_symlink("../b/real.csv", d + "/a/second.csv");
             fs::create_symlink(d + "/a/second.csv", d + "/a/first.csv");
             return d + "/a/first.csv";
         },
         true, "b/real.csv", "a/first.csv", 0},
        {"a link to a file not made yet",
         [](const std::string& d) {
             fs::create_symlink("../b/new.csv", d + "/a/link.csv");
             return d + "/a/link.csv";
         },
         true, "b/new.csv", "a/link.csv", 0},
        {"a loop of links",
         [](const std::string& d) {
             fs::create_symlink("two", d + "/a/one");
             fs::create_symlink("one", d + "/a/two");
             return d + "/a/one";
         },
         false, "", "a/one", ELOOP},
        {"a file of mode 0444",
         [](const std::string& d) {
             std::ofstream(d + "/a/kept.csv") << "old";
             fs::permissions(d + "/a/kept.csv", fs::perms(0444));
             return d + "/a/kept.csv";
         },
         false, "a/kept.csv", "", EACCES},
        {"a link to a file of mode 0444",
         [](const std::string& d) {
             std::ofstream(d + "/b/kept.csv") << "old";
             fs::permissions(d + "/b/kept.csv", fs::perms(0444));
             fs::create_symlink(d + "/b/kept.csv", d + "/a/link.csv");
             return d + "/a/link.csv";
         },
         false, "b/kept.csv", "a/link.csv", EACCES},
        {"a folder", [](const std::string& d) { return d + "/b"; }, false, "", "", EISDIR},
        {"a name of 243 bytes", [](const std::string& d) { return d + "/a/" + std::string(243, 'n'); }, true,
         nullptr, "", 0},
        {"a name of 255 bytes", [](const std::string& d) { return d + "/a/" + std::string(255, 'm'); }, true,
         nullptr, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tempdir dir;
        ASSERT_FALSE(dir.path.empty());
        fs::create_directory(dir.path + "/a");
        fs::create_directory(dir.path + "/b");
        const std::string path = c.prepare(dir.path);
        const auto before = [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::recursive_directory_iterator(dir.path)) names.push_back(e.path().string());
            std::sort(names.begin(), names.end());
            return names;
        }();
        errno = 0;
        replacingfile f;
        const bool opened = f.open(path.c_str());
        EXPECT_EQ(opened, c.saved);
        if (!opened) {
            EXPECT_EQ(errno, c.error);
        }
        f.write(std::string("new"));
        EXPECT_EQ(f.commit(), c.saved);
        // The long names: the file under its own full name.
        const std::string file = c.file ? dir.path + "/" + c.file : path;
        if (!c.file || *c.file) {
            EXPECT_EQ(contentof(file), c.saved ? "new" : "old");
        }
        if (*c.link) {
            EXPECT_TRUE(fs::is_symlink(dir.path + "/" + c.link));
        }
        std::vector<std::string> after;
        for (const auto& e : fs::recursive_directory_iterator(dir.path)) after.push_back(e.path().string());
        std::sort(after.begin(), after.end());
        std::vector<std::string> expected = before;
        if (c.saved && std::find(before.begin(), before.end(), file) == before.end()) {
            expected.push_back(file);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(after, expected);
        if (!c.saved && *c.file) {
            EXPECT_EQ(modeof(file), mode_t(0444));
        }
    }
}

}  // namespace
