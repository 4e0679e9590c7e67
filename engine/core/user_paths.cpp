#include "engine/core/user_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// An XDG-style variable: set, non-empty and absolute, else empty.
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
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// mkdir -p with mode 0700 for every part it makes; true when `path` is a
// folder afterwards.
bool makefolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makefolders(path.substr(0, slash))) return false;
    if (mkdir(path.c_str(), 0700) == 0) return true;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Owns the private temporary folder and removes it at normal process end;
// a fatal end removes it through `removeprivatetempfolder`.  `made` is set
// once `path` is final, so that a fatal end on another thread reads it
// safely.
struct tempfolder {
    std::once_flag once;
    std::string path;
    std::atomic<bool> made{false};
    ~tempfolder() { remove(); }
    void remove() {
        if (!made.load(std::memory_order_acquire) || path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

tempfolder& thetempfolder() {
    static tempfolder t;
    return t;
}

// $<variable>/zelmarinth, or ~/<fallback>/zelmarinth, made when missing.
std::string xdgfolder(const char* variable, const char* fallback) {
    std::string base = absoluteenv(variable);
    if (base.empty()) {
        const std::string home = homefolder();
        if (home.empty()) return {};
        base = home + fallback;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = base + "/zelmarinth";
    if (!makefolders(folder)) return {};
    return folder;
}

}  // namespace

std::string userdatafolder() { return xdgfolder("XDG_DATA_HOME", "/.local/share"); }

std::string userconfigfolder() { return xdgfolder("XDG_CONFIG_HOME", "/.config"); }

std::string privatetempfolder() {
    tempfolder& t = thetempfolder();
    std::call_once(t.once, [&t] {
        std::string base = absoluteenv("TMPDIR");
        if (base.empty()) base = "/tmp";
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        std::string pattern = base + "/zelmarinth-XXXXXX";
        if (mkdtemp(pattern.data())) t.path = pattern;
        t.made.store(true, std::memory_order_release);
    });
    return t.path;
}

void removeprivatetempfolder() { thetempfolder().remove(); }
