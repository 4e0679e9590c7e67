// Move records of the mixture individual's operators (mixture_operators.cpp,
// mixture_local_search.cpp): one candidate move of a gene, or one cluster of
// a repaired child, with the orders the operators sort them in.
//
// Threads: records belong to the operator that made them; the helpers hold
// no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class zm2indi;

// 24 bytes.  `key` breaks ties of the sort (a shuffled number, later the
// gene number); `target` is the cluster a gene would move to (-1 none);
// `own` its present cluster (or a cluster's own number); `word` the gene
// number or a rank; `ratio` the sort value.
struct mixmoverecord {
    uint32_t key;
    int32_t target;
    int32_t own;
    uint32_t word;
    double ratio;
};
static_assert(sizeof(mixmoverecord) == 24, "move records are 24 bytes");

// Target ascending (unsigned: -1 last), ratio ascending, key descending.
int comparemovetarget(const void* a, const void* b);
// Own cluster ascending (unsigned), ratio ascending, key descending.
int comparemoveown(const void* a, const void* b);

// Sorts n records by target (by own cluster with `byown`), ratio and key as
// the two orders above do; the keys must be distinct.
void sortmoves(mixmoverecord* records, uint32_t n, bool byown);

// Sorts the records with `compare`; then, walking them, a record in the
// same run as the anchor (equal target, or equal own cluster with
// `byown`) whose ratio is at most `tolerance` above the anchor's takes the
// anchor's ratio, any other record becomes the anchor.  When a ratio was
// replaced the records are sorted again, so that near-equal ratios are
// ordered by their keys.
void sortwithtolerance(std::span<mixmoverecord> records, bool byown, double tolerance);

// The candidates of a local-search pass: after `sortwithtolerance`, the
// first record of each run of one cluster whose target is not its own
// cluster (a run starts at such a record of another cluster than the run
// before), in the order of the runs, without those that have no target
// (-1).  Each has its word (the gene number) as key and rank 0 as word.
// The records are left in an unspecified order; what the sort would
// give, without sorting unless ratios are not numbers.
void runleaders(std::span<mixmoverecord> records, bool byown, double tolerance,
                std::vector<mixmoverecord>& leaders);

// Exchanges every position p of v with p + draw(n - p), for p = 0..n-1.
template <typename T, typename Draw>
void shuffleall(T* v, uint32_t n, Draw draw) {
    for (uint32_t p = 0; p < n; ++p) {
        const uint32_t q = p + draw(n - p);
        if (q != p) {
            T t = v[p];
            v[p] = v[q];
            v[q] = t;
        }
    }
}
