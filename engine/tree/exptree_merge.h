// Distances between tree profiles and the pair search of the tree.
//
// `profiledistance` is the one definition of the three measures (rows =
// genes, 1e30 missing; sums in single precision, roots and results in
// double):
//  - 0 Euclidean: the root mean square difference over the rows present in
//    both; 1e30 when none is;
//  - 1 Pearson: 1 - cov / sqrt(sA sB), means and variance sums each over its
//    own profile's present rows, the covariance over rows present in both;
//  - 2 correlation: 1 - (cov / G) / (sqrt(sA / G) sqrt(sB / G)), G all rows;
//  a zero or negative variance product gives 1e30 (such a profile joins
//  last); any other measure gives 0.1.
//
// The pair search keeps, for every live node, its nearest later live node
// (ties to the later one) and the float distance, over a float triangle of
// the distances between live nodes (a new node takes the compact row of one
// of the nodes it merges), and a priority queue of the rows by that
// distance.  After a merge only the distances to the new node are
// computed.  A row whose nearest node was merged keeps its old distance as
// a bound: every node still live was at least that far, and the new node
// takes over as the nearest when it is as near.  Such a row is searched
// again only when it comes to the top of the queue, so most never are.
// The merges are those of the full scan: the pair of the smallest float
// distance, a tie going to the later pair of the (i, j) scan order (the
// queue puts the later row first among equal distances); a distance above
// 1e30 (or not a number) never merges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class ExpTreeWindow;

// The distances of one node to many go in shares of at least
// `treesharework` values to compare (whole pairs, so the split changes no
// value).  Helper threads, up to `treethreadsmax` threads with the caller,
// start once per computation and wait between merges; the caller takes
// shares too and computes itself those a helper has not finished in time,
// so a helper that is late (no processor free) holds up no merge.  A set of
// distances of fewer than sixteen shares' work runs on the caller alone,
// and a computation whose first distances are one share starts no helper.
extern int64_t treesharework;
extern int32_t treethreadsmax;

double profiledistance(uint8_t measure, const float* a, const float* b, int32_t genes);

// Prepares the pair search over the live nodes (distances between all of
// them); false when the distance triangle does not fit in memory.
bool startmerge(ExpTreeWindow& tree);

#include <vector>

// One live node as the pair search sees it.
struct treenodestats {
    const float* profile = nullptr;
    std::vector<float> centred;  // value - mean where present, 0 where missing (Pearson and correlation)
    // Euclidean with missing values: the values with 0 where missing, and 1
    // where present, 0 where missing (empty for a complete profile).
    std::vector<float> filled, mask;
    float mean = 0.0f;
    float var = 0.0f;  // sum of squared deviations over the present values
    bool complete = false;
};

// The pair search's state; alive during one computation.
struct treehelpers;

struct treemergestate {
    treemergestate();
    ~treemergestate();  // stops the helpers

    int32_t m = 0;           // live nodes at the start (compact rows)
    std::vector<float> tri;  // float distances, rows and columns compact ids
    std::vector<int32_t> idof;   // per slot its compact id, -1 when dead
    std::vector<int32_t> live;   // live slots, ascending
    std::vector<int32_t> liveid; // their compact ids, in the same order
    std::vector<int64_t> rowbase;  // start of row id in `tri`, less id + 1
    std::vector<int32_t> nearest;    // per slot its nearest later live slot, -1 none
    std::vector<float> nearestdist;  // and that distance
    std::vector<treenodestats> stats;  // per slot
    std::vector<float> ones;           // the mask of a complete profile
    // The queue: rows by nearest distance, a heap whose top is the smallest
    // distance, the later row among equal ones.  An entry holds the row's
    // stamp when it was pushed; a row's stamp moves on with each change of
    // its nearest node, so an entry of an older stamp (or of a row merged
    // since) is left out when it comes to the top.
    struct queued {
        float dist;
        int32_t slot;
        uint32_t stamp;
    };
    std::vector<queued> queue;
    std::vector<uint32_t> stamp;  // per slot

    // Where the wide (AVX-512) kernels run: the live nodes' values laid out
    // a row (gene) at a time, `stride` positions to a row, so that sixteen
    // nodes' values of one row are one load.  The positions are packed: a
    // merged node's position goes to the last placed node.  Euclidean: the
    // values with 0 where missing and, when any value is missing, `colmask`
    // (1 present, 0 missing); Pearson and correlation: the centred values,
    // with the variance sums in `colvar`.
    bool columns = false;
    bool masked = false;
    int32_t stride = 0, placed = 0;
    std::vector<float> cols, colmask, colvar;
    std::vector<int32_t> posof;   // per slot its position, -1 none
    std::vector<int32_t> slotat;  // per position its slot
    std::vector<int32_t> slotofid;  // per compact id its live slot, -1 when dead

    // The distance threads of this computation (none when every share runs
    // on the caller).
    std::unique_ptr<treehelpers> helpers;

    float& at(int32_t ida, int32_t idb) {
        if (ida > idb) std::swap(ida, idb);
        return tri[static_cast<size_t>(rowbase[static_cast<size_t>(ida)] + idb)];
    }
};
