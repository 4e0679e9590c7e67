// Benchmarks of the clustering result window on 20,000 genes x 100
// experiments in 30 clusters, window 0 at 1200 x 900:
//   - the heat-map mode's panes with every curve of the largest cluster
//     (about 700 genes), full and fast (the drawing during a resize);
//   - the cluster panels and the profile panel alone;
//   - the 2D view, full and fast (the drawing during a drag);
//   - the whole repaint a run asks for when its best solution improves
//     (`chipgraphdisplay`: header, panes, footer and the closest-clusters
//     window at 1000 x 500 beside window 0), on 2,000 genes x 20 experiments
//     in 8 clusters (the shape of the whole-run figures) and on the large dataset,
//     and the status repaint between two improvements (the progress charts
//     of a hundred generations only).
// The dataset is loaded and clustered by one k-means refinement first.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_world.h"
#include "resultwin_host.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/scene2d.h"
#include "engine/graphics/grenv.h"
#include "engine/clusterview/view_parts.h"
#include "platform/gdi/device_context.h"

namespace {

using zm_bench::klarge;
using zm_bench::krun;
using zm_bench::world;

plat::gdi::device_context* window = nullptr;

int32_t getclip(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = 0;
    *t = 0;
    *r = window->width();
    *b = window->height();
    return 1;
}

// The clustered dataset drawn into a 1200 x 900 device, the largest cluster
// current.
struct resultworld {
    world w{0, 2, klarge};
    plat::gdi::device_context dc{1200, 900};
    chipindi* c = nullptr;

    resultworld() {
        if (!w.loaded) return;
        window = &dc;
        grenv.hdc = &dc;
        grenv.pencolor = grnocolor;
        hostcb.getgrclipping.store(getclip);
        installclusterview();
        c = w.member(0);
        c->initialize(0);
        const group* largest = c->groupat(0);
        for (uint32_t p = 1; p < c->groupcount; ++p)
            if (c->groupat(p)->count > largest->count) largest = c->groupat(p);
        resultlayout.splitx = 300;
        resultlayout.splity = 450;
        chipview.mode2d = 0;
        chipview.drawallgenes = 1;
        chipview.showhulls = 1;
        chipview.showpoints = 1;
        forgetdisplayedsolution();
        clusterwinsize(c, 0, 1200, 900, false);
        setcurrentclusterof(c, int32_t(largest->number));
        chipgraphdisplay(c);
    }
};

void heatpanes(benchmark::State& state) {
    resultworld r;
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    const bool fast = state.range(0) != 0;
    for (auto _ : state) drawmainpanes(r.c, fast);
    state.SetLabel(fast ? "fast" : "full, every curve of the current cluster");
}
BENCHMARK(heatpanes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two largest parts alone: the cluster panels and the profile panel.
void clusterpanels(benchmark::State& state) {
    resultworld r;
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    for (auto _ : state) drawclusterpanels(r.c, 0, resultheaderheight(), kv_panelsfull);
}
BENCHMARK(clusterpanels)->Unit(benchmark::kMillisecond);

void profilepanel(benchmark::State& state) {
    resultworld r;
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    for (auto _ : state) drawprofilepanel(r.c, resultheaderheight(), 0);
}
BENCHMARK(profilepanel)->Unit(benchmark::kMillisecond);

void view2d(benchmark::State& state) {
    resultworld r;
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    const bool fast = state.range(0) != 0;
    chipview.mode2d = 1;
    for (auto _ : state) draw2dview(r.c, 0, 1, fast);
    state.SetLabel(fast ? "fast" : "full, hulls");
}
BENCHMARK(view2d)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The repaint of a new best solution with every window of the result view
// on its own device context, clipping as the program's host applies it.
struct repaintworld {
    world w;
    zm_bench::windowhost host{1200, 900, 1000, 500};
    chipindi* c = nullptr;

    explicit repaintworld(const zm_bench::shape& sh) : w(0, 2, sh) {
        if (!w.loaded) return;
        host.select(0);
        installclusterview();
        c = w.member(0);
        c->initialize(0);
        resultlayout.splitx = 300;
        resultlayout.splity = 450;
        chipview.mode2d = 0;
        forgetdisplayedsolution();
        clusterwinsize(c, 0, 1200, 900, false);
        clusterwinsize(c, kv_winclosest, 1000, 500, false);
        host.select(0);
        chipgraphdisplay(c);
    }
};

void fullrepaint(benchmark::State& state) {
    repaintworld r(state.range(0) ? klarge : krun);
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    for (auto _ : state) {
        resultview.closestrefresh = 1;
        chipgraphdisplay(r.c);
    }
    state.SetLabel(r.w.describe());
}
BENCHMARK(fullrepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The status repaint of a run's generation without a new best: its three
// progress charts (window 3) with a hundred generations in them, the shape
// of the whole-run figures, as the run's status line asks for it.
void statusrepaint(benchmark::State& state) {
    repaintworld r(state.range(0) ? klarge : krun);
    if (!r.c) {
        state.SkipWithError(r.w.error.c_str());
        return;
    }
    if (!zm_bench::fillprogresscharts(r.c, 100)) {
        state.SkipWithError("the run has no progress charts");
        return;
    }
    for (auto _ : state) {
        clusterprogressonly = 1;
        chipgraphdisplay(r.c);
        clusterprogressonly = 0;
    }
    state.SetLabel(r.w.describe());
}
BENCHMARK(statusrepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
