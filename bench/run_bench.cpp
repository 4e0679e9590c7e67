// Whole clustering runs as a user starts them: the dataset loaded through
// the engine's export under the benchmark's parameters, then `ga_optimize`
// until the engine's own stop rule (the population's maximum age), with a
// population of the program's start size.  Only the run is timed.
//   - 2,000 genes x 20 experiments, 8 clusters, classic and Gaussian
//     criterion, 0 / 8 / 32 slave threads;
//   - 20,000 x 100, 2 % missing, 30 clusters, classic with 0 and 32 slave
//     threads, Gaussian with 32, stopped through the engine's abort at the
//     first generation end after a wall-time cap (60 s; ZM_BENCH_CAP_SECONDS
//     sets another) and then reported as capped;
//   - 20,000 x 100 complete, 30 clusters, Gaussian with 32, to the stop rule
//     (cap 1,800 s);
//   - 200,000 x 20, 2 % missing, 20 clusters, classic with 16, 32 and 64
//     slave threads (one at a time: --benchmark_filter=tall_classic/32).
// Counters: wall seconds, generations, best criterion (for the Gaussian one
// the log-likelihood), the classic criterion of the best partition
// ("recomputed"), average busy cores (process CPU time / wall time),
// whether the run was capped, and for the classic criterion the target -
// the best criterion of 10 k-means++ starts (Lloyd to convergence, one
// core, computed here; ZM_BENCH_TARGET gives another, such as the peer's)
// - with the time those starts took and the time at
// which the run's best first reached it (-1: never).  The best is read after every generation, through the host's
// per-generation callback.  The run's own clock beside the wall clock:
// its "Time elapsed" (clock_s) and how far it and the time of the best fall
// short of the wall time from the first generation's start (clock_lag_pct,
// best_lag_pct); the peak resident memory of the process so far (peak_MB,
// the k-means rows of the target included: 8 bytes per value).
// For the Gaussian criterion the target is the partition the peers'
// diagonal mixture finds on these files (with 1 or 5 starts alike: the
// blobs the data were drawn from, gene i in blob i mod k):
// `peer_partition_s` is when the run's best first was that partition,
// `peer_loglik` the run's log-likelihood of it, and `reached_s` when the
// best first had at least that log-likelihood (-1: never).  The peers' own
// log-likelihood has no noise component and other constants, so it cannot
// be set beside the engine's directly.
//
//   zm_bench_run --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "bench_world.h"
#include "engine/core/startup.h"

extern "C" int32_t abortrequest(void);

