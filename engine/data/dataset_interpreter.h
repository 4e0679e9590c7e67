// DatasetInterpreter: a whole comma-separated dataset file in memory,
// indexed by line.
//
// It keeps the text as read and, for every line, where it starts and its
// key: the first field (the gene name; in the header line, the attribute
// names).  It does not interpret values: the dataset tools read lines through
// it, sort and search them by key with the comparators below, and test value
// arrays with `hasvalidvalue`.
//
// Lines: every LF, and every CR not followed by LF, ends a line, so CR LF,
// LF and CR files index alike; a file ending with a line break has one more
// (empty) line than data lines.  Line i starts at `lines[i].start` and runs
// to its CR or LF (or the end of the text); `lines[linecount]` is the end
// mark (null, null).
//
// Keys: the text before the line's first ','; a key written in double
// quotes runs to the closing quote that is followed by ',' or the line end
// and loses its quotes (so it may contain commas; a doubled quote inside
// stands for one).  A line without ',' has
// no key (null).
//
// Ownership: the interpreter owns the text and every key.  Threads: one
// thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/kvstring.h"

// One line: the key first, so the comparators below serve this record too.
struct datasetline {
    char* key = nullptr;          // owned; null when the line has no ','
    const char* start = nullptr;  // into the interpreter's text
};

class DatasetInterpreter {
public:
    DatasetInterpreter() = default;
    ~DatasetInterpreter();
    DatasetInterpreter(const DatasetInterpreter&) = delete;
    DatasetInterpreter& operator=(const DatasetInterpreter&) = delete;

    // Reads the file at `path` (the text ends at its first zero byte) and
    // indexes it; `value` is kept in `callervalue`.  0 on success; 1 when the
    // file cannot be opened ("Could not open %s for reading") or memory ran
    // out.
    int32_t Load(const char* path, int32_t value);

    // Comparators for the engine's quicksort and binary searches: the
    // records' first member is a text, compared byte by byte as unsigned
    // characters.  `comparekeys` gets pointers to two records,
    // `comparekeyrefs` pointers to two record pointers.  A missing record
    // gives 0; a null text sorts before every text.
    static int comparekeys(const void* a, const void* b);
    static int comparekeyrefs(const void* a, const void* b);

    // True when at least one of the n values is present (not 1e30).
    static bool hasvalidvalue(const float* values, int32_t n);

    uint8_t loaded = 0;
    KvString text;
    int32_t columncount = 0;         // fields of the first line
    int32_t linecount = 0;           // line breaks + 1
    int32_t lfcount = 0;             // breaks that are LF (a CR LF counts here)
    int32_t crcount = 0;             // breaks that are a CR not followed by LF
    std::vector<datasetline> lines;  // linecount + 1 entries
    int32_t callervalue = 0;

private:
    void clearlines();
};
