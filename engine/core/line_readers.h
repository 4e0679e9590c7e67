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
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/core/messages.h"  // KV_PRINTF

// Reads the next line of `f` into `buf` (`size` bytes), without its line
// end.  Returns `buf`, or null at the end of the file (or when size is below
// 2; nothing is read then).  A line longer than size - 1 characters is cut:
// the buffer receives size - 1 characters and the next call returns the rest
// of the line.
char* fgetrawline(char* buf, size_t size, FILE* f);

// As `fgetrawline`, but skips lines that begin with ';' (a comment longer
// than the buffer is skipped whole).
char* fgetline(char* buf, size_t size, FILE* f);

// Results of `fgetwholeline`.
enum wholelineresult : int {
    wholelineok = 1,         // a line
    wholelineend = 0,        // end of the file
    wholelinenomemory = -1,  // storage ran out; the rest of the line is left unread
    wholelinetoolong = -2,   // the line runs past kv_maxlinelength; reading stops within it
    wholelinedamaged = 2,    // the line holds a NUL character (read to its end)
};

// The longest line `fgetwholeline` takes.  An input without line ends (a
// device, a damaged file) stops here instead of growing without end.
constexpr size_t kv_maxlinelength = size_t(64) << 20;

// Reads the next line that does not begin with ';' whole, whatever its
// length, into `line` (emptied first), without its line end.  The section-
// file reader and the dataset readers use it so that a long value is never
// split into two lines.  A line holding a NUL character is damaged: it is
// read to its end, `line` keeps only the text before the first NUL and the
// result says so; the text behind the NUL is never joined to it.  A comment
// line is skipped whole, damaged or not.
int fgetwholeline(KvString& line, FILE* f);

// Reads whole lines of a file as `fgetwholeline` does (same results, same
// lines), through a buffer of its own filled a block at a time: for reading
// a large file to its end, where a character at a time costs more than the
// rest of the work.  It reads ahead of the line it returns, so the file
// is read only through it from its first call on.
class blocklinereader {
public:
    explicit blocklinereader(FILE* f, size_t blocksize = size_t(1) << 20);
    int next(std::string& line);

private:
    bool refill();
    FILE* f_;
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
};

// What went wrong for a result of `fgetwholeline` below 0 or equal to
// wholelinedamaged ("" for the others), for messages that name the file.
const char* wholelinefault(int result);

// Says in the log that reading `path` stopped at such a line (nothing for
// the other results).
void reportlinefault(int result, const char* path);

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
