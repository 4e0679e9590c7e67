// Benchmarks of the classic clustering on 20,000 genes x 100 experiments in
// 30 clusters (Euclidean distances), loaded and prepared through the
// engine's exports like a real run:
//   - one k-means round (assignment over the 30 distance lines computed
//     afresh, then the update step);
//   - a whole k-means refinement from random seeds;
//   - one full evaluation (every group's line and spread computed afresh);
//   - a whole run of 50 generations with 0, 8 and 32 slave threads, on
//     2,000 genes x 20 experiments in 10 clusters (each local search of a
//     run refines by k-means after every tried move, so the large dataset
//     would take hours).
// The datasets are written once into a private temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/groupinfo.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/korvexa.h"
#include "engine/model/chip_services.h"
#include "engine/model/chipindi.h"
#include "engine/model/chipinstance.h"
#include "engine/model/cluster_statistics.h"
#include "engine/model/cluster_thread_work.h"
#include "engine/model/distance_cache.h"
#include "engine/model/gene_matrix.h"
#include "engine/model/instance_data_services.h"
#include "engine/model/project_reader.h"
#include "engine/model/run_settings.h"

extern "C" {
int32_t readinstance(const char* path);
uint8_t ga_optimize(void);
int32_t setmaxage(uint32_t age);
int32_t setstep(uint32_t step);
}

namespace {

struct shape {
    uint32_t genes, measures, clusters;
};
constexpr shape klarge{20000, 100, 30}, ksmall{2000, 20, 10};

// The dataset file: blobs of genes with noise, written once per shape.
const std::string& datasetpath(const shape& sh) {
    const uint32_t kgenes = sh.genes, kmeasures = sh.measures, kclusters = sh.clusters;
    static std::string paths[2];
    std::string& path = paths[sh.genes == klarge.genes ? 0 : 1];
    if (!path.empty()) return path;
    std::string folder = (std::filesystem::temp_directory_path() / "zm_cluster_bench_XXXXXX").string();
    if (!mkdtemp(folder.data())) return path;
    path = folder + "/bench.csv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::mt19937 rng(2718u);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<std::vector<float>> centres(kclusters, std::vector<float>(kmeasures));
    for (auto& c : centres)
        for (float& v : c) v = 4.0f * noise(rng);
    std::fprintf(f, "ORF,Description");
    for (uint32_t j = 0; j < kmeasures; ++j) std::fprintf(f, ",E%u", j);
    std::fprintf(f, "\n");
    for (uint32_t i = 0; i < kgenes; ++i) {
        std::fprintf(f, "G%u,d", i);
        const auto& c = centres[i % kclusters];
        for (uint32_t j = 0; j < kmeasures; ++j) std::fprintf(f, ",%.4f", double(c[j] + noise(rng)));
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return path;
}

// The clustering classes, a population and the loaded dataset.
class world {
public:
    world(uint32_t slaves, uint32_t members, const shape& sh) {
        kv::resethostcallbacks();
        resetchipservices();
        installclusterthreadwork();
        installprojectservices();
        setthreadconfig(int32_t(slaves * 10));
        infoprototype = chipinfo().newobject();
        fitnessprototype = new zm3fitness();
        master = new chipindi();
        masterindi = master;
        inst = new chipinstance();
        curinstance = inst;
        pop = new population(master, members, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
        runsettings.nbrclusters = sh.clusters;
        runsettings.disttype = 2;
        runsettings.maxprof = kv_maxnbrobj;
        inst->setdisttype(2);
        setrandseed(4242);
        loaded = readinstance(datasetpath(sh).c_str()) != 0;
    }
    ~world() {
        delete pop;
        master->destroy();
        masterindi = nullptr;
        inst->destroy();
        infoprototype = nullptr;
        fitnessprototype->destroy();
        fitnessprototype = nullptr;
        curmatrix.release();
        setthreadconfig(0);
    }
    chipindi* member(uint32_t k) const { return dynamic_cast<chipindi*>(pop->member(k)); }

    chipindi* master = nullptr;
    chipinstance* inst = nullptr;
    population* pop = nullptr;
    bool loaded = false;
};

void kmeansround(benchmark::State& state) {
    world w(0, 2, klarge);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    std::vector<assignrecord> records(c->nbrobj);
    std::vector<uint32_t> sizes(size_t(c->groupcapacity) + 1);
    for (auto _ : state) {
        c->dropdistancecache();
        for (uint32_t o = 0; o < c->nbrobj; ++o) records[o] = {double(kv_missing), int32_t(c->groupof[o])};
        c->nearestgroupof(records.data(), 0);
        std::fill(sizes.begin(), sizes.end(), 0u);
        for (uint32_t o = 0; o < c->nbrobj; ++o) ++sizes[size_t(records[o].group)];
        c->movetonearest(records.data(), sizes.data());
    }
    state.SetLabel("20000 x 100, 30 clusters");
}
BENCHMARK(kmeansround)->Unit(benchmark::kMillisecond);

// A whole k-means refinement from random seeds, as each initialisation
// runs it.
void kmeansfromseeds(benchmark::State& state) {
    world w(0, 2, klarge);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    for (auto _ : state) {
        c->reset();
        c->kmeans(0, true, false, false, false, false, false, 0);
        state.counters["rounds"] = double(c->kmeanrounds);
    }
    state.SetLabel("20000 x 100, 30 clusters");
}
BENCHMARK(kmeansfromseeds)->Iterations(2)->Unit(benchmark::kSecond);

void fullevaluation(benchmark::State& state) {
    world w(0, 2, klarge);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    c->claimthreaddata();
    for (auto _ : state) {
        c->dropdistancecache();
        for (uint32_t p = 0; p < c->groupcount; ++p) c->infoat(p)->valid = 0;
        benchmark::DoNotOptimize(c->evaluate());
    }
    state.SetLabel("20000 x 100, 30 clusters");
}
BENCHMARK(fullevaluation)->Unit(benchmark::kMillisecond);

void run50generations(benchmark::State& state) {
    const uint32_t slaves = uint32_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        world w(slaves, 32, ksmall);
        if (!w.loaded) {
            state.SkipWithError("dataset not loaded");
            return;
        }
        setmaxage(100000);
        setstep(50);
        state.ResumeTiming();
        ga_optimize();
        state.PauseTiming();
        state.counters["generations"] = double(w.pop->generation);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(slaves) + " slave threads, 32 members, 2000 x 20, 10 clusters");
}
BENCHMARK(run50generations)->Arg(0)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
