/*
 * Turns a table copied as text into a comma-separated file with a name column, a description
 * column and number columns that use a decimal point. clipboardtodataset fetches the text from the
 * host, reserves a file name and hands both to KvOpenFile, whose constructor runs all stages in a
 * fixed order. The early stages cut one private copy of the text into lines and fields in place,
 * and the later ones work on pointers into that copy. What separates the fields, which sign is the
 * decimal one and which columns are kept is guessed from the share of cells that look like
 * numbers.
 */
#include "engine/data/clipboard_import.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/core/user_paths.h"

namespace {

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// Whether `x` is at least `percent` % of `n`, in integer percent.
bool atleastpercent(int32_t x, int32_t n, int32_t percent) {
    // The product is widened to 64 bits so that it can't overflow, and the division rounds down:
    // 17 of 21 is 80.95 %, counts as 80 and misses a threshold of 81. With n at 0 the answer is
    // false.
    return n > 0 && static_cast<int64_t>(x) * 100 / n >= percent;
}

// A field of the output header or name columns: copied when it begins with
// '"' (a quoted cell of the source, inner quotes already doubled), else a
// quoted cell of its own with inner quotes doubled; a missing field stays
// empty.
bool appendnamefield(KvString& out, const char* field) {
    if (!field) return true;
    if (field[0] == '"') return out.Append(field) != 0;
    return out.Append(csvcell(field).c_str()) != 0;
}

// Where a field decides the decimal separator: 0 when it does not.
char decidingseparator(const char* f) {
    if (!isnumbertext(f, true)) return 0;
    const char* comma = std::strchr(f, ',');
    const char* point = std::strchr(f, '.');
    // With both signs present, the one that first appears later is the decimal sign: "1,234.5"
    // gives a point, "1.234,5" a comma.
    if (comma && point) return comma > point ? ',' : '.';
    const char* at = comma ? comma : point;
    if (!at) return 0;
    const char c = *at;
    const char other = c == ',' ? '.' : ',';
    const size_t after = std::strlen(at + 1);
    // Fewer than three characters behind it, or more than a group of three:
    // not a thousands separator.
    if (after < 3) return c;
    // "1,2345" has a fourth digit at this position, so its comma must be decimal. "1,234" ends
    // here and stays undecided, while "1,234,567" has a second comma and so yields the point.
    if (at[4] != '\0' && at[4] != c) return c;
    // A group of three behind it: a second one makes it a thousands separator.
    return std::strchr(at + 1, c) ? other : 0;
}

// Path of the file from the last successful import, or empty. The next import deletes that file,
// so a path returned earlier holds only until then.
std::string lastclipboardfile;

}  // namespace

// Tests the characters, not the grammar: "1e5" passes, but so does "1.2.3". A sign counts only
// directly before a digit, so "-" and "-.5" fail, as does any quoted cell.
bool isnumbertext(const char* text, bool acceptempty) {
    if (!text || !*text) return acceptempty;
    if (text[0] == '"') return false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (isdigitchar(c) || c == '.' || c == ',' || c == 'e' || c == 'E' || c == ' ' || c == '\'') continue;
        if ((c == '+' || c == '-') && isdigitchar(p[1])) continue;
        return false;
    }
    return true;
}

// With ',' as decimal sign, "1.234,5" loses its point and becomes "1234.5". Either way no comma is
// left in the result, so buildoutput can write it without quotes. Null text or text over 1000
// characters gives an empty cell.
std::string cleannumbertext(const char* text, char decimalseparator) {
    std::string out;
    if (!text || std::strlen(text) > 1000) return out;
    const char thousands = decimalseparator == '.' ? ',' : '.';
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\'' || c == ' ' || c == thousands) continue;
        out.push_back(c == ',' ? '.' : c);
    }
    return out;
}

KvOpenFile::KvOpenFile(const char* input, const char* outputpath) {
    if (!input) input = "";
    // The terminating zero is copied too, because the stages scan up to it. Lines and fields point
    // into this buffer, so it must not be resized once splitlines has run.
    text.assign(input, input + std::strlen(input) + 1);
    bool ok = findlineend() && splitlines();
    if (ok) {
        chooseseparator();
        splitfields();
        ok = choosedescription();
    }
    if (ok) {
        // Needs the result of choosedescription, which determines the column where the numbers
        // start.
        choosedecimalseparator();
        ok = choosecolumns() && buildoutput() && (!outputpath || writeoutput(outputpath));
    }
    failed_ = ok ? 0 : 1;
}

