// The distance between two expression profiles of the loaded dataset.
//
// Every clustering result rests on it: the clustering criterion, the k-means
// steps, the local search, the views that rank genes by similarity and the
// distance matrix of data preparation all call `profiledistance`, so its
// arithmetic, missing values included, fixes the numbers the user sees.
//
// A profile is `curmatrix.nbrmeasures` (M, at most 511) floats; a missing
// value is kv_missing (gene_matrix.h).  Two measures:
//   - Euclidean (`curmatrix.unitnormactive` off): the square root of the sum
//     of squared differences over the experiments present in both profiles
//     (not rescaled by how many were used); kv_missing when they share no
//     experiment.  Unbounded.
//   - Correlation (`unitnormactive` on; both profiles unit vectors): the
//     scalar product r, renormalised to the shared experiments when values
//     are missing, mapped to [0, 1] as acos(r) / pi with `arccosmode`, else
//     (1 - r) / 2.  Profiles sharing no experiment are at distance 1.
// Sums accumulate in single precision, term by term in experiment order;
// square roots and arc cosines are taken in double precision.
//
// Threads: any thread; it reads only the dataset settings (fixed while a run
// is active) and the two profiles, and allocates nothing.
#pragma once

#include <cstdint>

// No gene of the prepared dataset has a missing value: the distance and mean
// loops then skip the per-value tests.  Set by data preparation.
extern uint8_t completedata;

// Number of `profiledistance` calls since data preparation reset it: a
// diagnostic of the developer menu.  Each thread counts in a private
// counter and adds it to the shared one every 256 calls (a shared counter
// bumped in the innermost loop by every thread would make them contend), so
// under threads it is not exact.
// The count, including the calling thread's pending calls.
uint32_t distancecalls();
// Back to 0 (shared count and the calling thread's pending calls).
void resetdistancecount();

// The distance between profiles p and q (M values each) into `out`.
// Reads `curmatrix.nbrmeasures`, `curmatrix.unitnormactive`, `completedata`
// and `arccosmode`.
void profiledistance(float* out, const float* p, const float* q);

// The distances from each of `ncentres` centres to each of `n` profiles:
// lines[c][i] is, bit for bit, what `profiledistance(&d, centres[c],
// profiles[i])` gives (kv_missing where profiles[i] or centres[c] is null).
// The genes are taken a tile at a time, laid out experiment by experiment,
// so that each experiment's step runs over the tile's genes as one vector
// operation while every gene's sums still run term by term in experiment
// order; a tile whose values are all present (and a centre likewise) runs
// without masks.  Counts n * ncentres distance calls.
void profiledistancelines(float* const* lines, const float* const* centres, uint32_t ncentres,
                          const float* const* profiles, uint32_t n);

// The distances from one centre to the profiles of the listed objects
// (rows of the table `profiles` of n rows): out[k] is, bit for bit, what
// `profiledistance(&d, centre, profiles[objects[k]])` gives (kv_missing for
// a null row or centre).  Over the registered table each laid-out tile that
// holds a listed object is computed once; over another the rows are laid
// out in tiles of their own.  Counts `count` distance calls.
void profiledistancesof(float* out, const float* centre, const uint32_t* objects, uint32_t count,
                        const float* const* profiles, uint32_t n);

// Registers the prepared profile table (n rows; null: none): its values are
// laid out in tiles once, at the first `profiledistancelines` over it, and
// every later call over it reads that layout instead of laying out the
// genes again (up to a layout of 512 MB; a larger table is laid out at
// each call).  The rows must not change while it is registered: data
// preparation registers its table when it makes it and again whenever it
// changes a row or frees it.  Not while distances are being computed.
void layoutprofiles(const float* const* table, uint32_t n);
// The registered table's layout as the distance lines read it (made now if
// it was not yet), for other per-gene kernels over the same table: tile t
// holds genes 16t .. 16t + 15, and its experiment j is the sixteen floats
// at values + 16 (t m + j) (64-byte aligned; 0 where missing) with the bits
// present[t m + j] of the genes where it is present (null for complete
// data).  `rows` rows are laid out.  False (nothing set) when `table` (n
// rows) is not the registered table or it has no layout.  Any thread, as
// the lines; the layout stays valid until the next `layoutprofiles`.
struct profiletiles {
    const float* values = nullptr;
    const uint16_t* present = nullptr;
    uint32_t rows = 0, m = 0;
};
bool profiletilelayout(profiletiles& out, const float* const* table, uint32_t n);
// How many times `layoutprofiles` was called: results kept from a table's
// distances stay valid only while this count is unchanged.
uint64_t profileregistrations();

// The line and listed-gene distances run wider kernels where the processor
// has AVX-512 (the same bits).  Off (or back on where available) for tests
// and benchmarks that compare the two; whether the wide kernels now run.
// Not while distances are being computed.
bool profilewidekernels(bool on);
// Whether they run now (the cluster means' member sums follow the same
// choice).
bool profilewidekernelson();
