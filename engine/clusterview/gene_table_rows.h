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

class KvTable;

// Installs the gene table's row filler and the gene-list services over its
// rows.
void installgenetablerows();

// The rows of the current cluster's members (`currentgroup`): name,
// description, In (the profile distance to the cluster's centre), Out (to
// the nearest other cluster's centre, the first in the solution's order
// among equals; 1e30 and no closest cluster when there is none), Fit (Out -
// In) / (Out + In) in single precision (0 when both are 0), the closest
// cluster and its colour (white for a cluster of one gene).  An individual
// without an evaluated grouping gets 0, 0, 0, none and white.  Returns the
// row count.
int32_t chipfilldistancetable(class chipindi* indi, KvTable* table);
// The result window's filler: the mixture individual fills its own rows,
// any other clustering individual as above.
void resultfilldistancetable(KvTable* table, class individual* indi);
