// Benchmarks of the data-preparation numerics on the process's gene matrix:
//   - profile distances, 20,000 genes x 100 experiments, to one centre
//     (Euclidean on complete data; correlation with 1 % missing values);
//   - the distance cache with 30 groups on the same data: filling every
//     group's line, a cached request, the spread of every group, and a move
//     of one gene with its incremental mean update;
//   - one cluster's mean summed again over its 700 members, and their
//     distances to it;
//   - principal components of 20,000 x 100, 2,000 x 511 and 20,000 x 511;
//   - a whole load through the engine's export (reading the dataset file and
//     preparing the data for a population of 16, in the mixture layer's
//     classes with the classic and with the Gaussian criterion on Euclidean
//     distances, and the classic one on the Pearson coefficient, the
//     program's default distance) of 12 x 511, 20,000 x 511 and
//     200,000 x 20.
// Reports distances/s, lines/s or the time of one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/groupinstance.h"
#include "engine/core/groupoide.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/pca.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "bench_world.h"

namespace {

constexpr uint32_t kgroups = 30;

// Fills the process's gene matrix with `genes` random profiles (unit length
// with `unitnorm`; each value missing with probability `missing`).
std::vector<float*> makematrix(uint32_t genes, uint32_t m, bool unitnorm, double missing) {
    curmatrix.release();
    curmatrix.allocate();
    curmatrix.nbrmeasures = m;
    curmatrix.unitnormactive = unitnorm ? 1 : 0;
    completedata = missing > 0.0 ? 0 : 1;
    std::mt19937 rng(314159u);
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<float*> table(genes);
    for (uint32_t i = 0; i < genes; ++i) {
        auto* g = new objdatatype;
        g->data = allocvalues(m);
        g->pcadata = allocvalues(m);
        double ss = 0.0;
        for (uint32_t j = 0; j < m; ++j) {
            const bool gone = missing > 0.0 && u(rng) < missing && j > 0;
            g->data[j] = gone ? kv_missing : value(rng) + 0.3f * float(j % 7);
            if (!gone) ss += double(g->data[j]) * g->data[j];
        }
        if (unitnorm)
            for (uint32_t j = 0; j < m; ++j)
                if (ispresent(g->data[j])) g->data[j] = float(g->data[j] / std::sqrt(ss));
        curmatrix.objdata[i] = g;
        table[i] = g->data;
    }
    return table;
}

void profiledistances(benchmark::State& state) {
    const bool correlation = state.range(0) != 0;
    const uint32_t n = 20000, m = 100;
    std::vector<float*> table = makematrix(n, m, correlation, correlation ? 0.01 : 0.0);
    arccosmode = 1;
    const float* centre = table[0];
    std::vector<float> out(n);
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) profiledistance(&out[i], centre, table[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetLabel(correlation ? "correlation, 1% missing" : "euclidean, complete");
    curmatrix.release();
}
BENCHMARK(profiledistances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A clustering individual of 20,000 genes in 30 groups with its cache.
struct sizedinstance : groupinstance {
    uint32_t maxgroupcount() override { return kgroups; }
};
struct benchindi : groupoide, chipindidata {
    benchindi() { grouping = this; }
};

class clusterbench {
public:
    explicit clusterbench(bool correlation) {
        table = makematrix(20000, 100, correlation, correlation ? 0.01 : 0.0);
        savedproto = infoprototype;
        infoprototype = chipinfo().newobject();
        inst.nbrobj = 20000;
        indi = new benchindi();
        indi->prepareinstance(&inst);
        outgid.assign(20000, outgidtype{kv_missing, -1});
        indi->outgid = outgid.data();
        indi->distprofiles = table.data();
        indi->meanprofiles = table.data();
        for (uint32_t i = 0; i <= indi->groupcapacity; ++i)
            static_cast<chipinfo*>(indi->grouporder[i].info)->mean.allocate(100, false);
        bool ok = false;
        cache.allocate(&ok, 20000, &inst);
        indi->cache = &cache;
        // Groups filled with per-move updates off: one mean per group after.
        for (uint32_t o = 0; o < 20000; ++o) indi->groups[o % kgroups].insertobject(o);
        for (uint32_t g = 0; g < kgroups; ++g) {
            auto* info = static_cast<chipinfo*>(indi->groups[g].entry->info);
            info->mean.compute(indi->groups[g].run, indi->groups[g].count, true, table.data());
        }
    }
    ~clusterbench() {
        indi->destroy();
        infoprototype->destroy();
        infoprototype = savedproto;
        curmatrix.release();
    }
    clusterbench(const clusterbench&) = delete;
    clusterbench& operator=(const clusterbench&) = delete;

    std::vector<float*> table;
    sizedinstance inst;
    benchindi* indi = nullptr;
    G2Obuff cache;
    std::vector<outgidtype> outgid;
    groupinfo* savedproto;
};

void cachefill(benchmark::State& state) {
    clusterbench b(state.range(0) != 0);
    for (auto _ : state) {
        b.cache.dropall();
        for (uint32_t g = 0; g < kgroups; ++g) benchmark::DoNotOptimize(b.cache.getline(g, b.indi, false));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kgroups * 20000);
    state.SetLabel("distances of 30 lines");
}
BENCHMARK(cachefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void cachehit(benchmark::State& state) {
    clusterbench b(false);
    for (uint32_t g = 0; g < kgroups; ++g) b.cache.getline(g, b.indi, false);
    uint32_t g = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.cache.getline(g, b.indi, false));
        g = (g + 1) % kgroups;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(cachehit);

// The criterion's work: every group's spread from its (cached) line.
void groupspreads(benchmark::State& state) {
    clusterbench b(false);
    const bool cached = state.range(0) != 0;
    for (auto _ : state) {
        if (!cached) b.cache.dropall();
        for (uint32_t g = 0; g < kgroups; ++g) static_cast<chipinfo*>(b.indi->groups[g].entry->info)->recompute();
    }
    state.SetLabel(cached ? "lines cached" : "lines computed");
}
BENCHMARK(groupspreads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One gene moved to another group: both groups' means recomputed and lines
// dropped, then both lines computed again.
void movegene(benchmark::State& state) {
    clusterbench b(false);
    std::mt19937 rng(27u);
    for (auto _ : state) {
        const uint32_t o = rng() % 20000;
        const uint32_t from = b.indi->groupof[o];
        const uint32_t to = (from + 1 + rng() % (kgroups - 1)) % kgroups;
        b.indi->groups[to].addobject(o);
        benchmark::DoNotOptimize(b.cache.getline(to, b.indi, false));
        benchmark::DoNotOptimize(b.cache.getline(from, b.indi, false));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("move + 2 means + 2 lines");
}
BENCHMARK(movegene)->Unit(benchmark::kMillisecond);

// One cluster of 20,000 x 100 with 2 % missing values: about 700 members,
// in ascending order as the k-means leaves them, and their mean.
struct onecluster {
    std::vector<float*> table = makematrix(20000, 100, false, 0.02);
    std::vector<uint32_t> members;
    meantype mean;
    bool ready = false;
    onecluster() {
        std::mt19937 rng(2718u);
        for (uint32_t i = 0; i < 20000; ++i)
            if (rng() % 30 == 0) members.push_back(i);
        ready = mean.allocate(100, false) == -1;
        if (ready) mean.compute(members.data(), count(), true, table.data());
    }
    ~onecluster() { curmatrix.release(); }
    uint32_t count() const { return uint32_t(members.size()); }
    bool usable(benchmark::State& state) {
        if (!ready) state.SkipWithError("the mean was not allocated");
        state.SetLabel(std::to_string(count()) + " members");
        return ready;
    }
};

// The cluster's mean summed again over its members, as when a move takes a
// gene out of it.
void meansums(benchmark::State& state) {
    onecluster c;
    if (!c.usable(state)) return;
    for (auto _ : state) {
        c.mean.compute(c.members.data(), c.count(), true, c.table.data());
        benchmark::DoNotOptimize(c.mean.mean);
    }
}
BENCHMARK(meansums)->Unit(benchmark::kMicrosecond);

// The members' Euclidean distances to their mean, as the cluster's spread
// is computed again.
void memberdistances(benchmark::State& state) {
    onecluster c;
    if (!c.usable(state)) return;
    std::vector<float> out(c.count());
    for (auto _ : state) {
        profiledistancesof(out.data(), c.mean.mean, c.members.data(), c.count(), c.table.data(), 20000);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(memberdistances)->Unit(benchmark::kMicrosecond);

void pca(benchmark::State& state) {
    const uint32_t genes = uint32_t(state.range(0)), m = uint32_t(state.range(1));
    makematrix(genes, m, true, 0.01);
    for (auto _ : state) {
        if (!computepca(curmatrix, genes)) {
            state.SkipWithError("the principal components were not computed");
            break;
        }
    }
    freepcatable();
    curmatrix.release();
}
BENCHMARK(pca)->Args({20000, 100})->Args({2000, 511})->Args({20000, 511})->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading and preparing a dataset file as a user's load does: the time of
// the load alone, the dataset file written before and the world torn down
// after.
void loadandprepare(benchmark::State& state) {
    const zm_bench::shape sh{uint32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2))};
    if (zm_bench::datasetpath(sh).empty()) {
        state.SkipWithError("the dataset file was not written");
        return;
    }
    std::string label;
    for (auto _ : state) {
        std::optional<zm_bench::world> w;
        const auto start = std::chrono::steady_clock::now();
        w.emplace(0, 16, sh, state.range(3) != 0, uint32_t(state.range(4)));
        const auto stop = std::chrono::steady_clock::now();
        if (!w->loaded) {
            state.SkipWithError(w->error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        label = w->describe();
    }
    state.SetLabel(label);
}
BENCHMARK(loadandprepare)
    ->Args({12, 511, 3, 0, 2})
    ->Args({20000, 511, 30, 0, 2})
    ->Args({200000, 20, 30, 0, 2})
    ->Args({12, 511, 3, 1, 2})
    ->Args({20000, 511, 30, 1, 2})
    ->Args({200000, 20, 30, 1, 2})
    ->Args({12, 511, 3, 0, 0})
    ->Args({20000, 511, 30, 0, 0})
    ->Args({200000, 20, 30, 0, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
