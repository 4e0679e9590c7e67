/*
 * Joins several loaded datasets into one text with a merge of sorted lists. One cursor per source
 * holds that source's keyed lines in key order. After the joined header, each pass takes the
 * smallest key under the cursors, writes one output line for it and advances the cursors that
 * stand on that key, until they have all run out. The output holds pointers to nothing, but the
 * cursors point into the interpreters, which must stay loaded and unchanged during the call.
 */
#include "engine/explorer/dataset_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/messages.h"
#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/csv_field_copier.h"

namespace {

// Byte order, case-sensitive (strcmp compares as unsigned characters).
int comparekey(const char* a, const char* b) { return std::strcmp(a, b); }

// The format must take exactly two ints, the colour first; a null log makes the call do nothing.
void logline(std::string* log, const char* format, int32_t colour, int32_t value) {
    if (!log) return;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(colour), static_cast<int>(value));
    *log += buffer;
}

// The reading position in one source; line() gives null once the source is used up, and such a
// source then only adds empty values.
struct cursor {
    const DatasetInterpreter* data;
    std::vector<const datasetline*> sorted;  // data lines with a key, by key
    size_t at = 0;
    int32_t columns = 0;
    const datasetline* line() const { return at < sorted.size() ? sorted[at] : nullptr; }
};

// Takes off one comma only, the one that ends the last field, so empty values at the end of a line
// keep their places: "g,d,,," becomes "g,d,,", still four fields.
void dropcomma(std::string& s) {
    if (!s.empty() && s.back() == ',') s.pop_back();
}

}  // namespace

int32_t mergedatasets(const std::vector<mergesource>& sources, std::string& out, std::string* log) {
    std::vector<cursor> cursors;
    for (size_t k = 0; k < sources.size(); ++k) {
        const DatasetInterpreter& d = *sources[k].data;
        cursor c{&d, {}, 0, d.columncount};
        if (log) {
            logline(log, "#%d# size  %d\n", 0x7f00, d.text.length());
            logline(log, "#%d# cols  %d\n", 0x7f00, d.columncount);
            logline(log, "#%d# lines %d\n", 0x7f00, d.linecount);
        }
        for (int32_t i = 1; i < d.linecount; ++i)
            if (d.lines[i].key) c.sorted.push_back(&d.lines[i]);
        // Stable, so that equal keys keep their file order and the k-th
        // occurrences of the sources pair up.
        std::stable_sort(c.sorted.begin(), c.sorted.end(), [](const datasetline* a, const datasetline* b) {
            return comparekey(a->key, b->key) < 0;
        });
        cursors.push_back(std::move(c));
    }
    if (log) *log += "#255#***** GENERATING OUTPUT *****\n";

    std::string header;
    for (size_t k = 0; k < sources.size(); ++k) {
        // A source without lines stands in with an empty header, so there is a valid string to
        // copy from.
        const char* first = sources[k].data->linecount > 0 ? sources[k].data->lines[0].start : "";
        const std::string suffix = "|" + sources[k].filename;
        // The first two columns, key and description, are shared by the whole result, so their
        // titles come from the first source alone; the experiment columns, from 2 on, come from
        // every source.
        if (k == 0) {
            copycsvfields(first, 0, 1, header, "|Experiment");
            copycsvfields(first, 1, 2, header, nullptr);
        }
        copycsvfields(first, 2, cursors[k].columns, header, suffix.c_str());
    }
    dropcomma(header);
    out += header;
    out += '\n';

    std::string line;
    for (;;) {
        const char* key = nullptr;
        size_t owner = 0;
        for (size_t k = 0; k < cursors.size(); ++k) {
            const datasetline* l = cursors[k].line();
            // The strict comparison keeps the earliest source as owner when keys tie. With keys a,
            // b in one source and b, c in the next, the passes yield a, b, c, and the first source
            // owns b.
            if (l && (!key || comparekey(l->key, key) < 0)) {
                key = l->key;
                owner = k;
            }
        }
        if (!key) return 0;
        line.clear();
        // The key as read; written in quotes (as its source had it) only
        // when it holds a delimiter or a quote.
        if (std::strpbrk(key, ",\"")) copycsvfields(cursors[owner].line()->start, 0, 1, line, nullptr);
        else (line += key) += ',';

        std::string description;
        // Sources are asked in their given order and the search stops at the first description
        // that is neither blank nor an empty pair of quotes. The copied field brings its own
        // comma, hence the comma in both comparisons and in the fallback below.
        for (cursor& c : cursors) {
            const datasetline* l = c.line();
            if (!l || std::strcmp(l->key, key) != 0) continue;
            std::string field;
            copycsvfields(l->start, 1, 2, field, nullptr);
            if (field != "," && field != "\"\",") {
                description = field;
                break;
            }
        }
        line += description.empty() ? std::string(",") : description;

        bool moved = false;
        const std::string matched(key);
        for (cursor& c : cursors) {
            const datasetline* l = c.line();
            if (l && matched == l->key) {
                copycsvfields(l->start, 2, c.columns, line, nullptr);
                // Only one line per source is used in a pass. If one source has key b twice and
                // another once, the first pass pairs them and the second has empty values for the
                // other source.
                ++c.at;
                moved = true;
            } else {
                // One comma for each experiment column keeps later sources in their header
                // columns: a source with 5 columns adds 3 commas.
                for (int32_t i = 2; i < c.columns; ++i) line += ',';
            }
        }
        dropcomma(line);
        out += line;
        out += '\n';
        // Without an advance the next pass would find the same key again and the loop would never
        // end.
        if (!moved) {
            showmsg(-1, "Internal Error (ExpM)");
            return 1;
        }
    }
}
