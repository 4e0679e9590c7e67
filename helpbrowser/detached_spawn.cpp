/*
 * Starts a program and returns its process id at once, while a background thread collects the exit
 * status; opening an address is the same call with a fixed program.
 */
#include "helpbrowser/detached_spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace helpproto {

pid_t spawndetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    // The id is captured by value because this thread can outlive the call.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return pid;
}

bool openoutside(const std::string& address) { return spawndetached({"xdg-open", address}) > 0; }

}  // namespace helpproto
