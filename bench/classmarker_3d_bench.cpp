// Benchmarks of a class-marker result tab's 3D view and of the class-marker
// project file.  Aims: the principal components of 80 markers x 511 samples
// within 50 ms; one 3D frame of 511 samples with hulls within 15 ms; saving
// and loading a project of 20,000 genes x 100 samples with nine result tabs
// within 1 s each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "platform/gdi/device_context.h"

#include "classmarker_bench_world.h"

namespace {

constexpr int32_t pagewidth = 1000, pageheight = 900;

// `genes` x `samples` in 8 classes, with `tabs` result tabs of 8 blocks of
// `perblock` markers.
using benchworld = zm_bench::classmarkerworld;

std::unique_ptr<benchworld> current;

benchworld& world(uint32_t genes, uint32_t samples, int32_t tabs, uint32_t perblock) {
    static std::vector<uint32_t> key;
    const std::vector<uint32_t> want = {genes, samples, uint32_t(tabs), perblock};
    if (!current || key != want) {
        current.reset();
        current = std::make_unique<benchworld>(
            zm_bench::classmarkershape{pagewidth, pageheight, genes, samples, 8, tabs, 8, perblock, 31});
        key = want;
    }
    return *current;
}

void BM_PcaOf80MarkersOf511Samples(benchmark::State& state) {
    Display3& r = *world(2000, 511, 1, 10).result;
    for (auto _ : state) r.Build3DData();
    state.counters["pcadim"] = r.view3d.pcadim;
}
BENCHMARK(BM_PcaOf80MarkersOf511Samples)->Unit(benchmark::kMillisecond);

void BM_ThreeDFrameOf511SamplesWithHulls(benchmark::State& state) {
    Display3& r = *world(2000, 511, 1, 10).result;
    r.dispmode = 3;
    r.view3d.inithulls = r.controls.showhullscb->checked = 1;
    r.Draw3DView(false, false, nullptr, false);  // data and hull faces built once
    for (auto _ : state) {
        r.view3d.teta2 += 0.01f;
        r.Draw3DView(false, false, nullptr, false);
    }
}
BENCHMARK(BM_ThreeDFrameOf511SamplesWithHulls)->Unit(benchmark::kMillisecond);

std::string projectpath() { return "/tmp/zm_bench_cm_" + std::to_string(getpid()) + ".zmp"; }

void BM_SaveProject20000x100NineTabs(benchmark::State& state) {
    benchworld& w = world(20000, 100, 9, 40);
    const std::string path = projectpath();
    for (auto _ : state) w.ctl->SaveProject(path.c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveProject20000x100NineTabs)->Unit(benchmark::kMillisecond);

void BM_LoadProject20000x100NineTabs(benchmark::State& state) {
    benchworld& w = world(20000, 100, 9, 40);
    const std::string path = projectpath();
    w.ctl->SaveProject(path.c_str());
    for (auto _ : state) w.ctl->LoadProject(path.c_str());
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadProject20000x100NineTabs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
