// What the views of the clustering window share with the reports of the
// mixture individual (zm2indi.h, "reports and display hooks"): the selected
// cluster, the rows of the gene table and the table filler the result
// window calls.
//
// Threads: the thread that reports or draws (the GUI thread, or the run
// thread through the graphics synchronisation); these are plain
// process-wide values without a lock, as the view state they belong to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/mixture/zm2indi.h"

class KvTable;
class individual;
struct group;

// The group record of the cluster selected in the clustering window, or
// null; the gene table lists its members.  Set by the cluster views.
extern group* currentgroup;

// The rows the last fill gave `table`, or null when it was never filled
// (valid until the next fill or release).  The table's row count says how
// many of them are shown.
const std::vector<zm2indi::tablerow>* genetablerows(const KvTable* table);
// Frees the rows kept for `table` (when the table goes).
void releasegenetablerows(const KvTable* table);
// The row store of `table`, made empty when it has none: for fillers of
// other individuals.
std::vector<zm2indi::tablerow>& genetablestore(const KvTable* table);

// The filler of the result window's gene table (`resultwindow.
// filldistancetable`): a mixture individual fills it as
// `zm2indi::filldistancetable`; any other leaves 0 rows.
void mixturefilldistancetable(KvTable* table, individual* indi);

// The population chart of the run status: best, mean and worst fitness
// value over the initialised individuals among `members` (best = the
// largest when `largest`, else the smallest), held to the single-precision
// range.  False, and `out` untouched, when none is initialised: the chart
// then gets no point rather than the mean of nothing.
bool populationchartvalues(individual* const* members, size_t count, bool largest, float out[3]);
