// The stored distance matrix of a dataset and the farthest-point seeds of
// k-means that read it (the classic and the mixture k-means share them).
//
// The matrix is the chip instance's lower-triangular distance rows: row i
// holds the distances of gene i to genes 0 .. i - 1 (row 0 is empty).
#pragma once

#include <cstdint>

class chipinstance;

// Whether the instance keeps the rows of all n genes.
bool hasstoredmatrix(const chipinstance* ci, uint32_t n);
// The stored distance of genes a and b (0 for a gene to itself); the rows
// must exist (`hasstoredmatrix`).
float storeddistance(const chipinstance* ci, uint32_t a, uint32_t b);
// Farthest-point seeds into places[0 .. j - 1], places holding the n genes:
// the gene at position `first` goes to the front; each further seed is the
// gene not yet chosen with the largest sum of stored distances to the seeds
// so far, the first in table order on ties (and the first remaining gene
// when every sum is 0).  Each chosen gene is exchanged into the next seed
// place.  The sums are kept per position, one distance added per new seed:
// n x j distance reads in all.
void farthestseeds(const chipinstance* ci, uint32_t* places, uint32_t n, uint32_t j, uint32_t first);
