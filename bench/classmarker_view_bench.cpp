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

namespace {

constexpr int32_t pagewidth = 1600, pageheight = 1000;

// 20,000 genes x 100 samples in 10 classes, prepared, with the view.
class viewbenchworld {
public:
    viewbenchworld() : dc(pagewidth, pageheight) {
        classmarkermode = 1;
        curmatrix.release();
        curmatrix.allocate();
        std::mt19937 rng(29);
        std::lognormal_distribution<float> base(6.0f, 0.6f);
        const uint32_t m = 100, genes = 20000;
        for (uint32_t s = 0; s < m; ++s)
            curmatrix.expnames.push_back("C" + std::to_string(s / 10) + "|s" + std::to_string(s));
        curmatrix.nbrmeasures = m;
        for (uint32_t g = 0; g < genes; ++g) {
            auto* o = new objdatatype();
            o->name = copytext(("G" + std::to_string(g)).c_str());
            o->origdata = allocvalues(m);
            for (uint32_t s = 0; s < m; ++s) o->origdata[s] = base(rng) * (s / 10 == g % 10 ? 3.0f : 1.0f);
            curmatrix.objdata[g] = o;
        }
        installclassmarkerview();
        inst = new zm3instance();
        inst->nbrobj = genes;
        inst->prepareclassmarker(nullptr);
        grenv.hdc = &dc;
        ctl = classmarkercontrol();
        ctl->ResizeAll(pagewidth, pageheight, false);
        // A result of 9 blocks of 40 markers.
        inst->markers.clear();
        for (int32_t c = 0; c < 9; ++c)
            for (uint32_t k = 0; k < 40; ++k) {
                markertype mk;
                mk.gene = uint32_t(c) + 10 * k;
                mk.cls = c;
                mk.score = 1.0 + k;
                inst->markers.push_back(mk);
            }
        result = ctl->NewResultTab();
        result->SetResult();
        result->iscomputed = 1;
        ctl->AddResultTab(result);
    }
    ~viewbenchworld() {
        grenv.hdc = nullptr;
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
    }
    viewbenchworld(const viewbenchworld&) = delete;
    viewbenchworld& operator=(const viewbenchworld&) = delete;

    plat::gdi::device_context dc;
    zm3instance* inst = nullptr;
    KvMainControl* ctl = nullptr;
    Display3* result = nullptr;
};

viewbenchworld& world() {
    static viewbenchworld w;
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
