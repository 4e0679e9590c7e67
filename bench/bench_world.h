// The clustering world shared by the clustering benchmarks: a synthetic
// dataset (bench_data.h) loaded through the engine's exports like a user's
// load, into the classes the program clusters with - the mixture layer,
// under the classic criterion (the layer's default) or the Gaussian one -
// with a population and the run parameters of the benchmark in force.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "engine/clustering/chipindi.h"
#include "engine/clustering/project_reader.h"
#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/groupinfo.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_data_services.h"
#include "engine/data/run_settings.h"
#include "engine/korvexa.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/cluster_thread_work.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/distance_cache.h"
#include "engine/stats/profile_distance.h"

extern "C" {
int32_t readinstance(const char* path);
uint8_t ga_optimize(void);
int32_t setmaxage(uint32_t age);
int32_t setstep(uint32_t step);
}

namespace zm_bench {

// The process-wide settings a world changes, as they were before it.
struct savedsettings {
    chiprunsettings run = runsettings;
    projectrunparams project = projectparams;
    uint8_t arccos = arccosmode, sage = sagemode, noise = gmixnoisemode, correlated = gmixcorrelated,
            asin = gmixasin, fast = gmixfast, complete = completedata, gaussian = gaussianmode.load();
    int32_t threads = threadconfig;
    uint8_t threadsset = threadconfigset;
    uint32_t seed = getrandseed();
    std::array<uint32_t, kv_maxslaves + 1> threadseeds = threadrandstates();

    static std::array<uint32_t, kv_maxslaves + 1> threadrandstates() {
        std::array<uint32_t, kv_maxslaves + 1> a;
        std::copy(std::begin(threadrandstate), std::end(threadrandstate), a.begin());
        return a;
    }

    void restore() const {
        runsettings = run;
        projectparams = project;
        arccosmode = arccos;
        sagemode = sage;
        gmixnoisemode = noise;
        gmixcorrelated = correlated;
        gmixasin = asin;
        gmixfast = fast;
        completedata = complete;
        gaussianmode = gaussian;
        setthreadconfig(threads);
        threadconfig = threads;
        threadconfigset = threadsset;
        setrandseed(seed);
        std::copy(threadseeds.begin(), threadseeds.end(), std::begin(threadrandstate));
    }
};

// The classes, a population and the loaded dataset.  The run parameters
// are the benchmark's: Euclidean distances unless another is asked for.
class world {
public:
    // gaussian: the Gaussian-mixture criterion (on Euclidean distances the
    // "GE" Gaussians); else the classic criterion.  Both through the mixture
    // layer's classes, as every clustering of the program runs.  distance:
    // the distance type (0 Pearson, 1 correlation, 2 Euclidean).
    world(uint32_t slaves, uint32_t members, const shape& sh, bool gaussian = false, uint32_t distance = 2)
        : sh_(sh), gaussian_(gaussian), distance_(distance) {
        kv::resethostcallbacks();
        resetchipservices();
        // The program's data preparation: the profile tables the distances
        // read and their laid-out tiles, as every run of the program has.
        installdatapreparation();
        installclusterthreadwork();
        installprojectservices();
        abortflag = 0;
        fastabortflag = 0;
        interruptflag = 0;
        stoprequested = 0;
        setthreadconfig(int32_t(slaves * 10));
        fitnessprototype = new zm3fitness();
        infoprototype = zm2info().newobject();
        master = new zm2indi();
        inst = new zm2instance();
        masterindi = master;
        curinstance = inst;
        pop = new population(master, members, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
        applyparameters();
        // The draws start where a fresh process starts them, whatever
        // worlds ran before in this one.
        setrandseed(4242);
        std::fill(std::begin(threadrandstate), std::end(threadrandstate), 0u);
        const std::string& path = datasetpath(sh);
        if (path.empty()) {
            error = "the dataset file was not written";
            return;
        }
        // Set again by this load's preparation only: a world whose load
        // prepares nothing is refused, not measured on raw tables.
        chipprepared.readyforrun = 0;
        if (readinstance(path.c_str()) == 0) {
            error = "dataset not loaded";
            return;
        }
        error = checksettings();
        loaded = error.empty();
    }
    ~world() {
        delete pop;
        master->destroy();
        inst->destroy();
        fitnessprototype->destroy();
        masterindi = nullptr;
        curinstance = nullptr;
        curpopulation = nullptr;
        infoprototype = nullptr;
        fitnessprototype = nullptr;
        curmatrix.release();
        freeparamvaluetexts();
        saved_.restore();
        kv::resethostcallbacks();
        resetchipservices();
    }
    world(const world&) = delete;
    world& operator=(const world&) = delete;

    chipindi* member(uint32_t k) const { return static_cast<chipindi*>(pop->member(k)); }

    // "2000 x 20, 8 clusters, classic, Euclidean" (the shape, the missing
    // fraction when there is one, the criterion and the distance in force
    // after the load).
    std::string describe() const {
        std::string text = std::to_string(sh_.genes) + " x " + std::to_string(sh_.measures);
        if (sh_.missing > 0.0) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, ", %g %% missing", sh_.missing * 100.0);
            text += buffer;
        }
        text += ", " + std::to_string(runsettings.nbrclusters) + " clusters, ";
        text += gaussianmode ? "Gaussian" : "classic";
        static const char* const distances[] = {"Pearson", "correlation", "Euclidean"};
        text += ", ";
        text += runsettings.disttype < 3 ? distances[runsettings.disttype] : "unknown distance";
        return text;
    }

