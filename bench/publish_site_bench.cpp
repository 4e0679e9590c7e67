// Benchmark of the cluster web site: every page (index, 30 cluster pages,
// no pictures) of 20,000 genes x 100 experiments in 30 clusters with 2 % of
// the values missing, written into a private folder.  Target: under 2 s.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_world.h"
#include "engine/publish/publish_html_clusters.h"

namespace {

using zm_bench::kmissing;
using zm_bench::world;

void sitepages(benchmark::State& state) {
    world w(0, 2, kmissing);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->refreshobjectstats();
    std::string folder = (std::filesystem::temp_directory_path() / "zm_site_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string base = folder + "/";
    for (auto _ : state) {
        PublishHTMLclusters site(c, true);
        site.sortcolumn = 4;  // by Fit, as a user might
        benchmark::DoNotOptimize(site.WriteSite(base));
    }
    state.counters["clusters"] = double(c->groupcount);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    state.SetLabel("20000 x 100, 30 clusters");
}
BENCHMARK(sitepages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