namespace {

using zm_bench::shape;

// The process's peak resident memory so far (VmHWM), in MB.
double peakmegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

double processcpuseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// ---- the k-means reference ----------------------------------------------------------

// The loaded genes as rows of `m` values, missing values as 0 with a 0 in
// the mask, so that every distance is one loop without tests.
struct rows {
    uint32_t n = 0, m = 0;
    std::vector<float> x, w;
};

rows loadedrows(uint32_t n) {
    rows r;
    r.n = n;
    r.m = curmatrix.nbrmeasures;
    r.x.assign(size_t(r.n) * r.m, 0.0f);
    r.w.assign(size_t(r.n) * r.m, 0.0f);
    for (uint32_t i = 0; i < r.n; ++i) {
        const float* v = curmatrix.objdata[i]->data;
        for (uint32_t j = 0; j < r.m; ++j) {
            if (!ispresent(v[j])) continue;
            r.x[size_t(i) * r.m + j] = v[j];
            r.w[size_t(i) * r.m + j] = 1.0f;
        }
    }
    return r;
}

// The squared Euclidean distance over the experiments present in both,
// as the engine's classic criterion sums it.
inline float masked(const float* x, const float* wx, const float* c, const float* wc, uint32_t m) {
    float s = 0.0f;
#pragma omp simd reduction(+ : s)
    for (uint32_t j = 0; j < m; ++j) {
        const float d = x[j] - c[j];
        s += wx[j] * wc[j] * d * d;
    }
    return s;
}

// The means of a partition (gene o in group of[o] < groups) over the
// present values, and the number of values each mean is of.
void groupmeans(const rows& r, const std::vector<uint32_t>& of, uint32_t groups, std::vector<double>& mean,
                std::vector<double>& count) {
    const uint32_t m = r.m;
    mean.assign(size_t(groups) * m, 0.0);
    count.assign(size_t(groups) * m, 0.0);
    for (uint32_t o = 0; o < r.n; ++o)
        for (uint32_t j = 0; j < m; ++j) {
            mean[size_t(of[o]) * m + j] += r.x[size_t(o) * m + j];
            count[size_t(of[o]) * m + j] += r.w[size_t(o) * m + j];
        }
    for (size_t e = 0; e < mean.size(); ++e) mean[e] = count[e] > 0.0 ? mean[e] / count[e] : 0.0;
}

// The engine's classic criterion of a partition: the sum over genes of the
// squared distance to their group's mean, over the present values.
double partitioncriterion(const rows& r, const std::vector<uint32_t>& of, uint32_t groups) {
    const uint32_t m = r.m;
    std::vector<double> mean, count;
    groupmeans(r, of, groups, mean, count);
    double criterion = 0.0;
    for (uint32_t o = 0; o < r.n; ++o)
        for (uint32_t j = 0; j < m; ++j) {
            const double d = r.x[size_t(o) * m + j] - mean[size_t(of[o]) * m + j];
            criterion += r.w[size_t(o) * m + j] * d * d;
        }
    return criterion;
}

// One k-means++ start (greedy D^2 seeding from the genes, as scikit-learn
// seeds), then Lloyd until no gene changes cluster; the criterion of the
// partition reached: the sum over genes of the squared distance to their
// cluster's mean, means and distances over the present values - the
// engine's classic criterion.
double kmeansstart(const rows& r, uint32_t k, std::mt19937_64& rng) {
    const uint32_t n = r.n, m = r.m;
    std::vector<float> c(size_t(k) * m), wc(size_t(k) * m);
    std::vector<double> d2(n, std::numeric_limits<double>::max());
    auto distance = [&](uint32_t o, uint32_t i) {
        return double(masked(&r.x[size_t(o) * m], &r.w[size_t(o) * m], &r.x[size_t(i) * m], &r.w[size_t(i) * m], m));
    };
    auto seed = [&](uint32_t g, uint32_t i) {
        std::copy_n(&r.x[size_t(i) * m], m, &c[size_t(g) * m]);
        std::copy_n(&r.w[size_t(i) * m], m, &wc[size_t(g) * m]);
        for (uint32_t o = 0; o < n; ++o) d2[o] = std::min(d2[o], distance(o, i));
    };
    seed(0, uint32_t(rng() % n));
    // Greedy seeding: of 2 + ln k candidates drawn in proportion to the
    // squared distance to the nearest seed, the one that lowers the sum of
    // those distances most (plain D^2 seeding leaves a blob unseeded in
    // most starts on 30 clusters in 100 dimensions).
    const uint32_t trials = 2 + uint32_t(std::log(double(k)));
    for (uint32_t g = 1; g < k; ++g) {
        double total = 0.0;
        for (double v : d2) total += v;
        uint32_t chosen = 0;
        double chosenpotential = std::numeric_limits<double>::max();
        for (uint32_t t = 0; t < trials; ++t) {
            double pick = std::uniform_real_distribution<double>(0.0, total)(rng);
            uint32_t i = 0;
            for (; i + 1 < n && pick >= d2[i]; ++i) pick -= d2[i];
            double potential = 0.0;
            for (uint32_t o = 0; o < n; ++o) potential += std::min(d2[o], distance(o, i));
            if (potential < chosenpotential) chosenpotential = potential, chosen = i;
        }
        seed(g, chosen);
    }
    std::vector<uint32_t> of(n, k);
    std::vector<double> mean, count;
    for (uint32_t round = 0; round < 1000; ++round) {
        bool moved = false;
        for (uint32_t o = 0; o < n; ++o) {
            const float* x = &r.x[size_t(o) * m];
            const float* w = &r.w[size_t(o) * m];
            float best = std::numeric_limits<float>::max();
            uint32_t bestg = 0;
            for (uint32_t g = 0; g < k; ++g) {
                const float d = masked(x, w, &c[size_t(g) * m], &wc[size_t(g) * m], m);
                if (d < best) best = d, bestg = g;
            }
            if (of[o] != bestg) of[o] = bestg, moved = true;
        }
        // The means of the partition (an emptied cluster keeps its centre).
        groupmeans(r, of, k, mean, count);
        for (size_t e = 0; e < mean.size(); ++e) {
            if (count[e] > 0.0) {
                c[e] = float(mean[e]);
                wc[e] = 1.0f;
            }
        }
        if (!moved) break;
    }
    return partitioncriterion(r, of, k);
}

struct reference {
    double criterion = 0.0;  // best of the starts
    double seconds = 0.0;    // the starts' time on this core
};

// The best of 10 starts on the loaded data, once per dataset.
const reference& kmeansreference(const shape& sh, uint32_t genes) {
    static std::map<std::string, reference> done;
    const std::string key = zm_bench::datasetname(sh);
    auto it = done.find(key);
    if (it != done.end()) return it->second;
    const rows r = loadedrows(genes);
    reference ref;
    ref.criterion = std::numeric_limits<double>::max();
    std::mt19937_64 rng(1234u);
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < 10; ++s) ref.criterion = std::min(ref.criterion, kmeansstart(r, sh.clusters, rng));
    ref.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return done[key] = ref;
}

