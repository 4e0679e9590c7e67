// The parameter file, read through the host's local-file service when a
// problem is loaded: the expression-data rows, the mixture and class-marker
// layers' rows.
#include <algorithm>
#include <cstring>

#include "engine/korvexa.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
std::string content;
int32_t servefile(const char*, char* buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    const size_t n = std::min(content.size(), size_t(capacity));
    std::memcpy(buffer, content.data(), n);
    return int32_t(n);
}
int32_t keepfile(const char*, const char*, int32_t length) { return length; }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setreadlocalfilefunc(servefile);
    setwritelocalfilefunc(keepfile);
    zm_fuzz::startengine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    content = zm_fuzz::text(data, size);
    randinstance();
    return 0;
}
