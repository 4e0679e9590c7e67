// The k-means assignment while a single-gene move is tried.
//
// A local-search move shifts two centres by a fraction of a distance, and
// the k-means that settles it shifts a few more a little.  Recomputing the
// changed groups' distance lines for every tried move streams the whole
// profile table each time, although almost no gene can change its nearest
// group.  Bounds decide most genes without a distance.  From a reference
// taken before the move (every group's centre and line, and per gene its
// smallest and second smallest entry), a gene whose nearest reference group f
// stays nearer, by the bounds, than every other group keeps f as its nearest
// group.  The bounds decide only strict cases, so ties are left to the exact
// comparison and its first-in-group-order rule.  Every other gene
// (`undecided`) is compared exactly (`nearestof`): the entries of unchanged
// groups are the reference's, and a changed group's entry is computed unless
// the bounds from its own reference entry place it above the best unchanged
// one.  The results are those of whole lines, bit for bit.
//
// A copy of all k lines in every thread would take as much memory as the
// distance cache itself, so the reference keeps the entries (a row) only of
// the genes nearest to a tie - those a move leaves undecided - at most
// `allrows` or 1 / kv_rowshare of them.  An undecided gene without a row is
// compared with the changed groups when its nearest reference group is
// unchanged (that group's entry is its smallest), else with every current
// centre; the single-pair distance gives the lines' entries bit for bit.
//
// Euclidean distances sum over the experiments the gene has (a centre has
// all of them), so for a fixed gene the distance is a Euclidean norm of
// x - c restricted to those experiments, and the triangle inequality gives
//     |d(x, c') - d(x, c)| <= ||c' - c||.
// Correlation distances of unit profiles are functions of the angle between
// the gene and the centre restricted to the gene's experiments (the scalar
// product over them, rescaled by the centre's norm there).  Cosines move no
// more than their angles, angles obey the triangle inequality, and the angle
// between a centre and its moved self, restricted to the gene's experiments,
// is at most asin(||c' - c|| / ||c restricted||); the restricted norm is
// bounded below from the largest squares a centre may have on the
// experiments the gene lacks.  Both bounds carry margins for the
// single-precision sums and the roundings of the computed distances, and for
// profiles and centres that are unit vectors only to rounding.
//
// The reference serves only while every current group has a reference
// centre and every centre has all its experiments (for correlations, also a
// unit vector to within the reference's limits); otherwise `assign` declines
// and the caller computes the lines.  A reference taken again after a kept
// move recomputes only the budgets of the genes whose two smallest entries
// changed.
//
// Ownership: the bounds own copies of everything they keep, except the
// current centres `assign` was given, which `nearestof` reads.  Threads: one
// object per thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The share of the genes beyond `trialbounds::allrows` that keep a row.
constexpr uint32_t kv_rowshare = 8;

class trialbounds {
public:
    enum class metric : uint8_t {
        euclidean,
        arccos,   // acos(r) / pi
        linear,   // (1 - r) / 2
    };
    // Takes the reference from k lines (group order) of n entries: the group
    // number at each position (below `capacity`), and its centre (m floats;
    // null when the group has none).  `profiles` are the n genes' profiles
    // the lines were computed from; what is derived from them is kept while
    // the table, `profilekey`, n and m stay the same.
    void take(metric kind, const float* const* lines, const uint32_t* numbers, const float* const* centres,
              uint32_t k, uint32_t n, uint32_t m, uint32_t capacity, const float* const* profiles,
              uint64_t profilekey);
    // Whether the reference rests on exactly this measure, these groups and
    // centres (and sizes): it was taken from lines computed from them.
    bool matches(metric kind, const uint32_t* numbers, const float* const* centres, uint32_t k, uint32_t n,
                 uint32_t m) const;
    void forget() { held = false; }
    // Genes that keep their row in any case (4096; tests make it small to
    // reach the genes without one).  Read by `take`.
    static uint32_t allrows;
    bool holds() const { return held; }

