// The dataset text reader: comma or tab separated, headers, attribute lines.
// At most 16 genes are kept (the reader sizes its tables by the maximum,
// and a larger dataset goes through the reduction to it).
#include "engine/data/dataset_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("dataset.csv", data, size);
    for (bool log : {false, true}) {
        datareadsettings settings;
        settings.logtransform = log;
        settings.maxprof = 16;
        genematrix matrix;
        datareadresult result;
        readexprdata(path.c_str(), datasetfile, settings, matrix, result);
    }
    return 0;
}
