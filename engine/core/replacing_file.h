// Saving a file without destroying what was there: the new content goes to
// a temporary file in the same folder, every write is checked, and only a
// complete file is renamed over the target.  A failed save leaves the old
// file (or no file) exactly as it was.  A file that existed keeps its
// permission bits; a new one gets 0666 less the umask, as every other file
// of the user.  Through a symbolic link the file the link names is replaced
// (the link stays a link); an existing file the user may not write is
// refused (`open` false, errno EACCES or EROFS) and stays as it was
// (platform/files/save_target.h holds the rule every writer shares).
//
// Threads: an object belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class replacingfile {
public:
    replacingfile() = default;
    // Abandons the temporary file unless `commit` succeeded.
    ~replacingfile();
    replacingfile(const replacingfile&) = delete;
    replacingfile& operator=(const replacingfile&) = delete;

    // Creates the temporary file beside the file `path` names; false (errno
    // saying why) when it cannot or may not.
    bool open(const char* path);
    // The temporary file's stream (null when not open).
    FILE* file() const { return file_; }
    // Writes n bytes / a text; a failure is remembered for `commit`.
    bool write(const void* data, size_t n);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes, closes and renames over the target; false (target untouched)
    // when any write, the close or the rename failed.
    bool commit();
    // Removes the temporary file; the target stays as it was.
    void abandon();

private:
    FILE* file_ = nullptr;
    std::string target_;
    std::string temp_;
    bool failed_ = false;
};

// Replaces the content of `path` with n bytes of `data` the same way; false
// when it could not.
bool replacefilecontent(const char* path, const void* data, size_t n);
