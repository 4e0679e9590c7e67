#include "engine/model/chip_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

#include "engine/model/chipinstance.h"
#include "engine/model/run_settings.h"

extern char** environ;

namespace {

bool nopreferences(bool) { return false; }
void nothing() {}
// Without stored preferences the preferences' own default of 5 clusters
// holds.
int32_t defaultclusters() { return 5; }
uint8_t norows() { return 0; }
bool goon() { return true; }

bool confirmcurrent(chipinstance*, int32_t, int32_t, const char*, uint8_t, uint8_t, std::string* clusters,
                    uint8_t* noise) {
    char text[16];
    // The dialog offers the run's number of clusters, or the preferences'
    // when none is set yet.
    uint32_t k = runsettings.nbrclusters;
    if (k == 0 && chipservices.preferredclusters() > 0) k = static_cast<uint32_t>(chipservices.preferredclusters());
    std::snprintf(text, sizeof text, "%u", k);
    if (clusters) *clusters = text;
    if (noise) *noise = gmixnoisemode;
    return true;
}

intptr_t noaddon() { return 0; }

// The file manager gets the folder as its one argument; a detached thread
// reaps the child so that no zombie stays behind.
int32_t xdgopen(const char* path) {
    char prog[] = "xdg-open";
    std::string arg = path ? path : "";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int rc = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

void nobackground(int32_t, int32_t, int32_t) {}
bool nonames(population*) { return false; }
std::vector<groupaverage> nogroups(population*) { return {}; }
bool noproject(chipinstance*, const char*) { return false; }
void noprepared(chipinstance*, int32_t) {}

constexpr chipservicestable defaults{
    nopreferences, nothing,      defaultclusters, norows,   nothing, goon,      confirmcurrent, noaddon,
    xdgopen,       nobackground, nonames,    nogroups, nothing, noproject, noprepared,
};

}  // namespace

chipservicestable chipservices = defaults;

void resetchipservices() { chipservices = defaults; }