// ---- the run ------------------------------------------------------------------------

// What the per-generation callback sees and does (on the run thread).
struct progress {
    std::chrono::steady_clock::time_point start;
    double cap = 0.0;     // seconds after which the run is stopped
    double target = 0.0;  // classic: a criterion at or below it reaches the target; 0: none
    double reachedat = -1.0;
    bool capped = false;
    // The run's own stopwatch against the wall clock: the wall time at the
    // first generation's end less the stopwatch then (what came before the
    // stopwatch started: the initialisation), and at the last improvement
    // the wall time from that origin with the engine's time of the best.
    double origin = -1.0;
    double bestwall = 0.0, bestclock = 0.0;
    int32_t lastbestgeneration = -1;
    // Gaussian: after each generation, the time, the best's log-likelihood
    // and whether its partition is the blobs'.
    bool gaussian = false;
    uint32_t blobs = 0;
    struct step {
        double seconds, value;
        bool blobpartition;
    };
    std::vector<step> steps;
} watch;

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether a partition is the blobs' (gene i in blob i mod k), whatever the
// groups' numbers: every group of one blob, every blob in one group.
bool isblobpartition(const uint32_t* of, uint32_t n, uint32_t groups, uint32_t blobs) {
    std::vector<int64_t> blobofgroup(size_t(groups) + 1, -1), groupofblob(blobs, -1);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t g = of[i], b = i % blobs;
        if (g > groups) return false;
        if (blobofgroup[g] < 0 && groupofblob[b] < 0) {
            blobofgroup[g] = b;
            groupofblob[b] = g;
        }
        if (blobofgroup[g] != int64_t(b) || groupofblob[b] != int64_t(g)) return false;
    }
    return true;
}

// The Gaussian figures from the steps: when the best was first the blobs'
// partition, its log-likelihood there, and when the best first had at
// least that.
void gaussiantarget(benchmark::State& state) {
    double partitionat = -1.0, loglik = 0.0, reached = -1.0;
    for (const auto& s : watch.steps)
        if (s.blobpartition) {
            partitionat = s.seconds;
            loglik = s.value;
            break;
        }
    if (partitionat >= 0.0)
        for (const auto& s : watch.steps)
            if (s.value >= loglik) {
                reached = s.seconds;
                break;
            }
    state.counters["peer_partition_s"] = partitionat;
    state.counters["peer_loglik"] = loglik;
    state.counters["reached_s"] = reached;
}

