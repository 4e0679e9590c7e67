// The assignment scan of k-means: for every gene the group line holding its
// smallest entry.
//
// Input: k distance lines in group order (line p holds, for each of the N
// genes, its distance to the centre at group position p).  Output per gene:
// the smallest entry that is below +infinity (NaN never wins) and the first
// position in group order holding it, or position -1 when no line has such
// an entry.  That is what taking the lines one after another with a strict
// "nearer than the best so far" gives.
//
// A k-means round changes only a few centres, and so does a local-search
// move and its revert; the other lines are, bit for bit, those of the
// previous scan (a classic distance line is a function of its centre alone,
// profile_distance.h).  The scanner therefore keeps each gene's two first
// lines and the centres they were computed from.  At the next scan only the
// positions whose centre differs are merged with the kept lines that did not
// change, and only a gene whose two kept lines both changed is scanned over
// all lines again.  Ties keep the first position: a changed line wins a tie
// only over a kept line after it in group order.  Whatever is passed as
// `context` names everything else a line depends on (profile table, its
// generation, distance settings); a different context, count or centre
// length scans everything.  Lines that fit the processor's cache are
// scanned whole every time (`keepabove`).
//
// Ownership: the scanner owns its kept answers and centres; the lines and
// centres stay the caller's.  Threads: one scanner per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a classic distance line depends on besides its centre.
struct linescancontext {
    const void* profiles = nullptr;  // the distance profile table
    uint64_t generation = 0;         // its registration count (profile_distance.h)
    uint32_t flags = 0;              // distance settings, packed by the caller

    bool operator==(const linescancontext&) const = default;
};

class nearestlinescan {
public:
    // Scans `k` lines of `n` entries.  centres[p] (m floats) is the centre
    // line p was computed from; a null centre (or null `centres`) marks a
    // line that depends on more than a centre: it is compared every time
    // and, with a null `centres`, the kept answers are forgotten.
    void scan(const float* const* lines, const float* const* centres, uint32_t k, uint32_t n, uint32_t m,
              const linescancontext& context);
    // Per gene its first line and the line after it: entry and position,
    // position -1 when there is no such line, -2 when the second is not
    // known (only the first is then certain).
    struct ranked {
        float best;
        int32_t at;
        float second;
        int32_t secondat;
    };
    // The answer of the last scan for gene o.
    float best(uint32_t o) const { return firstvalue[o]; }
    int32_t position(uint32_t o) const { return firstat[o]; }
    // Lines compared per gene in the last scan, summed over the genes:
    // the work done, for benchmarks.
    uint64_t comparisons() const { return compared; }

    // Lines of fewer bytes in all than this are scanned whole every time
    // (a pass over lines held in the processor's cache costs less than the
    // bookkeeping); by default a megabyte.
    void keepabove(size_t bytes) { keepfrom = bytes; }

private:
    // The plain scan over every line; without `withsecond` only the first
    // line is found (and the second arrays are left as they are).
    template <bool withsecond>
    void fullscan(const float* const* lines, uint32_t k, uint32_t n);
    // The same over the genes from .. to - 1.
    template <bool withsecond>
    void fullscanrange(const float* const* lines, uint32_t k, uint32_t from, uint32_t to);
    uint64_t mergerange(const float* const* lines, uint32_t from, uint32_t to, std::vector<uint32_t>& pending);
    bool mergegene(const float* const* lines, uint32_t o);
    // The genes genes[0 .. count - 1] (at most a merge block's, ascending)
    // over every line.
    void rescan(const float* const* lines, uint32_t k, const uint32_t* genes, uint32_t count);
    ranked load(uint32_t o) const { return {firstvalue[o], firstat[o], secondvalue[o], secondat[o]}; }
    void store(uint32_t o, const ranked& r) {
        firstvalue[o] = r.best;
        firstat[o] = r.at;
        secondvalue[o] = r.second;
        secondat[o] = r.secondat;
    }

    size_t keepfrom = size_t(1) << 20;
    bool kept = false;
    uint32_t keptk = 0, keptn = 0, keptm = 0;
    linescancontext keptcontext;
    std::vector<uint8_t> centreknown;  // per position: `centres` holds its centre
    std::vector<float> centres;        // k x m
    // Per gene its first and second line (`ranked`, by field: the scans
    // store eight genes' fields at a time).
    std::vector<float> firstvalue, secondvalue;
    std::vector<int32_t> firstat, secondat;
    std::vector<uint32_t> changed;     // positions whose line changed, ascending
    std::vector<uint8_t> ischanged;    // per position
    // Per block of kv_scanblock genes of the merge: its genes to scan over
    // every line, and the entries it compared.
    std::vector<std::vector<uint32_t>> pendingof;
    std::vector<uint64_t> workof;
    uint64_t compared = 0;
};
