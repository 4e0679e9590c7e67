// Writes the clustering benchmarks' datasets into a folder, byte for byte
// those the benchmarks generate, with a parameter file per criterion, so
// that peers.py and the program run on the same files:
//
//   zm_write_bench_data <folder>
//   zelmarinth -r -b -q<out> -l<folder>/2000x20_k8.csv @ -f<folder>/params_classic_k8.txt
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "bench_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    using zm_bench::shape;
    static const shape shapes[] = {
        zm_bench::krun,  zm_bench::kmissing, zm_bench::klarge,
        zm_bench::kwide, zm_bench::ktall,    zm_bench::knarrow, zm_bench::ktallrun,
    };
    std::set<uint32_t> clusters;
    for (const shape& sh : shapes) {
        const std::string path = folder + "/" + zm_bench::datasetname(sh);
        if (!zm_bench::writedataset(path, sh)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        clusters.insert(sh.clusters);
    }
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
