#include "engine/core/replacing_file.h"

#include "platform/files/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace {

// Creates a new file of a random name beside `target` (in its folder, the
// name within the name limit) and returns its descriptor (-1 when it
// cannot).  Mode 0666 as for any file a program
// makes, so that the umask (or the folder's default ACL) decides what the
// saved file allows, as it does for the user's other files; mkstemp would
// make every saved file private.
int createbeside(const std::string& target, std::string& temp) {
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x%04x", random(), random() & 0xFFFFu);
        temp = plat::files::tempbeside(target, suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

replacingfile::~replacingfile() { abandon(); }

bool replacingfile::open(const char* path) {
    abandon();
    if (!path || !*path) return false;
    // Through a link the file it names is replaced, and the link stays; a
    // file the user may not write is refused before anything is made.
    target_ = plat::files::savetarget(path);
    if (target_.empty() || !plat::files::mayreplace(target_)) {
        target_.clear();
        return false;
    }
    const int fd = createbeside(target_, temp_);
    if (fd < 0) {
        temp_.clear();
        return false;
    }
    // A replaced file keeps its permission bits.
    struct stat st {};
    if (stat(target_.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    failed_ = false;
    return true;
}

bool replacingfile::write(const void* data, size_t n) {
    if (!file_) return false;
    if (n && std::fwrite(data, 1, n, file_) != n) failed_ = true;
    return !failed_;
}

bool replacingfile::commit() {
    if (!file_) return false;
    bool ok = !failed_ && !std::ferror(file_);
    ok = std::fflush(file_) == 0 && ok;
    ok = fsync(fileno(file_)) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void replacingfile::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

bool replacefilecontent(const char* path, const void* data, size_t n) {
    replacingfile f;
    if (!f.open(path)) return false;
    f.write(data, n);
    return f.commit();
}
