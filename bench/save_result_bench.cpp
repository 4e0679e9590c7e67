// Benchmarks of the save dialog's writers on 20,000 genes x 100
// experiments in 30 clusters with 2 % of the values missing, loaded and
// prepared through the engine's exports like a real run:
//   - the result table with every column (cluster columns, used and raw
//     data), in tab and in comma mode;
//   - the dataset file of all clusters and the unassigned genes.
// Target: under 1 s each.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "engine/app/save_result_writer.h"

namespace {

using zm_bench::kmissing;
using zm_bench::world;

chipindi* grouped(world& w) {
    chipindi* c = w.member(0);
    c->initialize(0);
    c->refreshobjectstats();
    return c;
}

void resulttable(benchmark::State& state) {
    world w(0, 2, kmissing);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = grouped(w);
    resulttableoptions o;
    o.comma = state.range(0) != 0;
    o.used = true;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = resulttabletext(c, o);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetLabel(o.comma ? "20000 x 100, comma" : "20000 x 100, tab");
}
BENCHMARK(resulttable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void datasetcsv(benchmark::State& state) {
    world w(0, 2, kmissing);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = grouped(w);
    uint32_t genes = 0;
    for (auto _ : state) {
        const std::string text = selecteddatasettext(c, true, &genes);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["genes"] = genes;
    state.SetLabel("20000 x 100");
}
BENCHMARK(datasetcsv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
