/*
 * Splits the first line of a dataset into cells, lets them be edited and joins them into a new
 * first line. read fills the matrix, set, addline and deleteline change it, and rewritedataset
 * puts the result of headerline in front of the remaining data lines. Each column holds exactly
 * lines_ entries; the methods index the cells on that basis, so a change of the row count has to
 * touch all columns and lines_ together.
 */
#include "engine/explorer/attribute_matrix.h"

#include <cstdio>

#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/csv_field_copier.h"

std::string attributecelltext(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '|' || c == '"' || c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

// Field 1 has no column, so field 0 goes to column 0, field 2 to column 1 and field 3 to column 2.
// With fewer than two fields or no line the matrix stays empty.
void attributematrix::read(const DatasetInterpreter& data) {
    cells.clear();
    lines_ = 0;
    const int32_t n = data.columncount;
    if (n < 2 || data.linecount < 1) return;
    const char* first = data.lines[0].start;
    std::vector<std::vector<std::string>> parts(n - 1);
    for (int32_t field = 0; field < n; ++field) {
        if (field == 1) continue;
        const std::string text = csvfieldtext(first, field);
        std::vector<std::string>& p = parts[field == 0 ? 0 : field - 1];
        size_t from = 0;
        for (;;) {
            const size_t bar = text.find('|', from);
            p.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
        // The longest field sets the row count. With the names "A|B" and a value field "1|2|3"
        // there are 3 rows, and the third name stays without text.
        if (static_cast<int32_t>(p.size()) > lines_) lines_ = static_cast<int32_t>(p.size());
    }
    cells.assign(n - 1, std::vector<std::optional<std::string>>(lines_));
    for (int32_t c = 0; c < n - 1; ++c)
        for (size_t r = 0; r < parts[c].size(); ++r) cells[c][r] = parts[c][r];
}

void attributematrix::addline() {
    for (auto& column : cells) column.emplace_back();
    ++lines_;
}

void attributematrix::deleteline(int32_t row) {
    if (row < 0 || row >= lines_) return;
    for (auto& column : cells) column.erase(column.begin() + row);
    --lines_;
}

void attributematrix::set(int32_t column, int32_t row, std::string_view text) {
    if (column < 0 || column >= columns() || row < 0 || row >= lines_) return;
    if (text.empty()) cells[column][row].reset();
    else cells[column][row] = attributecelltext(text);
}

const std::optional<std::string>* attributematrix::cell(int32_t column, int32_t row) const {
    if (column < 0 || column >= columns() || row < 0 || row >= lines_) return nullptr;
    return &cells[column][row];
}

// A cell without text is written as nothing between its bars: "a", none, "b" become "a||b".
// Whatever field 1 held before is replaced by the word Description.
std::string attributematrix::headerline(char d) const {
    std::string line;
    auto joined = [&](int32_t c) {
        std::string s = "\"";
        for (int32_t r = 0; r < lines_; ++r) {
            if (r) s += '|';
            if (cells[c][r]) s += *cells[c][r];
        }
        return s + '"';
    };
    // Without attribute lines the columns still need titles, so plain ones are made, such as
    // Exp,Description,Exp 1,Exp 2.
    if (lines_ > 0) {
        line = joined(0);
        line += d;
        line += "Description";
        for (int32_t c = 1; c < columns(); ++c) {
            line += d;
            line += joined(c);
        }
    } else {
        line = "Exp";
        line += d;
        line += "Description";
        for (int32_t c = 1; c < columns(); ++c) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "Exp %d", static_cast<int>(c));
            line += d;
            line += buffer;
        }
    }
    return line + '\n';
}

bool rewritedataset(const DatasetInterpreter& data, const attributematrix& matrix, bool clipboard,
                    std::string& out) {
    const char d = clipboard ? '\t' : ',';
    out = matrix.headerline(d);
    for (int32_t i = 1; i < data.linecount; ++i) {
        const char* p = data.lines[i].start;
        if (!p) return false;
        // The first line already ends in LF, so the break is written only before the second data
        // line and later ones. The output has no break at its end.
        if (i > 1) out += '\n';
        if (clipboard) {
            if (*p == '\r' || *p == '\n' || *p == '\0') continue;
            // The key unquoted: a doubled quote of the quoted form is one.
            const std::string key = csvfieldtext(p, 0);
            // Skips the second quote of a pair, so a""b becomes a"b.
            for (size_t k = 0; k < key.size(); ++k) {
                out += key[k];
                if (key[k] == '"' && k + 1 < key.size() && key[k + 1] == '"') ++k;
            }
            std::string fields;
            copycsvfields(p, 1, data.columncount, fields, nullptr);
            // Drops the last copied character. The test is needed because pop_back on an empty
            // string is undefined.
            if (!fields.empty()) fields.pop_back();
            // Fields are copied with their quotes; the commas between them
            // become tabs (a comma inside a quoted field stays).
            std::string tabbed;
            // A doubled quote flips the state twice and leaves it unchanged: in "a""b,c",d only
            // the comma before d becomes a tab.
            bool inquote = false;
            for (size_t k = 0; k < fields.size(); ++k) {
                const char c = fields[k];
                if (c == '"') inquote = !inquote;
                tabbed += (c == ',' && !inquote) ? '\t' : c;
            }
            out += d;
            out += tabbed;
        } else {
            const char* e = p;
            while (*e && *e != '\r' && *e != '\n') ++e;
            out.append(p, e);
        }
    }
    return true;
}
