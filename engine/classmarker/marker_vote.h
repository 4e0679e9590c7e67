// Classification of one sample by the markers' vote or by its nearest
// neighbours, the contrast of a vote and the re-classification of every
// sample.
//
// Side decision of a marker for a value x: the log Gaussian densities of x
// in the marker's in and out groups, each group taking x as one more
// member, with a one-sided distance (x beyond the group mean, away from the
// other group, is at distance 0).  The winning side gets the marker's whole
// score as weight: (for, against) = (score, 0) or (0, score); equality
// gives no vote.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classmarker/cmdata.h"

class zm3instance;

// The matrix form: `values` holds the sample's value per marker (marker k
// at column k of the reduced matrix).  Without a matrix the gene form is
// used with `values` by gene.  A couple sub-vote gives `coupleclass` (d)
// and `couplefirst` (c).  Evaluation mode (a predicted or a true class
// given) records the markers' bookkeeping and returns -1.  Returns the
// winning class, -1 when undecided.  `totals` (when given) receives the
// class totals; `nbrclasses` -1: the instance's class count.
int32_t votematrix(zm3instance& inst, cmdtatype* matrix, markertype* markers, uint32_t count, int32_t coupleclass,
                   int32_t couplefirst, const int32_t* classes, int32_t sample, int32_t predicted, int32_t trueclass,
                   double* totals, int32_t nbrclasses, const float* values);
int32_t votegene(zm3instance& inst, markertype* markers, uint32_t count, const int32_t* classes, int32_t sample,
                 int32_t predicted, int32_t trueclass, double* totals, int32_t nbrclasses, const float* values);

// k-NN with k = 5 over the rows of the reduced matrix: rows scaled to
// length 1 over the columns present in both, Euclidean distance, one vote
// and a weight 1/d (1e10 below 1e-10) per neighbour.  -1 when the marker
// count differs from the matrix's columns or no neighbour exists.
int32_t knnclassify(zm3instance& inst, cmdtatype& matrix, double* weights, const uint8_t* mask,
                    const int32_t* classes, uint32_t nbrclasses, int32_t sample, uint32_t markercount);

// The contrast between the winner's total and the runner-up's (out).
double votecontrast(const double* totals, uint32_t nbrclasses, int32_t winner, int32_t* runnerup = nullptr);

// Classifies every sample with the markers (the instance's when null):
// correct samples plus the mean sum of squared shares; with `crossvalidate`
// the cross-validation in mode 2.
double reclassify(zm3instance& inst, markertype* markers, uint32_t count, bool crossvalidate, bool verbose,
                  uint8_t* results, const int32_t* classes);
