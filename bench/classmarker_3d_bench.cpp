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

namespace {

constexpr int32_t pagewidth = 1000, pageheight = 900;

// `genes` x `samples` in 8 classes, prepared, with `tabs` result tabs of 8
// blocks of `perblock` markers.
class benchworld {
public:
    benchworld(uint32_t genes, uint32_t samples, int32_t tabs, uint32_t perblock) : dc(pagewidth, pageheight) {
        classmarkermode = 1;
        curmatrix.release();
        curmatrix.allocate();
        std::mt19937 rng(31);
        std::lognormal_distribution<float> base(6.0f, 0.6f);
        const uint32_t perclass = (samples + 7) / 8;
        for (uint32_t s = 0; s < samples; ++s)
            curmatrix.expnames.push_back("C" + std::to_string(s / perclass) + "|s" + std::to_string(s));
        curmatrix.nbrmeasures = samples;
        for (uint32_t g = 0; g < genes; ++g) {
            auto* o = new objdatatype();
            o->name = copytext(("G" + std::to_string(g)).c_str());
            o->origdata = allocvalues(samples);
            for (uint32_t s = 0; s < samples; ++s)
                o->origdata[s] = base(rng) * (s / perclass == g % 8 ? 3.0f : 1.0f);
            curmatrix.objdata[g] = o;
        }
        installclassmarkerview();
        inst = new zm3instance();
        inst->nbrobj = genes;
        inst->prepareclassmarker(nullptr);
        grenv.hdc = &dc;
        ctl = classmarkercontrol();
        ctl->ResizeAll(pagewidth, pageheight, false);
        inst->markers.clear();
        for (int32_t c = 0; c < 8; ++c)
            for (uint32_t k = 0; k < perblock; ++k) {
                markertype mk;
                mk.gene = uint32_t(c) + 8 * k;
                mk.cls = c;
                mk.score = 1.0 + k;
                inst->markers.push_back(mk);
            }
        for (int32_t t = 0; t < tabs; ++t) {
            result = ctl->NewResultTab();
            result->SetResult();
            result->iscomputed = 1;
            ctl->AddResultTab(result);
        }
    }
    ~benchworld() {
        grenv.hdc = nullptr;
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
    }
    benchworld(const benchworld&) = delete;
    benchworld& operator=(const benchworld&) = delete;

    plat::gdi::device_context dc;
    zm3instance* inst = nullptr;
    KvMainControl* ctl = nullptr;
    Display3* result = nullptr;
};

std::unique_ptr<benchworld> current;

benchworld& world(uint32_t genes, uint32_t samples, int32_t tabs, uint32_t perblock) {
    static std::vector<uint32_t> key;
    const std::vector<uint32_t> want = {genes, samples, uint32_t(tabs), perblock};
    if (!current || key != want) {
        current.reset();
        current = std::make_unique<benchworld>(genes, samples, tabs, perblock);
        key = want;
    }
    return *current;
}

void BM_PcaOf80MarkersOf511Samples(benchmark::State& state) {
    Display3& r = *world(2000, 511, 1, 10).result;
    for (auto _ : state) r.Build3DData();
    state.counters["pcadim"] = r.pcadim;
}
BENCHMARK(BM_PcaOf80MarkersOf511Samples)->Unit(benchmark::kMillisecond);

void BM_ThreeDFrameOf511SamplesWithHulls(benchmark::State& state) {
    Display3& r = *world(2000, 511, 1, 10).result;
    r.dispmode = 3;
    r.inithulls = r.showhullscb->checked = 1;
    r.Draw3DView(false, false, nullptr, false);  // data and hull faces built once
    for (auto _ : state) {
        r.teta2 += 0.01f;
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
