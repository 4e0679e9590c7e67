// The signal-to-noise score of a gene for a partition of the sample
// classes, and the marker search built on it.
//
// Class marks: one byte per class, 1 in group, 0 out group, any other
// value leaves the class out.  Sample mask: one byte per sample, 0 leaves
// the sample out of every statistic.  Held-out values: the values of one
// further sample per column of the scored matrix; the held-out sample is
// added once to each group in turn (only while the instance's held-out
// scoring switch is on); a missing held-out value scores as if none were
// given.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classmarker/cmdata.h"

class zm3instance;

// Scores a gene: (mean in - mean out) / (sd in + sd out) with population
// standard deviations, and fills the statistics of `out` (when given) and
// its negative flag.  `matrix` null: the statistics form over the genes'
// analysis values and the class statistics, failures scoring -1 instead of
// -1e30.  `classes` null: the instance's sample classes and class count.
double scoregene(zm3instance& inst, cmdtatype* matrix, uint32_t gene, const float* heldout, const uint8_t* mask,
                 const int32_t* classes, uint32_t nbrclasses, const uint8_t* marks, int32_t position,
                 markertype* out);

// Finds the markers of the classification and reduces `matrix` to one
// column per marker in marker order (marker k at column k).  Returns the
// number of markers; `out` receives them.
uint32_t markersearch(zm3instance& inst, cmdtatype& matrix, const float* heldout, const uint8_t* mask,
                      const int32_t* classes, uint32_t nbrclasses, std::vector<markertype>& out);
// The same search on `source`, left as it is; `reduced` receives the marker
// columns (the cross-validation searches the instance's matrix once per
// sample without copying it).
uint32_t markersearch(zm3instance& inst, const cmdtatype& source, cmdtatype& reduced, const float* heldout,
                      const uint8_t* mask, const int32_t* classes, uint32_t nbrclasses, std::vector<markertype>& out);

// The retired marker getter: "Obsolete GetMarkers." and no markers.
uint32_t getmarkers(zm3instance& inst, cmdtatype& matrix, const float* heldout, const uint8_t* mask,
                    const int32_t* classes, uint32_t nbrclasses, std::vector<markertype>& out);

// The marks of a marker's own partition: a couple marker's class against
// its second class, else its class set against all other classes.
void markermarks(const markertype& m, uint32_t nbrclasses, uint8_t* marks);
