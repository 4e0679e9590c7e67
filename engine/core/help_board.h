// Per-gene work of one job shared with the engine's idle slave threads.
//
// A generation often has fewer jobs than slaves, so most slaves wait while
// a few jobs run.  A job that reaches a large per-gene loop posts it here as
// a range task: the genes 0..n-1 cut into chunks of a fixed size, so the
// chunk boundaries depend on n and the chunk size alone, never on how many
// threads take part.  Slaves waiting for their next job take chunks; the
// poster takes chunks too and returns when every chunk has run, each
// exactly once.  A chunk writes only its own genes' results (or its own
// partial sum, which `sumgeneranges` adds up in chunk order), so what the
// loop computes is the same bit for bit whatever thread ran which chunk,
// and whatever the number of slaves.
//
// Without slaves (or with every slave busy or suspended, or below the size
// that repays the hand-over, or inside a chunk) the poster runs the chunks
// itself, in order, at the cost of a few loads.  A chunk runs to its end
// whatever abort is pending: the caller looks at the abort flags after the
// loop as it did before, and never finds a loop half done.
//
// Threads: any thread may post; every thread runs a chunk with its own
// thread-local scratch.  A chunk must not wait on another thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace helpboard {

// Work is counted in multiply-adds, or what costs about as much.  A chunk
// shared with slaves holds about kv_chunkwork of it (some tens of
// microseconds: idle slaves look out for posted loops, so a chunk changes
// hands in about a microsecond); a loop of less than two such chunks runs
// on the calling thread alone.
constexpr uint64_t kv_chunkwork = uint64_t(1) << 16;
constexpr uint64_t kv_minwork = 2 * kv_chunkwork;
// What one gene costs in a loop that reads or writes tables of all genes at
// places another table names (a gather or a scatter out of the cache): far
// more than a multiply-add.  Counted too low, such a loop comes in a few
// long chunks, and the poster waits for the last of them long after it and
// the other helpers are done.
constexpr uint64_t kv_scatteredgene = 16;

using chunkbody = void (*)(void* context, uint32_t from, uint32_t to);

// Runs body(context, from, to) over [0, n) in chunks, and returns when
// every chunk has run.  The chunks are whole multiples of `chunk` genes (the
// last one shorter), as many as `work` fills with kv_chunkwork each: their
// boundaries follow from n, `chunk` and `work` alone.  Idle slaves share
// them when `work` is at least kv_minwork.
void run(uint32_t n, uint32_t chunk, uint64_t work, chunkbody body, void* context);

// Whether a loop posted from this thread now may be shared at all: slave
// threads take part and the thread is not inside a chunk.  (For a caller
// that cuts its work finer only when others can take the pieces.)
bool sharing();

// Runs one chunk of a posted task, if any has one left; whether it ran one.
// The engine's idle slaves call it; so may any thread that waits anyway.
bool helpone();

// For a thread that waits for another inside its job: runs chunks of posted
// tasks, looking out for new ones between them as an idle slave does, until
// done(context) answers true (true) or the look-out's time has passed with
// nothing to run (false; the caller then sleeps on what it waits for).  It
// only ever runs whole chunks, so it never holds up a poster.
bool helpuntil(bool (*done)(void*), void* context);

}  // namespace helpboard

// body(from, to) over the genes [0, n) in chunks of `chunk`, shared with
// idle slaves above the size threshold (see helpboard::run).
template <typename F>
void forgeneranges(uint32_t n, uint32_t chunk, uint64_t work, F&& body) {
    using fn = std::remove_reference_t<F>;
    helpboard::run(n, chunk, work,
                   [](void* c, uint32_t from, uint32_t to) { (*static_cast<fn*>(c))(from, to); },
                   const_cast<void*>(static_cast<const void*>(&body)));
}

// The sum of partial(from, to) over the chunks of [0, n), added up in chunk
// order whichever threads computed them: the same double whatever the
// number of slaves.
template <typename F>
double sumgeneranges(uint32_t n, uint32_t chunk, uint64_t work, F&& partial) {
    if (n == 0) return 0.0;
    if (chunk == 0) chunk = n;
    // The run may take several of these chunks as one (as many as the work
    // fills), and writes only the first sum of each: the others stay zero,
    // which adds nothing, so the order of the sums is kept.
    const uint32_t chunks = (n + chunk - 1) / chunk;
    double few[64] = {};
    std::vector<double> many;
    double* parts = few;
    if (chunks > 64) {
        many.resize(chunks);
        parts = many.data();
    }
    forgeneranges(n, chunk, work, [&](uint32_t from, uint32_t to) { parts[from / chunk] = partial(from, to); });
    double total = 0.0;
    for (uint32_t c = 0; c < chunks; ++c) total += parts[c];
    return total;
}

// Copies count entries of `from` into `to` (which do not overlap) in ranges
// shared with idle slaves like any loop above: a per-gene table of 200,000
// genes takes one core's memory bandwidth some hundreds of microseconds,
// and a job copies several for every move it tries.  Work is counted as
// one unit per four bytes.
template <typename T>
void copygeneranges(T* to, const T* from, uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T>);
    forgeneranges(count, 4096, uint64_t(count) * sizeof(T) / 4, [=](uint32_t a, uint32_t b) {
        std::memcpy(to + a, from + a, size_t(b - a) * sizeof(T));
    });
}

