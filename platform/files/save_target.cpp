#include "platform/files/save_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat::files {

namespace {

// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int kmaxlinks = 40;

// The content of the symbolic link at `path`; false when it cannot be read.
bool readlinktext(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        if (buffer.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string savetarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kmaxlinks; ++hop) {
        struct stat st {};
        // Not there (or not reachable): the save itself says what is wrong.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string next;
        if (!readlinktext(current, next)) return {};
        if (next.empty()) {
            errno = ENOENT;
            return {};
        }
        if (next.front() != '/') {
            // A relative link is relative to the folder that holds it.
            const size_t slash = current.rfind('/');
            if (slash != std::string::npos) next = current.substr(0, slash + 1) + next;
        }
        current = std::move(next);
    }
    errno = ELOOP;
    return {};
}

bool mayreplace(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // The effective user's rights, access control lists and read-only file
    // systems included.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    // The superuser passes every permission check; a file nobody may write
    // is still one the user meant to keep.
    if (::geteuid() == 0 && (st.st_mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

std::string tempbeside(const std::string& target, const std::string& suffix) {
    const size_t slash = target.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(start);
    const size_t room = suffix.size() < NAME_MAX ? NAME_MAX - suffix.size() : 0;
    if (name.size() > room) name.resize(room);
    return target.substr(0, start) + name + suffix;
}

}  // namespace plat::files
