// The three tree distances and the nearest-later-node pair search.
#include "engine/tree/exptree_merge.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "engine/core/messages.h"
#include "engine/stats/profile_distance.h"
#include "engine/tree/exptree_window.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "engine/stats/wide_transpose.h"
#define ZM_TREE_WIDE 1
#endif

int64_t treesharework = 65'536;
int32_t treethreadsmax = 8;

namespace {

constexpr float missing = 1e30f;
constexpr int32_t chunk = 8;
// The longest profile whose values are laid out a row at a time.
constexpr int32_t kcolumnrows = 256;

// A candidate distance of the pair search: at most 1e30 (so also a pair
// without comparable values) and not a number of its own.
inline bool mergeable(float d) { return d <= missing; }

void fillstats(treenodestats& s, const float* p, int32_t genes, uint8_t measure) {
    s.profile = p;
    float sum = 0.0f;
    int32_t n = 0;
    for (int32_t g = 0; g < genes; ++g)
        if (p[g] != missing) {
            sum += p[g];
            ++n;
        }
    s.complete = n == genes;
    s.mean = n ? sum / static_cast<float>(n) : 0.0f;
    s.centred.clear();
    s.filled.clear();
    s.mask.clear();
    if (measure == 0) {
        if (s.complete) return;
        s.filled.assign(p, p + genes);
        s.mask.assign(static_cast<size_t>(genes), 1.0f);
        for (int32_t g = 0; g < genes; ++g)
            if (p[g] == missing) s.filled[size_t(g)] = s.mask[size_t(g)] = 0.0f;
        return;
    }
    s.centred.assign(static_cast<size_t>(genes), 0.0f);
    float var = 0.0f;
    for (int32_t g = 0; g < genes; ++g)
        if (p[g] != missing) {
            const float c = p[g] - s.mean;
            s.centred[static_cast<size_t>(g)] = c;
            var += c * c;
        }
    s.var = var;
}

// Pearson (1) and correlation (2) from the covariance and variance sums.
double finishcorrelation(uint8_t measure, float cov, float va, float vb, int32_t genes) {
    if (measure == 1) {
        const float p = va * vb;
        if (!(p > 0.0f)) return 1e30;
        return 1.0 - cov / std::sqrt(static_cast<double>(p));
    }
    const float g = static_cast<float>(genes);
    const float covg = cov / g;
    const float ra = static_cast<float>(std::sqrt(static_cast<double>(va / g)));
    const float rb = static_cast<float>(std::sqrt(static_cast<double>(vb / g)));
    const float p = ra * rb;
    if (!(p > 0.0f)) return 1e30;
    return 1.0 - covg / static_cast<double>(p);
}

double finisheuclidean(float s, int32_t n) {
    if (n == 0) return 1e30;
    return std::sqrt(static_cast<double>(s / static_cast<float>(n)));
}

// K distances of `x` to `ys[0 .. K)`, each pair's sums taken gene after
// gene in float as the plain loop does.  A missing value enters as a
// product with 0 (its centred value, or its mask), and adding +-0 leaves a
// float sum unchanged, so these sums equal those over the present values.
template <int32_t K>
void kernel(uint8_t measure, const treenodestats& x, const treenodestats* const* ys, int32_t genes,
            const float* ones, double* out) {
    float acc[K] = {};
    if (measure == 0) {
        bool complete = x.complete;
        for (int32_t c = 0; c < K; ++c) complete = complete && ys[c]->complete;
        if (complete) {
            const float* y[K];
            for (int32_t c = 0; c < K; ++c) y[c] = ys[c]->profile;
            const float* p = x.profile;
            for (int32_t g = 0; g < genes; ++g) {
                const float a = p[g];
#pragma GCC unroll 8
                for (int32_t c = 0; c < K; ++c) {
                    const float d = a - y[c][g];
                    acc[c] += d * d;
                }
            }
            for (int32_t c = 0; c < K; ++c) out[c] = finisheuclidean(acc[c], genes);
            return;
        }
        const float* y[K];
        const float* ym[K];
        float count[K] = {};
        for (int32_t c = 0; c < K; ++c) {
            y[c] = ys[c]->complete ? ys[c]->profile : ys[c]->filled.data();
            ym[c] = ys[c]->complete ? ones : ys[c]->mask.data();
        }
        const float* p = x.complete ? x.profile : x.filled.data();
        const float* pm = x.complete ? ones : x.mask.data();
        for (int32_t g = 0; g < genes; ++g) {
            const float a = p[g], am = pm[g];
#pragma GCC unroll 8
            for (int32_t c = 0; c < K; ++c) {
                const float both = am * ym[c][g];
                const float d = (a - y[c][g]) * both;
                acc[c] += d * d;
                count[c] += both;
            }
        }
        for (int32_t c = 0; c < K; ++c)
            out[c] = finisheuclidean(acc[c], static_cast<int32_t>(count[c]));
        return;
    }
    if (measure > 2) {
        for (int32_t c = 0; c < K; ++c) out[c] = 0.1;
        return;
    }
    const float* y[K];
    for (int32_t c = 0; c < K; ++c) y[c] = ys[c]->centred.data();
    const float* p = x.centred.data();
    for (int32_t g = 0; g < genes; ++g) {
        const float a = p[g];
#pragma GCC unroll 8
        for (int32_t c = 0; c < K; ++c) acc[c] += a * y[c][g];
    }
    for (int32_t c = 0; c < K; ++c)
        out[c] = finishcorrelation(measure, acc[c], x.var, ys[c]->var, genes);
}

#if defined(ZM_TREE_WIDE)
constexpr int kasis = _MM_FROUND_CUR_DIRECTION;
constexpr __mmask16 kall = 0xFFFF;

// (The masked forms name every operand: the unmasked ones start from an
// undefined register, which the compiler warns about.  The rounding forms
// of the products and sums keep the compiler from fusing a product into
// its sum, which would change the sums' bits.)
__attribute__((target("avx512f"), always_inline)) inline __m512 mul(__m512 a, __m512 b) {
    return _mm512_mask_mul_round_ps(a, kall, a, b, kasis);
}
__attribute__((target("avx512f"), always_inline)) inline __m512 add(__m512 a, __m512 b) {
    return _mm512_mask_add_round_ps(a, kall, a, b, kasis);
}

// The distances of `x` to the placed nodes at positions [from, from +
// count) as floats, sixteen at a time, lane l the node at position
// from + k + l; each pair's sums taken gene after gene with the operations
// of `kernel`, so the same bits.
__attribute__((target("avx512f"))) void columnswide(uint8_t measure, const treemergestate& st,
                                                    const treenodestats& x, int32_t from, int32_t count,
                                                    int32_t genes, float* out) {
    const __m512 zero = _mm512_setzero_ps();
    const bool euclidean = measure == 0, masked = euclidean && st.masked;
    const float* p = !euclidean ? x.centred.data() : x.complete ? x.profile : x.filled.data();
    const float* pm = x.complete ? st.ones.data() : x.mask.data();
    const size_t stride = size_t(st.stride);
    for (int32_t k = 0; k < count; k += 16) {
        const int32_t n = std::min(16, count - k);
        const __mmask16 lanes = n == 16 ? kall : __mmask16((1u << n) - 1u);
        const float* v = st.cols.data() + from + k;
        const float* vm = masked ? st.colmask.data() + from + k : nullptr;
        __m512 acc = zero, both = zero, present = zero;
        for (int32_t g = 0; g < genes; ++g) {
            const __m512 a = _mm512_set1_ps(p[g]);
            const __m512 y = _mm512_maskz_loadu_ps(lanes, v + size_t(g) * stride);
            if (!euclidean) {
                acc = add(acc, mul(a, y));
            } else if (!masked) {
                const __m512 d = _mm512_sub_ps(a, y);
                acc = add(acc, mul(d, d));
            } else {
                both = mul(_mm512_set1_ps(pm[g]), _mm512_maskz_loadu_ps(lanes, vm + size_t(g) * stride));
                const __m512 d = mul(_mm512_sub_ps(a, y), both);
                acc = add(acc, mul(d, d));
                present = add(present, both);
            }
        }
        float d[16];
        if (!euclidean) {
            float sums[16];
            _mm512_storeu_ps(sums, acc);
            for (int32_t l = 0; l < n; ++l)
                d[l] = measure > 2 ? 0.1f
                                   : static_cast<float>(finishcorrelation(measure, sums[l], x.var,
                                                                          st.colvar[size_t(from + k + l)], genes));
        } else {
            // sqrt(s / n) in double, rounded to float; no present pair
            // gives 1e30.
            const __m512 count = masked ? present : _mm512_set1_ps(static_cast<float>(genes));
            const __m512d halves = _mm512_castps_pd(_mm512_maskz_div_round_ps(kall, acc, count, kasis));
            const __m512d low = _mm512_maskz_sqrt_pd(
                0xFF, _mm512_maskz_cvtps_pd(0xFF, _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, halves, 0))));
            const __m512d high = _mm512_maskz_sqrt_pd(
                0xFF, _mm512_maskz_cvtps_pd(0xFF, _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, halves, 1))));
            _mm256_storeu_ps(d, _mm512_maskz_cvtpd_ps(0xFF, low));
            _mm256_storeu_ps(d + 8, _mm512_maskz_cvtpd_ps(0xFF, high));
            const uint32_t none = _cvtmask16_u32(_mm512_cmp_ps_mask(count, zero, _CMP_EQ_OQ));
            for (int32_t l = 0; l < 16; ++l)
                if (none >> l & 1u) d[l] = missing;
        }
        std::copy_n(d, n, out + k);
    }
}
#endif