// Sorts a[0, n) by `less`, which must order the entries totally (no two
// equivalent): there is then one sorted sequence, and pieces sorted on
// several threads and merged in rounds give it entry for entry.  With idle
// slaves at hand the pieces and each round's merges are shared with them;
// `buffer` is the merges' scratch.
template <typename T, typename Less>
void sortgeneranges(T* a, uint32_t n, std::vector<T>& buffer, Less less) {
    constexpr uint32_t piece = 16384;
    if (!helpboard::sharing() || n < 4 * piece) {
        std::sort(a, a + n, less);
        return;
    }
    // Each piece sorted alone, also where the run takes several as one.
    forgeneranges(n, piece, 32 * uint64_t(n), [=](uint32_t from, uint32_t to) {
        for (uint32_t f = from; f < to; f += piece) std::sort(a + f, a + std::min(to, f + piece), less);
    });
    buffer.resize(n);
    T* from = a;
    T* into = buffer.data();
    for (uint32_t width = piece; width < n; width *= 2) {
        const uint32_t pairs = uint32_t((uint64_t(n) + 2 * uint64_t(width) - 1) / (2 * uint64_t(width)));
        forgeneranges(pairs, 1, 2 * uint64_t(n), [=](uint32_t first, uint32_t last) {
            for (uint32_t p = first; p < last; ++p) {
                const uint64_t lo = uint64_t(p) * 2 * width;
                const uint64_t mid = std::min<uint64_t>(lo + width, n), hi = std::min<uint64_t>(lo + 2 * uint64_t(width), n);
                std::merge(from + lo, from + mid, from + mid, from + hi, into + lo, less);
            }
        });
        std::swap(from, into);
    }
    if (from != a) copygeneranges(a, static_cast<const T*>(from), n);
}

// The place in a[0, n) of the entry of rank r (0-based) under `less`, which
// must order the entries totally: the entry std::nth_element would put at
// r, found with idle slaves' help and without moving a.  A sample of one
// entry in 64 brackets the rank; one shared pass counts the entries below
// the bracket and in it, a second gathers those in it (in order of place)
// into `scratch`, and only they are ranked on the calling thread.  When the
// bracket misses the rank (entries ordered against the sample's grain) all
// are ranked there.  The entry of rank r is one whatever the path, so the
// answer does not depend on the slaves.  `counts` is scratch per chunk;
// r < n.
template <typename T, typename Less>
uint32_t rankgeneranges(const T* a, uint32_t n, uint32_t r, std::vector<uint32_t>& scratch,
                        std::vector<uint32_t>& counts, Less less) {
    auto before = [a, less](uint32_t x, uint32_t y) { return less(a[x], a[y]); };
    constexpr uint32_t every = 64, chunk = 4096;
    const uint32_t m = (n + every - 1) / every;
    const uint32_t at = r / every;
    // Some four standard deviations of the sample's rank either side.
    uint32_t margin = 8;
    while (margin * margin < 16 * (at + 1)) ++margin;
    // One entry at a scrambled place in each run of 64, so that a table
    // ordered in a period (genes listed cluster by cluster in turn) does not
    // show the sample one part of it only.
    scratch.resize(m);
    for (uint32_t q = 0; q < m; ++q) {
        const uint32_t place = q * every + ((q * 2654435761u) >> 26);
        scratch[q] = place < n ? place : n - 1;
    }
    // The bracket's ends, or none past the sample's ends.
    const bool below = at >= margin, above = at + margin < m;
    const uint32_t top = above ? at + margin : m;
    uint32_t lo = 0, hi = 0;
    if (above) {
        std::nth_element(scratch.begin(), scratch.begin() + top, scratch.end(), before);
        hi = scratch[top];
    }
    if (below) {
        std::nth_element(scratch.begin(), scratch.begin() + (at - margin), scratch.begin() + top, before);
        lo = scratch[at - margin];
    }
    const T* const low = a + lo;
    const T* const high = a + hi;
    auto inside = [=](uint32_t o) { return (!below || !less(a[o], *low)) && (!above || !less(*high, a[o])); };
    const uint32_t chunks = (n + chunk - 1) / chunk;
    counts.assign(chunks, 0u);
    uint32_t* const starts = counts.data();
    const uint64_t work = helpboard::kv_scatteredgene * uint64_t(n);
    const double under = sumgeneranges(n, chunk, work, [=](uint32_t from, uint32_t to) {
        uint32_t in = 0, fewer = 0;
        for (uint32_t o = from; o < to; ++o) {
            if (below && less(a[o], *low))
                ++fewer;
            else if (!above || !less(*high, a[o]))
                ++in;
        }
        starts[from / chunk] = in;
        return double(fewer);
    });
    uint32_t total = 0;
    for (uint32_t c = 0; c < chunks; ++c) {
        const uint32_t count = starts[c];
        starts[c] = total;
        total += count;
    }
    const uint64_t first = uint64_t(under);
    if (first > r || first + total <= r) {
        scratch.resize(n);
        for (uint32_t o = 0; o < n; ++o) scratch[o] = o;
        std::nth_element(scratch.begin(), scratch.begin() + r, scratch.end(), before);
        return scratch[r];
    }
    scratch.resize(total);
    uint32_t* const into = scratch.data();
    forgeneranges(n, chunk, work, [=](uint32_t from, uint32_t to) {
        uint32_t q = starts[from / chunk];
        for (uint32_t o = from; o < to; ++o)
            if (inside(o)) into[q++] = o;
    });
    const uint32_t rank = uint32_t(r - first);
    std::nth_element(scratch.begin(), scratch.begin() + rank, scratch.end(), before);
    return scratch[rank];
}
