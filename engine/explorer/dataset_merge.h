// The merge of product csv datasets: the experiments of every source side
// by side, the genes the union of theirs, matched by gene key.
//
// Gene lines come in ascending byte order of their keys (case-sensitive);
// a gene a source lacks gets empty values for that source's experiments; a
// key that occurs k times in a source gives k lines, the i-th occurrence of
// each source paired with the i-th of the others; the description is the
// first non-empty one in source order.  The header gains the attribute
// "Experiment", whose value in each experiment header is the source's file
// name.
//
// Threads: any one thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DatasetInterpreter;

struct mergesource {
    const DatasetInterpreter* data;  // loaded, the caller's
    std::string filename;            // added to each experiment header
};

// Builds the merged text (lines ended by LF) into `out`.  Returns 0; 1 when a
// pass found no source to advance ("Internal Error (ExpM)" shown), `out`
// then holding the lines built so far.  `log` (may be null) receives the
// coloured trace lines of the merge.
int32_t mergedatasets(const std::vector<mergesource>& sources, std::string& out, std::string* log);
