// Class-marker projects (".zmp"), loaded as the user opens one.
#include "engine/korvexa.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::startengine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readinstance(zm_fuzz::inputfile("project.zmp", data, size).c_str());
    return 0;
}
