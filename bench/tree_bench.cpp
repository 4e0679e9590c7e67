// Benchmarks of the experiment tree: `ComputeTree` (all distances, every
// merge, leaf ordering and layout) on generated data, Euclidean and
// Pearson, complete and with 5 % missing values:
//   - 2,000 and 4,000 leaves x 100 rows;
//   - 10,000 leaves x 20 rows (genes as leaves);
//   - 500 leaves x 20,000 rows (experiments over all genes).
// Each with the distances split over up to 8 threads (the default) and on
// one thread.  Reports the time of one computation.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/tree/exptree_merge.h"
#include "engine/tree/exptree_window.h"

namespace {

// Leaves drawn around a few centres, so the tree has structure.
std::unique_ptr<ExpTreeWindow> maketree(int32_t leaves, int32_t rows, uint8_t measure, double missing) {
    auto t = std::make_unique<ExpTreeWindow>(5);
    t->distancemeasure = measure;
    t->measurecount = leaves;
    t->genecount = rows;
    t->AllocateTree();
    std::mt19937 rng(2028);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::vector<std::vector<float>> centres(8, std::vector<float>(size_t(rows)));
    for (auto& c : centres)
        for (auto& v : c) v = 3.0f * noise(rng);
    for (int32_t i = 0; i < leaves; ++i) {
        ExpTreeNode& n = *t->nodes[size_t(i)];
        n.leaf = 1;
        n.index = uint32_t(i);
        n.profile.resize(size_t(rows));
        const auto& c = centres[size_t(i) % centres.size()];
        for (int32_t g = 0; g < rows; ++g)
            n.profile[size_t(g)] = coin(rng) < missing ? 1e30f : c[size_t(g)] + noise(rng);
    }
    t->nodecount = leaves;
    return t;
}

void BM_ComputeTree(benchmark::State& state) {
    const int32_t leaves = int32_t(state.range(0)), rows = int32_t(state.range(1));
    const uint8_t measure = uint8_t(state.range(2));
    const double missing = state.range(3) / 100.0;
    const int32_t keptthreads = treethreadsmax;
    treethreadsmax = int32_t(state.range(4));
    for (auto _ : state) {
        state.PauseTiming();
        auto t = maketree(leaves, rows, measure, missing);
        state.ResumeTiming();
        t->ComputeTree();
        benchmark::DoNotOptimize(t->nodecount);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    treethreadsmax = keptthreads;
}

}  // namespace

// leaves, rows, measure (0 Euclidean, 1 Pearson), percent missing, threads
BENCHMARK(BM_ComputeTree)
    ->ArgsProduct({{2000}, {100}, {0, 1}, {0, 5}, {8, 1}})
    ->ArgsProduct({{4000}, {100}, {0, 1}, {0, 5}, {8, 1}})
    ->ArgsProduct({{10000}, {20}, {0, 1}, {0, 5}, {8, 1}})
    ->ArgsProduct({{500}, {20000}, {0, 1}, {0, 5}, {8, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
