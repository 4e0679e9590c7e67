// Writes the clustering benchmarks' datasets into a folder, byte for byte
// those the benchmarks generate, with a parameter file per criterion, so
// that peers.py, tree_peer.py and the program run on the same files:
//
//   zm_write_bench_data <folder> [dataset name ...]
//   zelmarinth -r -b -q<out> -l<folder>/2000x20_k8.csv @ -f<folder>/params_classic_k8.txt
//
// Given names (e.g. 2000x100_k8.csv), only those datasets are written, and
// no parameter file.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "bench_data.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [dataset name ...]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    using zm_bench::shape;
    static const shape shapes[] = {
        zm_bench::krun,  zm_bench::kmissing, zm_bench::klarge,
        zm_bench::kwide, zm_bench::ktall,    zm_bench::knarrow, zm_bench::ktallrun,
        zm_bench::ktreewide, zm_bench::ktreetall, zm_bench::kmidrun,
    };
    const std::set<std::string> wanted(argv + 2, argv + argc);
    std::set<std::string> written;
    std::set<uint32_t> clusters;
    for (const shape& sh : shapes) {
        if (!wanted.empty() && !wanted.count(zm_bench::datasetname(sh))) continue;
        written.insert(zm_bench::datasetname(sh));
        const std::string path = folder + "/" + zm_bench::datasetname(sh);
        if (!zm_bench::writedataset(path, sh)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        clusters.insert(sh.clusters);
    }
    for (const std::string& name : wanted)
        if (!written.count(name)) {
            std::fprintf(stderr, "no dataset is named %s\n", name.c_str());
            return 2;
        }
    if (!wanted.empty()) return 0;
    for (uint32_t k : clusters)
        for (bool gaussian : {false, true}) {
            const std::string path = folder + "/params_" + (gaussian ? "gaussian" : "classic") + "_k" +
                                     std::to_string(k) + ".txt";
            if (!zm_bench::writeparameters(path, k, gaussian)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    return 0;
}
