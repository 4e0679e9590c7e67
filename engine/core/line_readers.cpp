#include "engine/core/line_readers.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace {

bool islineend(int c) { return c == '\r' || c == '\n'; }

// After the character `c` that ended a line, consumes the second half of a
// CR LF or LF CR pair.  Deciding here, rather than skipping a leading line
// end on the next call, keeps empty lines of LF-only and CR-only files.
void consumepair(FILE* f, int c) {
    int next = getc_unlocked(f);
    if (next == EOF) return;
    if (!((c == '\r' && next == '\n') || (c == '\n' && next == '\r'))) ungetc(next, f);
}

enum class piece {
    ended,  // the line end (or the end of the file behind some text) was reached
    cut,    // `room` characters stored and the line goes on
    none,   // end of file before any character of a line
};

// Reads characters of the current line into `buf` (at most `room`, no
// terminator written); `n` receives the count.  The character behind a full
// buffer is looked at first, so a line that fills it exactly is reported as
// ended and its line end is not taken later for an empty line.  The caller
// holds the file lock.
piece readpiece(FILE* f, char* buf, size_t room, size_t& n) {
    n = 0;
    for (;;) {
        int c = getc_unlocked(f);
        if (c == EOF) return n == 0 ? piece::none : piece::ended;
        if (islineend(c)) {
            consumepair(f, c);
            return piece::ended;
        }
        if (n == room) {
            ungetc(c, f);
            return piece::cut;
        }
        buf[n++] = static_cast<char>(c);
    }
}

struct filelock {
    explicit filelock(FILE* f) : f_(f) { flockfile(f_); }
    ~filelock() { funlockfile(f_); }
    FILE* f_;
};

}  // namespace

char* fgetrawline(char* buf, size_t size, FILE* f) {
    if (!buf || !f || size < 2) return nullptr;
    filelock lock(f);
    size_t n = 0;
    if (readpiece(f, buf, size - 1, n) == piece::none) return nullptr;
    buf[n] = '\0';
    return buf;
}

namespace {

// Consumes the rest of the current line and its line end.  The caller
// holds the file lock.
void skiprest(FILE* f) {
    for (;;) {
        int c = getc_unlocked(f);
        if (c == EOF) return;
        if (islineend(c)) {
            consumepair(f, c);
            return;
        }
    }
}

}  // namespace

char* fgetline(char* buf, size_t size, FILE* f) {
    if (!buf || !f || size < 2) return nullptr;
    filelock lock(f);
    for (;;) {
        size_t n = 0;
        const piece r = readpiece(f, buf, size - 1, n);
        if (r == piece::none) return nullptr;
        buf[n] = '\0';
        if (buf[0] != ';') return buf;
        // A comment longer than the buffer is skipped whole: its tail is no
        // data line.
        if (r == piece::cut) skiprest(f);
    }
}

namespace {

// The rules of a whole line, shared by `fgetwholeline` and
// `blocklinereader`: the line runs to CR, LF or the end of the input, the
// other half of a CR LF or LF CR pair goes with its line end, a line whose
// first character is ';' is skipped, and a line holding a NUL is damaged:
// only the text before the NUL is kept and the rest is read to the line end
// to be passed over, never joined to it.  `Source` hands out its characters
// as runs: `fill()` makes at least one available (false at the end of the
// input), `fillone()` makes just one available (to look behind a line end),
// `begin()`/`end()` bound those available, `advance(n)` consumes n.
template <class Source>
int readwholeline(Source& in, std::string& line) {
    for (;;) {
        line.clear();
        size_t total = 0;  // characters of the line, NULs included
        bool ended = false, damaged = false;
        for (;;) {
            if (in.begin() == in.end() && !in.fill()) break;
            // The run of text up to the first line end or NUL available.
            const char* p = in.begin();
            const char* stop = in.end();
            if (const void* q = std::memchr(p, '\n', size_t(stop - p))) stop = static_cast<const char*>(q);
            if (const void* q = std::memchr(p, '\r', size_t(stop - p))) stop = static_cast<const char*>(q);
            if (!damaged) {
                if (const void* q = std::memchr(p, '\0', size_t(stop - p))) stop = static_cast<const char*>(q);
            }
            const size_t run = size_t(stop - p);
            total += run;
            if (total > kv_maxlinelength) return wholelinetoolong;
            if (!damaged) line.append(p, run);
            in.advance(run);
            if (in.begin() == in.end()) continue;
            const char c = *in.begin();
            in.advance(1);
            if (c == '\n' || c == '\r') {
                ended = true;
                if (in.begin() != in.end() || in.fillone()) {
                    const char d = *in.begin();
                    if ((c == '\r' && d == '\n') || (c == '\n' && d == '\r')) in.advance(1);
                }
                break;
            }
            // A NUL: the text behind it is never joined to the text before.
            if (++total > kv_maxlinelength) return wholelinetoolong;
            damaged = true;
        }
        if (!ended && total == 0) return wholelineend;
        if (line.empty() || line[0] != ';') return damaged ? wholelinedamaged : wholelineok;
    }
}

// A file read through the line rules without taking anything behind the
// line from it: a run read ahead stops at the first CR, LF or NUL, and the
// character looked at behind a line end (`fillone`) goes back to the file
// when it is not the other half of its pair.  The caller holds the file
// lock.
class filecharacters {
public:
    explicit filecharacters(FILE* f) : f_(f) {}
    ~filecharacters() {
        if (end_ - pos_ == 1) ungetc(static_cast<unsigned char>(buf_[pos_]), f_);
    }
    filecharacters(const filecharacters&) = delete;
    filecharacters& operator=(const filecharacters&) = delete;
    bool fill() {
        pos_ = end_ = 0;
        while (end_ < sizeof buf_) {
            const int c = getc_unlocked(f_);
            if (c == EOF) break;
            buf_[end_++] = static_cast<char>(c);
            if (c == '\n' || c == '\r' || c == 0) break;
        }
        return end_ > 0;
    }
    bool fillone() {
        pos_ = end_ = 0;
        const int c = getc_unlocked(f_);
        if (c == EOF) return false;
        buf_[end_++] = static_cast<char>(c);
        return true;
    }
    const char* begin() const { return buf_ + pos_; }
    const char* end() const { return buf_ + end_; }
    void advance(size_t n) { pos_ += n; }

private:
    FILE* f_;
    char buf_[4096];
    size_t pos_ = 0, end_ = 0;
};

}  // namespace

