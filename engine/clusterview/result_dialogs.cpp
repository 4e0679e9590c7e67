#include "engine/clusterview/result_dialogs.h"

namespace {

constexpr resultdialoghookstable defaults{
    [](chipindi*) { return false; },
    [](const char*, int32_t, int32_t, int32_t, const std::vector<std::string>&, int32_t*, const char*,
       const char*) { return false; },
    [](const std::vector<uint32_t>&, const std::string&, uint32_t, chipinfo*) {},
    [](const std::vector<uint32_t>&, const std::string&) {},
    [](int32_t) { return false; },
    [](chipindi*) {},
    [](chipindi*) { return false; },
    // Without a 3D publisher the picture is saved straight away.
    [](chipindi*) -> int32_t { return 1; },
    [](int32_t*, int32_t*) { return false; },
};

}  // namespace

resultdialoghookstable resultdialoghooks = defaults;
void resetresultdialoghooks() { resultdialoghooks = defaults; }
