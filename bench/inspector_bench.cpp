// Benchmarks of the application layer's inspectors and dialogs: the profile
// inspector's statistics of a 20,000-gene list over 100 experiments (both
// kinds of values, 2 % missing), and the class-marker dataset text of the
// same matrix (two classes of 50 experiments).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/app/choose_cm_save.h"
#include "engine/app/classmarker_view_seam.h"
#include "engine/app/curves_inspector.h"
#include "engine/core/groupoide.h"
#include "engine/data/gene_matrix.h"

namespace {

constexpr uint32_t genes = 20000, experiments = 100;

// Fills the process's gene matrix once: used, original and view values.
void fillmatrix() {
    // Both benchmarks call this, and the library may enter each of them several times; the flag
    // keeps one matrix for the whole process instead of allocating the genes again.
    static bool filled = false;
    if (filled) return;
    filled = true;
    curmatrix.allocate();
    curmatrix.nbrmeasures = experiments;
    std::mt19937 gen(314159u);
    std::normal_distribution<float> value(0.0f, 1.5f);
    for (uint32_t g = 0; g < genes; ++g) {
        auto* r = new objdatatype;
        r->name = copytext(("YAL" + std::to_string(g) + "W").c_str());
        r->description = copytext("putative protein, unknown function");
        r->data = allocvalues(experiments);
        r->origdata = allocvalues(experiments);
        r->markerview = allocvalues(experiments);
        for (uint32_t j = 0; j < experiments; ++j) {
            // One draw in fifty is missing, which gives the 2 %. The same flag serves all three
            // arrays, so a gene lacks the same experiments in each.
            const bool missing = gen() % 50 == 0;
            // Drawn even when the value is missing, so v is always set.
            const float v = value(gen);
            r->data[j] = missing ? kv_missing : v;
            // The exponential keeps original values positive: v = 0 gives 100, v = 1.5 about 448.
            r->origdata[j] = missing ? kv_missing : 100.0f * std::exp(v);
            r->markerview[j] = missing ? kv_missing : v * 0.5f;
        }
        curmatrix.objdata[g] = r;
    }
}

void inspectorstatistics(benchmark::State& state) {
    fillmatrix();
    std::vector<uint32_t> list(genes);
    for (uint32_t g = 0; g < genes; ++g) list[g] = g;
    // Declared outside the loop, so later passes reuse the same result object.
    curvestats stats;
    for (auto _ : state) {
        computecurvestats(list.data(), int32_t(genes), experiments, &stats);
        benchmark::DoNotOptimize(stats.used.average.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * genes);
}
BENCHMARK(inspectorstatistics)->Unit(benchmark::kMillisecond);

void classmarkerdataset(benchmark::State& state) {
    fillmatrix();
    // These handlers stand in for a real view: they ignore the view handle and answer with
    // constants, and the names they return are literals that outlive every call.
    display3seam.currentview = [] { return intptr_t{1}; };
    display3seam.masterview = [] { return intptr_t{1}; };
    display3seam.classcount = [](intptr_t) { return int32_t{2}; };
    // Blocks start at multiples of 50: class 0 at experiment 0, class 1 at 50, and k = 2 would
    // give 100, the end of the last block.
    display3seam.classblock = [](intptr_t, int32_t k) { return k * int32_t(experiments / 2); };
    display3seam.classname = [](intptr_t, int32_t k) { return k ? "treated" : "control"; };
    display3seam.experimentcount = [](intptr_t) { return int32_t(experiments); };
    display3seam.experimentname = [](intptr_t, int32_t) { return "Exp"; };
    groupoide indi;
    indi.nbrobj = genes;
    ChooseCMSave dialog("Choose Save Option", 360, 300, &indi);
    dialog.normalised->checked = 0;
    std::vector<int32_t> positions(experiments);
    // Identity order: every experiment is written at its own place, so the two classes stay
    // contiguous.
    for (uint32_t p = 0; p < experiments; ++p) positions[p] = int32_t(p);
    std::string text;
    for (auto _ : state) {
        const bool written = dialog.DatasetText(positions, &text);
        benchmark::DoNotOptimize(written);
    }
    // Uses the length left by the last pass for all of them, which holds because matrix, positions
    // and settings do not change between passes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // The handlers are global state, so they are put back before anything else can use them.
    resetdisplay3seam();
}
BENCHMARK(classmarkerdataset)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