    // The nearest group of every gene under the current centres (k groups in
    // group order, numbered and centred as for `take`): nearest[o] is the
    // group number, or -1 when the bounds cannot decide.  False (nothing
    // written) when the reference cannot serve these groups.
    bool assign(const uint32_t* numbers, const float* const* centres, uint32_t k, int32_t* nearest);
    // Genes the last `assign` left undecided.
    uint32_t undecided() const { return undecidedcount; }
    // After `assign` (on any number of threads at once, until the next
    // `assign` or `take`): gene o (profile x) compared exactly with the
    // current groups - the position in group order of the strictly smallest
    // entry below +infinity, the first on ties (-1 none), its entry in *best.
    int32_t nearestof(uint32_t o, const float* x, float* best) const;

    // The relative error bound of a computed sum of m single-precision terms
    // (at most m + 2 units of 2^-24 of the sum of their magnitudes, with the
    // final conversions), doubled for safety.
    static double relativeerror(uint32_t m) { return double(m + 8) * 0x1p-23; }

private:
    // Sets the correlation limits from the reference centres, unless `keep`
    // and the old ones still have room; whether they changed.
    bool setlimits(const float* const* centres, uint32_t k, bool keep);
    // Whether a changed group's computed entry for gene o (reference entry
    // `reference`) is certainly above the computed distance `best`;
    // `bestproduct` is `bestproductof(best)` for correlations (any value
    // for Euclidean distances or best >= 1).
    bool beyond(uint32_t o, double moved, float reference, float best, double bestproduct) const;
    // Correlations: the largest scalar product that still gives a computed
    // distance no larger than `best`.
    double bestproductof(float best) const;
    // Chooses the genes that keep a row and copies their entries from the
    // k lines.
    void keeprows(const float* const* lines, uint32_t k, uint32_t n);
    // Whether the facts changed.
    bool profilefacts(const float* const* profiles, uint64_t profilekey, uint32_t n, uint32_t m);
    // Per gene from the facts and limits: `geneslack`, `geneleast`.
    void genefacts(uint32_t o);
    // Per gene the largest sum of its nearest group's shift and the largest
    // other shift under which the bounds still decide it; -1 never.
    double budgetof(uint32_t o) const;

    bool held = false;
    metric refkind = metric::euclidean;
    uint32_t refk = 0, refn = 0, refm = 0, refcapacity = 0;
    std::vector<uint32_t> refnumbers;    // per reference position
    std::vector<int32_t> refposition;    // per group number: its reference position, -1 none
    std::vector<float> refcentres;       // per group number, m floats
    std::vector<float> first, second;    // per gene: the two smallest entries
    std::vector<int32_t> firstgroup;     // per gene: the group number of the first, -1 none
    std::vector<double> budget;          // per gene, see `budgetof`
    // The kept rows: per gene its place in `rows` (-1 none), and per kept
    // gene its k reference entries, by reference position.
    std::vector<int32_t> rowof;
    std::vector<float> rows;
    std::vector<uint32_t> roworder;      // scratch of `keeprows`
    std::vector<std::pair<double, uint32_t>> rowkeys;  // and its (key, gene) pairs
    std::vector<uint32_t> rowstarts;     // and its first row per chunk
    // Correlations: what a centre may have while the budgets hold - per
    // experiment the largest square, and the largest | ||c||^2 - 1 | - and
    // the reference values they were set from.
    std::vector<double> squareslimit, squaresfrom;
    double slacklimit = 0.0, slackfrom = 0.0;
    // Correlations, per gene: how far a computed scalar product can lie from
    // the cosine of its angle, and the least norm a centre can have on the
    // gene's experiments (-1: no bound for the gene).
    std::vector<double> geneslack, geneleast;
    // Per gene, derived from the profile table: | ||x||^2 - 1 | over its
    // present values, and its missing experiments (`missingfrom` indexes
    // `missing`, n + 1 entries).
    const float* const* factsof = nullptr;
    uint64_t factskey = 0;
    uint32_t factsn = 0, factsm = 0;
    std::vector<double> profileslack;
    std::vector<uint32_t> missingfrom, missing;
    // What `assign` found, for `nearestof`: per current position its
    // centre's move, its reference position, whether its centre changed,
    // and its centre; whether the groups are the reference's in the same
    // order.
    std::vector<double> currentshift;
    std::vector<int32_t> currentref;
    std::vector<uint8_t> currentchanged;
    std::vector<const float*> currentcentres;
    bool sameorder = false;
    std::vector<double> reach;           // scratch of `assign`
    uint32_t currentk = 0;
    uint32_t undecidedcount = 0;
};
