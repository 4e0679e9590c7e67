// The experiment attributes of a product csv dataset as an editable matrix,
// and the dataset rewritten with a new first line.
//
// Shape: column 0 holds the attribute names (field 0 of the first line),
// column c (from 1) the attribute values of experiment c (field c + 1); one
// row per attribute line.  A cell is a text or none (`std::nullopt`, shown
// "N/A").  Cells never hold '|', '"', a tab or a line break: a '|' would
// add an attribute, the others would break the line.
//
// Threads: the GUI thread of the attribute editor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DatasetInterpreter;

class attributematrix {
public:
    // Reads the first line of `data` (N fields: N - 1 columns).
    void read(const DatasetInterpreter& data);
    int32_t columns() const { return static_cast<int32_t>(cells.size()); }
    int32_t lines() const { return lines_; }
    void addline();
    void deleteline(int32_t row);
    // Sets a cell (sanitised; an empty text makes it none).  Outside the
    // matrix nothing happens.
    void set(int32_t column, int32_t row, std::string_view text);
    const std::optional<std::string>* cell(int32_t column, int32_t row) const;
    // The new first line with delimiter `d`, ended by LF.
    std::string headerline(char d) const;

    std::vector<std::vector<std::optional<std::string>>> cells;  // [column][row]

private:
    int32_t lines_ = 0;
};

// `text` with every '|', '"', tab, CR and LF made a blank.
std::string attributecelltext(std::string_view text);

// The dataset with the matrix's first line: for a file the data lines as
// they stand, for the clipboard re-delimited with tabs.  False when a data
// line has no text.
bool rewritedataset(const DatasetInterpreter& data, const attributematrix& matrix, bool clipboard, std::string& out);
