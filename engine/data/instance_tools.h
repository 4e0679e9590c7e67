// The tools of the expression-data instance (host Tools menu, through
// `chipinstance::runtool`):
//   0  "Get GeneSpring data order from Clipboard" (only in a GeneSpring link
//      session): takes GeneSpring's column list from the clipboard, maps the
//      data's columns onto it and reloads the data in that order;
//   1  the application object's add-on launcher;
//   2  the line-end converter: up to 32 text files with Mac (CR) or mixed
//      line ends rewritten with LF.
//
// Threads: the run thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/gene_matrix.h"


// Takes the GeneSpring column order from `clipboard` (its first line: a
// first cell, then per column TAB and "<label> normalized") into
// matrix.colorder for the first `ncolumns` GeneSpring columns, choosing the
// shown attributes from the first column's name.  Returns -1 when the text
// cannot be used (the order and the shown flags stay as they were), 0 for a
// new order, 1 when the order is the one already in force.
int32_t takecolumnorder(const char* clipboard, uint32_t ncolumns, genematrix& matrix);

// The line ends of a text: CR CR LF, CR LF, lone CR and lone LF sequences.
struct lineendcounts {
    uint32_t rrn = 0, rn = 0, r = 0, n = 0;
};
lineendcounts countlineends(const std::string& text);

// Converts the file at `path` as the line-end tool does (asking where the
// line ends are ambiguous).  Returns 1 converted, 0 left as it was (fine or
// ambiguous), -1 failed (shown).  `ok` is set when the file had no CR at all.
int32_t convertlineends(const char* path, bool& ok);
