// The cube position pasted into the 3-D view ("ZM3DPOSITION ...").
#include "engine/clusterview/cube_position.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = zm_fuzz::text(data, size);
    for (uint32_t axes : {0u, 3u, 40u}) parsecubeposition(text.c_str(), axes);
    return 0;
}