    zm2indi* master = nullptr;
    zm2instance* inst = nullptr;
    population* pop = nullptr;
    bool loaded = false;
    // Why the world is not usable; empty when it is.
    std::string error;

private:
    // The benchmark's run parameters applied as a parameter file would be
    // (every row of the instance's table, in table order, the benchmark's
    // value or the row's default), and the load told that the parameters
    // are read: the user's own parameter file is never consulted.
    void applyparameters() {
        const auto values = runparameters(sh_.clusters, gaussian_);
        runsettings.nbrclusters = sh_.clusters;
        for (const paramrow* r = inst->paramtable; r && r->key; ++r) {
            const char* value = r->defaultval;
            for (const auto& [key, v] : values)
                if (key == r->key) value = v.c_str();
            if (std::strcmp(r->key, "PARdisttype") == 0) value = distancenames[distance_];
            inst->setparamvalue(r->id, value);
        }
        inst->paramsreadforload = 1;
    }

    // Empty when the load prepared the data and left the benchmark's settings
    // in force.
    std::string checksettings() const {
        // Without the preparation there are no profile tables, laid-out
        // tiles or progress charts: the distances would lay out their tiles
        // at every call and the status repaint would draw nothing.
        if (!chipprepared.readyforrun) return "the dataset was loaded but not prepared";
        if (runsettings.disttype != distance_ || runsettings.forceeuclid != (distance_ == 2 ? 1 : 0))
            return "the distance in force is not the benchmark's";
        if (runsettings.nbrclusters != sh_.clusters) return "the number of clusters in force is not the benchmark's";
        if (projectparams.clusteringtype != (gaussian_ ? 1 : 0)) return "the clustering type in force is not the benchmark's";
        const chipindi* c = member(0);
        const bool mixture = gaussianmode && c && c->mixturemodel && c->gaussianeval;
        if (mixture != gaussian_)
            return gaussian_ ? "the Gaussian criterion is not in force" : "the Gaussian criterion is in force";
        return {};
    }

    savedsettings saved_;
    shape sh_;
    bool gaussian_;
    uint32_t distance_;
};

// Puts member c back to the grouping `saved` with its distance lines and
// cluster statistics to be made anew, as a fresh evaluation finds them.
inline void restartfrom(chipindi* c, chipindi* saved) {
    c->copyfromchipindi(saved);
    c->dropdistancecache();
    for (uint32_t p = 0; p < c->groupcount; ++p) c->infoat(p)->valid = 0;
}

// Whether a benchmark of the wide (AVX-512) kernels or the narrow ones can
// run in world w: loaded, and the kernels chosen (the wide ones only where
// the processor has them); else the state says why it is skipped.
inline bool readywith(benchmark::State& state, const world& w, bool wide) {
    if (!w.loaded) {
        state.SkipWithError(w.error.c_str());
        return false;
    }
    if (profilewidekernels(wide) != wide) {
        state.SkipWithError("no AVX-512 on this processor");
        return false;
    }
    return true;
}

// The world's description with the criterion member c ends at: a change of
// speed alone keeps it.
inline std::string withcriterion(const world& w, chipindi* c) {
    char text[64];
    std::snprintf(text, sizeof text, ", criterion %.17g", c->criterionvalue());
    return w.describe() + text;
}

// A whole run of `generations` generations with state.range(0) slave
// threads and 32 members on the small shape, timed without the loading.
inline void rungenerations(benchmark::State& state, bool gaussian, uint32_t generations) {
    const uint32_t slaves = uint32_t(state.range(0));
    std::string label;
    for (auto _ : state) {
        state.PauseTiming();
        world w(slaves, 32, ksmall, gaussian);
        if (!w.loaded) {
            state.SkipWithError(w.error.c_str());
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
        char text[64] = "";
        if (auto* best = dynamic_cast<Dfitness*>(w.pop->master->fitness))
            std::snprintf(text, sizeof text, ", criterion %.17g", best->value);
        label = std::to_string(slaves) + " slave threads, 32 members, " + w.describe() + text;
        state.ResumeTiming();
    }
    state.SetLabel(label);
}

}  // namespace zm_bench
