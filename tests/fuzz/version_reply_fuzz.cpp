// The update service's reply to the version check, complete or cut off.
#include "engine/app/version_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = zm_fuzz::text(data, size);
    parseversionreply(text, true);
    parseversionreply(text, false);
    leadinginteger(text.c_str());
    return 0;
}
