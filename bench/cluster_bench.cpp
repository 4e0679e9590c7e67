// Benchmarks of the classic clustering on 20,000 genes x 100 experiments in
// 30 clusters (Euclidean distances), loaded and prepared through the
// engine's exports like a real run, into the mixture layer's classes under
// their default (classic) criterion, as the program clusters:
//   - one k-means round (assignment over the 30 distance lines computed
//     afresh, then the update step);
//   - a whole k-means refinement from random seeds, alone and with 31 idle
//     slave threads;
//   - one full evaluation (every group's line and spread computed afresh);
//   - the distance kernels of a local search, with and without AVX-512;
//   - one evaluation with its local-search pass, alone and with 31 idle
//     slave threads taking chunks of its per-gene loops;
//   - one mutation as a generation's mutation job runs it, likewise;
//   - a whole run of 50 generations with 0, 8 and 32 slave threads, on
//     2,000 genes x 20 experiments in 10 clusters (each local search of a
//     run refines by k-means after every tried move, so the large dataset
//     would take hours);
//   - the assignment scan's incremental merge on 200,000 genes x 20 lines
//     when two centres change (a local-search move or its revert).
// The datasets are written once into a private temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <random>
#include <vector>

#include "bench_world.h"
#include "engine/clustering/nearest_line_scan.h"
#include "engine/stats/profile_distance.h"

namespace {

using zm_bench::klarge;
using zm_bench::ksmall;
using zm_bench::world;

void kmeansround(benchmark::State& state) {
    world w(0, 2, klarge);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    std::vector<assignrecord> records(c->nbrobj);
    std::vector<uint32_t> sizes(size_t(c->groupcapacity) + 1);
    for (auto _ : state) {
        c->dropdistancecache();
        for (uint32_t o = 0; o < c->nbrobj; ++o) records[o] = {double(kv_missing), int32_t(c->groupof[o])};
        c->nearestgroupof(records.data(), 0);
        std::fill(sizes.begin(), sizes.end(), 0u);
        for (uint32_t o = 0; o < c->nbrobj; ++o) ++sizes[size_t(records[o].group)];
        c->movetonearest(records.data(), sizes.data());
    }
    state.SetLabel(w.describe());
}
BENCHMARK(kmeansround)->Unit(benchmark::kMillisecond);

// A whole k-means refinement from random seeds, as each initialisation
// runs it; argument: idle slave threads that take chunks of its loops.
void kmeansfromseeds(benchmark::State& state) {
    const uint32_t slaves = uint32_t(state.range(0));
    world w(slaves, std::max<uint32_t>(2, slaves), klarge);
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    chipindi* c = w.member(0);
    for (auto _ : state) {
        c->reset();
        c->kmeans(0, true, false, false, false, false, false, 0);
        state.counters["rounds"] = double(c->kmeanrounds);
    }
    state.SetLabel(w.describe());
}
BENCHMARK(kmeansfromseeds)->Arg(0)->Arg(31)->Iterations(20)->Unit(benchmark::kSecond);

void fullevaluation(benchmark::State& state) {
    world w(0, 2, klarge);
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
        benchmark::DoNotOptimize(c->evaluate());
    }
    state.SetLabel(w.describe());
}
BENCHMARK(fullevaluation)->Unit(benchmark::kMillisecond);

