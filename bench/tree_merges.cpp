// The experiment tree of a dataset file's genes (each gene a leaf, its
// values over the experiments its profile, as the tree of a clustering's
// full data), Euclidean, timed, with its merges written out so that
// tree_peer.py can set them beside the peer's median linkage on the same
// file:
//
//   zm_tree_merges <dataset.csv> <distance threads> <repeats> [merges file]
//
// Prints the wall time of each whole computation (`ComputeTree`: all
// distances, every merge, leaf ordering and layout).  The merges file has
// one line per merge in the order made: the creation numbers of the two
// nodes merged (leaves 0 .. n-1 in file order, the node of merge i is
// n + i) and the merge distance, the root mean square difference of the
// two profiles.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tree/exptree_merge.h"
#include "engine/tree/exptree_window.h"

namespace {

// The values of a dataset file (a header row, then name, description and
// one value per experiment; "NA" missing), a row per gene.
bool readvalues(const char* path, std::vector<std::vector<float>>& genes) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<float> row;
        const char* p = line.c_str();
        for (int skip = 0; skip < 2 && p; ++skip) {
            p = std::strchr(p, ',');
            if (p) ++p;
        }
        while (p && *p) {
            if (std::strncmp(p, "NA", 2) == 0)
                row.push_back(1e30f);
            else
                row.push_back(std::strtof(p, nullptr));
            p = std::strchr(p, ',');
            if (p) ++p;
        }
        if (!genes.empty() && row.size() != genes.front().size()) return false;
        genes.push_back(std::move(row));
    }
    return !genes.empty();
}

std::unique_ptr<ExpTreeWindow> maketree(const std::vector<std::vector<float>>& genes) {
    auto t = std::make_unique<ExpTreeWindow>(5);
    t->distancemeasure = 0;
    t->measurecount = int32_t(genes.size());
    t->genecount = int32_t(genes.front().size());
    t->AllocateTree();
    for (size_t i = 0; i < genes.size(); ++i) {
        ExpTreeNode& n = *t->nodes[i];
        n.leaf = 1;
        n.index = uint32_t(i);
        n.profile = genes[i];
    }
    t->nodecount = int32_t(genes.size());
    return t;
}

// The merges in the order made: a node's merge stamp is 2i + 1 for the
// first of the two nodes of merge i, 2i + 2 for the second.
bool writemerges(const ExpTreeWindow& t, const char* path) {
    const int32_t leaves = t.measurecount;
    std::vector<const ExpTreeNode*> made(size_t(leaves > 0 ? leaves - 1 : 0), nullptr);
    for (int32_t i = 0; i < t.nodecount; ++i) {
        const ExpTreeNode& n = *t.nodes[size_t(i)];
        if (n.leaf) continue;
        const int64_t k = int64_t(n.index) - leaves;
        if (k < 0 || k >= int64_t(made.size())) return false;
        made[size_t(k)] = &n;
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    for (const ExpTreeNode* n : made) {
        if (!n) {
            std::fclose(f);
            return false;
        }
        const ExpTreeNode* a = n->children[0];
        const ExpTreeNode* b = n->children[1];
        // The merge distance back from the heights (float, as the node keeps it).
        const float below = a->height > b->height ? a->height : b->height;
        std::fprintf(f, "%u %u %.9g %.9g\n", a->index, b->index, double(n->height - below), double(n->height));
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <dataset.csv> <distance threads> <repeats> [merges file]\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<float>> genes;
    if (!readvalues(argv[1], genes)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    treethreadsmax = std::atoi(argv[2]);
    const int repeats = std::atoi(argv[3]);
    std::unique_ptr<ExpTreeWindow> last;
    for (int r = 0; r < repeats; ++r) {
        auto t = maketree(genes);
        const auto start = std::chrono::steady_clock::now();
        t->ComputeTree();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu leaves x %zu values, up to %d distance threads: %.4f s\n", genes.size(), genes.front().size(),
                    treethreadsmax, seconds);
        std::fflush(stdout);
        last = std::move(t);
    }
    if (argc > 4 && last && !writemerges(*last, argv[4])) {
        std::fprintf(stderr, "cannot write the merges to %s\n", argv[4]);
        return 1;
    }
    return 0;
}
