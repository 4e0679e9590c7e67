// Benchmarks of the 3D cluster view: a scene of 20,000 genes in 30 clusters
// painted with their hulls, and the hull construction alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "platform/gdi/device_context.h"

namespace {

// 20,000 does not divide evenly by 30, so makescene spreads the remainder over the first clusters.
constexpr int32_t genes = 20000;
constexpr int32_t clusters = 30;
constexpr int32_t side = 800;

struct gene {
    float x, y, z;
    int32_t cluster;
};

// Clusters of normally spread genes in the 600-unit cube, gene after gene
// (the hull list wants each cluster's points together).
std::vector<gene> makescene() {
    // The fixed seed gives both benchmarks the same scene, so their face counts and times can be
    // compared between runs.
    std::mt19937 gen(1234567u);
    // Centres stay 90 units from the cube's walls, three times the spread of 30, so the clamping
    // below moves few genes.
    std::uniform_real_distribution<float> centre(90.0f, 510.0f);
    std::normal_distribution<float> spread(0.0f, 30.0f);
    std::vector<gene> g;
    g.reserve(genes);
    for (int32_t c = 0; c < clusters; ++c) {
        float cx = centre(gen), cy = centre(gen), cz = centre(gen);
        // 20000 / 30 is 666 with 20 left over: clusters 0 to 19 get 667 genes and 20 to 29 get
        // 666, which adds up to 20,000 again. fillhull relies on that total, as it indexes the
        // scene up to genes.
        int32_t n = genes / clusters + (c < genes % clusters ? 1 : 0);
        for (int32_t i = 0; i < n; ++i) {
            g.push_back({std::clamp(cx + spread(gen), 0.0f, 600.0f),
                         std::clamp(cy + spread(gen), 0.0f, 600.0f),
                         std::clamp(cz + spread(gen), 0.0f, 600.0f), c});
        }
    }
    return g;
}

void fillhull(ConvexHull3D& hull, const std::vector<gene>& scene) {
    hull.Reset();
    for (int32_t i = 0; i < genes; ++i) {
        const gene& g = scene[i];
        hull.AddVertex(g.x, g.y, g.z, g.cluster, i);
        // Called once per cluster, after its last vertex. The end test comes first so that scene[i
        // + 1] is never read past the last gene. Colours run from 1 to 15 and then repeat: cluster
        // 14 gets 15, cluster 15 gets 1.
        if (i + 1 == genes || scene[i + 1].cluster != g.cluster) hull.SetGroupColour(g.cluster % 15 + 1);
    }
}

Render3D makeview() {
    Render3D r;
    r.centrex = side / 2.0f;
    r.centrey = side / 2.0f;
    r.focal = 800.0f;
    r.anglea = 0.4f;
    r.angleb = 0.7f;
    // The sines and cosines are stored beside the angles, so a changed angle needs its pair
    // computed again.
    r.cosa = std::cos(r.anglea);
    r.sina = std::sin(r.anglea);
    r.cosb = std::cos(r.angleb);
    r.sinb = std::sin(r.angleb);
    return r;
}

// The host side of the drawing: one window, clipped to itself.
plat::gdi::device_context* window = nullptr;
int32_t clip(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    *l = 0;
    *t = 0;
    *r = window->width();
    *b = window->height();
    return 1;
}
// The caller supplies the pixel buffer: p is only read for its address, and 32-bit pixels are
// copied into it.
void getrect(int32_t l, int32_t t, int32_t r, int32_t b, void** p) {
    window->copy_out({l, t, r, b}, static_cast<uint32_t*>(*p));
}
void putrect(int32_t l, int32_t t, int32_t r, int32_t b, void** p) {
    window->copy_in({l, t, r, b}, static_cast<const uint32_t*>(*p));
}

void BM_HullConstruction(benchmark::State& state) {
    const std::vector<gene> scene = makescene();
    ConvexHull3D hull(genes, clusters, nullptr, 0);
    for (auto _ : state) {
        // Refilling is part of the measured time, since each pass has to start from unbuilt
        // groups.
        fillhull(hull, scene);
        for (int32_t r = 0; r < hull.runcount; ++r) {
            hull.BuildHull(r);
            hull.CompactFaces();
        }
        benchmark::DoNotOptimize(hull.facecount);
    }
    state.counters["faces"] = hull.facecount;
    state.SetItemsProcessed(state.iterations() * genes);
}
BENCHMARK(BM_HullConstruction)->Unit(benchmark::kMillisecond);

// One repaint of the view: every gene as a translucent square and the hull
// faces far to near, opaque (0) or blended at 1/2 (1).
void BM_Scene3DRepaint(benchmark::State& state) {
    const std::vector<gene> scene = makescene();
    Render3D view = makeview();
    plat::gdi::device_context dc(side, side);
    // window and grenv.hdc point at a local device context, so both are cleared before this
    // function returns.
    window = &dc;
    grenv.hdc = &dc;
    grenv.pencolor = grnocolor;
    hostcb.getgrclipping.store(clip);
    hostcb.getgrrect.store(getrect);
    hostcb.putgrrect.store(putrect);

    ConvexHull3D hull(genes, clusters, &view, 0);
    fillhull(hull, scene);
    hull.translucent = static_cast<int32_t>(state.range(0));
    std::vector<hullitem> items;
    items.reserve(genes + 1);
    for (int32_t i = 0; i < genes; ++i) {
        const gene& g = scene[i];
        // Coordinates are taken relative to the cube's middle, then pushed 800 away in z: a gene
        // at (300, 300, 300) asks for the depth of (0, 0, 800).
        items.push_back({i, view.Depth(g.x - 300, g.y - 300, g.z - 300 + 800), g.x, g.y, g.z,
                         static_cast<int16_t>(g.cluster % 15 + 1)});
    }
    // Larger depths come first, so nearer genes paint over farther ones; equal depths keep their
    // gene order.
    std::stable_sort(items.begin(), items.end(),
                     [](const hullitem& a, const hullitem& b) { return a.depth > b.depth; });
    // Appended after the sort so that the -1 entry stays last whatever the depths are; Draw
    // receives the array without a length.
    items.push_back({-1, 0, 0, 0, 0, 0});
    std::vector<int16_t> points(2 * genes);
    hull.Draw(false, nullptr, false, nullptr, 0, nullptr, 0, -1);  // builds once

    for (auto _ : state) {
        // Without clearing, blended faces would mix with the previous pass's picture.
        dc.clear(0xFFFFFF);
        hull.Draw(false, items.data(), true, nullptr, 0, points.data(), 4, -1);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["faces"] = hull.facecount;

    grenv.hdc = nullptr;
    grenv.pen.reset();
    grenv.brush.reset();
    grfreepixbuf();
    kv::resethostcallbacks();
    window = nullptr;
}
BENCHMARK(BM_Scene3DRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