// The distances of `x` to the nodes `ys[0 .. count)` as floats, eight at
// a time.
void distancesserial(uint8_t measure, const treenodestats& x, const treenodestats* const* ys, int32_t count,
                     int32_t genes, const float* ones, float* out) {
    int32_t k = 0;
    double d[chunk];
    for (; k + chunk <= count; k += chunk) {
        kernel<chunk>(measure, x, ys + k, genes, ones, d);
        for (int32_t c = 0; c < chunk; ++c) out[k + c] = static_cast<float>(d[c]);
    }
    for (; k < count; ++k) {
        kernel<1>(measure, x, ys + k, genes, ones, d);
        out[k] = static_cast<float>(d[0]);
    }
}

// One share: the distances of `x` to the nodes `from .. from + n` (the
// placed positions where the values are laid out a row at a time, else
// entries of the job's node list) into `out`.
struct treeshare {
    const treenodestats* x;
    int32_t from, n;
    float* out;
};

// What became of a share.
enum : uint8_t { sharefree, sharetaken, sharepublishing, sharepublished, sharecallers };

}  // namespace

// The distance threads of one computation and the job they share.
//
// The caller posts a job under the lock, the helpers take a reference to it
// under the lock, and every thread then takes shares by one count tagged
// with the job's number, so a helper that comes late finds either shares
// of its own job left or none.  A helper computes a share into its own
// buffer and puts it in place only if the caller has not taken the share
// over in the meantime.  The caller works through the shares with the
// helpers, then waits a little for shares a helper is still computing and
// computes those itself: a helper that has lost its processor holds up
// no merge.  Such a helper still reads the nodes' values, so what it may
// read stays as it is until no helper is inside a share (`busy`): the
// statistics of merged nodes stay until then (`retired`), and the values laid out a
// row at a time change only once no helper is busy.
struct treehelpers {
    struct job {
        uint32_t number = 0;
        uint8_t measure = 0;
        int32_t genes = 0;
        const treemergestate* st = nullptr;
        std::vector<treeshare> shares;
        std::unique_ptr<std::atomic<uint8_t>[]> state;  // per share
        std::shared_ptr<const std::vector<const treenodestats*>> ys;
    };
    std::mutex lock;
    std::shared_ptr<job> posted;        // under `lock`
    uint32_t numbered = 0;              // the caller's last job number
    std::atomic<uint32_t> number{0};    // the posted job's number
    std::atomic<uint64_t> next{0};      // job number << 32 | next share
    std::atomic<int32_t> busy{0};       // helpers inside a share
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    double sharens = 0.0;               // the caller's own shares, a running mean
    std::vector<int32_t> retired;       // merged nodes' slots (caller only)

