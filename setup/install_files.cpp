/*
 * Writes and copies files through a temporary sibling that is renamed over the target once its
 * content, mode and close have succeeded. Both file writers open that sibling, fill it with the
 * loop that handles short writes, and leave the ending to one commit step, which removes it on
 * failure. The folder copy walks a tree and uses the file copy for its regular files, stopping at
 * the first error.
 */
#include "setup/install_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/explorer/make_dir_path.h"

namespace pellisto {
namespace fs = std::filesystem;
namespace {

// A temporary file beside `path`, opened for writing; -1 on failure.
int opentemporary(const std::string& path, std::string& temp) {
    // The sibling lies in the target's folder, so the later rename stays within one file system.
    // mkstemp needs the six X at the end and replaces them in `temp`.
    temp = path + ".pellisto-XXXXXX";
    return mkstemp(temp.data());
}

bool writeall(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Finishes a temporary file: mode, close, rename over `path`.
bool commit(int fd, const std::string& temp, const std::string& path, mode_t mode, bool ok) {
    // mkstemp creates the file as 0600, so the wanted mode is set here, unaffected by the umask.
    ok = ok && fchmod(fd, mode) == 0;
    // close stands left of && so that the descriptor is released even after an earlier failure.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

}  // namespace

int makefolders(const std::string& path) {
    std::string p = path;
    return makedirpath(p.data());
}

bool writefilesafely(const std::string& path, const std::string& content, mode_t mode) {
    std::string temp;
    const int fd = opentemporary(path, temp);
    if (fd < 0) return false;
    return commit(fd, temp, path, mode, writeall(fd, content.data(), content.size()));
}

std::string copyfilesafely(const std::string& source, const std::string& target) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return source + ": " + std::strerror(errno);
    // The open descriptor is examined, not the path, so the type and mode belong to the very file
    // being read.
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return source + ": not a file";
    }
    std::string temp;
    const int out = opentemporary(target, temp);
    if (out < 0) {
        const std::string why = target + ": " + std::strerror(errno);
        close(in);
        return why;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    std::string why;
    for (;;) {
        const ssize_t r = read(in, buf.data(), buf.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ok = false;
            why = source + ": " + std::strerror(errno);
            break;
        }
        if (r == 0) break;
        if (!writeall(out, buf.data(), static_cast<size_t>(r))) {
            ok = false;
            why = target + ": " + std::strerror(errno);
            break;
        }
    }
    close(in);
    // The mask drops the file type bits and keeps the permissions.
    if (!commit(out, temp, target, st.st_mode & 07777, ok)) return why.empty() ? target + ": " + std::strerror(errno) : why;
    return {};
}

std::string copyfoldersafely(const std::string& source, const std::string& target) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(source, ec))) return source + ": not a folder";
    // A folder comes before its entries, so its copy exists when they arrive; links to folders are
    // not entered.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(source);
        const fs::path to = fs::path(target) / rel;
        const fs::file_status s = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(s)) {
            fs::create_directories(to, ec);
            if (ec) return to.string() + ": " + ec.message();
        } else if (fs::is_symlink(s)) {
            const fs::path link = fs::read_symlink(it->path(), ec);
            if (ec) break;
            // create_symlink fails on an existing name, so the old entry goes first.
            fs::remove(to, ec);
            fs::create_symlink(link, to, ec);
            if (ec) return to.string() + ": " + ec.message();
        } else if (fs::is_regular_file(s)) {
            const std::string why = copyfilesafely(it->path().string(), to.string());
            if (!why.empty()) return why;
        }
    }
    if (ec) return source + ": " + ec.message();
    return {};
}

}  // namespace pellisto
