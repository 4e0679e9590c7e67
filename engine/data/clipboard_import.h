// Clipboard import and the text-table normaliser.
//
// A table copied from a spreadsheet (name column, optional description
// column, value columns; TAB- or comma-separated; decimal point or decimal
// comma; thousands separators) becomes a dataset text that the dataset reader
// accepts: comma-separated, names and header cells in double quotes, plain
// C-locale numbers.
//
// `KvOpenFile` does the conversion in one go in its constructor:
//   1. line end: the first CR or LF (a text without one fails);
//   2. lines: split at CR and LF; empty lines vanish (no line: failure);
//   3. separator: TAB when at least 81 % of the lines hold 3 or more TABs,
//      else ',';
//   4. fields: a field that begins with '"' runs to the next '"' followed by
//      the separator or the line end (quotes kept); others run to the next
//      separator; a separator ending a line gives one more, empty, field;
//   5. a "Description" column is inserted when the second column is numeric
//      in at least 75 % of the lines after the first (fewer than 2 lines:
//      failure);
//   6. decimal separator: decided by the first value field that tells
//      ('.' when none does);
//   7. a value column is kept when at least 25 % of the data lines hold a
//      number there;
//   8. the output text; with an output path it is also written to that file
//      (through a temporary file in the same folder, then renamed).
// Progress and guesses go to the console.  The failed flag tells the result.
//
// `clipboardtodataset` is the clipboard import of the expression-data
// instance: it takes the host's clipboard text, converts it and writes it
// to a new file in the user's data folder, whose path it returns.
//
// Threads: a `KvOpenFile` belongs to its caller; `clipboardtodataset` runs
// on the run thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kvstring.h"

// One line of the input: pointers into the owner's copy of the text.
struct OneLine {
    char* line = nullptr;  // the line text (zero-terminated in place)
    int32_t tabcount = 0;  // TAB characters of the line
    int32_t fieldcount = 0;
    std::vector<char*> fields;  // each field zero-terminated in place, quotes kept
};

class KvOpenFile {
public:
    // Converts `text` (null taken as empty); writes the output to
    // `outputpath` when it is not null.
    KvOpenFile(const char* text, const char* outputpath);
    KvOpenFile(const KvOpenFile&) = delete;
    KvOpenFile& operator=(const KvOpenFile&) = delete;

    bool failed() const { return failed_ != 0; }
    // The normalised text (lines joined by "\n", none after the last).
    const char* outputtext() const { return output.text(); }

    std::vector<uint8_t> keep;   // per column: 1 = the column is written
    std::vector<char> text;      // the input, split in place
    std::vector<OneLine> lines;  // the non-empty lines
    char lineend = 0;            // CR or LF: the first of them in the text
    char separator = ',';        // ',' or TAB
    int32_t lineendcount = 0;    // occurrences of the line-end character + 1
    int32_t linecount = 0;
    uint8_t insertdescription = 0;  // the second column holds numbers
    char decimalseparator = '.';    // '.' or ','
    int32_t columncount = 0;        // largest field count of all lines
    KvString output;

private:
    bool findlineend();
    bool splitlines();
    void chooseseparator();
    void splitfields();
    bool choosedescription();
    void choosedecimalseparator();
    bool choosecolumns();
    bool buildoutput();
    bool writeoutput(const char* path);

    uint8_t failed_ = 0;
};

// A numeric text: every character a digit, '.', ',', 'e', 'E', a blank or
// '\'', or a '+' or '-' followed by a digit; never when it begins with '"'.
// With `acceptempty` (the lenient test) a null or empty text counts as
// numeric; without it, it does not.
bool isnumbertext(const char* text, bool acceptempty = true);

// The text without '\'', blanks and thousands separators (',' when the
// decimal separator is '.', else '.'), every remaining ',' turned into '.'.
// Empty for a text longer than 1000 characters or null.
std::string cleannumbertext(const char* text, char decimalseparator);

// The clipboard import: takes the host's clipboard text (growing the buffer
// by 1 MB up to 10 MB), converts it with `KvOpenFile` and writes the result
// to a new file "TmpClipbXXXXXX.csv" (unique name) in the user's data folder;
// the file of the previous import is removed.  Returns the path, or an empty
// text after showing why.
std::string clipboardtodataset();