    explicit treehelpers(int32_t count);
    ~treehelpers();
    void helper();
    bool claim(const job& j, uint32_t& index);
    void waitidle();  // until no helper is inside a share
};

namespace {

// A share's distances into `out`.
void runshare(const treehelpers::job& j, const treeshare& s, float* out) {
    if (j.st->columns) {
#if defined(ZM_TREE_WIDE)
        columnswide(j.measure, *j.st, *s.x, s.from, s.n, j.genes, out);
#endif
    } else {
        distancesserial(j.measure, *s.x, j.ys->data() + s.from, s.n, j.genes, j.st->ones.data(), out);
    }
}

// Nodes per share: a multiple of sixteen (the wide kernel's load) of at
// least `treesharework` values.
int32_t sharenodes(int32_t genes) {
    const int64_t nodes = std::max<int64_t>(treesharework / std::max(genes, 1), 1);
    return int32_t(std::min<int64_t>((nodes + 15) / 16 * 16, int64_t(1) << 24));
}

// The shares of the distances of `x` to nodes [from, from + count) into
// `out`.
void addshares(std::vector<treeshare>& shares, const treenodestats* x, int32_t from, int32_t count, float* out,
               int32_t pernodes) {
    for (int32_t k = 0; k < count; k += pernodes)
        shares.push_back({x, from + k, std::min(pernodes, count - k), out + k});
}

inline void cpurelax() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// A wait's step: a pause, and now and then the processor to whoever waits
// for it (on a loaded machine the helper waited for).
inline void pausebriefly(uint32_t& spins) {
    cpurelax();
    if (++spins % 64 == 0) std::this_thread::yield();
}

}  // namespace

