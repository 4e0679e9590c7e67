/*
 * Turns a text table of unknown layout into a product dataset. The calls build on each other:
 * `SetIntake` finds the lines, `SplitCells` the cells, `AutoGuessBlock` or the owner sets the
 * numerical block, `BuildExperimentList` judges its columns and `WriteDataset` writes them out.
 * Cells stay offsets into `text_`, so the text must not change while they are in use. Entry k of
 * `experiments` stands for grid column `firstcol` + k, so the list must be rebuilt after the
 * block's columns move.
 */
#include "engine/explorer/import_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/core/text_cells.h"
#include "engine/data/clipboard_import.h"

namespace {

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// Digits, '-' and '.' only: what the block location takes for a number.
bool strictnumeric(std::string_view s) {
    // Tests characters only and parses nothing: "1.2.3" passes, while "1e5" and "+2" do not.
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigitchar(c) && c != '-' && c != '.') return false;
    return true;
}

// What the experiment list and the normalisation take for a number cell.
bool looksnumeric(std::string_view s) { return !s.empty() && (s[0] == '-' || s[0] == '.' || isdigitchar(s[0])); }

// A text of a dataset cell: no tab or line break inside (it would end the
// cell or the line), quoted with inner quotes doubled.
std::string textcell(std::string_view s) { return csvcell(flatcell(s)); }

// The format must take exactly one int; a result longer than 63 characters is cut.
std::string numbered(const char* format, int32_t n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<int>(n));
    return buffer;
}

}  // namespace

// Any run of CR and LF counts as one line break, which drops empty lines and handles every line
// end style alike. The text "a\tb\r\n\r\nc" gives the spans 0 to 3 and 7 to 8. Delimiters are
// counted over the whole text, quoted parts included, and a tie gives the tab.
char DataImportModel::SetIntake(std::string text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    text_ = std::move(text);
    lines_.clear();
    rows.clear();
    experiments.clear();
    widest = 0;
    firstcol = lastcol = firstrow = lastrow = notchosen;
    genecolumn = desccolumn = notchosen;
    size_t tabs = 0, commas = 0;
    const auto n = static_cast<int32_t>(text_.size());
    int32_t i = 0;
    while (i < n) {
        while (i < n && (text_[i] == '\r' || text_[i] == '\n')) ++i;
        if (i >= n) break;
        const int32_t start = i;
        while (i < n && text_[i] != '\r' && text_[i] != '\n') {
            if (text_[i] == '\t') ++tabs;
            else if (text_[i] == ',') ++commas;
            ++i;
        }
        lines_.push_back({start, i});
    }
    // One row per line, still without cells, so that `Cell` answers empty until `SplitCells` runs.
    // Other methods index `rows` by line number and rely on the equal length.
    rows.resize(lines_.size());
    return commas > tabs ? ',' : '\t';
}

// Builds the rows anew, so header marks are lost along with the block, the column choices and the
// experiments. Lines may end up with different cell counts; `widest` keeps the largest.
void DataImportModel::SplitCells(char d, int32_t t) {
    rows.assign(lines_.size(), importrow{});
    experiments.clear();
    widest = 0;
    firstcol = lastcol = firstrow = lastrow = notchosen;
    genecolumn = desccolumn = notchosen;
    for (size_t r = 0; r < lines_.size(); ++r) {
        const int32_t end = lines_[r].end;
        importrow& row = rows[r];
        int32_t p = lines_[r].start;
        for (;;) {
            const int32_t cellstart = p;
            // With d a comma and t a double quote, the line "a,b",c starts its search at offset 1,
            // passes the comma at 2 and stops at the quote at 4, which a comma follows. The cell
            // then ends at 5. Without such a closing t the cell takes the rest of the line.
            if (t != notextdelimiter && p < end && text_[p] == static_cast<char>(t)) {
                // A quoted part runs to the first t followed by d or the line
                // end; a d inside it does not separate.
                int32_t q = p + 1;
                while (q < end && !(text_[q] == static_cast<char>(t) && (q + 1 == end || text_[q + 1] == d))) ++q;
                p = q < end ? q + 1 : end;
            }
            while (p < end && text_[p] != d) ++p;
            int32_t s = cellstart, e = p;
            // Takes off at most one t at each end; doubled ones inside stay as they are. The
            // second test of s < e matters for a cell that is a single t: it becomes empty instead
            // of getting a negative length.
            if (t != notextdelimiter) {
                if (s < e && text_[s] == static_cast<char>(t)) ++s;
                if (s < e && text_[e - 1] == static_cast<char>(t)) --e;
            }
            row.start.push_back(s);
            row.end.push_back(e);
            if (p >= end) break;
            ++p;  // past the delimiter: a cell follows, even an empty one
        }
        if (row.cells() > widest) widest = row.cells();
    }
}

