// Benchmark of the heat-map image publisher's export: the whole picture of
// 20,000 genes x 100 experiments in 30 clusters at its largest size,
// 2000 x 8000 pixels (cells 20 x 12 with the grid, names and descriptions),
// drawn as Save draws it.  The dataset is loaded and clustered by one
// k-means refinement first.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "engine/graphics/grenv.h"
#include "engine/publish/zm_save_heat_map.h"
#include "platform/gdi/device_context.h"

namespace {

using zm_bench::klarge;
using zm_bench::world;

plat::gdi::device_context* picture = nullptr;

int32_t getclip(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = 0;
    *t = 0;
    *r = picture->width();
    *b = picture->height();
    return 1;
}

void heatmapexport(benchmark::State& state) {
    world w{0, 2, klarge};
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    plat::gdi::device_context dc{2000, 8000};
    picture = &dc;
    grenv.hdc = &dc;
    grenv.pencolor = grnocolor;
    hostcb.getgrclipping.store(getclip);
    chipindi* c = w.member(0);
    c->initialize(0);
    ZMSaveHeatMap publisher("Save Heat Map As Image", 750, 550, c);
    publisher.sliders[ZMSaveHeatMap::sizex]->value = 20;
    publisher.preview->UpdateLayout();
    for (auto _ : state) {
        grsetcolor(0xFFFFFF);
        grsetfill(grfillsolid, 0xFFFFFF);
        grrectangle(0, 0, 2000, 8000);
        publisher.preview->DrawContent(0, 0, 2000, 8000, 0, 0, false);
    }
    state.SetLabel("content " + std::to_string(publisher.preview->contentwidth) + " x " +
                   std::to_string(publisher.preview->contentheight));
}
BENCHMARK(heatmapexport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