treehelpers::treehelpers(int32_t count) {
    try {
        for (int32_t t = 0; t < count; ++t) threads.emplace_back([this] { helper(); });
    } catch (const std::system_error&) {
        // No more threads: the caller and those started share the work.
    }
}

treehelpers::~treehelpers() {
    {
        std::lock_guard<std::mutex> g(lock);
        stop.store(true);
        number.fetch_add(1);
    }
    number.notify_all();
    for (auto& th : threads) th.join();
}

bool treehelpers::claim(const job& j, uint32_t& index) {
    const uint64_t tag = uint64_t(j.number) << 32;
    uint64_t at = next.load(std::memory_order_acquire);
    for (;;) {
        if ((at & ~uint64_t(0xFFFFFFFF)) != tag || (at & 0xFFFFFFFF) >= j.shares.size()) return false;
        if (next.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            index = uint32_t(at & 0xFFFFFFFF);
            return true;
        }
    }
}

void treehelpers::waitidle() {
    uint32_t spins = 0;
    while (busy.load(std::memory_order_acquire) > 0) pausebriefly(spins);
}

void treehelpers::helper() {
    uint32_t seen = 0;
    std::vector<float> mine;
    for (;;) {
        // Merges follow each other closely: a short watch for the next job
        // before sleeping on the number.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        uint32_t spins = 0;
        while (number.load(std::memory_order_acquire) == seen) {
            if (++spins % 256 == 0 && std::chrono::steady_clock::now() > until) {
                number.wait(seen, std::memory_order_acquire);
                break;
            }
            cpurelax();
        }
        std::shared_ptr<job> j;
        {
            std::lock_guard<std::mutex> g(lock);
            if (stop.load()) return;
            j = posted;
            seen = number.load(std::memory_order_relaxed);
        }
        if (!j) continue;
        for (;;) {
            busy.fetch_add(1, std::memory_order_seq_cst);
            uint32_t index = 0;
            if (!claim(*j, index)) {
                busy.fetch_sub(1, std::memory_order_release);
                break;
            }
            std::atomic<uint8_t>& state = j->state[index];
            uint8_t expected = sharefree;
            if (state.compare_exchange_strong(expected, sharetaken, std::memory_order_acq_rel)) {
                const treeshare& s = j->shares[index];
                if (mine.size() < size_t(s.n)) mine.resize(size_t(s.n));
                runshare(*j, s, mine.data());
                expected = sharetaken;
                if (state.compare_exchange_strong(expected, sharepublishing, std::memory_order_acq_rel)) {
                    std::copy_n(mine.data(), s.n, s.out);
                    state.store(sharepublished, std::memory_order_release);
                }
            }
            busy.fetch_sub(1, std::memory_order_release);
        }
    }
}