bool DataImportModel::HasCell(int32_t cell, int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(rows.size()) && cell >= 0 && cell < rows[row].cells();
}

// The view points into `text_` and is invalid after the next `SetIntake`. A missing cell and an
// empty one look the same here; `HasCell` tells them apart.
std::string_view DataImportModel::Cell(int32_t cell, int32_t row) const {
    if (!HasCell(cell, row)) return {};
    const importrow& r = rows[row];
    return std::string_view(text_).substr(r.start[cell], r.end[cell] - r.start[cell]);
}

std::string_view DataImportModel::Line(int32_t row) const {
    if (row < 0 || row >= LineCount()) return {};
    return std::string_view(text_).substr(lines_[row].start, lines_[row].end - lines_[row].start);
}

// `column` is a grid number, hence the - 1 for the cell. `torow` itself is not counted, whereas
// `numericrowcount` does count `tocol`.
int32_t DataImportModel::numericcount(int32_t column, int32_t fromrow, int32_t torow) const {
    int32_t n = 0;
    for (int32_t r = fromrow; r < torow; ++r)
        if (strictnumeric(Cell(column - 1, r))) ++n;
    return n;
}

int32_t DataImportModel::numericrowcount(int32_t row, int32_t fromcol, int32_t tocol) const {
    int32_t n = 0;
    for (int32_t c = fromcol; c <= tocol; ++c)
        if (strictnumeric(Cell(c - 1, row))) ++n;
    return n;
}

// Picks one run of lines of equal cell count, then trims columns and after them lines from its
// edges while they hold too few numbers. Gene names and descriptions at the left and titles at the
// top drop off this way; a text column between numeric ones stays inside the block.
bool DataImportModel::AutoGuessBlock(bool report) {
    // Runs of consecutive lines with the same cell count; the widest run of
    // more than two cells that covers most lines is the table's body.
    struct run {
        int32_t first, last, cells;
    };
    std::vector<run> runs;
    for (int32_t r = 0; r < LineCount(); ++r) {
        if (!runs.empty() && runs.back().cells == rows[r].cells()) runs.back().last = r;
        else runs.push_back({r, r, rows[r].cells()});
    }
    int64_t best = 0;
    const run* chosen = nullptr;
    for (const run& x : runs) {
        // A lone run is taken whatever its width. Otherwise the score is lines times cells: two
        // title lines of one cell score 0, a hundred lines of six cells score 600. On equal scores
        // the earlier run wins.
        int64_t score = 1;
        if (runs.size() > 1) score = x.cells > 2 ? int64_t(x.last - x.first + 1) * x.cells : 0;
        if (score > best) {
            best = score;
            chosen = &x;
        }
    }
    bool ok = false;
    if (chosen && widest >= 1) {
        int32_t fr = chosen->first, lr = chosen->last, fc = 1, lc = widest;
        const int32_t rowquarter = (lr - fr) >> 2;
        while (fc <= lc && numericcount(fc, fr, lr) <= rowquarter) ++fc;
        while (lc >= fc && numericcount(lc, fr, lr) <= rowquarter) --lc;
        if (lc - fc >= 1) {
            const int32_t colquarter = (lc - fc) >> 2;
            while (fr <= lr && numericrowcount(fr, fc, lc) <= colquarter) ++fr;
            while (lr >= fr && numericrowcount(lr, fc, lc) <= colquarter) --lr;
        }
        // The block needs at least two lines; one column is enough here, though
        // `BuildExperimentList` asks for two kept ones.
        ok = lr - fr >= 1 && lc >= fc;
        if (ok) {
            firstcol = fc;
            lastcol = lc;
            firstrow = fr;
            lastrow = lr;
        }
    }
    if (!ok) {
        firstcol = lastcol = firstrow = lastrow = notchosen;
        if (report) showmsg(-1, "Unable to locate numerical part");
    }
    return ok;
}

