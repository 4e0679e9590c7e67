// The synthetic datasets of the clustering benchmarks: Gaussian blobs of
// genes with unit noise, a few values written as missing ("NA"), and the
// parameter file a run of the program uses on them.  The benchmarks, the
// dataset writer (`zm_write_bench_data`) and through it `peers.py` and the
// program itself all read the same bytes.
//
// Header only and free of the engine, so that the writer needs nothing else.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zm_bench {

struct shape {
    uint32_t genes, measures, clusters;
    // Fraction of values written as missing ("NA"), drawn independently.
    double missing = 0.0;
};

constexpr shape klarge{20000, 100, 30}, ksmall{2000, 20, 10};
// The large shape with 2 % of the values missing: nearly every gene then
// has a missing value somewhere, as in real datasets.
constexpr shape kmissing{20000, 100, 30, 0.02};
// The whole-run shape: 2,000 genes x 20 experiments in 8 clusters.
constexpr shape krun{2000, 20, 8};
// Shapes of the data-preparation figures.
constexpr shape kwide{20000, 511, 30}, ktall{200000, 20, 30}, knarrow{12, 511, 3};
// The tall whole-run shape: 200,000 genes x 20 experiments in 20 clusters,
// 2 % of the values missing.
constexpr shape ktallrun{200000, 20, 20, 0.02};
// Between the two: 20,000 genes x 20 experiments in 12 clusters, 2 %
// missing, where the slave threads' figures are compared too.
constexpr shape kmidrun{20000, 20, 12, 0.02};
// The experiment tree's shapes, genes as leaves (the tree of a clustering's
// full data): 2,000 genes x 100 experiments and 10,000 x 20, 8 blobs,
// complete, since the peer's median linkage takes no missing values.
constexpr shape ktreewide{2000, 100, 8}, ktreetall{10000, 20, 8};

// The file name of a shape, e.g. "2000x20_k8.csv" or "20000x100_k30_na20.csv"
// (missing values in per mille).
inline std::string datasetname(const shape& sh) {
    std::string name = std::to_string(sh.genes) + "x" + std::to_string(sh.measures) + "_k" + std::to_string(sh.clusters);
    const unsigned permille = static_cast<unsigned>(sh.missing * 1000.0 + 0.5);
    if (permille) name += "_na" + std::to_string(permille);
    return name + ".csv";
}

// Writes the dataset of a shape: a header row, then one row per gene (name,
// description, values with 4 decimals or "NA").  Gene i belongs to blob
// i mod clusters.  False when the file could not be written.
inline bool writedataset(const std::string& path, const shape& sh) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::mt19937 rng(2718u);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::mt19937 gaps(3141u);
    std::uniform_real_distribution<double> gapdraw(0.0, 1.0);
    std::vector<std::vector<float>> centres(sh.clusters, std::vector<float>(sh.measures));
    for (auto& c : centres)
        for (float& v : c) v = 4.0f * noise(rng);
    std::fprintf(f, "ORF,Description");
    for (uint32_t j = 0; j < sh.measures; ++j) std::fprintf(f, ",E%u", j);
    std::fprintf(f, "\n");
    for (uint32_t i = 0; i < sh.genes; ++i) {
        std::fprintf(f, "G%u,d", i);
        const auto& c = centres[i % sh.clusters];
        for (uint32_t j = 0; j < sh.measures; ++j) {
            const double v = double(c[j] + noise(rng));
            if (sh.missing > 0.0 && gapdraw(gaps) < sh.missing)
                std::fprintf(f, ",NA");
            else
                std::fprintf(f, ",%.4f", v);
        }
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0;
}

// The run parameters of the benchmarks, as parameter-file keys and values:
// the shape's number of clusters, Euclidean distances, and the classic
// criterion or the Gaussian mixture.  Every other parameter keeps its
// default.
inline std::vector<std::pair<std::string, std::string>> runparameters(uint32_t clusters, bool gaussian) {
    return {
        {"PARnbrgroups", std::to_string(clusters)},
        {"PARdisttype", "Euclidean distance"},
        {"PARgrptype", gaussian ? "Gaussian mixture" : "Closest (minimal total variance)"},
    };
}

// Writes those parameters as a parameter file the program reads (`-f`).
inline bool writeparameters(const std::string& path, uint32_t clusters, bool gaussian) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const auto& [key, value] : runparameters(clusters, gaussian))
        std::fprintf(f, "%s %s\n", key.c_str(), value.c_str());
    return std::fclose(f) == 0;
}

// The dataset file of a shape, written once per process into a private
// temporary folder (removed when the process ends); empty when it could not
// be written.
inline const std::string& datasetpath(const shape& sh) {
    struct folders {
        std::vector<std::string> made;
        ~folders() {
            std::error_code ec;
            for (const std::string& f : made) std::filesystem::remove_all(f, ec);
        }
    };
    static folders temporary;
    static std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>, std::string> paths;
    std::string& path = paths[{sh.genes, sh.measures, sh.clusters, static_cast<uint32_t>(sh.missing * 1000.0 + 0.5)}];
    if (!path.empty()) return path;
    std::string folder = (std::filesystem::temp_directory_path() / "zm_cluster_bench_XXXXXX").string();
    if (!mkdtemp(folder.data())) return path;
    temporary.made.push_back(folder);
    const std::string file = folder + "/" + datasetname(sh);
    if (writedataset(file, sh)) path = file;
    return path;
}

}  // namespace zm_bench
