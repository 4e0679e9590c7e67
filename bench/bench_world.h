// The clustering world shared by the clustering benchmarks: synthetic
// datasets written once into a private temporary folder, and the clustering
// classes (classic or Gaussian-mixture layer) with a population and the
// dataset loaded through the engine's exports like a real run.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <tuple>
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
#include "engine/data/chip_services.h"
#include "engine/clustering/chipindi.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/cluster_thread_work.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_data_services.h"
#include "engine/clustering/project_reader.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

extern "C" {
int32_t readinstance(const char* path);
uint8_t ga_optimize(void);
int32_t setmaxage(uint32_t age);
int32_t setstep(uint32_t step);
}

namespace zm_bench {

struct shape {
    uint32_t genes, measures, clusters;
    // Fraction of values written as missing ("NA"), drawn independently.
    double missing = 0.0;
};
constexpr shape klarge{20000, 100, 30}, ksmall{2000, 20, 10};
// The large shape with 2 % of the values missing: nearly every gene then
// has a missing value somewhere, as in real datasets.
constexpr shape kmissing{20000, 100, 30, 0.02};

// The dataset file: blobs of genes with noise, written once per shape.
inline const std::string& datasetpath(const shape& sh) {
    const uint32_t kgenes = sh.genes, kmeasures = sh.measures, kclusters = sh.clusters;
    // One file per shape, missing-value fraction included (in per mille).
    static std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>, std::string> paths;
    std::string& path = paths[{kgenes, kmeasures, kclusters, static_cast<uint32_t>(sh.missing * 1000.0 + 0.5)}];
    if (!path.empty()) return path;
    std::string folder = (std::filesystem::temp_directory_path() / "zm_cluster_bench_XXXXXX").string();
    if (!mkdtemp(folder.data())) return path;
    path = folder + "/bench.csv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::mt19937 rng(2718u);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::mt19937 gaps(3141u);
    std::uniform_real_distribution<double> gapdraw(0.0, 1.0);
    auto gap = [&](std::mt19937&) { return gapdraw(gaps); };
    std::vector<std::vector<float>> centres(kclusters, std::vector<float>(kmeasures));
    for (auto& c : centres)
        for (float& v : c) v = 4.0f * noise(rng);
    std::fprintf(f, "ORF,Description");
    for (uint32_t j = 0; j < kmeasures; ++j) std::fprintf(f, ",E%u", j);
    std::fprintf(f, "\n");
    for (uint32_t i = 0; i < kgenes; ++i) {
        std::fprintf(f, "G%u,d", i);
        const auto& c = centres[i % kclusters];
        for (uint32_t j = 0; j < kmeasures; ++j) {
            const double v = double(c[j] + noise(rng));
            if (sh.missing > 0.0 && gap(rng) < sh.missing)
                std::fprintf(f, ",NA");
            else
                std::fprintf(f, ",%.4f", v);
        }
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    return path;
}

// The clustering classes, a population and the loaded dataset.
class world {
public:
    // mixture: the Gaussian-mixture classes under the Gaussian clustering
    // type with Euclidean Gaussians ("GE"); else the classic criterion with
    // Euclidean distances.
    world(uint32_t slaves, uint32_t members, const shape& sh, bool mixture = false) {
        kv::resethostcallbacks();
        resetchipservices();
        installclusterthreadwork();
        installprojectservices();
        setthreadconfig(int32_t(slaves * 10));
        fitnessprototype = new zm3fitness();
        if (mixture) {
            infoprototype = zm2info().newobject();
            master = new zm2indi();
            inst = new zm2instance();
        } else {
            infoprototype = chipinfo().newobject();
            master = new chipindi();
            inst = new chipinstance();
        }
        masterindi = master;
        curinstance = inst;
        pop = new population(master, members, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
        runsettings.nbrclusters = sh.clusters;
        runsettings.disttype = 2;
        runsettings.maxprof = kv_maxnbrobj;
        projectparams.clusteringtype = mixture ? 1 : 0;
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
        projectparams = projectrunparams{};
    }
    chipindi* member(uint32_t k) const { return dynamic_cast<chipindi*>(pop->member(k)); }

    chipindi* master = nullptr;
    chipinstance* inst = nullptr;
    population* pop = nullptr;
    bool loaded = false;
};

// A whole run of `generations` generations with state.range(0) slave
// threads and 32 members on the small shape, timed without the loading.
inline void rungenerations(benchmark::State& state, bool mixture, uint32_t generations) {
    const uint32_t slaves = uint32_t(state.range(0));
    std::string criterion;
    for (auto _ : state) {
        state.PauseTiming();
        world w(slaves, 32, ksmall, mixture);
        if (!w.loaded) {
            state.SkipWithError("dataset not loaded");
            return;
        }
        setmaxage(100000);
        setstep(generations);
        state.ResumeTiming();
        ga_optimize();
        state.PauseTiming();
        state.counters["generations"] = double(w.pop->generation);
        // The best criterion found: with no slave threads the run is
        // deterministic, so a change of speed alone keeps this value.
        if (auto* best = dynamic_cast<Dfitness*>(w.pop->master->fitness)) {
            char text[64];
            std::snprintf(text, sizeof text, ", criterion %.17g", best->value);
            criterion = text;
        }
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(slaves) + " slave threads, 32 members, 2000 x 20, 10 clusters" + criterion);
}

}  // namespace zm_bench