namespace {

// The shares' distances (`ys` the job's node list where the values are not
// laid out a row at a time), split with the helpers when there is work
// enough for them.
void rundistances(treemergestate& st, std::vector<treeshare>& shares, uint8_t measure,
                  const std::shared_ptr<const std::vector<const treenodestats*>>& ys, int32_t genes) {
    // Waking the helpers and waiting for the last of their shares is
    // repaid only by sixteen shares or so of work (at 2,000 nodes of 100
    // rows no merge's distances are).
    int64_t work = 0;
    for (const treeshare& s : shares) work += int64_t(s.n) * genes;
    treehelpers* h = st.helpers.get();
    if (!h || h->threads.empty() || shares.size() < 2 || work < 16 * treesharework) {
        treehelpers::job j;
        j.measure = measure;
        j.genes = genes;
        j.st = &st;
        j.ys = ys;
        for (const treeshare& s : shares) runshare(j, s, s.out);
        return;
    }
    auto j = std::make_shared<treehelpers::job>();
    j->number = ++h->numbered;
    j->measure = measure;
    j->genes = genes;
    j->st = &st;
    j->shares = shares;
    j->state = std::make_unique<std::atomic<uint8_t>[]>(shares.size());
    for (size_t k = 0; k < shares.size(); ++k) j->state[k].store(sharefree, std::memory_order_relaxed);
    j->ys = ys;
    {
        std::lock_guard<std::mutex> g(h->lock);
        h->posted = j;
        h->next.store(uint64_t(j->number) << 32, std::memory_order_release);
        h->number.store(j->number, std::memory_order_release);
    }
    h->number.notify_all();
    const auto own = [&](uint32_t index) {
        const auto from = std::chrono::steady_clock::now();
        runshare(*j, j->shares[index], j->shares[index].out);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - from).count();
        h->sharens = h->sharens > 0.0 ? 0.8 * h->sharens + 0.2 * ns : ns;
    };
    uint32_t index = 0;
    while (h->claim(*j, index)) {
        uint8_t expected = sharefree;
        if (j->state[index].compare_exchange_strong(expected, sharecallers, std::memory_order_acq_rel)) own(index);
    }
    // A helper's share is left to it for about two shares' time, then the
    // caller computes it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(int64_t(2.0 * h->sharens) + 20'000);
    for (uint32_t k = 0; k < j->shares.size(); ++k) {
        std::atomic<uint8_t>& state = j->state[k];
        uint32_t spins = 0;
        for (uint8_t now = state.load(std::memory_order_acquire);; now = state.load(std::memory_order_acquire)) {
            if (now == sharepublished || now == sharecallers) break;
            if (now == sharefree || (now == sharetaken && std::chrono::steady_clock::now() > deadline)) {
                if (state.compare_exchange_strong(now, sharecallers, std::memory_order_acq_rel)) {
                    own(k);
                    break;
                }
                continue;
            }
            pausebriefly(spins);
        }
    }
}

// The statistics of a merged node leave the pair search; while a helper
// may still read them (a share the caller took over), they stay in place.
void retire(treemergestate& st, int32_t slot) {
    treehelpers* h = st.helpers.get();
    if (h && h->busy.load(std::memory_order_acquire) > 0) {
        h->retired.push_back(slot);
        return;
    }
    if (h) {
        for (int32_t r : h->retired) st.stats[static_cast<size_t>(r)] = {};
        h->retired.clear();
    }
    st.stats[static_cast<size_t>(slot)] = {};
}

// Node `slot` (its statistics filled) at the next position.
void place(treemergestate& st, int32_t slot, int32_t genes, uint8_t measure) {
    const treenodestats& s = st.stats[static_cast<size_t>(slot)];
    const int32_t pos = st.placed++;
    const size_t stride = static_cast<size_t>(st.stride);
    const float* v = measure != 0 ? s.centred.data() : s.complete ? s.profile : s.filled.data();
    for (int32_t g = 0; g < genes; ++g) st.cols[size_t(g) * stride + size_t(pos)] = v[g];
    if (st.masked)
        for (int32_t g = 0; g < genes; ++g)
            st.colmask[size_t(g) * stride + size_t(pos)] = s.complete ? 1.0f : s.mask[size_t(g)];
    st.colvar[size_t(pos)] = s.var;
    st.posof[static_cast<size_t>(slot)] = pos;
    st.slotat[size_t(pos)] = slot;
}

// Node `slot` off its position; the last placed node takes it.
void unplace(treemergestate& st, int32_t slot, int32_t genes) {
    const int32_t pos = st.posof[static_cast<size_t>(slot)], last = --st.placed;
    st.posof[static_cast<size_t>(slot)] = -1;
    if (pos == last) return;
    const size_t stride = static_cast<size_t>(st.stride);
    for (int32_t g = 0; g < genes; ++g) st.cols[size_t(g) * stride + size_t(pos)] = st.cols[size_t(g) * stride + size_t(last)];
    if (st.masked)
        for (int32_t g = 0; g < genes; ++g)
            st.colmask[size_t(g) * stride + size_t(pos)] = st.colmask[size_t(g) * stride + size_t(last)];
    st.colvar[size_t(pos)] = st.colvar[size_t(last)];
    const int32_t moved = st.slotat[size_t(last)];
    st.slotat[size_t(pos)] = moved;
    st.posof[static_cast<size_t>(moved)] = pos;
}

// The queue's order: `a` below `b` when b comes first.
bool queuedlater(const treemergestate::queued& a, const treemergestate::queued& b) {
    return a.dist > b.dist || (a.dist == b.dist && a.slot < b.slot);
}

// Row `slot` has a new nearest node: its entry goes into the queue, and an
// older one lapses.
void requeue(treemergestate& st, int32_t slot) {
    const size_t s = static_cast<size_t>(slot);
    ++st.stamp[s];
    if (st.nearest[s] < 0) return;
    st.queue.push_back({st.nearestdist[s], slot, st.stamp[s]});
    std::push_heap(st.queue.begin(), st.queue.end(), queuedlater);
}

