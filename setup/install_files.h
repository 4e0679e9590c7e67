// Copies and writes of the install routine.  Nothing is written in place:
// each file goes to a temporary file in its target folder first and is
// renamed over the target, so an interrupted install never leaves half a
// program, and a running program's file is replaced, not overwritten.
//
// Threads: plain functions.
#pragma once

#include <sys/types.h>

#include <string>

namespace pellisto {

// Creates the missing folders of the absolute `path` (makedirpath): 0 when
// the folder exists afterwards, else not 0.
int makefolders(const std::string& path);

// Writes `content` to `path` with `mode`; false on any failure (the old file
// stays).
bool writefilesafely(const std::string& path, const std::string& content, mode_t mode);

// Copies the file `source` to `target` with the source's permission bits.
// Empty on success, else what went wrong.
std::string copyfilesafely(const std::string& source, const std::string& target);

// Copies the folder `source` into `target` (made by the caller): its files
// and sub-folders, replacing what is there; symbolic links are copied as
// links.  Empty on success, else the first failure.
std::string copyfoldersafely(const std::string& source, const std::string& target);

}  // namespace pellisto