bool DataImportModel::hasheaderrows() const {
    for (const importrow& r : rows)
        if (r.header) return true;
    return false;
}

// Joins the column's cells of all header rows with '|'. The separator depends on the row count and
// not on the name being empty, so an empty cell keeps its place: "" and "B" give "|B".
std::string DataImportModel::experimentheader(int32_t column) const {
    std::string name;
    bool first = true;
    for (int32_t r = 0; r < LineCount(); ++r) {
        if (!rows[r].header) continue;
        if (!first) name += '|';
        first = false;
        name += Cell(column - 1, r);
    }
    return name;
}

// Starts over each time, so a user's earlier choice of kept experiments is lost.
bool DataImportModel::BuildExperimentList() {
    experiments.clear();
    if (!BlockChosen()) return false;
    const bool headers = hasheaderrows();
    for (int32_t c = firstcol; c <= lastcol; ++c) {
        importexperiment e;
        if (headers) {
            e.name = experimentheader(c);
            e.named = !e.name.empty();
        } else {
            e.name = numbered("Untitled experiment %d", c - firstcol + 1);
            e.named = true;
        }
        for (int32_t r = firstrow; r <= lastrow; ++r)
            if (looksnumeric(Cell(c - 1, r))) ++e.count;
        // A column without any number starts out unkept. The test looks at the first character
        // only, so a cell such as "1e5" counts here although `strictnumeric` refuses it.
        e.hasnumbers = e.count > 0;
        e.kept = e.hasnumbers;
        experiments.push_back(std::move(e));
    }
    return KeptCount() >= 2;
}

int32_t DataImportModel::KeptCount() const {
    int32_t n = 0;
    for (const importexperiment& e : experiments)
        if (e.kept) ++n;
    return n;
}

// Returns 0 for text that is no number or leaves the question open, so that the caller can go on
// to another cell.
char DataImportModel::DecimalSeparatorOf(std::string_view text) {
    const std::string s(text);
    if (!isnumbertext(s.c_str(), false)) return 0;
    const size_t comma = s.find(','), dot = s.find('.');
    // With both present, the later one is the decimal separator: "1,234.5" gives '.' and "1.234,5"
    // gives ','.
    if (comma != std::string::npos && dot != std::string::npos) return comma > dot ? ',' : '.';
    if (comma == std::string::npos && dot == std::string::npos) return 0;
    const size_t at = comma != std::string::npos ? comma : dot;
    const char sep = s[at];
    // Three digits after the only separator may be a thousands group.
    if (s.size() - at - 1 >= 3 && (at + 4 == s.size() || s[at + 4] == sep)) {
        // "1.234.567" repeats its separator, which must then group thousands, so the other
        // character is returned. "1.234" could be read either way and gives 0.
        if (s.find(sep, at + 1) != std::string::npos) return sep == ',' ? '.' : ',';
        return 0;
    }
    return sep;
}

// Goes line by line through the kept columns and stops at the first cell that decides, so later
// cells that disagree have no effect.
char DataImportModel::GuessDecimalSeparator() {
    char found = 0;
    if (BlockChosen()) {
        for (int32_t r = firstrow; r <= lastrow && !found; ++r)
            for (size_t k = 0; k < experiments.size() && !found; ++k) {
                if (!experiments[k].kept) continue;
                const std::string_view cell = Cell(firstcol + static_cast<int32_t>(k) - 1, r);
                if (!cell.empty()) found = DecimalSeparatorOf(cell);
            }
    }
    if (found) {
        txtprintf(0x100007f, "Decimal separator %c\n", found);
    } else {
        txtprintf(0x10000ff, "Unable to guess decimal separator assuming '.'\n");
        found = '.';
    }
    decimalseparator = found;
    return found;
}

