// openinputfile: the one way the engine opens a file it reads.
//
// Only a regular file is opened.  A FIFO, a socket, a device (such as an
// endless random source) or a folder is refused before anything is read --
// the open itself never waits for a writer -- so no reader can hang on an
// input that never ends.  A regular file has a size, which bounds every
// reader's loop.
//
// Threads: any thread; nothing shared.
#pragma once

#include <cstdio>

// The file at `path`, opened for reading in binary mode, or null: when it
// cannot be opened (errno as set by the system) or is no regular file
// (errno EINVAL, and "<path> is not a regular file: not read." written to
// the text log in red).  A null path gives null.  The caller closes the
// stream with fclose.
FILE* openinputfile(const char* path);
