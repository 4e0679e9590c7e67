// Benchmarks of the class-marker view: a full repaint of the master pane
// (20,000 genes x 100 samples) and of a result tab (9 class blocks of 40
// markers) at 1,600 x 1,000, and one fast frame of each as drawn while the
// user drags.  Aims: a full repaint within 30 ms, a fast frame within 10 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/classmarker_view_install.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "platform/gdi/device_context.h"

#include "classmarker_bench_world.h"

namespace {

constexpr int32_t pagewidth = 1600, pageheight = 1000;

// 20,000 genes x 100 samples in 10 classes, prepared, with the view and a
// result of 9 blocks of 40 markers.
using viewbenchworld = zm_bench::classmarkerworld;

viewbenchworld& world() {
    static viewbenchworld w(zm_bench::classmarkershape{pagewidth, pageheight, 20000, 100, 10, 1, 9, 40, 29});
    return w;
}

void BM_MasterPaneFullRepaint(benchmark::State& state) {
    Display3& m = *world().ctl->page(0);
    for (auto _ : state) m.Draw(0);
}
BENCHMARK(BM_MasterPaneFullRepaint)->Unit(benchmark::kMillisecond);

void BM_MasterPaneFastFrame(benchmark::State& state) {
    Display3& m = *world().ctl->page(0);
    for (auto _ : state) m.DrawViewArea(1);
}
BENCHMARK(BM_MasterPaneFastFrame)->Unit(benchmark::kMillisecond);

void BM_ResultTabFullRepaint(benchmark::State& state) {
    Display3& r = *world().result;
    for (auto _ : state) r.Draw(0);
}
BENCHMARK(BM_ResultTabFullRepaint)->Unit(benchmark::kMillisecond);

void BM_ResultTabFastFrame(benchmark::State& state) {
    Display3& r = *world().result;
    for (auto _ : state) r.DrawViewArea(1);
}
BENCHMARK(BM_ResultTabFastFrame)->Unit(benchmark::kMillisecond);

// The curves view of the largest class block, and one frame of a drag.
void BM_ResultTabCurves(benchmark::State& state) {
    Display3& r = *world().result;
    r.dispmode = 1;
    const int32_t fast = int32_t(state.range(0));
    for (auto _ : state) r.DrawViewArea(fast);
    r.dispmode = 0;
}
BENCHMARK(BM_ResultTabCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