// The separator is guessed first because the value cleaning below depends on it; this overwrites
// `decimalseparator`. The experiment list must match the current block.
void DataImportModel::WriteDataset(std::string& out, char d, bool pearsonify) {
    GuessDecimalSeparator();
    const bool headers = hasheaderrows();
    const bool genes = genecolumn >= 1, descs = desccolumn >= 1;

    std::string attributes;
    if (!headers) {
        attributes = "Attribute 1";
    } else {
        // `n` is already raised when the label is made, so without a gene column two header rows
        // give "Attribute 1|Attribute 2".
        int32_t n = 0;
        for (int32_t r = 0; r < LineCount(); ++r) {
            if (!rows[r].header) continue;
            if (n++) attributes += '|';
            attributes += genes ? std::string(Cell(genecolumn - 1, r)) : numbered("Attribute %d", n);
        }
    }
    out += textcell(attributes);
    out += d;
    out += textcell("Description");
    std::vector<int32_t> kept;
    for (size_t k = 0; k < experiments.size(); ++k) {
        if (!experiments[k].kept) continue;
        kept.push_back(firstcol + static_cast<int32_t>(k));
        std::string name;
        if (!headers) name = numbered("Untitled experiment %d", static_cast<int32_t>(k) + 1);
        else if (experiments[k].name.empty()) name = numbered("Untitled experiment %d", static_cast<int32_t>(kept.size()));
        else name = experiments[k].name;
        out += d;
        out += textcell(name);
    }
    out += '\n';
    // Without a block the output is the header line alone.
    if (!BlockChosen()) return;

    std::vector<std::string> values(kept.size());
    for (int32_t r = firstrow; r <= lastrow; ++r) {
        const int32_t position = r - firstrow + 1;
        out += genes ? textcell(Cell(genecolumn - 1, r)) : textcell(numbered("Gene %d", position));
        out += d;
        out += descs ? textcell(Cell(desccolumn - 1, r)) : textcell(numbered("Description %d", position));
        for (size_t k = 0; k < kept.size(); ++k) {
            const std::string_view cell = Cell(kept[k] - 1, r);
            values[k] = cell.empty() ? std::string() : cleannumbertext(std::string(cell).c_str(), decimalseparator);
            // A value is never quoted: a quote, tab or line break in it
            // would change the line's fields, so each becomes a blank.
            for (char& c : values[k])
                if (c == '"' || c == '\t' || c == '\r' || c == '\n' || c == d) c = ' ';
        }
        // Subtracts the gene's mean and divides by the root of the summed squares. For 1, 2 and 3
        // the mean is 2 and the root 1.414, which gives -0.707, 0.000 and 0.707. Cells that are no
        // number count for neither and come out empty.
        if (pearsonify) {
            std::vector<float> x(kept.size());
            std::vector<bool> counted(kept.size(), false);
            float sum = 0;
            int32_t n = 0;
            for (size_t k = 0; k < kept.size(); ++k) {
                const std::string& v = values[k];
                // Keeps out words such as "nan" that `from_chars` would accept; "-inf" passes here
                // and is stopped by the `isfinite` test.
                if (!looksnumeric(v)) continue;
                double parsed = 0;
                const auto res = std::from_chars(v.data(), v.data() + v.size(), parsed);
                if (res.ec != std::errc() || !std::isfinite(parsed)) continue;
                x[k] = static_cast<float>(parsed);
                counted[k] = true;
                sum += x[k];
                ++n;
            }
            float m = n ? sum / static_cast<float>(n) : 0.f, ss = 0;
            for (size_t k = 0; k < kept.size(); ++k)
                if (counted[k]) ss += (x[k] - m) * (x[k] - m);
            const float s = std::sqrt(ss);
            for (size_t k = 0; k < kept.size(); ++k) {
                values[k].clear();
                // A gene whose values are all equal has a root of 0; its cells are left empty
                // instead of being divided by zero.
                if (n && s > 0 && counted[k]) {
                    char buffer[64];
                    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>((x[k] - m) / s));
                    values[k] = buffer;
                }
            }
        }
        for (const std::string& v : values) {
            out += d;
            out += v;
        }
        out += '\n';
    }
}

void DataImportModel::WriteDataset(KvString& out, char delimiter, bool pearsonify) {
    std::string text;
    WriteDataset(text, delimiter, pearsonify);
    out.Append(text.c_str());
}
