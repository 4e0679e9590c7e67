// Experiment tree files (".zmt").
#include <cstdio>

#include "engine/tree/exptree_window.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("tree.zmt", data, size);
    // LoadTree takes an open stream, so the file is opened here in binary mode and closed after
    // the load.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    ExpTreeWindow tree(5);
    tree.LoadTree(f);
    std::fclose(f);
    return 0;
}
