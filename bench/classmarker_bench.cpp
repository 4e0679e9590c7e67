// Benchmarks of the class-marker analysis on datasets made in memory:
// 3,000 genes x 38 samples in classes of 27 and 11 (100 genes raised per
// class), and 20,000 x 100 in four classes with multi-class markers.
// Default parameters, no slave threads.  Timed: the data preparation, one
// marker search, one whole leave-one-out with the vote and with k-NN.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/classmarker/cross_validation.h"
#include "engine/classmarker/marker_search.h"
#include "engine/classmarker/zm3instance.h"
#include "engine/core/fitness.h"
#include "engine/data/gene_matrix.h"

namespace {

// The gene matrix of one shape and a class-marker instance prepared on it.
class cmbenchworld {
public:
    // Fills the process-wide matrix by hand instead of loading a file. The class of a sample is
    // passed on only through its name, so sizes {27, 11} give C0|s0 to C0|s26, then C1|s27 to
    // C1|s37; the number after s runs on across the classes.
    cmbenchworld(uint32_t genes, const std::vector<uint32_t>& sizes) {
        classmarkermode = 1;
        curmatrix.release();
        curmatrix.allocate();
        std::mt19937 rng(17);
        std::lognormal_distribution<float> base(6.0f, 0.6f);
        std::vector<uint32_t> classof;
        for (size_t c = 0; c < sizes.size(); ++c)
            for (uint32_t k = 0; k < sizes[c]; ++k) {
                curmatrix.expnames.push_back("C" + std::to_string(c) + "|s" + std::to_string(classof.size()));
                classof.push_back(uint32_t(c));
            }
        const uint32_t m = uint32_t(classof.size());
        curmatrix.nbrmeasures = m;
        for (uint32_t g = 0; g < genes; ++g) {
            auto* o = new objdatatype();
            o->name = copytext(("G" + std::to_string(g)).c_str());
            o->origdata = allocvalues(m);
            // With two classes, genes 0 to 99 are raised in class 0 and 100 to 199 in class 1;
            // gene 250 has owner 2, which matches no sample and leaves it plain noise.
            const uint32_t owner = g / 100;  // 100 genes raised per class
            for (uint32_t s = 0; s < m; ++s) {
                float v = base(rng);
                if (classof[s] == owner) v *= 3.0f;
                o->origdata[s] = v;
            }
            curmatrix.objdata[g] = o;
        }
        inst = new zm3instance();
        inst->nbrobj = genes;
    }
    // The instance goes before the matrix it was prepared on. The worlds below are function
    // statics, so this runs at process exit.
    ~cmbenchworld() {
        inst->destroy();
        curmatrix.release();
        classmarkermode = 0;
    }
    cmbenchworld(const cmbenchworld&) = delete;
    cmbenchworld& operator=(const cmbenchworld&) = delete;

    zm3instance* inst = nullptr;
};

// Built on the first call and shared from then on. The callers fetch it before their timed loop,
// so the building is not measured.
cmbenchworld& small() {
    static cmbenchworld w(3000, {27, 11});
    return w;
}

// Lets a search or a cross-validation run alone under a benchmark filter: the instance is prepared
// here, outside the timed loop, if no earlier benchmark did so.
void prepared(cmbenchworld& w) {
    if (!w.inst->instcmdta) w.inst->prepareclassmarker(nullptr);
}

void BM_Prepare3000x38(benchmark::State& state) {
    cmbenchworld& w = small();
    for (auto _ : state) benchmark::DoNotOptimize(w.inst->prepareclassmarker(nullptr));
}
BENCHMARK(BM_Prepare3000x38)->Unit(benchmark::kMillisecond);

void markersearchbench(benchmark::State& state, cmbenchworld& w) {
    prepared(w);
    cmdtatype matrix;
    std::vector<markertype> markers;
    for (auto _ : state) {
        // The working matrix is refilled from the prepared data before each search, and that cost
        // is part of the time.
        matrix.assign(*w.inst->instcmdta);
        benchmark::DoNotOptimize(markersearch(*w.inst, matrix, nullptr, nullptr, w.inst->sampleclass.data(),
                                              w.inst->nbrclasses, markers));
    }
    state.counters["markers"] = double(markers.size());
}

void leaveoneoutbench(benchmark::State& state, cmbenchworld& w, bool knn) {
    prepared(w);
    w.inst->cmparams.knn = knn;
    double precision = 0;
    for (auto _ : state)
        precision = crossvalidation(*w.inst, 1, nullptr, 0, nullptr, nullptr, nullptr, false, nullptr, false, nullptr,
                                    nullptr, 0);
    // The instance outlives this benchmark, so the vote setting is put back for whatever runs on
    // it next.
    w.inst->cmparams.knn = 0;
    state.counters["precision"] = precision;
}

void BM_MarkerSearch3000x38(benchmark::State& state) { markersearchbench(state, small()); }
BENCHMARK(BM_MarkerSearch3000x38)->Unit(benchmark::kMillisecond);

void BM_LeaveOneOutVote3000x38(benchmark::State& state) { leaveoneoutbench(state, small(), false); }
BENCHMARK(BM_LeaveOneOutVote3000x38)->Unit(benchmark::kMillisecond);

void BM_LeaveOneOutKnn3000x38(benchmark::State& state) { leaveoneoutbench(state, small(), true); }
BENCHMARK(BM_LeaveOneOutKnn3000x38)->Unit(benchmark::kMillisecond);

// Genes 0 to 399 are raised, 100 per class. Benchmarks run in the order registered, so this world
// replaces the shared matrix only after those on the small one are done.
cmbenchworld& large() {
    static cmbenchworld w(20000, {25, 25, 25, 25});
    return w;
}

void BM_MarkerSearch20000x100(benchmark::State& state) { markersearchbench(state, large()); }
BENCHMARK(BM_MarkerSearch20000x100)->Unit(benchmark::kMillisecond);

void BM_LeaveOneOutVote20000x100(benchmark::State& state) { leaveoneoutbench(state, large(), false); }
BENCHMARK(BM_LeaveOneOutVote20000x100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