bool KvOpenFile::findlineend() {
    const char* t = text.data();
    const char* e = t + std::strcspn(t, "\r\n");
    if (!*e) return false;
    lineend = *e;
    lineendcount = 1;
    for (const char* p = e; *p; ++p) lineendcount += *p == lineend;
    return true;
}

// Runs of line ends are skipped as one, so "\r\n" counts once and blank lines vanish. The end of a
// line is overwritten with a zero, and the pointer steps on only if it isn't already at the end of
// the text.
bool KvOpenFile::splitlines() {
    char* p = text.data();
    for (;;) {
        while (*p == '\r' || *p == '\n') ++p;
        if (!*p) break;
        OneLine l;
        l.line = p;
        p += std::strcspn(p, "\r\n");
        if (*p) *p++ = '\0';
        lines.push_back(std::move(l));
    }
    linecount = static_cast<int32_t>(lines.size());
    return linecount > 0;
}

void KvOpenFile::chooseseparator() {
    int32_t tabbed = 0;
    for (OneLine& l : lines) {
        for (const char* p = l.line; *p; ++p) l.tabcount += *p == '\t';
        tabbed += l.tabcount >= 3;
    }
    // A line votes for tabs if it has at least three of them. With 9 of 10 such lines the tab
    // wins; 8 of 10 is 80 % and gives the comma.
    separator = atleastpercent(tabbed, linecount, 81) ? '\t' : ',';
}

void KvOpenFile::splitfields() {
    for (OneLine& l : lines) {
        char* p = l.line;
        for (;;) {
            if (*p == '"') {
                // Looks for a quote followed by a separator or the end of the line, so separators
                // and doubled quotes inside the cell are passed over. The cell keeps its outer
                // quotes, by which appendnamefield later recognises it.
                char* q = p + 1;
                while ((q = std::strchr(q, '"')) && q[1] != separator && q[1] != '\0') ++q;
                l.fields.push_back(p);
                if (!q || q[1] == '\0') break;
                q[1] = '\0';
                p = q + 2;
            } else {
                char* s = std::strchr(p, separator);
                l.fields.push_back(p);
                if (!s) break;
                *s = '\0';
                // After a trailing separator this points at the final zero, so the next round adds
                // an empty last field.
                p = s + 1;
            }
        }
        l.fieldcount = static_cast<int32_t>(l.fields.size());
    }
}

bool KvOpenFile::choosedescription() {
    if (linecount < 2) return false;
    int32_t numeric = 0;
    for (int32_t i = 1; i < linecount; ++i)
        numeric += lines[i].fieldcount >= 2 && isnumbertext(lines[i].fields[1], true);
    // If the second column is mostly numeric, there is no description column and one must be
    // inserted: 3 of 4 data lines are enough. Empty cells count as numeric here, but lines with a
    // single field don't.
    insertdescription = atleastpercent(numeric, linecount - 1, 75) ? 1 : 0;
    return true;
}

void KvOpenFile::choosedecimalseparator() {
    const int32_t first = insertdescription ? 1 : 2;
    char found = 0;
    // The first cell that decides settles it for the whole table. The header line is left out.
    for (int32_t i = 1; i < linecount && !found; ++i)
        for (int32_t c = first; c < lines[i].fieldcount && !found; ++c) found = decidingseparator(lines[i].fields[c]);
    if (!found) {
        txtprintf(0x10000FF, "Unable to guess decimal separator assuming '.'\n");
        decimalseparator = '.';
    } else {
        decimalseparator = found;
        txtprintf(0x100007F, "Decimal separator %c\n", found);
    }
}

bool KvOpenFile::choosecolumns() {
    columncount = 0;
    for (const OneLine& l : lines) columncount = std::max(columncount, l.fieldcount);
    if (columncount == 0) return false;
    const int32_t first = insertdescription ? 1 : 2;
    keep.assign(columncount, 1);
    std::string flags;
    for (int32_t c = first; c < columncount; ++c) {
        int32_t numeric = 0;
        for (int32_t i = 1; i < linecount; ++i)
            numeric += c < lines[i].fieldcount && isnumbertext(lines[i].fields[c], false);
        // Empty cells don't count as numbers this time, so an empty column is dropped, while one
        // number in four data lines keeps a column.
        keep[c] = linecount < 2 || atleastpercent(numeric, linecount - 1, 25) ? 1 : 0;
        flags += keep[c] ? '1' : '0';
    }
    txtprintf(0x7F00, "%s\n", flags.c_str());
    return true;
}

