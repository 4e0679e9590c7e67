/*
 * Finds the base folder from the environment or the user database, appends the program's own
 * subfolder and creates what is missing. An empty string means failure at each stage and is passed
 * up, so a caller needs one test.
 */
#include "engine/core/config_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

std::string absoluteenv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    return v;
}

std::string homefolder() {
    std::string home = absoluteenv("HOME");
    if (!home.empty()) return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so `found` is tested too; pw_dir
    // points into `buf` and is copied on return.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

bool makefolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    // Parents come first: with only /home/u present, .config is made, then zelmarinth.
    if (slash != std::string::npos && slash > 0 && !makefolders(path.substr(0, slash))) return false;
    if (mkdir(path.c_str(), 0700) == 0) return true;
    // Another thread or process may have made the folder since the first stat.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string userconfigfolder() {
    std::string base = absoluteenv("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = homefolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/zelmarinth";
    if (!makefolders(folder)) return {};
    return folder;
}
