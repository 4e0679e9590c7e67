// The orders of the explorer's tables: comparisons of two folder members
// for the engine's `quicksort` over member pointers (each argument points to
// a `DirMember*`).  Negative: the first sorts before the second.
//
//   comparemembername   names in byte order (unsigned); 0 when either has none
//   comparememberdate   the newer date first (year, month, day)
//   comparememberext    no extension first, then extensions in byte order
//   comparemembersize   the larger size first
//   comparemembernotes  no notes first, then the notes in byte order
//                       (project members only; others have no notes)
//
// `quicksort` is not stable: members with equal keys come out in no defined
// order.
#pragma once

#include "engine/core/quicksort.h"

class KvDirExplorer;
class KvDirProjectExplorer;
class KvTable;

int comparemembername(const void* a, const void* b);
int comparememberdate(const void* a, const void* b);
int comparememberext(const void* a, const void* b);
int comparemembersize(const void* a, const void* b);
int comparemembernotes(const void* a, const void* b);

// Sorts the explorer's whole member array in place with `quicksort`.
void sortmembers(KvDirExplorer& explorer, quicksortcmp compare);

// Sorts the project members by `compare` (nothing for a null one) while the
// member in `table`'s selected row stays selected, scrolled into view.
void sortmemberskeepingselection(KvDirProjectExplorer& explorer, KvTable& table, quicksortcmp compare);
