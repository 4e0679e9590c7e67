// Line readers and small text routines.
//
// Every text file and text block the engine reads line by line goes through
// these readers.  They accept the line ends CR LF, LF, CR and LF CR alike: a
// line ends at CR or LF, and the other half of a CR LF or LF CR pair is
// consumed with it.  An empty line is an empty line under every convention
// (returned as the empty text), so a file reads the same whatever editor
// wrote it.  Lines whose first character is ';' are comments: `fgetline`,
// `fgetwholeline` and `sgetline` skip them.
//
// Threads: none of these routines holds shared state; `tenthstohms` formats
// into a buffer of the calling thread, so slave threads may call it.  A FILE
// or text cursor belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/core/kvstring.h"
#include "engine/core/messages.h"  // KV_PRINTF

// Reads the next line of `f` into `buf` (`size` bytes), without its line
// end.  Returns `buf`, or null at the end of the file (or when size is below
// 2; nothing is read then).  A line longer than size - 1 characters is cut:
// the buffer receives size - 1 characters and the next call returns the rest
// of the line.
char* fgetrawline(char* buf, size_t size, FILE* f);

// As `fgetrawline`, but skips lines that begin with ';'.
char* fgetline(char* buf, size_t size, FILE* f);

// Reads the next line that does not begin with ';' whole, whatever its
// length, into `line` (emptied first), without its line end.  Returns 1 for
// a line, 0 at the end of the file, -1 when storage ran out (the rest of the
// line is then left unread).  The section-file reader uses it so that a long
// value is never split into two lines.
int fgetwholeline(KvString& line, FILE* f);

// Copies the next line of the text at `*cursor` that does not begin with ';'
// into `buf` (`size` bytes, size at least 1; a longer line is cut and its
// rest dropped) and moves the cursor past the line and its line end.
// Returns `buf`, or null when the text ends before such a line (the cursor
// then rests on the terminating zero).
char* sgetline(char* buf, size_t size, const char** cursor);
inline char* sgetline(char* buf, size_t size, char** cursor) {
    const char* c = *cursor;
    char* r = sgetline(buf, size, &c);
    *cursor = const_cast<char*>(c);
    return r;
}

// Formats at `*cursor` and moves the cursor past the output, which is
// zero-terminated.  `limit` is one past the last byte of the buffer the
// cursor runs in: output that would reach it is cut so that the terminator
// still fits (the cursor then rests on it, at limit - 1).  Returns the number
// of characters stored; nothing is written when the cursor is at or past the
// limit.
int32_t cursorprintf(char** cursor, const char* limit, const char* fmt, ...) KV_PRINTF(3, 4);

// A duration in tenths of a second as "hh:mm:ss.t" ("%02lu:%02lu:%02lu.%lu":
// hours, minutes, seconds, tenths; hours may run past two digits).  The text
// lies in a buffer of the calling thread that its next call overwrites.
const char* tenthstohms(uint64_t tenths);
