// Leave-one-out cross-validation of a marker set.
//
// Modes (0 whenever "Recreate markers in crossval" is on): 0 markers made
// anew without the left-out sample; 1 a copy of the given markers
// recomputed without it, with its value held out (a negative score becomes
// -1 and no longer votes); 2 a copy with only counts, sums and means
// recomputed; 3 and above the given markers unchanged.  Modes 1 to 3 take
// the instance's marker set when given none.
#pragma once

#include <cstdint>

#include "engine/classmarker/cmdata.h"

class zm3instance;

// Returns the precision: the mean confidence of the right samples plus
// their number, less the mean confidence of the wrong ones.  `predicted`,
// `confidence` and `right` (per sample, when given) receive the outcome.
// `classes` null: the instance's sample classes and class count.  An abort
// or a confirmed stop ends the loop early; the figures cover the samples
// done.
double crossvalidation(zm3instance& inst, int32_t mode, markertype* markers, uint32_t count, cmdtatype* matrix,
                       int32_t* predicted, double* confidence, bool bookkeeping, const uint8_t* mask, bool verbose,
                       uint8_t* right, const int32_t* classes, uint32_t nbrclasses);
