// The dataset filters on a generated 20,000 x 100 dataset: building the
// filter matrix from the file, and a preview of a 20-step scenario (every
// run starts again from the values as read, as the filtering window's does).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/explorer/filter_class.h"
#include "engine/explorer/filter_matrix.h"

namespace {

// Owns a temporary folder with one generated dataset: the constructor writes it, and its local
// stream closes the file on return, so the path can be loaded as soon as the object exists. The
// destructor deletes the folder, so the object must outlive each load.
struct datasetfile {
    std::string folder, path;
    datasetfile(int genes, int experiments) {
        char pattern[] = "/tmp/zm_filter_bench_XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/d.csv";
        std::ofstream f(path, std::ios::binary);
        f << "Name,Description";
        for (int e = 0; e < experiments; ++e) f << ",Exp" << e;
        f << "\r\n";
        char value[32];
        for (int g = 0; g < genes; ++g) {
            f << "GENE" << g << ",\"description of gene " << g << "\"";
            for (int e = 0; e < experiments; ++e) {
                // About one value in 37 is missing; gene 0 has NA in experiments 0, 37 and 74.
                if ((g + e) % 37 == 0) {
                    f << ",NA";
                    continue;
                }
                // The values are all positive, from 0.5 to 103.4897.
                std::snprintf(value, sizeof value, ",%.4f", ((g * 31 + e * 17) % 1000) / 9.7 + 0.5);
                f << value;
            }
            f << "\r\n";
        }
    }
    ~datasetfile() {
        // With an error code, remove_all reports a failed deletion instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_BuildMatrix(benchmark::State& state) {
    datasetfile file(20000, 100);
    for (auto _ : state) {
        // The file is written once, but loading it is timed together with building the matrix.
        ExtDatasetInterpreter m;
        m.Load(file.path.c_str(), 0);
        m.BuildMatrix();
        benchmark::DoNotOptimize(m.genes.data());
    }
}
BENCHMARK(BM_BuildMatrix)->Unit(benchmark::kMillisecond);

void BM_PreviewTwentySteps(benchmark::State& state) {
    datasetfile file(20000, 100);
    ExtDatasetInterpreter m;
    m.Load(file.path.c_str(), 0);
    m.BuildMatrix();
    // Filter ids with their first parameter, applied in this order, so each step works on what the
    // steps before it left.
    const std::vector<std::pair<int32_t, float>> scenario = {
        {FLOW, 1}, {FLOG, 0}, {ADDI, 1}, {MULT, 2}, {FRVA, 0}, {REJE, 5}, {FOLA, 0.5f}, {FOLR, 1.01f},
        {FRNA, 0}, {AVG0, 0}, {SIGN, 1}, {REST, 0}, {FHIG, 90}, {RLOW, 0.1f}, {RHIG, 200}, {NOR1, 0},
        {MATC, 0}, {MARE, 0}, {STRI, 0}, {STRO, 0}};
    std::string list;
    // Every second gene, GENE0 to GENE19998: 10,000 names, one to a line.
    for (int g = 0; g < 20000; g += 2) list += "GENE" + std::to_string(g) + "\r\n";
    std::vector<FilterStep> steps;
    steps.reserve(scenario.size());
    for (const auto& [id, p] : scenario) {
        steps.emplace_back(nullptr);
        makebuiltinfilter(builtinfilterindex(id), *steps.back().content);
        // Set after makebuiltinfilter has filled the content, so the scenario's value is the one
        // that stands.
        steps.back().content->param0 = p;
        if (id == MATC || id == MARE) steps.back().content->SetText(list.c_str());
        // "gene 1" occurs in the descriptions of the 11,111 genes whose number starts with 1,
        // "gene 19" in 1,111 of those.
        if (id == STRI) steps.back().content->SetText("gene 1");
        if (id == STRO) steps.back().content->SetText("gene 19");
    }
    for (auto _ : state) {
        // Without this, the second iteration would filter what the first had left and measure
        // other work.
        m.Reset();
        for (FilterStep& s : steps) {
            s.Apply(m);
            // Apply leaves its own count in the step; the matrix's total is summed here, by the
            // caller.
            m.rejectedtotal += s.rejected;
        }
        benchmark::DoNotOptimize(m.rejectedtotal);
    }
}
BENCHMARK(BM_PreviewTwentySteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
