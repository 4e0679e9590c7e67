#include "engine/core/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

replacingfile::~replacingfile() { abandon(); }

bool replacingfile::open(const char* path) {
    abandon();
    if (!path || !*path) return false;
    target_ = path;
    temp_ = target_ + ".XXXXXX";
    const int fd = mkstemp(temp_.data());
    if (fd < 0) {
        temp_.clear();
        return false;
    }
    struct stat st {};
    if (stat(path, &st) == 0) fchmod(fd, st.st_mode & 07777);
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
