// Decoding and writing a 20,000 x 50 table (about 10 MB) as the import
// wizard does, and merging four datasets of 20,000 genes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/dataset_interpreter.h"
#include "engine/explorer/dataset_merge.h"
#include "engine/explorer/import_model.h"

namespace {

std::string table(int genes, int experiments) {
    std::string t = "Name\tDescription";
    for (int e = 0; e < experiments; ++e) t += "\tExp" + std::to_string(e);
    t += '\n';
    char value[32];
    for (int g = 0; g < genes; ++g) {
        t += "GENE" + std::to_string(g) + "\tdescription of gene " + std::to_string(g);
        for (int e = 0; e < experiments; ++e) {
            // A fixed formula, so every run gets the same text. Values lie between -5 and about
            // 5.3: gene 1, experiment 2 gives 65 / 97 - 5, written as -4.3299.
            std::snprintf(value, sizeof value, "\t%.4f", ((g * 31 + e * 17) % 1000) / 97.0 - 5);
            t += value;
        }
        t += '\n';
    }
    return t;
}

void BM_ImportDecodeAndWrite(benchmark::State& state) {
    const std::string source = table(20000, 50);
    for (auto _ : state) {
        // The steps below change the model, so each iteration starts with a new one; the source
        // text is built once, outside the timing.
        DataImportModel m;
        // The delimiter that SetIntake returns drives the split, so finding it is part of the
        // measured work.
        const char d = m.SetIntake(source);
        m.SplitCells(d, '"');
        m.AutoGuessBlock(false);
        m.genecolumn = 1;
        m.desccolumn = 2;
        // The first line of the table holds the titles, so row 0 is marked as header before the
        // experiment list and the output are made.
        m.rows[0].header = true;
        m.BuildExperimentList();
        std::string out;
        m.WriteDataset(out, ',', false);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts the bytes of the tab-separated source, not those of the comma-separated
    // output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ImportDecodeAndWrite)->Unit(benchmark::kMillisecond);

void BM_MergeFourDatasets(benchmark::State& state) {
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/zm_merge_bench_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::vector<std::unique_ptr<DatasetInterpreter>> data;
    std::vector<mergesource> sources;
    // All four files come from the same table, so every gene name occurs in each of the merged
    // datasets.
    for (int k = 0; k < 4; ++k) {
        DataImportModel m;
        m.SetIntake(table(20000, 10));
        m.SplitCells('\t', '"');
        m.AutoGuessBlock(false);
        m.genecolumn = 1;
        m.desccolumn = 2;
        m.rows[0].header = true;
        m.BuildExperimentList();
        std::string text;
        m.WriteDataset(text, ',', false);
        const std::string path = folder + "/d" + std::to_string(k) + ".csv";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        std::ofstream(path, std::ios::binary) << text;
        data.push_back(std::make_unique<DatasetInterpreter>());
        data.back()->Load(path.c_str(), 0);
        // sources keeps plain pointers. The interpreters sit behind unique_ptr, so their addresses
        // hold while data grows, and data must live as long as the merges run.
        sources.push_back({data.back().get(), "d" + std::to_string(k) + ".csv"});
    }
    for (auto _ : state) {
        std::string out;
        mergedatasets(sources, out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MergeFourDatasets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