// The distance kernels a local search spends most of its time in, on data
// with 2 % missing values, with the wide (AVX-512) kernels (argument 1) or
// without them (0): the two lines of the clusters a kept move changed, over
// every gene, and one cluster's spread after a tried move, the distances
// from its centre to its members.
void distancekernels(benchmark::State& state, bool members) {
    const bool wide = state.range(0) != 0;
    world w(0, 2, zm_bench::kmissing);
    if (!zm_bench::readywith(state, w, wide)) return;
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    const uint32_t n = c->nbrobj;
    const float* centres[2] = {c->infoat(0)->mean.mean, c->infoat(1)->mean.mean};
    std::vector<float> first(n), second(n);
    float* lines[2] = {first.data(), second.data()};
    const group* g = c->grouporder[0].grp;
    for (auto _ : state) {
        if (members)
            profiledistancesof(first.data(), centres[0], g->run, g->count, c->distprofiles, n);
        else
            profiledistancelines(lines, centres, 2, c->distprofiles, n);
        benchmark::DoNotOptimize(first.data());
    }
    profilewidekernels(true);
    state.SetLabel(w.describe() + (members ? ", " + std::to_string(g->count) + " members" : ""));
}
BENCHMARK_CAPTURE(distancekernels, twolines, false)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(distancekernels, members, true)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Member 0 of w refined by k-means from its first start; null (the
// benchmark skipped) when the dataset did not load.
chipindi* refinedmember(benchmark::State& state, world& w) {
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return nullptr;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    c->kmeans(0, true, false, false, false, false, false, 0);
    return c;
}

// One evaluation and the local-search pass that follows it in every
// generation, on data with 2 % missing values, from a clustering refined by
// k-means; argument 1 settles the tried moves by bounds (the default), 0 by
// whole distance lines.
void evaluationwithlocalsearch(benchmark::State& state) {
    chipindi::boundedtrials = uint8_t(state.range(0));
    // Idle slave threads take chunks of the evaluation's per-gene loops.
    const uint32_t slaves = uint32_t(state.range(1));
    world w(slaves, std::max<uint32_t>(2, slaves), zm_bench::kmissing);
    chipindi* c = refinedmember(state, w);
    if (!c) return;
    chipindi* saved = w.member(1);
    saved->copyfromchipindi(c);
    resetdistancecount();
    for (auto _ : state) {
        zm_bench::restartfrom(c, saved);
        benchmark::DoNotOptimize(c->evaluate());
        c->localsearch();
    }
    // Gene-to-centre distances computed per iteration: the work, whatever
    // the machine's load.
    state.counters["distances"] = double(distancecalls()) / double(state.iterations());
    state.SetLabel(zm_bench::withcriterion(w, c));
    chipindi::boundedtrials = 1;
}
// One iteration: the clustering is put back, but the random draws go on,
// so a second pass would try other moves than the first.
BENCHMARK(evaluationwithlocalsearch)
    ->Args({0, 0})->Args({1, 0})->Args({1, 31})->Iterations(1)->Unit(benchmark::kMillisecond);

// One mutation as a generation's mutation job runs it (a mild mutation or
// a split and merge, k-means, the local-search pass and the evaluation), on
// a clustering refined by k-means; argument: idle slave threads.  Each
// iteration starts from the same clustering, the draws going on.
void mutation(benchmark::State& state) {
    const uint32_t slaves = uint32_t(state.range(0));
    world w(slaves, std::max<uint32_t>(2, slaves), zm_bench::kmissing);
    chipindi* c = refinedmember(state, w);
    if (!c) return;
    chipindi* saved = w.member(1);
    c->getfitness();
    saved->copyfromchipindi(c);
    for (auto _ : state) {
        state.PauseTiming();
        // As a member reaches its mutation: evaluated, its nearest other
        // groups known, in a worker with no distance line yet.
        zm_bench::restartfrom(c, saved);
        c->getfitness();
        c->nearestgroups();
        c->dropdistancecache();
        state.ResumeTiming();
        c->mutate();
    }
    state.SetLabel(zm_bench::withcriterion(w, c));
}
BENCHMARK(mutation)->Arg(0)->Arg(31)->Iterations(20)->Unit(benchmark::kMillisecond);

void run50generations(benchmark::State& state) { zm_bench::rungenerations(state, false, 50); }
BENCHMARK(run50generations)->Arg(0)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Two lines change places with their alternatives at every scan, as a tried
// move and its revert change two centres; the others are kept.
void linescanmerge(benchmark::State& state) {
    constexpr uint32_t n = 200000, k = 20;
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> draw(0.0f, 100.0f);
    std::vector<std::vector<float>> lines(k + 2, std::vector<float>(n));
    for (auto& l : lines)
        for (float& v : l) v = draw(rng);
    std::vector<float> centre(k + 2);
    for (uint32_t p = 0; p < k + 2; ++p) centre[p] = float(p);
    std::vector<const float*> in(k), centres(k);
    for (uint32_t p = 0; p < k; ++p) in[p] = lines[p].data(), centres[p] = &centre[p];
    nearestlinescan scanner;
    scanner.scan(in.data(), centres.data(), k, n, 1, linescancontext{});
    bool swapped = false;
    uint64_t compared = 0;
    for (auto _ : state) {
        swapped = !swapped;
        for (uint32_t j = 0; j < 2; ++j) {
            const uint32_t p = 3 + 7 * j, alt = k + j;
            in[p] = swapped ? lines[alt].data() : lines[p].data();
            centres[p] = swapped ? &centre[alt] : &centre[p];
        }
        scanner.scan(in.data(), centres.data(), k, n, 1, linescancontext{});
        compared += scanner.comparisons();
        benchmark::DoNotOptimize(scanner.position(n / 2));
    }
    state.counters["compared_per_gene"] = double(compared) / double(n) / double(state.iterations());
}
BENCHMARK(linescanmerge)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
