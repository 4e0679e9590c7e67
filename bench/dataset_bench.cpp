// Benchmarks of the dataset reader: comma-separated datasets of 20,000
// genes x 100 and x 511 experiments and 200,000 genes x 20 experiments, written once
// by the benchmark itself, read into a gene matrix with the default
// normalisation (zero mean, unit norm).  Reports bytes/s and genes/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/user_paths.h"
#include "engine/data/dataset_reader.h"

namespace {

// Writes a dataset of `genes` x `experiments` values (a few missing) and
// returns its path; the same file serves every run of the process.
std::string makedataset(uint32_t genes, uint32_t experiments) {
    const std::string path =
        privatetempfolder() + "/bench_" + std::to_string(genes) + "x" + std::to_string(experiments) + ".csv";
    if (std::filesystem::exists(path)) return path;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::mt19937 gen(271828u);
    std::normal_distribution<float> value(0.0f, 1.5f);
    std::fputs("ORF|Type,Description", f);
    for (uint32_t e = 0; e < experiments; ++e) std::fprintf(f, ",Exp%u|%s", e, e % 2 ? "treated" : "control");
    std::fputc('\n', f);
    for (uint32_t g = 0; g < genes; ++g) {
        std::fprintf(f, "YAL%06uW,\"putative protein %u, unknown function\"", g, g);
        for (uint32_t e = 0; e < experiments; ++e) {
            if (gen() % 200 == 0)
                std::fputc(',', f);
            else
                std::fprintf(f, ",%.4f", value(gen));
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    return path;
}

void readdataset(benchmark::State& state) {
    const uint32_t genes = static_cast<uint32_t>(state.range(0));
    const uint32_t experiments = static_cast<uint32_t>(state.range(1));
    const std::string path = makedataset(genes, experiments);
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    datareadsettings settings;
    genematrix matrix;
    datareadresult result;
    for (auto _ : state) {
        const bool ok = readexprdata(path.c_str(), datasetfile, settings, matrix, result);
        benchmark::DoNotOptimize(ok);
        if (!ok || result.objcount != genes) {
            state.SkipWithError("the dataset was not read whole");
            break;
        }
        state.PauseTiming();
        matrix.release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["genes/s"] =
        benchmark::Counter(static_cast<double>(genes), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(readdataset)->Args({20000, 100})->Args({20000, 511})->Args({200000, 20})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
