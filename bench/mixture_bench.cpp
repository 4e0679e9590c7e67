// Benchmarks of the Gaussian-mixture clustering ("GE": Euclidean Gaussians
// with the uniform noise component) on 20,000 genes x 100 experiments in 30
// clusters, loaded and prepared through the engine's exports:
//   - one full evaluation (every cluster's statistics and the per-gene
//     densities computed afresh, then the log-likelihood);
//   - one evaluation with the local-search pass after it, on the same shape
//     with 2 % missing values (the classic criterion's figure beside it is
//     cluster_bench's `evaluationwithlocalsearch`);
//   - one cluster's line of diagonal log-densities over every gene, with
//     and without the wide kernels;
//   - one EM fit with diagonal variances, started from the clusters'
//     statistics (the passes it took are reported);
//   - a whole run of 20 generations with 0, 8 and 32 slave threads, on
//     2,000 genes x 20 experiments in 10 clusters.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_world.h"
#include "engine/stats/profile_distance.h"

namespace {

using zm_bench::klarge;
using zm_bench::ksmall;
using zm_bench::world;

void mixtureevaluation(benchmark::State& state) {
    world w(0, 2, klarge, true);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    for (auto _ : state) {
        c->dropdistancecache();
        for (uint32_t p = 0; p < c->groupcount; ++p) c->infoat(p)->valid = 0;
        c->markchanged(255);
        benchmark::DoNotOptimize(c->evaluate());
    }
    state.SetLabel(w.describe());
}
BENCHMARK(mixtureevaluation)->Unit(benchmark::kMillisecond);

// One evaluation and the local-search pass that follows it in every
// generation, from a start refined by the mixture k-means: what the classic
// criterion's `evaluationwithlocalsearch` measures, under the Gaussian one.
void evaluationwithlocalsearch(benchmark::State& state) {
    world w(0, 2, zm_bench::kmissing, true);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    chipindi* c = w.member(0);
    chipindi* saved = w.member(1);
    c->initialize(0);
    c->claimthreaddata();
    saved->copyfromchipindi(c);
    for (auto _ : state) {
        zm_bench::restartfrom(c, saved);
        c->markchanged(255);
        benchmark::DoNotOptimize(c->evaluate());
        c->localsearch();
    }
    state.SetLabel(zm_bench::withcriterion(w, c));
}
BENCHMARK(evaluationwithlocalsearch)->Iterations(1)->Unit(benchmark::kMillisecond);

// One fast assignment pass (responsibilities, mixing weights, every gene's
// best and second cluster) over the cached lines of a refined start:
// 20,000 x 100 (2 % missing) in 30 clusters, and 2,000 x 20 in 10.  Each
// pass starts from the same weights.
void fastpass(benchmark::State& state) {
    world w(0, 2, state.range(0) ? ksmall : zm_bench::kmissing, true);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    auto* z = dynamic_cast<zm2indi*>(w.member(0));
    z->initialize(0);
    z->claimthreaddata();
    std::vector<double> weights(z->groupcount);
    for (uint32_t p = 0; p < z->groupcount; ++p) weights[p] = z->zinfo(z->grouporder[p].grp->number)->weight;
    const double noise = z->noiseweight;
    std::vector<assignrecord> records(z->nbrobj);
    for (auto _ : state) {
        for (uint32_t p = 0; p < z->groupcount; ++p) z->zinfo(z->grouporder[p].grp->number)->weight = weights[p];
        z->noiseweight = noise;
        z->nearestgroupof(records.data(), 0);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetLabel(w.describe());
}
BENCHMARK(fastpass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One cluster's diagonal log-densities over every gene (what a local
// search recomputes for each cluster a kept move changed) on 20,000 x 100
// with 2 % missing values: with the wide (AVX-512) kernels (first argument
// 1) or without them (0); the wide ones over the registered table, read
// from its laid-out tiles (second argument 1), or over a copy of its row
// pointers, gathered row by row (0).
void densityline(benchmark::State& state) {
    const bool wide = state.range(0) != 0, laidout = state.range(1) != 0;
    world w(0, 2, zm_bench::kmissing, true);
    if (!zm_bench::readywith(state, w, wide)) return;
    auto* z = dynamic_cast<zm2indi*>(w.member(0));
    z->initialize(0);
    z->claimthreaddata();
    zm2info* info = z->zinfo(z->grouporder[0].grp->number);
    if (!info->valid) info->recompute();
    const uint32_t n = z->nbrobj;
    std::vector<uint32_t> genes(n);
    for (uint32_t i = 0; i < n; ++i) genes[i] = i;
    std::vector<float*> copy(z->distprofiles, z->distprofiles + n);
    float* const* rows = laidout ? z->distprofiles : copy.data();
    profiletiles tiles;
    if (wide && laidout && !profiletilelayout(tiles, rows, n)) {
        state.SkipWithError("the profile table has no layout");
        return;
    }
    std::vector<float> line(n);
    for (auto _ : state) {
        diagonallogdensities(line.data(), genes.data(), n, rows, info->mean.mean, info->variances, info->logoffset);
        benchmark::DoNotOptimize(line.data());
    }
    profilewidekernels(true);
    state.SetLabel(w.describe());
}
BENCHMARK(densityline)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

// The passes of the last fit, from its "EM %3u" work-log line.
unsigned empasses = 0;
extern "C" void readworkline(const char* text) {
    unsigned p = 0;
    if (std::sscanf(text, "EM %u", &p) == 1) empasses = p;
}

void emfit(benchmark::State& state) {
    world w(0, 2, klarge, true);
    setworkwritefunc(readworkline);
    setmonitoravailable(1);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    auto* z = dynamic_cast<zm2indi*>(w.member(0));
    z->initialize(0);
    for (auto _ : state) {
        state.PauseTiming();
        z->reset();
        z->initialize(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(z->em(0, false));
        state.counters["passes"] = double(empasses);
    }
    setmonitoravailable(0);
    state.SetLabel(w.describe() + ", from the clusters' statistics");
}
BENCHMARK(emfit)->Iterations(2)->Unit(benchmark::kSecond);

void mixturerun(benchmark::State& state) { zm_bench::rungenerations(state, true, 20); }
BENCHMARK(mixturerun)->Arg(0)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
