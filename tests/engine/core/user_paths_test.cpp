/*
 * Checks where the per-user data, config and temporary folders are placed, that they are made, and
 * with which access rights. Each test gets a fresh temporary folder and points the environment
 * variables into it, so the real home folder is not used for the redirected paths. The variables
 * belong to the whole process, so envvar puts them back when its scope ends.
 */
#include "engine/core/user_paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Sets an environment variable for the scope and restores it afterwards.
struct envvar {
    std::string name, old;
    bool had = false;
    envvar(const char* n, const char* value) : name(n) {
        // The value is copied because the setenv below may invalidate the pointer that getenv
        // gave.
        if (const char* v = std::getenv(n)) had = true, old = v;
        if (value)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~envvar() {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

struct UserPaths : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so afterwards the string holds the name of the folder
        // made.
        std::string pattern = (std::filesystem::temp_directory_path() / "zmpathsXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(UserPaths, DataFolderFollowsXdgAndFallsBackToHome) {
    {
        // The slash at the end of the value must not show up doubled in the result.
        envvar xdg("XDG_DATA_HOME", (dir / "xdg/").c_str());
        EXPECT_EQ(userdatafolder(), (dir / "xdg" / "zelmarinth").string());
        EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg" / "zelmarinth"));
    }
    // Unset, empty and relative values all count as no setting, and the folder under HOME is
    // taken.
    for (const char* xdgvalue : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        SCOPED_TRACE(xdgvalue ? xdgvalue : "<unset>");
        envvar xdg("XDG_DATA_HOME", xdgvalue);
        envvar home("HOME", dir.c_str());
        EXPECT_EQ(userdatafolder(), (dir / ".local/share/zelmarinth").string());
    }
    struct stat st {};
    ASSERT_EQ(stat((dir / ".local").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(UserPaths, ConfigFolderFollowsItsOwnVariable) {
    envvar data("XDG_DATA_HOME", (dir / "data").c_str());
    envvar config("XDG_CONFIG_HOME", (dir / "config").c_str());
    EXPECT_EQ(userconfigfolder(), (dir / "config" / "zelmarinth").string());
    // This second guard on the variable is destroyed before the first, so the value set above
    // comes back first and then the original one.
    envvar unset("XDG_CONFIG_HOME", nullptr);
    envvar home("HOME", dir.c_str());
    EXPECT_EQ(userconfigfolder(), (dir / ".config/zelmarinth").string());
}

TEST_F(UserPaths, DataFolderThatCannotBeMadeIsEmpty) {
    { std::ofstream(dir / "file") << "x"; }
    // A plain file stands where the parent folder should be, so nothing can be made beneath it.
    envvar xdg("XDG_DATA_HOME", (dir / "file").c_str());
    EXPECT_EQ(userdatafolder(), "");
}

TEST_F(UserPaths, PrivateTempFolderIsMadeOnceAndPrivate) {
    const std::string t = privatetempfolder();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(privatetempfolder(), t);
    struct stat st {};
    ASSERT_EQ(stat(t.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