// The queue again from the live rows, when lapsed entries outnumber them.
void rebuildqueue(treemergestate& st) {
    st.queue.clear();
    for (int32_t slot : st.live) {
        const size_t s = static_cast<size_t>(slot);
        if (st.nearest[s] >= 0) st.queue.push_back({st.nearestdist[s], slot, st.stamp[s]});
    }
    std::make_heap(st.queue.begin(), st.queue.end(), queuedlater);
}

// Row `slot`: its nearest later live node from the kept distances.
void searchrow(ExpTreeWindow& tree, treemergestate& st, int32_t slot) {
    int32_t best = -1;
    float bestd = missing;
    const int32_t id = st.idof[static_cast<size_t>(slot)];
    const size_t from = size_t(std::upper_bound(st.live.begin(), st.live.end(), slot) - st.live.begin());
    const size_t to = st.live.size();
    const float* tri = st.tri.data();
    const int64_t* base = st.rowbase.data();
    for (size_t k = from; k < to; ++k) {
        const int32_t jd = st.liveid[k];
        const float d = id < jd ? tri[base[id] + jd] : tri[base[jd] + id];
        // At most 1e30 and not a number of its own; a later node wins a tie.
        if (d <= bestd) {
            best = st.live[k];
            bestd = d;
        }
    }
    tree.cachein += static_cast<int32_t>(to - from);
    st.nearest[static_cast<size_t>(slot)] = best;
    st.nearestdist[static_cast<size_t>(slot)] = best < 0 ? 0.0f : bestd;
}

}  // namespace

treemergestate::treemergestate() = default;
treemergestate::~treemergestate() = default;

double profiledistance(uint8_t measure, const float* a, const float* b, int32_t genes) {
    treenodestats sa, sb;
    fillstats(sa, a, genes, measure);
    fillstats(sb, b, genes, measure);
    const std::vector<float> ones(static_cast<size_t>(genes), 1.0f);
    const treenodestats* y = &sb;
    double d = 0.0;
    kernel<1>(measure, sa, &y, genes, ones.data(), &d);
    return d;
}

