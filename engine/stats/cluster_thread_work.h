// The parts of a thread's work data that belong to the clustering layer:
// the distance cache and the two mean-profile work records of `chipthdata`
// (instance_data_services.h).  The instance makes them through
// `threadworkmaker`; these makers are installed there at start-up of every
// program that holds the distance cache (distance_cache.cpp), and again by
// `installclusterthreadwork`, e.g. after a test reset the table.
#pragma once

#include <cstdint>

class G2Obuff;
class chipinstance;
struct meantype;

// A mean-profile work record: its mean, sums, squared mean and counts of
// `nbrmeasures` entries.  False (and null) when memory is short.
bool makeworkmean(meantype** out, uint32_t nbrmeasures);
void freeworkmean(meantype* record);
// A distance cache allocated for N objects (`G2Obuff::allocate`, which shows
// what failed).  False (and null) when it could not be made.
bool makeworkcache(G2Obuff** out, uint32_t nbrobj, chipinstance* inst);
void freeworkcache(G2Obuff* cache);

// Puts the four makers into `threadworkmaker`.
void installclusterthreadwork();
