// Benchmarks of the search tab over 200,000 genes x 20 experiments: a
// clipboard list of 5,000 gene names searched with "Is exactly" and with
// "Begins with", and the similarity search.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/clusterview/search_tables.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/grenv.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"

namespace {

constexpr uint32_t genes = 200000, experiments = 20;

// Kept outside the class because the clipboard callback is a lambda without captures and can reach
// only globals and statics.
std::string clipboard;

// Fills the engine's global matrix and graphics state, which its destructor clears again, so two
// of these must not live at once.
class searchbenchworld {
public:
    searchbenchworld() : dc(600, 600) {
        curmatrix.release();
        curmatrix.allocate();
        curmatrix.nbrmeasures = experiments;
        // The fixed seed gives each run the same values and, as the names below draw from the same
        // generator, the same name list.
        std::mt19937 rng(31);
        std::normal_distribution<float> value(0.0f, 1.0f);
        char text[64];
        for (uint32_t g = 0; g < genes; ++g) {
            auto* o = new objdatatype();
            std::snprintf(text, sizeof text, "YG%06u", g);
            o->name = copytext(text);
            std::snprintf(text, sizeof text, "gene %u of block %u", g, g / 1000);
            o->description = copytext(text);
            o->data = allocvalues(experiments);
            for (uint32_t e = 0; e < experiments; ++e) o->data[e] = value(rng);
            curmatrix.objdata[g] = o;
        }
        grenv.hdc = &dc;
        setclipboard2txtfunc([](char* buffer, int32_t capacity) -> int32_t {
            // One byte is held back for the closing zero. The full list takes 5,000 x 10 = 50,000
            // bytes, and a smaller buffer gets only its beginning.
            const size_t n = std::min(clipboard.size(), size_t(capacity - 1));
            std::memcpy(buffer, clipboard.data(), n);
            buffer[n] = 0;
            return int32_t(n);
        });
        inst.nbrobj = genes;
        tab.Bind(&inst, nullptr);
        // Draws may repeat a gene, so the list can hold fewer than 5,000 different names. They are
        // in lower case while the genes' names are in upper case.
        for (uint32_t i = 0; i < 5000; ++i) {
            std::snprintf(text, sizeof text, "yg%06u\r\n", uint32_t(rng() % genes));
            clipboard += text;
        }
    }
    ~searchbenchworld() {
        // The members are destroyed after this body, so the global pointer is cleared while dc
        // still exists.
        grenv.hdc = nullptr;
        curmatrix.release();
    }
    searchbenchworld(const searchbenchworld&) = delete;
    searchbenchworld& operator=(const searchbenchworld&) = delete;

    plat::gdi::device_context dc;
    chipinstance inst;
    // Declared after inst, so it is destroyed before the instance it is bound to.
    KvZMTabControlSearch tab{8, 3, 0, 0, 600, 600};
};

// Built on the first call, before a timed loop starts, then shared by the benchmarks. The tab
// keeps its settings between them, so each sets what it needs.
searchbenchworld& world() {
    static searchbenchworld w;
    return w;
}

// Rule 2 is "Is exactly" and 0 is "Begins with"; found is the row count the last search left.
void clipboardsearch(benchmark::State& state, int32_t rule) {
    KvZMTabControlSearch& tab = world().tab;
    tab.rule = rule;
    for (auto _ : state) benchmark::DoNotOptimize(tab.SearchFromClipboard());
    state.counters["found"] = tab.findtable->rowcount;
}

void BM_ClipboardSearch5000NamesExactly(benchmark::State& state) { clipboardsearch(state, 2); }
BENCHMARK(BM_ClipboardSearch5000NamesExactly)->Unit(benchmark::kMillisecond);

void BM_ClipboardSearch5000NamesBeginsWith(benchmark::State& state) { clipboardsearch(state, 0); }
BENCHMARK(BM_ClipboardSearch5000NamesBeginsWith)->Unit(benchmark::kMillisecond);

void BM_SimilaritySearch200kGenes(benchmark::State& state) {
    KvZMTabControlSearch& tab = world().tab;
    tab.refgene = 12345;
    for (auto _ : state) benchmark::DoNotOptimize(tab.SearchSimilar());
}
BENCHMARK(BM_SimilaritySearch200kGenes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
