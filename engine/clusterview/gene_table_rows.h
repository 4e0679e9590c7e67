// The rows of the gene table of the heat-map mode (window 0, below the
// profile panel): per member of the current cluster its name, description,
// distance to its own centre ("In"), to the nearest other centre ("Out"),
// the fit (Out - In) / (Out + In) and the nearest other cluster, whose
// colour marks the last cell.  The rows are those the mixture individual's
// filler keeps for the table (mixture_reports.h).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class KvZMTable;

// Column titles "Orf", "Description", "In", "Out", "Fit", "Closest" and
// their widths, when the table has none yet.
void titlegenetable(KvZMTable* table);
// Installs the row painter and the row-to-gene lookup of the gene table.
void installgenetablerows();
