// Tagged section file: the engine's one text format for structured files
// (projects, experiment tree, preferences, annotation mapping, explorer
// comments, filters, add-on files).
//
// Format, one item per line, 8-bit text:
//   <Name>                   section start, in column 1
//   key=value                key line; the value runs to the end of the line
//     <array Name size=N>    array start (two blanks), N items follow
//   0=value ... N-1=value    item lines, numbered 0..N-1, no indentation
//     </array Name>          array end (two blanks)
//   </Name>                  section end
// A section may also hold free text, and one section text may be embedded
// in another file of sections.  Lines beginning with ';' are comments that
// readers never see.  There is no escaping: a value holds no line break.
// Names are case-sensitive.
//
// Line ends: the writers end every line with CR LF (the files' form on disk,
// kept so that files move between installations); the readers accept CR LF,
// LF, CR and LF CR.  Files are plain `FILE*` streams opened by the caller in
// binary mode; writers append to the caller's stream at its position.
//
// Section text: the `KvString` filled by `secread`/`secreadnext`: the lines
// of the section as read (leading blanks kept, line ends removed), each
// followed by one line feed.  Lines are read whole, whatever their length.
//
// Lookups (`secgetkey`, `secgetarraysize`, `secfirstarrayitem`,
// `secindexarrays`, `secgetarrayitem`) match only at the start of a line,
// after optional blanks (spaces, tabs): a value that contains "size=" or
// "7=" is never taken for a key or an item, and a key is never found as the
// tail of a longer key.  Pointers they return point into the section text
// and are valid while that `KvString` is not appended to, cleared or
// destroyed.
//
// Threads: no shared state.  The writers' scratch and the result area of
// `secgetarrayitem` belong to the calling thread.  A FILE, a section text,
// an index and a cache belong to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"
#include "engine/core/messages.h"  // KV_PRINTF

// ---------------------------------------------------------------- writers
// Each returns 0 when the line was handed to the stream, 1 when the write
// failed (or the file or a name is null).  Errors that show only when the
// stream is flushed or closed are the caller's to check (fflush/fclose).
// Names and values must not contain line breaks.

int32_t secwritebegin(FILE* f, const char* name);                // "<name>"
int32_t secwriteend(FILE* f, const char* name);                  // "</name>"
// "key=value" with the value printf-formatted (no length limit).
int32_t secwritekey(FILE* f, const char* key, const char* fmt, ...) KV_PRINTF(3, 4);
int32_t secwritearraybegin(FILE* f, const char* name, int32_t count);  // "  <array name size=count>"
int32_t secwritearrayend(FILE* f, const char* name);             // "  </array name>"
int32_t secwriteitem(FILE* f, int32_t i, const char* value);     // "i=value"
int32_t secwriteitemf(FILE* f, int32_t i, const char* fmt, ...) KV_PRINTF(3, 4);

// ---------------------------------------------------------------- readers

// Reads the section `name` into `text` (emptied first).  Without `cont` the
// search starts at the start of the file; with it, at the present position
// (right after the section read last), so consecutive sections are read in
// order without rewinding.  The start line is the first line that, after
// leading blanks, begins with "<name>" (text behind the tag is ignored); the
// end line likewise begins with "</name>" and is not collected.
// Returns 0 when the section was found whole, 1 otherwise: with `report`,
// "Can't find start of section %s" or "Can't find end of section %s" is shown
// (`showmsg`); a missing end leaves everything after the start line in
// `text`.  When storage runs out, "Out of core in reading section %s" is
// shown whatever `report` says, and 1 returned.
int32_t secread(FILE* f, const char* name, KvString& text, bool report, bool cont);

// As `secread`, but the start line must be the next line read (after the
// rewind, or at the present position with `cont`): another first line gives
// 1 without a message ("Can't find start of section %s" only when no line
// could be read at all).  The end line and its line feed are collected too,
// so the text ends with "</name>\n".
int32_t secreadnext(FILE* f, const char* name, KvString& text, bool report, bool cont);

// The value of the first line "key=..." of the section text: a pointer just
// behind the equals sign, not cut at the line end (convert with strtol/strtod,
// which stop at the line feed, or copy up to the first CR, LF or zero).
// Null when missing.
const char* secgetkey(const char* key, const KvString& text);

// The item count of the array's start line; -1 when the array is missing or
// its count is not a number from 0 to 2^31 - 1.
int32_t secgetarraysize(const char* name, const KvString& text);

// The start of the array's first item line (the line behind the start line
// when it is an item line "digits=..."); null when the array is missing or
// empty.
const char* secfirstarrayitem(const char* name, const KvString& text);

// Index of the arrays of one section text (owned by the caller; start with a
// default-constructed one).  `position` is the start of the array's start line.
struct secindexentry {
    std::string name;
    const char* position = nullptr;
};
struct secindextype {
    std::vector<secindexentry> entries;
};

// Rebuilds `index` for the arrays of `text`.  True when the text holds at
// least one array start line and the index was built; false when it holds
// none (index unchanged) or storage ran out (index emptied).
bool secindexarrays(secindextype& index, const KvString& text);

// Item positions of one array of one section text (owned by the caller;
// start with a default-constructed one).  An empty name means nothing is
// cached.  The cache remembers the text it was built on and rebuilds itself
// when handed another text or a text of another length; after reading a
// section again into the same buffer, reset it (`= {}`) all the same.
struct seccachetype {
    std::string name;
    int32_t count = 0;
    std::vector<const char*> items;  // first character of each item's value
    const char* textbase = nullptr;
    int32_t textlength = 0;
};

// The value of item `i` of the array `name`, copied up to the end of its
// line, or null.  The copy lies in a result area of the calling thread,
// valid until that thread's next call.  Values of any length are returned
// whole.
//  - index (may be null): the array's start line is taken from the entry of
//    that name (null when there is none); an entry that no longer matches
//    the text is ignored and the text searched instead.
//  - cache null: the item line "i=" is searched inside the array; null,
//    without a message, when the array, its end line or the item is missing.
//  - cache given: the positions of all items are found once per array (from
//    its declared count) and kept in the cache; with `sequential` the item
//    lines are taken in order, one per line, without looking at their
//    numbers (one pass; for long arrays).  An item beyond the array's end
//    line writes "*** Error : Load Zmp Overflow\n" and an item number
//    outside the count (or an array that ends early in sequential mode)
//    "*** Error : Load Zmp Overflow (2)\n" to the text log in bold red; both
//    give null.  A failed rebuild leaves the cache empty.
const char* secgetarrayitem(const char* name, int32_t i, const KvString& text,
                            const secindextype* index, seccachetype* cache, bool sequential);

// Parse up to n values separated by single blanks from `text` (which ends at
// a zero, CR or LF) into `values`.  A value beginning with "N" (for the first
// value also one whose second character is "N") becomes the missing value
// 1e30 in `parsefloatlist`.  Returns 1 when the text ended (the entries
// behind the last value found are not written), 0 after n values with text
// remaining, and 0 without storing anything when n is not above 0.  An empty
// text yields one value 0 and 1.
int32_t parsefloatlist(const char* text, float* values, int32_t n);
int32_t parseintlist(const char* text, int32_t* values, int32_t n);
