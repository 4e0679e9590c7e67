// The part of a clustering individual that its cluster statistics
// (`chipinfo`) and the distance cache (`G2Obuff`) read and write: the
// per-object tables and model flags of the clustering chromosome.
//
// The clustering individual derives from both its grouping chromosome and
// this record (`class chipindi : public groupoide, public chipindidata`) and
// points `grouping` at itself in its constructor; a group's statistics find
// the record of their individual with `chipindidataof` (the owner of their
// group).  Tests build small individuals the same way.
//
// Shape: every per-object table has N entries (N the grouping's object
// count); profiles are `curmatrix.nbrmeasures` floats, kv_missing for a
// missing value.  The profile tables are borrowed from the prepared dataset;
// `outgid`, `objworth` and `nonborobjworth` belong to the individual, which
// allocates and frees them; `cache` is borrowed from the thread work data of
// the thread that holds the individual.
//
// Threads: used only by the thread that holds the individual's thread data.
#pragma once

#include <cstdint>

class groupoide;
class G2Obuff;

// The nearest other group of one object and its distance (log-density under
// Gaussian evaluation); group -1 when unknown.  Packed: every individual,
// scratch ones included, holds one per gene, and the four bytes of padding
// came to tens of megabytes at 200,000 genes.  Read and write the fields by
// value: a reference or pointer to `distance` may be misaligned.
#pragma pack(push, 4)
struct outgidtype {
    double distance;
    int32_t group;
};
#pragma pack(pop)
static_assert(sizeof(outgidtype) == 12);

struct chipindidata {
    // The individual as a grouping (itself).
    groupoide* grouping = nullptr;
    // Per object: the profile distances to group centres are taken from.
    float** distprofiles = nullptr;
    // Per object: the profile group means are computed from.
    float** meanprofiles = nullptr;
    // The distance cache of the thread holding the individual.
    G2Obuff* cache = nullptr;
    // Per object: nearest other group.
    outgidtype* outgid = nullptr;
    // Per object: score (cleared by evaluation, filled by the mixture layer).
    double* objworth = nullptr;
    // Per object: membership probability (mixture layer).
    double* nonborobjworth = nullptr;

    // Model flags, all 0 for the classic distance criterion.
    uint8_t mixturemodel = 0;   // the Gaussian criterion was chosen
    uint8_t correlated = 0;     // Gaussians with full covariances
    uint8_t gaussianeval = 0;   // distance lines hold log-densities
    uint8_t arcsinevalues = 0;  // distances and centres use arcsine values
    // Set while the individual empties its grouping: group statistics then
    // keep their vectors.
    uint8_t resetting = 0;
    // Set while an operator moves many objects and recomputes the changed
    // means itself afterwards.
    uint8_t bulkmove = 0;
    // Set while the whole grouping is copied from another clustering
    // individual: the per-object scores are then copied once, whole, not
    // group by group (every object is in one run, the phantom's included).
    uint8_t copyingwhole = 0;

    // Forgets object o's nearest other group: (0, -1) under Gaussian
    // evaluation, else (kv_missing, -1).  Nothing without records or for o
    // outside the table.
    void resetnearest(uint32_t o);
    // Number of objects (the grouping's), 0 without a grouping.
    uint32_t objectcount() const;
};

// The clustering record of the individual that owns a grouping, or null when
// the grouping is not a clustering individual.
chipindidata* chipindidataof(groupoide* g);