int fgetwholeline(KvString& line, FILE* f) {
    line.Clear();
    if (!f) return 0;
    filelock lock(f);
    std::string text;
    int result;
    try {
        filecharacters in(f);
        result = readwholeline(in, text);
    } catch (const std::bad_alloc&) {
        return wholelinenomemory;
    }
    if (!text.empty() && !line.Append(text.c_str())) return wholelinenomemory;
    return result;
}

blocklinereader::blocklinereader(FILE* f, size_t blocksize) : f_(f), buf_(blocksize < 1 ? 1 : blocksize) {}

bool blocklinereader::refill() {
    pos_ = 0;
    end_ = f_ ? std::fread(buf_.data(), 1, buf_.size(), f_) : 0;
    return end_ > 0;
}

int blocklinereader::next(std::string& line) try {
    // The buffer as a source of characters for the line rules.
    struct characters {
        blocklinereader& r;
        bool fill() { return r.refill(); }
        bool fillone() { return r.refill(); }
        const char* begin() const { return r.buf_.data() + r.pos_; }
        const char* end() const { return r.buf_.data() + r.end_; }
        void advance(size_t n) { r.pos_ += n; }
    } in{*this};
    return readwholeline(in, line);
} catch (const std::bad_alloc&) {
    return wholelinenomemory;
}

const char* wholelinefault(int result) {
    switch (result) {
        case wholelinenomemory: return "out of memory";
        case wholelinetoolong: return "a line is longer than 64 MB";
        case wholelinedamaged: return "a line holds a NUL character";
        default: return "";
    }
}

void reportlinefault(int result, const char* path) {
    if (result < 0 || result == wholelinedamaged)
        txtprintf(0xFF, "Reading %s stopped: %s.\n", path ? path : "", wholelinefault(result));
}

char* sgetline(char* buf, size_t size, const char** cursor) {
    if (!buf || size == 0 || !cursor || !*cursor) return nullptr;
    const char* p = *cursor;
    while (*p) {
        const char* e = p + std::strcspn(p, "\r\n");
        const char* next = e;
        if (*next) {
            char c = *next++;
            if ((c == '\r' && *next == '\n') || (c == '\n' && *next == '\r')) ++next;
        }
        if (*p != ';') {
            size_t n = static_cast<size_t>(e - p);
            if (n > size - 1) n = size - 1;
            std::memcpy(buf, p, n);
            buf[n] = '\0';
            *cursor = next;
            return buf;
        }
        p = next;
    }
    *cursor = p;
    return nullptr;
}

int32_t cursorprintf(char** cursor, const char* limit, const char* fmt, ...) {
    if (!cursor || !*cursor || !limit || *cursor >= limit || !fmt) return 0;
    size_t room = static_cast<size_t>(limit - *cursor);
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(*cursor, room, fmt, ap);
    va_end(ap);
    if (n < 0) {
        **cursor = '\0';
        return 0;
    }
    size_t stored = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
    *cursor += stored;
    return static_cast<int32_t>(stored);
}

const char* tenthstohms(uint64_t tenths) {
    thread_local char buf[48];
    unsigned long long s = tenths / 10;
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu.%llu", s / 3600, (s / 60) % 60, s % 60,
                  static_cast<unsigned long long>(tenths % 10));
    return buf;
}
