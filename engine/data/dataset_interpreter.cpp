/*
 * Loads a comma-separated file whole and indexes it by line. `Load` drops the previous index,
 * copies the file into `text`, counts the fields of the first line, collects the line starts, then
 * takes each line's key through `linekey`. The starts point into `text`, so they hold only while
 * it stays unchanged, whereas the keys are separate heap copies that `clearlines` frees. The
 * comparators rely on the key being the first member of a record.
 */
#include "engine/data/dataset_interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"

namespace {

bool islineend(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The closing quote of a quoted field that opens at `open`: the next '"'
// followed by ',' or the line end, a doubled quote being part of the text;
// null when there is none.
const char* closingquote(const char* open) {
    for (const char* q = open + 1; !islineend(*q); ++q) {
        if (*q != '"') continue;
        if (q[1] == '"') {
            ++q;
            continue;
        }
        // A lone quote before other text belongs to the field: `"5" pipe",2` closes at the quote
        // after pipe.
        if (q[1] == ',' || islineend(q[1])) return q;
    }
    return nullptr;
}

// Fields of the line at `p` (up to its line end).
int32_t countfields(const char* p) {
    int32_t n = 0;
    for (;;) {
        ++n;
        if (*p == '"') {
            const char* q = closingquote(p);
            // Without a closing quote the rest of the line counts as one field.
            if (!q || q[1] != ',') return n;
            p = q + 2;
        } else {
            while (!islineend(*p) && *p != ',') ++p;
            if (*p != ',') return n;
            ++p;
        }
    }
}

// The key of the line at `p`; `haskey` false for a line without ','.
bool linekey(const char* p, std::string& key) {
    const char* end = p;
    while (!islineend(*end)) ++end;
    // This comma may lie inside the quotes: a line holding just `"a,b"` gets the key a,b, while
    // `"ab"` gets none.
    const char* comma = static_cast<const char*>(std::memchr(p, ',', end - p));
    if (!comma) return false;
    if (*p == '"') {
        if (const char* q = closingquote(p)) {
            // A doubled quote inside the quotes stands for one.
            key.clear();
            for (const char* c = p + 1; c < q; ++c) {
                key += *c;
                if (*c == '"' && c[1] == '"') ++c;
            }
            return true;
        }
        key.assign(p + 1, comma);  // no closing quote: up to the first ','
        return true;
    }
    key.assign(p, comma);
    return true;
}

int comparetexts(const char* x, const char* y) {
    if (!x || !y) return x ? 1 : (y ? -1 : 0);
    return std::strcmp(x, y);  // strcmp compares as unsigned char
}

}  // namespace

DatasetInterpreter::~DatasetInterpreter() { clearlines(); }

void DatasetInterpreter::clearlines() {
    // `datasetline` has no destructor, so the keys must be freed before the vector drops them.
    for (datasetline& l : lines) std::free(l.key);
    lines.clear();
    linecount = lfcount = crcount = 0;
}

int32_t DatasetInterpreter::Load(const char* path, int32_t value) {
    text.Clear();
    // Stays 0 on every early return; only a complete index sets it to 1.
    loaded = 0;
    columncount = 0;
    callervalue = value;
    clearlines();

    FILE* f = openinputfile(path);
    if (!f) {
        showmsg(-1, "Could not open %s for reading", path ? path : "");
        return 1;
    }
    std::string content;
    try {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        showmsg(-1, "Out of memory.");
        return 1;
    }
    std::fclose(f);
    if (!content.empty() && !text.Append(content.c_str())) {
        showmsg(-1, "Out of memory.");
        return 1;
    }
    // Frees the second copy of the file before the index is built.
    content.clear();
    content.shrink_to_fit();

    const char* t = text.text();
    columncount = countfields(t);

    std::vector<const char*> starts{t};
    try {
        for (const char* p = t; *p; ++p) {
            if (*p == '\n') {
                ++lfcount;
                // The CR of a CR LF is passed over here and its LF ends the line, so
                // "a,1\r\nb,2\n" gives lfcount 2, crcount 0 and linecount 3, the last line empty.
                starts.push_back(p + 1);
            } else if (*p == '\r' && p[1] != '\n') {
                ++crcount;
                starts.push_back(p + 1);
            }
        }
        linecount = lfcount + crcount + 1;
        // The extra entry keeps its null defaults and serves as the end mark.
        lines.resize(static_cast<size_t>(linecount) + 1);
    } catch (const std::bad_alloc&) {
        clearlines();
        showmsg(-1, "Out of memory.");
        return 1;
    }
    std::string key;
    for (int32_t i = 0; i < linecount; ++i) {
        lines[i].start = starts[i];
        if (linekey(starts[i], key)) {
            lines[i].key = copytext(key.c_str());
            if (!lines[i].key) {
                clearlines();
                showmsg(-1, "Out of memory.");
                return 1;
            }
        }
    }
    loaded = 1;
    return 0;
}

int DatasetInterpreter::comparekeys(const void* a, const void* b) {
    // Reads only the leading pointer of each record, so any record that starts with a text pointer
    // can be compared.
    if (!a || !b) return 0;
    return comparetexts(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

int DatasetInterpreter::comparekeyrefs(const void* a, const void* b) {
    if (!a || !b) return 0;
    const void* x = *static_cast<const void* const*>(a);
    const void* y = *static_cast<const void* const*>(b);
    return comparekeys(x, y);
}

bool DatasetInterpreter::hasvalidvalue(const float* values, int32_t n) {
    // The sign test comes first because a negative n would turn into a huge count in the cast.
    return n > 0 && anypresent(values, static_cast<uint32_t>(n));
}
