#include "engine/explorer/make_dir_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct MakeDirPath : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zmmkdirXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs makedirpath on a writable copy and checks the text comes back whole.
    int run(const std::string& path) {
        std::string text = path;
        int result = makedirpath(text.data());
        EXPECT_EQ(text, path);
        return result;
    }
    static int separators(const std::string& s) {
        int n = 0;
        for (char c : s) n += c == '/';
        return n;
    }
};

TEST_F(MakeDirPath, CreatesEveryMissingFolder) {
    const std::string withslash = (dir / "a/b/c/").string();
    EXPECT_EQ(run(withslash), 0);
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));

    const std::string noslash = (dir / "a/b/d").string();
    EXPECT_EQ(run(noslash), 0);
    EXPECT_TRUE(fs::is_directory(dir / "a/b/d"));

    // Present folders, a doubled separator and the root alone are fine.
    EXPECT_EQ(run(withslash), 0);
    EXPECT_EQ(run((dir / "a").string() + "//e/"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "a/e"));
    EXPECT_EQ(run("/"), 0);
}

TEST_F(MakeDirPath, RelativeOrMissingPathDoesNothing) {
    char empty[] = "";
    EXPECT_EQ(makedirpath(nullptr), 1);
    EXPECT_EQ(makedirpath(empty), 1);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(run("rel/sub/"), 1);
    EXPECT_EQ(run("./rel"), 1);
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(dir / "rel"));
}

TEST_F(MakeDirPath, FailureCountsTheSeparatorsOfTheFailingPrefix) {
    // A file where a folder should be: the prefix ending at the file fails.
    std::ofstream(dir / "file") << "x";
    const std::string path = (dir / "file/sub/").string();
    EXPECT_EQ(run(path), -separators((dir / "file").string()));
    EXPECT_FALSE(fs::exists(dir / "file/sub"));

    // The whole path, when it alone cannot be made, counts all its separators.
    const std::string whole = (dir / "file").string();
    EXPECT_EQ(run(whole + "/"), -separators(whole));
    EXPECT_EQ(run(whole), -separators(whole));
}

TEST_F(MakeDirPath, KeepsWhatItMadeBeforeAFailure) {
    // A name longer than any file system takes fails below a folder just made.
    const std::string made = (dir / "made").string();
    const std::string failing = made + "/" + std::string(300, 'n');
    EXPECT_EQ(run(failing + "/deeper/"), -separators(failing));
    EXPECT_TRUE(fs::is_directory(dir / "made"));
}

}  // namespace
