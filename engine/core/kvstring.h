// KvString: the engine's growable text buffer.
//
// Every message, file line, table cell, clipboard text and section text the
// engine assembles piece by piece is built here: created empty, appended to
// (plain or printf-style), read through `text()`, destroyed by its owner.
//
// Storage: one block owned by the buffer, null until the first append, then
// always zero-terminated.  Capacity counts characters including the
// terminator: it starts at 1024 and grows by a quarter of itself
// (1024, 1280, 1600, 2000, 2500, ...) until length + appended + 1 fits, so
// building a text of n characters costs O(n) copies.  `Clear` and `Truncate`
// keep the storage, so a buffer reused for every section of a file allocates
// once; only the destructor releases it.  A text holds at most 2^31 - 2
// characters.
//
// Pointers obtained from `text()` stay valid until the next append, clear,
// truncate or destruction.
//
// Threads: a buffer belongs to one thread at a time (no lock).  `Printf`
// formats into a scratch of the calling thread, so different buffers may be
// formatted into on different threads at once.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/messages.h"  // KV_PRINTF

class KvString {
public:
    KvString() = default;
    ~KvString();
    KvString(const KvString&) = delete;
    KvString& operator=(const KvString&) = delete;

    // Copies the zero-terminated `s` behind the present content.  Returns 1,
    // or 0 when storage could not be obtained (or `s` is null); the buffer is
    // then left exactly as it was.  `s` may point into this buffer's own text.
    int Append(const char* s);

    // Formats like printf and appends the result with `Append`; returns its
    // result (0 also for a format error).  The formatted piece has no length
    // limit.
    int Printf(const char* fmt, ...) KV_PRINTF(2, 3);
    int VPrintf(const char* fmt, va_list ap);

    // Empties the text; storage and capacity are kept.
    void Clear();
    // Shortens the text to `n` characters when n is below the length
    // (a negative n counts as 0); otherwise nothing changes.
    void Truncate(int32_t n);

    // The text; the empty text while no storage exists.  Never null.
    const char* text() const { return text_ ? text_ : ""; }
    // Characters held, terminator excluded.
    int32_t length() const { return length_; }
    // Storage size in characters, terminator included; 0 without storage.
    int32_t capacity() const { return capacity_; }

private:
    // Grows the storage until `need` characters (terminator included) fit.
    bool reserve(int64_t need);

    char* text_ = nullptr;     // owned storage
    char* end_ = nullptr;      // text_ + length_: the terminating zero
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};