bool KvOpenFile::buildoutput() {
    const int32_t first = insertdescription ? 1 : 2;
    bool ok = true;
    output.Clear();
    for (int32_t i = 0; i < linecount; ++i) {
        const OneLine& l = lines[i];
        if (i > 0) ok &= output.Append("\n") != 0;
        for (int32_t c = 0; c < first; ++c) {
            if (c > 0) ok &= output.Append(",") != 0;
            ok &= appendnamefield(output, c < l.fieldcount ? l.fields[c] : nullptr);
        }
        if (insertdescription) {
            if (i == 0)
                ok &= output.Append(",\"Description\"") != 0;
            else
                ok &= output.Printf(",\"Description%d\"", i) != 0;
        }
        for (int32_t c = first; c < columncount; ++c) {
            if (!keep[c]) continue;
            // The comma is written before the check for a missing field, so short lines are padded
            // with empty cells and all lines get the same number of columns.
            ok &= output.Append(",") != 0;
            if (c >= l.fieldcount) continue;
            if (i == 0)
                ok &= appendnamefield(output, l.fields[c]);
            else
                ok &= output.Append(cleannumbertext(l.fields[c], decimalseparator).c_str()) != 0;
        }
    }
    if (!ok) showmsg(-1, "Out of memory.");
    return ok;
}

bool KvOpenFile::writeoutput(const char* path) {
    // A temporary file beside the target, renamed over it once complete.
    std::string tmp = std::string(path) + ".XXXXXX";
    // mkstemp replaces the X's in tmp itself, so tmp then holds the real name. Lying in the
    // target's folder, the file can be renamed over it in one step.
    const int fd = mkstemp(tmp.data());
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlink(tmp.c_str());
        }
        showmsg(-1, "Can't open %s for writing.", path);
        return false;
    }
    const size_t n = static_cast<size_t>(output.length());
    bool ok = std::fwrite(output.text(), 1, n, f) == n;
    // Flush and close stand left of && so that they run even after a failed write; an error such
    // as a full disk may show only here.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    ok = ok && std::rename(tmp.c_str(), path) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        showmsg(-1, "Can't write %s.", path);
    }
    return ok;
}

std::string clipboardtodataset() {
    constexpr int32_t step = 1 << 20;
    constexpr int32_t limit = 10 << 20;
    int32_t capacity = step;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (!buffer) {
        showmsg(-1, "Out of memory.");
        return {};
    }
    // The host copies at most capacity - 1 characters: a text that fills
    // them may have been cut, so the buffer grows and the text is taken again.
    int32_t length = hostcb.clipboard2txt(buffer, capacity);
    while (length >= capacity - 1) {
        if (capacity >= limit) {
            std::free(buffer);
            showmsg(-1, "Data exceeds max size of 10MB.");
            return {};
        }
        // The result goes into its own variable because a failed realloc leaves the old block
        // allocated, and it must still be freed.
        char* grown = static_cast<char*>(std::realloc(buffer, capacity + step));
        if (!grown) {
            std::free(buffer);
            showmsg(-1, "Out of memory.");
            return {};
        }
        buffer = grown;
        capacity += step;
        length = hostcb.clipboard2txt(buffer, capacity);
    }
    // A negative length from the host is treated as empty text, which findlineend then refuses.
    // After the loop the length is below capacity - 1, so the zero fits.
    if (length < 0) length = 0;
    buffer[length] = '\0';
    txtprintf(0, "Reading %u bytes from clipboard...\n", static_cast<unsigned>(std::strlen(buffer)));

    if (!lastclipboardfile.empty()) {
        unlink(lastclipboardfile.c_str());
        lastclipboardfile.clear();
    }
    std::string folder = userdatafolder();
    if (folder.empty()) folder = privatetempfolder();
    std::string path = folder + "/TmpClipbXXXXXX.csv";
    // The 4 is the length of ".csv", which mkstemps leaves in place behind the X's. Without a
    // folder nothing is created, as the path would otherwise point to the root directory.
    const int fd = folder.empty() ? -1 : mkstemps(path.data(), 4);
    if (fd < 0) {
        std::free(buffer);
        showmsg(-1, "Can't open %s for writing.", path.c_str());
        return {};
    }
    // The file only reserves a unique name: KvOpenFile writes to a temporary file of its own and
    // renames it over this one.
    close(fd);
    KvOpenFile table(buffer, path.c_str());
    std::free(buffer);
    if (table.failed()) {
        unlink(path.c_str());
        showmsg(-1, "Unable to decode data in clipboard. You may try the data importer.");
        return {};
    }
    lastclipboardfile = path;
    return path;
}
