#include "engine/core/tagged_section_file.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>

#include "engine/core/line_readers.h"
#include "engine/core/messages.h"

namespace {

constexpr uint32_t overflowcolour = 0x10000ff;  // bold red
constexpr const char* overflowtext = "*** Error : Load Zmp Overflow\n";
constexpr const char* overflowtext2 = "*** Error : Load Zmp Overflow (2)\n";

// ------------------------------------------------------------ writing

// Every line goes to disk with CR LF, the files' form wherever they were
// written.
int32_t writeline(FILE* f, const KvString& line) {
    size_t n = static_cast<size_t>(line.length());
    return std::fwrite(line.text(), 1, n, f) == n ? 0 : 1;
}

// The calling thread's line scratch, emptied; its storage is kept between
// lines.
KvString& linescratch() {
    thread_local KvString line;
    line.Clear();
    return line;
}

int32_t vwriteformatted(FILE* f, const char* head, const char* fmt, va_list ap) {
    KvString& line = linescratch();
    if (!line.Append(head) || !line.Append("=") || !line.VPrintf(fmt, ap) || !line.Append("\r\n"))
        return 1;
    return writeline(f, line);
}

// ------------------------------------------------------------ text scanning

bool islineend(char c) { return c == '\r' || c == '\n'; }
bool isblankchar(char c) { return c == ' ' || c == '\t'; }

// One section text as a range [base, end); end points at the terminating zero.
struct textrange {
    const char* base;
    const char* end;
    explicit textrange(const KvString& t) : base(t.text()), end(t.text() + t.length()) {}
};

// The start of the line behind the one holding `p` (a CR LF or LF CR pair is
// one line end), or null when that line is the last.
const char* nextline(const char* p, const char* end) {
    while (p < end && !islineend(*p)) ++p;
    if (p >= end) return nullptr;
    char c = *p++;
    if (p < end && ((c == '\r' && *p == '\n') || (c == '\n' && *p == '\r'))) ++p;
    return p;
}

const char* skipblanks(const char* p, const char* end) {
    while (p < end && isblankchar(*p)) ++p;
    return p;
}

// Whether [p, end) begins with the pieces in order; `after` receives the
// position behind them.
bool beginswith(const char* p, const char* end, std::initializer_list<std::string_view> pieces,
                const char*& after) {
    for (std::string_view s : pieces) {
        if (static_cast<size_t>(end - p) < s.size() || std::memcmp(p, s.data(), s.size()) != 0)
            return false;
        p += s.size();
    }
    after = p;
    return true;
}

// The first line starting in [from, limit) that begins, after blanks, with
// the pieces; returns the position behind them (`linestart` receives the
// line's first character), or null.  `from` counts as a line start only when
// it is one.
const char* findline(const textrange& t, const char* from, const char* limit,
                     std::initializer_list<std::string_view> pieces,
                     const char** linestart = nullptr) {
    const char* p = from;
    if (p > t.base && !islineend(p[-1])) p = nextline(p, t.end);
    for (; p && p < limit; p = nextline(p, t.end)) {
        const char* after;
        if (beginswith(skipblanks(p, t.end), t.end, pieces, after)) {
            if (linestart) *linestart = p;
            return after;
        }
    }
    return nullptr;
}

// Reads decimal digits (after blanks) as a number from 0 to INT32_MAX;
// `after` receives the position behind them.  -1 for anything else.
int64_t readdigits(const char* p, const char* end, const char*& after) {
    p = skipblanks(p, end);
    if (p >= end || *p < '0' || *p > '9') return -1;
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > INT32_MAX) return -1;
    }
    after = p;
    return v;
}

int32_t readcount(const char* p, const char* end) {
    const char* after;
    return static_cast<int32_t>(readdigits(p, end, after));
}

// An item line "digits=" at `p` (after blanks): its number (-1 when too big
// or no item line) and the value start.
int64_t itemnumber(const char* p, const char* end, const char*& value) {
    const char* after;
    int64_t v = readdigits(p, end, after);
    if (v < 0 || after >= end || *after != '=') return -1;
    value = after + 1;
    return v;
}

