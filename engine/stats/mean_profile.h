// The mean-profile record `meantype`: the centre of one cluster (every
// cluster's statistics object holds one) or of the whole dataset
// (`globalmean`).
//
// Shape: eight vectors of `length` entries, one per experiment (length =
// `curmatrix.nbrmeasures` when allocated), each owned by the record and
// null while not allocated:
//   mean      the mean profile; kv_missing where no member has a value; with
//             `unitnormactive` normalised to length one over the present
//             experiments (unless its sum of squares is below 1e-6)
//   asinmean  asin of each mean value (kv_missing where the mean is), only
//             for individuals working on arcsine values
//   sums      per experiment, the sum of the members' present values
//   squares   with `unitnormactive`, each normalised mean value squared
//             (0 where missing)
//   counts    per experiment, the number of members with a present value
//   pcacoords coordinates of the mean on the principal axes (pca.h)
//   mindata, maxdata  per-experiment range of the members' profiles (missing
//             values skipped), filled on demand by the views
// and one reserved word, 0 after every recompute, carried by copies.
//
// In count-data mode (`sagemode`) the mean is the members' raw counts
// (`origdata`) as proportions of their total, and only `mean` and `counts`
// are computed.
//
// Ownership: the vectors are std::malloc'ed (`allocate`) and freed by
// `release` and the destructor.  Threads: a record is used by the thread that
// owns its cluster's individual; `globalmean` is written by data preparation
// only and read by every thread during a run.
#pragma once

#include <cstdint>

struct meantype {
    meantype() = default;
    ~meantype();
    meantype(const meantype&) = delete;
    meantype& operator=(const meantype&) = delete;

    // The vectors in the order `allocate` makes them; `allocate` returns the
    // first that failed.
    enum vector : int32_t {
        v_asinmean,
        v_pcacoords,
        v_mean,
        v_sums,
        v_squares,
        v_counts,
        v_mindata,
        v_maxdata,
    };

    // Frees every vector, then makes each with m zeroed entries (the arcsine
    // mean only with `witharcsine`) in the order of `vector`.  -1 on
    // success, else the vector that could not be made (those made before it
    // stay, `length` is m).
    int32_t allocate(uint32_t m, bool witharcsine);
    // Frees every vector that is set; length 0.
    void release();
    // Bytes of the vectors that are set, as heap blocks.
    uint64_t bytes() const;

    // Recomputes the record from the n object numbers in `members`:
    // `table` gives each object's profile (the individual's mean-profile
    // table, or `instwrkdata4mean` for `globalmean`); in `sagemode` the raw
    // counts of the gene matrix are used instead.  With `skiparcsine` the
    // arcsine mean is left as it is.  A member total of 0 in count-data mode
    // leaves the mean at 0 everywhere.
    void compute(const uint32_t* members, uint32_t n, bool skiparcsine, const float* const* table);
    // The members' sums and counts of present values per experiment into
    // `mean` and `counts` (both zero before); `compute`'s first step.
    void summembers(const uint32_t* members, uint32_t n, const float* const* table);
    // `compute` for the n members of a group whose run has stamp `runstamp`
    // (groupoide.h): when the sums were last made for a run of the same
    // stamp (it has only grown since), only the members appended since are
    // added to them - each experiment's sum still runs over the members in
    // their order, so the record is bit for bit what `compute` makes.
    void update(const uint32_t* members, uint32_t n, bool skiparcsine, const float* const* table, uint64_t runstamp);

    // `update` in pieces, for a caller that shares a large sum between
    // threads: `sumsagain` says whether `update` with these arguments would
    // sum every member again; if so, `sumrange` for ranges of experiments
    // that cover each experiment once (on any threads at once: each
    // experiment's sum is its own), then `finishsums` once, make the record
    // bit for bit what `update` makes.
    bool sumsagain(uint32_t n, const float* const* table, uint64_t runstamp) const;
    void sumrange(const uint32_t* members, uint32_t n, const float* const* table, uint32_t j0, uint32_t j1);
    void finishsums(uint32_t n, bool skiparcsine, const float* const* table, uint64_t runstamp);

    float* mean = nullptr;
    float* asinmean = nullptr;
    float* sums = nullptr;
    float* squares = nullptr;
    uint32_t* counts = nullptr;
    float* pcacoords = nullptr;
    float* mindata = nullptr;
    float* maxdata = nullptr;
    uint32_t reserved = 0;
    uint32_t length = 0;  // entries of every vector that is set
    // The sums and counts are those of the first `summed` members of the
    // run with stamp `summedstamp`, from the profiles of `summedtable` with
    // `completedata` as `summedcomplete` (stamp 0: of no known run; every
    // other writer of the sums sets it so).
    uint32_t summed = 0;
    uint64_t summedstamp = 0;
    const float* const* summedtable = nullptr;
    uint8_t summedcomplete = 0;
    // Takes over what the other record's sums were made of (its values
    // copied, the run copied with them).
    void takesummed(const meantype& other) {
        summed = other.summed;
        summedstamp = other.summedstamp;
        summedtable = other.summedtable;
        summedcomplete = other.summedcomplete;
    }

private:
    // `compute` after the sums: counts of complete data, `sums`, the mean
    // from them, its normalisation, squares and arcsine mean.
    void finish(uint32_t n, bool skiparcsine);
};

// The mean of all genes of the prepared dataset: the own-group centre of
// unassigned genes in the distance cache and the grand centre of the
// variance ratio.  Made and computed by data preparation; released with the
// dataset.
extern meantype globalmean;

// asin of a value, kv_missing kept.  Normalised values and their means can
// stray a rounding step beyond [-1, 1]; a value outside is taken as the
// nearer bound, so the arcsine vectors and means never hold a NaN.
float arcsine(float v);
