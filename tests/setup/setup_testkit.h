// Shared by the setup tests: a temporary folder, a setup medium made by
// `cmake --install` of this build, programs run without a shell, and the
// user's folders pointed into the temporary folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace setuptest {

namespace fs = std::filesystem;

struct tempfolder {
    fs::path path;
    tempfolder() {
        std::string t = (fs::temp_directory_path() / "zm_setup_XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~tempfolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

// Runs a program (no shell); its output goes to `log` when given.  Returns
// its exit status, -1 when it did not start or end normally.
inline int run(std::vector<std::string> argv, const std::string& log = "/dev/null") {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The build's install tree under `prefix`.
inline bool makemedium(const std::string& prefix) {
    return run({ZM_CMAKE, "--install", ZM_BUILD_DIR, "--prefix", prefix}) == 0;
}

// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME inside `root`.
inline void userfolders(const std::string& root) {
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/config").c_str(), 1);
    fs::create_directories(root + "/home/config");
}

inline std::string readwhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace setuptest
