// The decoded form of an import source: what the data import wizard reads
// from any text table before it writes a product csv dataset.
//
// Shape: the intake text is cut into lines (empty lines dropped), every line
// into cells under a column delimiter and an optional text delimiter.  Rows
// are line indexes from 0.  Grid columns are numbered as the wizard's cell
// grid shows them: column 0 is the line number, column c (from 1) is cell
// c - 1 of the line.  The numerical block (first/last grid column and row),
// the gene-name column and the description column are grid numbers, or
// `notchosen`; the two column choices may also be `nocolumn` (the user said
// there is none).  Positions are offsets into the one intake text: cells are
// never copied until the dataset text is built.
//
// The intake text ends at its first zero byte, as a C text would.
//
// Threads: the GUI thread of the wizard that owns it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class KvString;

struct importrow {
    std::vector<int32_t> start;  // offset of each cell's first character
    std::vector<int32_t> end;    // offset just past each cell's last character
    bool header = false;         // marked as a header row (experiment names)
    int32_t cells() const { return static_cast<int32_t>(start.size()); }
};

struct importexperiment {
    std::string name;     // header text; empty when unnamed
    bool named = false;
    bool hasnumbers = false;
    bool kept = false;
    int32_t count = 0;    // numeric-looking cells of the column in the block
};

class DataImportModel {
public:
    static constexpr int32_t notchosen = -1;
    static constexpr int32_t nocolumn = -2;
    static constexpr int32_t notextdelimiter = -1;

    // Takes a new intake text and cuts it into lines; the cells are cut by
    // the next `SplitCells`.  Returns the guessed column delimiter: ',' when
    // the lines hold more commas than tabs, otherwise a tab.
    char SetIntake(std::string text);
    // Cuts every line into cells; resets the block and both column choices.
    void SplitCells(char columndelimiter, int32_t textdelimiter);
    // Locates the numerical part; false (block not chosen) when it cannot,
    // after "Unable to locate numerical part" when `report` is set.
    bool AutoGuessBlock(bool report = true);
    // One experiment per block column, named from the header rows and
    // judged for numbers; true when at least two are kept.
    bool BuildExperimentList();
    int32_t KeptCount() const;
    // Judges the kept cells of the block; logs its finding and returns it.
    char GuessDecimalSeparator();
    // ',' or '.' when the number text decides the decimal separator, else 0.
    static char DecimalSeparatorOf(std::string_view text);

    // The dataset text (product csv dataset) with `delimiter` (',' for a
    // file, a tab for the clipboard), appended to `out`.  `pearsonify`
    // centres and scales each gene's values to unit length.
    void WriteDataset(std::string& out, char delimiter, bool pearsonify);
    void WriteDataset(KvString& out, char delimiter, bool pearsonify);

    // Cell access.  `Cell` is empty when the row has no such cell.
    bool HasCell(int32_t cell, int32_t row) const;
    std::string_view Cell(int32_t cell, int32_t row) const;
    std::string_view Line(int32_t row) const;
    int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }

    bool BlockChosen() const { return firstcol >= 1 && lastcol >= firstcol && firstrow >= 0 && lastrow >= firstrow; }
    bool InBlockColumns(int32_t column) const { return BlockChosen() && column >= firstcol && column <= lastcol; }
    bool InBlockRows(int32_t row) const { return BlockChosen() && row >= firstrow && row <= lastrow; }

    std::vector<importrow> rows;
    std::vector<importexperiment> experiments;
    int32_t widest = 0;
    int32_t firstcol = notchosen, lastcol = notchosen, firstrow = notchosen, lastrow = notchosen;
    int32_t genecolumn = notchosen;
    int32_t desccolumn = notchosen;
    char decimalseparator = '.';

private:
    struct linespan {
        int32_t start;
        int32_t end;
    };
    std::string text_;
    std::vector<linespan> lines_;
    int32_t numericcount(int32_t column, int32_t fromrow, int32_t torow) const;
    int32_t numericrowcount(int32_t row, int32_t fromcol, int32_t tocol) const;
    std::string experimentheader(int32_t column) const;
    bool hasheaderrows() const;
};