// The array's start line: the position behind "size=" (the count), or null.
const char* locatearray(const textrange& t, std::string_view name, const secindextype* index) {
    if (index) {
        const secindexentry* hit = nullptr;
        for (const secindexentry& e : index->entries)
            if (e.name == name) {
                hit = &e;
                break;
            }
        if (!hit) return nullptr;
        // An index built on an earlier text may point anywhere: use the entry
        // only when it still names this array's start line.
        const char* p = hit->position;
        const char* after;
        auto at = reinterpret_cast<uintptr_t>(p);
        if (p && at >= reinterpret_cast<uintptr_t>(t.base) && at < reinterpret_cast<uintptr_t>(t.end) &&
            (p == t.base || islineend(p[-1])) &&
            beginswith(skipblanks(p, t.end), t.end, {"<array ", name, " size="}, after))
            return after;
    }
    return findline(t, t.base, t.end, {"<array ", name, " size="});
}

const char* arrayend(const textrange& t, const char* from, std::string_view name) {
    const char* start = nullptr;
    if (!findline(t, from, t.end, {"</array ", name, ">"}, &start)) return nullptr;
    return start;
}

// Copies a value up to the first CR, LF or end of text into the calling
// thread's result area.
const char* copyvalue(const char* v, const char* end) {
    thread_local std::string result;
    const char* e = v;
    while (e < end && !islineend(*e)) ++e;
    try {
        result.assign(v, static_cast<size_t>(e - v));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return result.c_str();
}

std::string_view decimal(int32_t i, char (&buf)[16]) {
    int n = std::snprintf(buf, sizeof buf, "%d", static_cast<int>(i));
    return std::string_view(buf, static_cast<size_t>(n));
}

// Fills `items` with the first item line of each number inside the array.
// An item found only behind the array's end line is the overflow of a
// damaged file and is reported; an item missing everywhere is not.
bool fillbynumber(const textrange& t, const char* first, const char* end,
                  std::vector<const char*>& items) {
    for (const char* p = first; p && p < end; p = nextline(p, t.end)) {
        const char* value;
        int64_t j = itemnumber(p, t.end, value);
        if (j >= 0 && j < static_cast<int64_t>(items.size()) && !items[static_cast<size_t>(j)])
            items[static_cast<size_t>(j)] = value;
    }
    for (size_t j = 0; j < items.size(); ++j) {
        if (items[j]) continue;
        char buf[16];
        if (findline(t, end, t.end, {decimal(static_cast<int32_t>(j), buf), "="}))
            txtprintf(overflowcolour, "%s", overflowtext);
        return false;
    }
    return true;
}

// Takes the item lines in order, one per line, without looking at their
// numbers: item j's value starts behind the first "=" of the j-th line.
bool fillsequential(const textrange& t, const char* first, const char* end,
                    std::vector<const char*>& items) {
    const char* p = first;
    for (size_t j = 0; j < items.size(); ++j) {
        if (!p || p >= end) {
            txtprintf(overflowcolour, "%s", overflowtext);
            return false;
        }
        const char* eq = p;
        while (eq < t.end && !islineend(*eq) && *eq != '=') ++eq;
        if (eq >= t.end || *eq != '=') {
            txtprintf(overflowcolour, "%s", overflowtext);
            return false;
        }
        items[j] = eq + 1;
        if (j + 1 < items.size()) {
            p = nextline(eq + 1, t.end);
            if (!p || p >= end) {
                txtprintf(overflowcolour, "%s", overflowtext2);
                return false;
            }
        }
    }
    return true;
}

bool rebuildcache(const textrange& t, std::string_view name, const secindextype* index,
                  seccachetype& cache, bool sequential) {
    cache.name.clear();
    cache.count = 0;
    cache.items.clear();
    cache.textbase = nullptr;
    cache.textlength = 0;
    const char* countpos = locatearray(t, name, index);
    if (!countpos) return false;
    int32_t count = readcount(countpos, t.end);
    if (count < 0) return false;
    const char* end = arrayend(t, countpos, name);
    if (!end) return false;
    const char* first = nextline(countpos, t.end);
    // The count comes from the file: never allocate more than the array's
    // lines can hold.  With n lines, at most n items can be found, so a
    // table of n + 1 entries fails at the same item, with the same message,
    // as one of the declared size would.
    int64_t lines = 0;
    for (const char* p = first; p && p < end; p = nextline(p, t.end)) ++lines;
    size_t size = static_cast<size_t>(std::min<int64_t>(count, lines + 1));
    try {
        std::vector<const char*> items(size, nullptr);
        bool ok = sequential ? fillsequential(t, first, end, items)
                             : fillbynumber(t, first, end, items);
        if (!ok || size < static_cast<size_t>(count)) return false;
        cache.items = std::move(items);
        cache.name.assign(name);
    } catch (const std::bad_alloc&) {
        cache.items.clear();
        cache.name.clear();
        return false;
    }
    cache.count = count;
    cache.textbase = t.base;
    cache.textlength = static_cast<int32_t>(t.end - t.base);
    return true;
}

// ------------------------------------------------------------ reading sections

// Whether `line`, after leading blanks, begins with `open`, the name and ">".
bool istagline(const char* line, const char* open, const char* name) {
    const char* end = line + std::strlen(line);
    const char* after;
    return beginswith(skipblanks(line, end), end, {open, name, ">"}, after);
}

bool appendline(KvString& text, const KvString& line) {
    return text.Append(line.text()) && text.Append("\n");
}

int32_t outofcore(const char* name) {
    showmsg(0, "Out of core in reading section %s", name);
    return 1;
}

// A line the section reader cannot take (storage, length, a NUL): the
// section is refused, with what was wrong when the caller asked for
// reports.  A probe that asked for silence stays silent; running out of
// storage is said either way.
int32_t linefault(const char* name, int r, bool report) {
    if (r == wholelinenomemory) return outofcore(name);
    if (report) showmsg(0, "Can't read section %s: %s", name, wholelinefault(r));
    return 1;
}

// Shared by both list parsers; `missingtest` turns on the "N" rule, which
// stores `missing`.
template <typename T>
int32_t parselist(const char* text, T* values, int32_t n, bool missingtest, T missing,
                  T (*convert)(const char*)) {
    if (n <= 0 || !values) return 0;
    if (!text) text = "";
    auto ended = [](char c) { return c == '\0' || islineend(c); };
    const char* p = text;
    for (int32_t i = 0; i < n; ++i) {
        if (missingtest && (p[0] == 'N' || (i == 0 && !ended(p[0]) && p[1] == 'N'))) {
            values[i] = missing;
        } else {
            // Blanks are skipped here, not by the conversion, so that it
            // never runs on across a line end.
            const char* q = p;
            while (isblankchar(*q)) ++q;
            values[i] = ended(*q) ? T(0) : convert(q);
        }
        if (ended(*p)) return 1;
        const char* q = p + 1;
        while (!ended(*q) && *q != ' ') ++q;
        if (ended(*q)) return 1;
        p = q + 1;
    }
    return 0;
}

float tofloat(const char* p) { return std::strtof(p, nullptr); }

int32_t toint(const char* p) {
    long v = std::strtol(p, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t secwritebegin(FILE* f, const char* name) {
    if (!f || !name) return 1;
    KvString& line = linescratch();
    if (!line.Append("<") || !line.Append(name) || !line.Append(">\r\n")) return 1;
    return writeline(f, line);
}

int32_t secwriteend(FILE* f, const char* name) {
    if (!f || !name) return 1;
    KvString& line = linescratch();
    if (!line.Append("</") || !line.Append(name) || !line.Append(">\r\n")) return 1;
    return writeline(f, line);
}

int32_t secwritekey(FILE* f, const char* key, const char* fmt, ...) {
    if (!f || !key || !fmt) return 1;
    va_list ap;
    va_start(ap, fmt);
    int32_t r = vwriteformatted(f, key, fmt, ap);
    va_end(ap);
    return r;
}

int32_t secwritearraybegin(FILE* f, const char* name, int32_t count) {
    if (!f || !name) return 1;
    KvString& line = linescratch();
    if (!line.Printf("  <array %s size=%d>\r\n", name, static_cast<int>(count))) return 1;
    return writeline(f, line);
}

int32_t secwritearrayend(FILE* f, const char* name) {
    if (!f || !name) return 1;
    KvString& line = linescratch();
    if (!line.Printf("  </array %s>\r\n", name)) return 1;
    return writeline(f, line);
}

int32_t secwriteitem(FILE* f, int32_t i, const char* value) {
    if (!f || !value) return 1;
    KvString& line = linescratch();
    if (!line.Printf("%d=", static_cast<int>(i)) || !line.Append(value) || !line.Append("\r\n"))
        return 1;
    return writeline(f, line);
}

int32_t secwriteitemf(FILE* f, int32_t i, const char* fmt, ...) {
    if (!f || !fmt) return 1;
    char head[16];
    std::snprintf(head, sizeof head, "%d", static_cast<int>(i));
    va_list ap;
    va_start(ap, fmt);
    int32_t r = vwriteformatted(f, head, fmt, ap);
    va_end(ap);
    return r;
}

int32_t secread(FILE* f, const char* name, KvString& text, bool report, bool cont) {
    text.Clear();
    if (!f || !name) return 1;
    if (!cont) std::rewind(f);
    KvString line;
    int r;
    while ((r = fgetwholeline(line, f)) == 1 && !istagline(line.text(), "<", name)) {
    }
    if (r < 0 || r == wholelinedamaged) return linefault(name, r, report);
    if (r == 0) {
        if (report) showmsg(0, "Can't find start of section %s", name);
        return 1;
    }
    while ((r = fgetwholeline(line, f)) == 1) {
        if (istagline(line.text(), "</", name)) return 0;
        if (!appendline(text, line)) return outofcore(name);
    }
    if (r < 0 || r == wholelinedamaged) return linefault(name, r, report);
    if (report) showmsg(0, "Can't find end of section %s", name);
    return 1;
}

int32_t secreadnext(FILE* f, const char* name, KvString& text, bool report, bool cont) {
    text.Clear();
    if (!f || !name) return 1;
    if (!cont) std::rewind(f);
    KvString line;
    int r = fgetwholeline(line, f);
    if (r < 0 || r == wholelinedamaged) return linefault(name, r, report);
    if (r == 0) {
        if (report) showmsg(0, "Can't find start of section %s", name);
        return 1;
    }
    if (!istagline(line.text(), "<", name)) return 1;
    while ((r = fgetwholeline(line, f)) == 1) {
        if (!appendline(text, line)) return outofcore(name);
        if (istagline(line.text(), "</", name)) return 0;
    }
    if (r < 0 || r == wholelinedamaged) return linefault(name, r, report);
    if (report) showmsg(0, "Can't find end of section %s", name);
    return 1;
}

const char* secgetkey(const char* key, const KvString& text) {
    if (!key) return nullptr;
    textrange t(text);
    return findline(t, t.base, t.end, {key, "="});
}

int32_t secgetarraysize(const char* name, const KvString& text) {
    if (!name) return -1;
    textrange t(text);
    const char* countpos = locatearray(t, name, nullptr);
    return countpos ? readcount(countpos, t.end) : -1;
}

const char* secfirstarrayitem(const char* name, const KvString& text) {
    if (!name) return nullptr;
    textrange t(text);
    const char* countpos = locatearray(t, name, nullptr);
    if (!countpos) return nullptr;
    const char* first = nextline(countpos, t.end);
    const char* value;
    if (!first || itemnumber(first, t.end, value) < 0) return nullptr;
    return first;
}

bool secindexarrays(secindextype& index, const KvString& text) {
    textrange t(text);
    if (!findline(t, t.base, t.end, {"<array "})) return false;
    index.entries.clear();
    try {
        for (const char* p = t.base; p && p < t.end; p = nextline(p, t.end)) {
            const char* namestart;
            if (!beginswith(skipblanks(p, t.end), t.end, {"<array "}, namestart)) continue;
            const char* lineend = namestart;
            while (lineend < t.end && !islineend(*lineend)) ++lineend;
            std::string_view rest(namestart, static_cast<size_t>(lineend - namestart));
            size_t at = rest.find(" size=");
            if (at == std::string_view::npos) continue;
            index.entries.push_back({std::string(rest.substr(0, at)), p});
        }
    } catch (const std::bad_alloc&) {
        index.entries.clear();
        return false;
    }
    return true;
}

const char* secgetarrayitem(const char* name, int32_t i, const KvString& text,
                            const secindextype* index, seccachetype* cache, bool sequential) {
    if (!name) return nullptr;
    textrange t(text);
    if (!cache) {
        if (i < 0) return nullptr;
        const char* countpos = locatearray(t, name, index);
        if (!countpos) return nullptr;
        const char* end = arrayend(t, countpos, name);
        if (!end) return nullptr;
        char buf[16];
        const char* value = findline(t, countpos, end, {decimal(i, buf), "="});
        return value ? copyvalue(value, t.end) : nullptr;
    }
    bool cached = !cache->name.empty() && cache->name == name && cache->textbase == t.base &&
                  cache->textlength == static_cast<int32_t>(t.end - t.base);
    if (!cached && !rebuildcache(t, name, index, *cache, sequential)) return nullptr;
    if (i < 0 || i >= cache->count) {
        txtprintf(overflowcolour, "%s", overflowtext2);
        return nullptr;
    }
    return copyvalue(cache->items[static_cast<size_t>(i)], t.end);
}

int32_t parsefloatlist(const char* text, float* values, int32_t n) {
    return parselist<float>(text, values, n, true, 1e30f, tofloat);
}

int32_t parseintlist(const char* text, int32_t* values, int32_t n) {
    return parselist<int32_t>(text, values, n, false, 0, toint);
}
