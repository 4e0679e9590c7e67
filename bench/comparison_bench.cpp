// Benchmarks of the classification comparison at full size: adding a
// classification of 200,000 genes in 255 clusters beside eight others (with
// links, colours and layout), and pasting a 1 MB gene list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/engine_random.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/color_scheme.h"

namespace {

constexpr uint32_t genes = 200000;

// 200,000 named genes in the gene matrix (names only: the comparison
// reads nothing else).
void namegenes() {
    // Both benchmarks call this, but the matrix is filled once per process and later calls return
    // at once.
    static bool done = false;
    if (done) return;
    done = true;
    curmatrix.release();
    curmatrix.allocate();
    for (uint32_t g = 0; g < genes; ++g) {
        auto* o = new objdatatype;
        char name[16];
        // Six padded digits give names of equal length, such as G000003: 7 characters and the
        // terminator, well within the 16 bytes.
        std::snprintf(name, sizeof name, "G%06u", g);
        // The name comes from malloc, so it has to be released with free, not delete[].
        o->name = static_cast<char*>(std::malloc(std::strlen(name) + 1));
        std::strcpy(o->name, name);
        curmatrix.objdata[g] = o;
    }
}

std::vector<uint32_t> randomclasses(uint32_t clusters, uint32_t seed) {
    std::vector<uint32_t> v(genes);
    for (uint32_t& x : v) x = randomdraw(seed, clusters);
    return v;
}

void AddBesideEightOthers(benchmark::State& state) {
    namegenes();
    std::vector<std::vector<uint32_t>> others;
    // The eight have 20, 45 and so on up to 195 clusters, from seeds 11 to 18.
    for (uint32_t k = 0; k < 8; ++k) others.push_back(randomclasses(20 + 25 * k, 11 + k));
    const std::vector<uint32_t> added = randomclasses(255, 99);
    for (auto _ : state) {
        // The comparison and its eight classifications are rebuilt off the clock in each
        // iteration, so the timed call adds a ninth; a comparison kept across iterations would
        // grow. The destructor of c runs after the clock has resumed and counts in the time.
        state.PauseTiming();
        GraphComperator c(genes, 1200, 800);
        for (const auto& v : others)
            c.AddClassification(v.data(), 9999, genes, false, "other", true, GraphComperator::noslot, nullptr,
                                GraphComperator::unknownquality, nullptr);
        state.ResumeTiming();
        c.AddClassification(added.data(), 9999, genes, false, "new", true, GraphComperator::noslot, nullptr,
                            GraphComperator::unknownquality, nullptr);
        c.MatchColors(nullptr);
        c.FullLayout();
        benchmark::DoNotOptimize(c.TotalCost());
    }
}
// The count is fixed because the library would otherwise repeat until enough timed work has run,
// paying for the untimed setup at each repeat.
BENCHMARK(AddBesideEightOthers)->Unit(benchmark::kMillisecond)->Iterations(3);

void PasteOneMegabyteGeneList(benchmark::State& state) {
    namegenes();
    // Static, so that the lambda below can read it without a capture.
    static std::string clipboard;
    clipboard.clear();
    // Each line takes 8 bytes, so the loop stops at 124,873 lines, 998,984 bytes. g passes 200,000
    // on the way and wraps (200,001 gives G000001); since 3 does not divide 200,000, no name comes
    // twice.
    for (uint32_t g = 0; clipboard.size() < 999000 - 16; g += 3) {
        char name[16];
        std::snprintf(name, sizeof name, "G%06u\n", g % genes);
        clipboard += name;
    }
    setclipboard2txtfunc([](char* buffer, int32_t capacity) -> int32_t {
        // One byte of the capacity is kept for the terminator, which the returned length leaves
        // out.
        const size_t n = std::min(clipboard.size(), size_t(capacity - 1));
        std::memcpy(buffer, clipboard.data(), n);
        buffer[n] = '\0';
        return int32_t(n);
    });
    setgettextfunc([](const char*, char*) -> int32_t { return 1; });
    setcolschemetoclip([] { return int32_t(1); });
    for (auto _ : state) {
        // A new comparison for each paste, so that none meets the classes of the one before.
        GraphComperator c(genes, 1200, 800);
        benchmark::DoNotOptimize(c.PasteFromClipboard(nullptr));
    }
    setcolschemetoclip(nullptr);
    kv::resethostcallbacks();
}
BENCHMARK(PasteOneMegabyteGeneList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