// After every generation: the time the best first reached the target, and
// past the cap the engine's abort, asked for here between two generations
// where the next one takes it at its start (an abort that lands inside a
// batch of jobs is not taken: the run loop then resumes the batch again and
// again).  A capped run thus ends at the first generation end after the cap.
void aftergeneration(uint8_t, int32_t, int32_t) {
    if (!curpopulation) return;
    {
        const double wall = since(watch.start);
        const double clock = double(curpopulation->genclock->elapsed(true)) / 1000.0;
        if (watch.origin < 0.0) watch.origin = wall - clock;
        const auto gen = static_cast<int32_t>(curpopulation->genofbest);
        if (gen != watch.lastbestgeneration) {
            watch.lastbestgeneration = gen;
            watch.bestwall = wall - watch.origin;
            watch.bestclock = double(curpopulation->timeofbest) / 1000.0;
        }
    }
    if (watch.target > 0.0 && watch.reachedat < 0.0) {
        auto* best = dynamic_cast<Dfitness*>(curpopulation->master->fitness);
        // The engine sums each cluster's spread in floats, the reference in
        // doubles: a relative 1e-5 covers that rounding and lies far below
        // the cost of one gene in a wrong cluster.
        if (best && best->value > 0.0 && best->value <= watch.target * (1.0 + 1e-5)) watch.reachedat = since(watch.start);
    }
    if (watch.gaussian) {
        auto* best = dynamic_cast<Dfitness*>(curpopulation->master->fitness);
        auto* b = static_cast<chipindi*>(curpopulation->master);
        if (best && b->groupof)
            watch.steps.push_back({since(watch.start), best->value,
                                   isblobpartition(b->groupof.get(), b->nbrobj, b->groupcapacity, watch.blobs)});
    }
    if (!watch.capped && since(watch.start) >= watch.cap) {
        watch.capped = true;
        abortrequest();
    }
}

// ZM_BENCH_TARGET: a criterion to reach in place of the reference's, e.g.
// the peer's best of 10 k-means++ starts on the same file (peers.py).
double targetoverride() {
    const char* text = std::getenv("ZM_BENCH_TARGET");
    const double v = text ? std::atof(text) : 0.0;
    return v > 0.0 ? v : 0.0;
}

double capseconds(double fallback) {
    const char* text = std::getenv("ZM_BENCH_CAP_SECONDS");
    const double v = text ? std::atof(text) : 0.0;
    return v > 0.0 ? v : fallback;
}

void wholerun(benchmark::State& state, shape sh, bool gaussian, double cap) {
    const uint32_t slaves = uint32_t(state.range(0));
    cap = capseconds(cap);
    std::string label;
    for (auto _ : state) {
        zm_bench::world w(slaves, kv_startpopulationsize, sh, gaussian);
        if (!w.loaded) {
            state.SkipWithError(w.error.c_str());
            return;
        }
        reference ref;
        if (!gaussian) {
            ref = kmeansreference(sh, w.inst->nbrobj);
            if (const double t = targetoverride()) ref.criterion = t;
            state.counters["target"] = ref.criterion;
            state.counters["kmeans10_s"] = ref.seconds;
        }
        watch = progress{};
        watch.cap = cap;
        watch.target = gaussian ? 0.0 : ref.criterion;
        watch.gaussian = gaussian;
        watch.blobs = sh.clusters;
        watch.steps.reserve(4096);
        hostcb.callback.store(aftergeneration);
        // The program's defaults: the stop rule is the maximum age.
        setmaxage(100);
        setstep(1000000);
        const double cpu0 = processcpuseconds();
        watch.start = std::chrono::steady_clock::now();
        const uint8_t code = ga_optimize();
        const bool capped = watch.capped;
        const double wall = since(watch.start);
        const double cpu = processcpuseconds() - cpu0;
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["generations"] = double(w.pop->generation);
        state.counters["busy_cores"] = wall > 0.0 ? cpu / wall : 0.0;
        state.counters["capped"] = capped ? 1.0 : 0.0;
        if (!gaussian)
            state.counters["reached_s"] = watch.reachedat;
        else
            gaussiantarget(state);
        // The run's clock ("Time elapsed") and its time of the best against
        // the wall clock, in per cent of the wall time they should show.
        const double clock = double(w.pop->genclock->elapsed(true)) / 1000.0;
        const double runwall = wall - std::max(0.0, watch.origin);
        state.counters["clock_s"] = clock;
        state.counters["clock_lag_pct"] = runwall > 0.0 ? 100.0 * (runwall - clock) / runwall : 0.0;
        state.counters["best_lag_pct"] =
            watch.bestwall > 0.0 ? 100.0 * (watch.bestwall - watch.bestclock) / watch.bestwall : 0.0;
        state.counters["peak_MB"] = peakmegabytes();
        double best = 0.0;
        if (auto* f = dynamic_cast<Dfitness*>(w.pop->master->fitness)) best = f->value;
        state.counters["criterion"] = best;
        // The classic criterion recomputed here from the best partition:
        // the check that the target is in the engine's units, and for the
        // Gaussian criterion the figure to set beside the peers' partitions
        // (its unassigned genes count as one more group).
        {
            const rows r = loadedrows(w.inst->nbrobj);
            auto* b = static_cast<chipindi*>(w.pop->master);
            std::vector<uint32_t> of(b->groupof.get(), b->groupof.get() + r.n);
            state.counters["recomputed"] = partitioncriterion(r, of, b->groupcapacity + 1);
        }
        char text[256];
        // The slave threads that ran, not those asked for.
        std::snprintf(text, sizeof text, "%u slave threads running, %u members, %s, stop code %u%s, criterion %.10g",
                      uint32_t(w.pop->threads.size()),
                      kv_startpopulationsize, w.describe().c_str(), unsigned(code),
                      capped ? " (capped)" : (code == 2 ? " (stop rule)" : ""), best);
        if (!gaussian)
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ", target %.10g", ref.criterion);
        label = text;
    }
    state.SetLabel(label);
}

