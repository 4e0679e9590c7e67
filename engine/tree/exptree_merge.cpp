// The three tree distances and the nearest-later-node pair search.
#include "engine/tree/exptree_merge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "engine/core/messages.h"
#include "engine/tree/exptree_window.h"

int64_t treethreadminwork = 2'000'000;
int32_t treethreadsmax = 8;

namespace {

constexpr float missing = 1e30f;
constexpr int32_t chunk = 8;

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

// The same, split over worker threads when the work is large: each pair is
// still computed whole by one thread, so the values do not depend on the
// split.
void distancesfrom(uint8_t measure, const treenodestats& x, const treenodestats* const* ys, int32_t count,
                   int32_t genes, const float* ones, float* out) {
    const int64_t work = int64_t(count) * genes;
    const int32_t hw = static_cast<int32_t>(std::thread::hardware_concurrency());
    const int64_t byworkload = work / std::max<int64_t>(treethreadminwork, 1);
    const int32_t threads = int32_t(std::min<int64_t>({treethreadsmax, std::max(hw, 1), count / chunk, byworkload}));
    if (threads < 2) return distancesserial(measure, x, ys, count, genes, ones, out);
    std::vector<std::thread> pool;
    const int32_t per = (count / chunk + threads - 1) / threads * chunk;
    try {
        for (int32_t t = 1; t < threads && t * per < count; ++t) {
            const int32_t from = t * per, n = std::min(per, count - from);
            pool.emplace_back(distancesserial, measure, std::cref(x), ys + from, n, genes, ones, out + from);
        }
    } catch (const std::system_error&) {
        // No more threads: the rest is done here.
    }
    const int32_t done = int32_t(pool.size() + 1) * per;
    distancesserial(measure, x, ys, std::min(per, count), genes, ones, out);
    if (done < count) distancesserial(measure, x, ys + done, count - done, genes, ones, out + done);
    for (auto& th : pool) th.join();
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
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<const treenodestats*> ys;
    std::vector<float> d;
    ys.reserve(st->live.size());
    d.resize(st->live.size());
    for (size_t ii = 0; ii + 1 < st->live.size() && !tree.abortflag; ++ii) {
        tree.ProgressTick();
        const int32_t slot = st->live[ii];
        ys.clear();
        for (size_t jj = ii + 1; jj < st->live.size(); ++jj)
            ys.push_back(&st->stats[static_cast<size_t>(st->live[jj])]);
        const int32_t count = static_cast<int32_t>(ys.size());
        distancesfrom(tree.distancemeasure, st->stats[static_cast<size_t>(slot)], ys.data(), count, genes,
                      st->ones.data(), d.data());
        tree.cacheout += count;
        int32_t best = -1;
        float bestd = 0.0f;
        for (int32_t c = 0; c < count; ++c) {
            const int32_t other = st->live[ii + 1 + static_cast<size_t>(c)];
            st->at(static_cast<int32_t>(ii), static_cast<int32_t>(ii) + 1 + c) = d[static_cast<size_t>(c)];
            if (mergeable(d[static_cast<size_t>(c)]) && (best < 0 || d[static_cast<size_t>(c)] <= bestd)) {
                best = other;
                bestd = d[static_cast<size_t>(c)];
            }
        }
        st->nearest[static_cast<size_t>(slot)] = best;
        st->nearestdist[static_cast<size_t>(slot)] = bestd;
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

    // The new node takes a's compact row; a and b leave the live list.
    const int32_t id = st.idof[static_cast<size_t>(a)];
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
    st.stats[static_cast<size_t>(a)] = {};
    st.stats[static_cast<size_t>(b)] = {};
    treenodestats& sn = st.stats[static_cast<size_t>(slot)];
    try {
        fillstats(sn, n.profile.data(), genecount, distancemeasure);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::vector<const treenodestats*> ys;
    ys.reserve(st.live.size());
    for (int32_t s : st.live) ys.push_back(&st.stats[static_cast<size_t>(s)]);
    std::vector<float> d(st.live.size());
    const int32_t count = static_cast<int32_t>(ys.size());
    distancesfrom(distancemeasure, sn, ys.data(), count, genecount, st.ones.data(), d.data());
    cacheout += count;
    for (int32_t c = 0; c < count; ++c) st.at(st.idof[static_cast<size_t>(st.live[static_cast<size_t>(c)])], id) = d[static_cast<size_t>(c)];
    st.live.push_back(slot);
    st.liveid.push_back(id);
    st.nearest[static_cast<size_t>(slot)] = -1;
    // A row whose nearest node was merged keeps its distance as the bound
    // of the nodes left; the new node is its nearest when it is as near
    // (the later node wins a tie), as for every other row.
    for (int32_t c = 0; c < count; ++c) {
        const int32_t s = st.live[static_cast<size_t>(c)];
        const int32_t near = st.nearest[static_cast<size_t>(s)];
        if (mergeable(d[static_cast<size_t>(c)]) &&
            (near < 0 || d[static_cast<size_t>(c)] <= st.nearestdist[static_cast<size_t>(s)])) {
            st.nearest[static_cast<size_t>(s)] = slot;
            st.nearestdist[static_cast<size_t>(s)] = d[static_cast<size_t>(c)];
            requeue(st, s);
        }
    }
    if (st.queue.size() > 2 * st.live.size() + 64) rebuildqueue(st);
    return true;
}