bool startmerge(ExpTreeWindow& tree) {
    auto st = std::unique_ptr<treemergestate>(new (std::nothrow) treemergestate());
    if (!st) return false;
    const int32_t genes = tree.genecount;
    try {
        const size_t cap = static_cast<size_t>(tree.capacity);
        st->idof.assign(cap, -1);
        st->nearest.assign(cap, -1);
        st->nearestdist.assign(cap, 0.0f);
        st->stamp.assign(cap, 0);
        st->stats.resize(cap);
        for (int32_t i = 0; i < tree.nodecount; ++i)
            if (tree.nodes[static_cast<size_t>(i)]->mergestamp == 0) {
                st->idof[static_cast<size_t>(i)] = static_cast<int32_t>(st->live.size());
                st->live.push_back(i);
            }
        st->m = static_cast<int32_t>(st->live.size());
        st->liveid.resize(st->live.size());
        for (size_t i = 0; i < st->live.size(); ++i) st->liveid[i] = static_cast<int32_t>(i);
        const size_t m = static_cast<size_t>(st->m);
        if (m > 1 && m - 1 > std::numeric_limits<size_t>::max() / m) return false;
        st->tri.assign(m * (m ? m - 1 : 0) / 2, 0.0f);
        st->rowbase.resize(m);
        for (size_t i = 0; i < m; ++i)
            st->rowbase[i] = static_cast<int64_t>(i * (2 * m - i - 1) / 2) - static_cast<int64_t>(i) - 1;
        st->ones.assign(static_cast<size_t>(genes), 1.0f);
        for (int32_t slot : st->live)
            fillstats(st->stats[static_cast<size_t>(slot)], tree.nodes[static_cast<size_t>(slot)]->profile.data(),
                      genes, tree.distancemeasure);
#if defined(ZM_TREE_WIDE)
        // Only for short profiles: a load of sixteen nodes' values of one
        // row is one cache line, and with long profiles the lines of one
        // block of nodes no longer stay in the cache, where the node
        // after node loop reads each profile in one run.
        st->columns = profilewidekernelson() && genes <= kcolumnrows;
#endif
        if (st->columns) {
            // Position i holds live node i; merges only take positions away.
            st->stride = st->m;
            st->masked = tree.distancemeasure == 0 &&
                         std::any_of(st->live.begin(), st->live.end(),
                                     [&](int32_t slot) { return !st->stats[static_cast<size_t>(slot)].complete; });
            st->cols.assign(size_t(genes) * m, 0.0f);
            if (st->masked) st->colmask.assign(size_t(genes) * m, 0.0f);
            st->colvar.assign(m, 0.0f);
            st->posof.assign(cap, -1);
            st->slotat.assign(m, -1);
            st->slotofid.assign(st->live.begin(), st->live.end());
            for (int32_t slot : st->live) place(*st, slot, genes, tree.distancemeasure);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The helpers, when the distances between the live nodes come to more
    // than one share.
    const int32_t pernodes = sharenodes(genes);
    const int32_t hw = static_cast<int32_t>(std::thread::hardware_concurrency());
    const int32_t threads = std::min(treethreadsmax, std::max(hw, 1));
    if (threads > 1 && st->m - 1 > pernodes) {
        try {
            st->helpers = std::make_unique<treehelpers>(threads - 1);
        } catch (const std::bad_alloc&) {
            // The caller computes them alone.
        }
    }
    // Row ii's distances to the later live nodes are one run of the
    // triangle, computed in batches of rows of about a hundred shares (so
    // that an abort is heard between batches).
    std::shared_ptr<std::vector<const treenodestats*>> ys;
    try {
        ys = std::make_shared<std::vector<const treenodestats*>>(st->live.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < st->live.size(); ++i) (*ys)[i] = &st->stats[static_cast<size_t>(st->live[i])];
    std::vector<treeshare> shares;
    size_t ii = 0;
    while (ii + 1 < st->live.size() && !tree.abortflag) {
        shares.clear();
        const size_t first = ii;
        try {
            for (; ii + 1 < st->live.size() && (ii == first || shares.size() < 100); ++ii) {
                const int32_t count = static_cast<int32_t>(st->live.size() - ii - 1);
                addshares(shares, (*ys)[ii], static_cast<int32_t>(ii) + 1, count,
                          &st->at(static_cast<int32_t>(ii), static_cast<int32_t>(ii) + 1), pernodes);
            }
            rundistances(*st, shares, tree.distancemeasure, ys, genes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t r = first; r < ii; ++r) {
            tree.ProgressTick();
            const int32_t slot = st->live[r];
            const int32_t count = static_cast<int32_t>(st->live.size() - r - 1);
            tree.cacheout += count;
            const float* d = &st->at(static_cast<int32_t>(r), static_cast<int32_t>(r) + 1);
            int32_t best = -1;
            float bestd = 0.0f;
            for (int32_t c = 0; c < count; ++c)
                if (mergeable(d[c]) && (best < 0 || d[c] <= bestd)) {
                    best = st->live[r + 1 + static_cast<size_t>(c)];
                    bestd = d[c];
                }
            st->nearest[static_cast<size_t>(slot)] = best;
            st->nearestdist[static_cast<size_t>(slot)] = bestd;
        }
    }
    try {
        st->queue.reserve(2 * st->live.size() + 64);
    } catch (const std::bad_alloc&) {
        return false;
    }
    rebuildqueue(*st);
    tree.merge = std::move(st);
    return true;
}

bool ExpTreeWindow::MergeClosestPair() {
    if (distancemeasure >= 3) return false;
    if (!merge && !startmerge(*this)) return false;
    treemergestate& st = *merge;
    ProgressTick();
    // The top row whose nearest node is still live holds the pair: every
    // other row's distance is at least its own.
    int32_t a = -1;
    float best = 0.0f;
    while (!st.queue.empty()) {
        const treemergestate::queued top = st.queue.front();
        std::pop_heap(st.queue.begin(), st.queue.end(), queuedlater);
        st.queue.pop_back();
        const size_t s = static_cast<size_t>(top.slot);
        if (st.idof[s] < 0 || top.stamp != st.stamp[s]) continue;  // lapsed
        const int32_t near = st.nearest[s];
        if (st.idof[static_cast<size_t>(near)] < 0) {
            searchrow(*this, st, top.slot);
            requeue(st, top.slot);
            continue;
        }
        a = top.slot;
        best = top.dist;
        break;
    }
    if (a < 0) return false;
    const int32_t b = st.nearest[static_cast<size_t>(a)];
    if (nodecount >= capacity) {
        txtprintf(0x10000FF, "Node overflow");
        return false;
    }
    const int32_t slot = nodecount;
    ExpTreeNode& na = *nodes[static_cast<size_t>(a)];
    ExpTreeNode& nb = *nodes[static_cast<size_t>(b)];
    ExpTreeNode& n = *nodes[static_cast<size_t>(slot)];
    na.mergestamp = mergecounter++;
    na.parent = &n;
    nb.mergestamp = mergecounter++;
    nb.parent = &n;
    n.mergestamp = 0;
    n.parent = nullptr;
    n.children[0] = &na;
    n.children[1] = &nb;
    n.leaf = 0;
    try {
        MergeProfiles(na, nb, n, genecount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    n.height = std::max(na.height, nb.height) + best;
    n.index = static_cast<uint32_t>(slot);
    --rootsremaining;
    ++nodecount;

    // The new node takes the compact row of one of a and b; both leave the
    // live list.
    // (The smaller id: the live ids gather at the low end, so most of the
    // new node's distances go into its own row of the triangle, one run of
    // stores, rather than down a column, one cache line each.)
    const int32_t id = std::min(st.idof[static_cast<size_t>(a)], st.idof[static_cast<size_t>(b)]);
    if (st.columns) {
        st.slotofid[static_cast<size_t>(std::max(st.idof[static_cast<size_t>(a)], st.idof[static_cast<size_t>(b)]))] = -1;
        st.slotofid[static_cast<size_t>(id)] = slot;
    }
    st.idof[static_cast<size_t>(a)] = st.idof[static_cast<size_t>(b)] = -1;
    st.idof[static_cast<size_t>(slot)] = id;
    {
        size_t w = 0;
        for (size_t r = 0; r < st.live.size(); ++r) {
            if (st.live[r] == a || st.live[r] == b) continue;
            st.live[w] = st.live[r];
            st.liveid[w] = st.liveid[r];
            ++w;
        }
        st.live.resize(w);
        st.liveid.resize(w);
    }
    if (st.columns) {
        // (A helper whose share was taken over may still read the laid-out
        // values.)
        if (st.helpers) st.helpers->waitidle();
        unplace(st, a, genecount);
        unplace(st, b, genecount);
    }
    retire(st, a);
    retire(st, b);
    treenodestats& sn = st.stats[static_cast<size_t>(slot)];
    try {
        fillstats(sn, n.profile.data(), genecount, distancemeasure);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t count = static_cast<int32_t>(st.live.size());
    std::vector<float> d(st.live.size());
    // The nodes the distances are of, in the order computed: the placed
    // nodes by position, else the live list.  (Each row's nearest node is
    // decided by its own distances, so the order decides nothing.)
    const std::vector<int32_t>& whose = st.columns ? st.slotat : st.live;
    std::shared_ptr<std::vector<const treenodestats*>> ys;
    std::vector<treeshare> shares;
    try {
        if (!st.columns) {
            ys = std::make_shared<std::vector<const treenodestats*>>();
            ys->reserve(st.live.size());
            for (int32_t s : st.live) ys->push_back(&st.stats[static_cast<size_t>(s)]);
        }
        addshares(shares, &sn, 0, count, d.data(), sharenodes(genecount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    try {
        rundistances(st, shares, distancemeasure, ys, genecount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    cacheout += count;
    if (st.columns) {
        // Into the triangle in the order of the ids, so the stores run
        // along the new node's row and then down its column in order.
        for (int32_t other = 0; other < st.m; ++other) {
            const int32_t s = st.slotofid[static_cast<size_t>(other)];
            if (s >= 0 && other != id) st.at(other, id) = d[static_cast<size_t>(st.posof[static_cast<size_t>(s)])];
        }
    } else {
        for (int32_t c = 0; c < count; ++c)
            st.at(st.idof[static_cast<size_t>(whose[static_cast<size_t>(c)])], id) = d[static_cast<size_t>(c)];
    }
    st.live.push_back(slot);
    st.liveid.push_back(id);
    st.nearest[static_cast<size_t>(slot)] = -1;
    // A row whose nearest node was merged keeps its distance as the bound
    // of the nodes left; the new node is its nearest when it is as near
    // (the later node wins a tie), as for every other row.
    for (int32_t c = 0; c < count; ++c) {
        const int32_t s = whose[static_cast<size_t>(c)];
        const int32_t near = st.nearest[static_cast<size_t>(s)];
        if (mergeable(d[static_cast<size_t>(c)]) &&
            (near < 0 || d[static_cast<size_t>(c)] <= st.nearestdist[static_cast<size_t>(s)])) {
            st.nearest[static_cast<size_t>(s)] = slot;
            st.nearestdist[static_cast<size_t>(s)] = d[static_cast<size_t>(c)];
            requeue(st, s);
        }
    }
    if (st.columns) place(st, slot, genecount, distancemeasure);
    if (st.queue.size() > 2 * st.live.size() + 64) rebuildqueue(st);
    return true;
}