// The first result shown: the time from a dataset read to the first
// initialised solution the engine hands the host to draw (a graph
// request), for a run started on load.  The
// run goes on to a short stop rule; only the first request is timed.  The
// front end's drawing of that solution comes on top (the heat-map bench
// times it).
std::chrono::steady_clock::time_point firststart;
std::atomic<double> firstshown{-1.0};

// A request for a solution not yet initialised (the first member asks for
// the windows as its initialisation starts) shows no result yet.
intptr_t firstrequest(intptr_t object, intptr_t, int32_t) {
    auto* shown = reinterpret_cast<individual*>(object);
    if (!shown || !shown->initialised) return 0;
    double none = -1.0;
    firstshown.compare_exchange_strong(none, since(firststart));
    return 0;
}

void firstresult(benchmark::State& state, shape sh, bool gaussian) {
    const uint32_t slaves = uint32_t(state.range(0));
    for (auto _ : state) {
        zm_bench::world w(slaves, kv_startpopulationsize, sh, gaussian);
        if (!w.loaded) {
            state.SkipWithError(w.error.c_str());
            return;
        }
        hostcb.graphrequest.store(firstrequest);
        setmaxage(2);
        setstep(1000000);
        firstshown = -1.0;
        firststart = std::chrono::steady_clock::now();
        ga_optimize();
        state.SetIterationTime(std::max(0.0, firstshown.load()));
        state.counters["first_result_s"] = firstshown.load();
        state.counters["slaves_running"] = double(w.pop->threads.size());
    }
}

BENCHMARK_CAPTURE(firstresult, small_classic, zm_bench::krun, false)
    ->Arg(0)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstresult, small_gaussian, zm_bench::krun, true)
    ->Arg(0)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(wholerun, small_classic, zm_bench::krun, false, 600.0)
    ->Arg(0)->Arg(8)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholerun, small_gaussian, zm_bench::krun, true, 600.0)
    ->Arg(0)->Arg(8)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholerun, large_classic, zm_bench::kmissing, false, 60.0)
    ->Arg(0)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholerun, large_gaussian, zm_bench::kmissing, true, 60.0)
    ->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholerun, large_gaussian_complete, zm_bench::klarge, true, 1800.0)
    ->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholerun, tall_classic, zm_bench::ktallrun, false, 900.0)
    ->Arg(32)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
