#include "engine/explorer/csv_field_copier.h"

#include "engine/core/text_cells.h"

namespace {

bool lineend(char c) { return c == '\0' || c == '\r' || c == '\n'; }

struct fieldspan {
    const char* start;  // the field's first character (the quote of a quoted one)
    const char* end;    // just past its last character (the closing quote)
    bool quoted;
};

// The field at `p` (which lies on the line); `next` is where the next field
// begins, or null when the line ends with this field.
fieldspan scanfield(const char* p, const char** next) {
    fieldspan f{p, p, false};
    if (*p == '"') {
        f.quoted = true;
        const char* q = p + 1;
        // An opening quote right before the delimiter or the line end is a
        // field of one character.
        if (*q == ',' || lineend(*q)) {
            f.end = q;
        } else {
            for (; !lineend(*q); ++q) {
                if (*q != '"') continue;
                if (q[1] == '"') {
                    ++q;  // a doubled quote is part of the text
                    continue;
                }
                if (q[1] == ',' || lineend(q[1])) break;
            }
            // Without a closing quote the field runs to the line end.
            f.end = *q == '"' ? q + 1 : q;
        }
    } else {
        while (*f.end != ',' && !lineend(*f.end)) ++f.end;
    }
    *next = *f.end == ',' ? f.end + 1 : nullptr;
    return f;
}

std::string inner(const fieldspan& f) {
    if (!f.quoted) return std::string(f.start, f.end);
    const char* s = f.start + 1;
    const char* e = f.end;
    if (e > s && e[-1] == '"') --e;
    return e > s ? std::string(s, e) : std::string();
}

// A text made fit for the inside of a quoted cell.
std::string quotedinside(const char* text) {
    std::string cell = csvcell(flatcell(text));
    return cell.substr(1, cell.size() - 2);
}

}  // namespace

void copycsvfields(const char* line, int32_t first, int32_t end, std::string& out, const char* suffix) {
    const std::string tail = suffix ? quotedinside(suffix) : std::string();
    const char* p = line ? line : "";
    bool online = true;
    for (int32_t i = 0; i < end; ++i) {
        fieldspan f{p, p, false};
        const char* next = nullptr;
        if (online) f = scanfield(p, &next);
        if (i >= first) {
            const std::string text = online ? inner(f) : std::string();
            if (f.quoted || suffix) {
                out += '"';
                out += text;
                out += tail;
                out += '"';
            } else {
                out += text;
            }
            out += ',';
        }
        if (next) p = next;
        else online = false;
    }
}

std::string csvfieldtext(const char* line, int32_t index) {
    if (index < 0) return std::string();
    const char* p = line ? line : "";
    for (int32_t i = 0;; ++i) {
        const char* next = nullptr;
        const fieldspan f = scanfield(p, &next);
        if (i == index) return inner(f);
        if (!next) return std::string();
        p = next;
    }
}

int32_t csvfieldcount(const char* line) {
    const char* p = line ? line : "";
    if (lineend(*p)) return 0;
    int32_t n = 1;
    for (;;) {
        const char* next = nullptr;
        scanfield(p, &next);
        if (!next) return n;
        p = next;
        ++n;
    }
}
