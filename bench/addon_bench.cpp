// Benchmarks of the add-ons:
//   - the input file of 20,000 genes x 100 experiments in 30 clusters with
//     every data section (original, normalised, view and used values, the
//     csv dataset, names, descriptions, attributes), streamed to a file;
//     target under 2 s, memory independent of the file's size;
//   - 100 MB fed through the standard-input pipe to an echoing child
//     (`cat`, output discarded); target 200 MB/s or more.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_world.h"
#include "engine/addons/addon_input.h"
#include "engine/addons/spawner.h"

namespace {

using zm_bench::kmissing;
using zm_bench::world;

void inputfile(benchmark::State& state) {
    world w(0, 2, kmissing);
    if (!w.loaded) {
        state.SkipWithError("dataset not loaded");
        return;
    }
    chipindi* c = w.member(0);
    c->initialize(0);
    masterindi = c;
    const std::string keys =
        "CLALGVERS+CLORF+CLDESCR+CLORGDATA+CLCSVFILE+CLNORMDATA+CLATTRIBUTES+CMREJECTORF+CMVIEWDATA+CMUSEDDATA";
    long bytes = 0;
    for (auto _ : state) {
        std::FILE* f = std::tmpfile();
        writeaddoninput(keys, f);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.SetLabel("20000 x 100, every data section");
}
BENCHMARK(inputfile)->Unit(benchmark::kMillisecond)->Iterations(3);

void pipefeed(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "zm_addon_bench_feed.bin").string();
    const size_t size = size_t(100) * 1000 * 1000;
    {
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 31);
        std::ofstream out(path, std::ios::binary);
        for (size_t n = 0; n < size; n += block.size()) out.write(block.data(), std::streamsize(std::min(block.size(), size - n)));
    }
    for (auto _ : state) {
        spawnrequest q;
        q.arguments = {"cat"};
        q.inputpath = path;
        q.keepinput = true;
        q.outputpath = "/dev/null";
        q.slot = 0;
        if (spawnprogram(q) != spawnstarted) {
            state.SkipWithError("cat could not be started");
            break;
        }
        prgspawnjoin(0);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.SetLabel("100 MB through the pipe");
}
BENCHMARK(pipefeed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
