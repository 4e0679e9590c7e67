// GeneSpring's files: the data file of a linked start, the classification
// file of the developer menu and the column-translation file.
#include "engine/core/instance.h"
#include "engine/data/chipinstance.h"
#include "engine/data/genespring_exchange.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::startengine("GSPRING");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("gsdata.txt", data, size);
    if (auto* inst = dynamic_cast<chipinstance*>(curinstance)) readgenespringdata(*inst, path.c_str());
    genematrix matrix;
    readgsclassification(path.c_str(), matrix);
    genematrix columns;
    columns.colorder.fill(0);
    gscolumnlookup(path.c_str(), "Experiment\tA|B", 4, columns);
    return 0;
}
