// Saving through a temporary file beside the target: the content replaces
// the old file only when complete, and the saved file's permissions are
// those of any other file of the user: a new file 0666 less the umask, a
// replaced file its old mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
