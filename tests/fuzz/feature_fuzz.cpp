// The feature file reader: a 512-byte text header, then big-endian floats.
#include "engine/data/feature_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("features.strut", data, size);
    datareadsettings settings;
    genematrix matrix;
    datareadresult result;
    readfeaturefile(path.c_str(), settings, matrix, result);
    return 0;
}
