// An add-on's output handed to the application: by the output kind (the
// first byte) a dataset, a project of either analysis, text-log lines or
// the project notes.
#include "engine/app/application_seams.h"
#include "engine/app/chip_application.h"
#include "engine/core/application.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
int32_t kind = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zm_fuzz::startengine();
    addonseam.selected = [](addonchoice* c) {
        c->name = "Fuzzed";
        c->returnsresults = true;
        c->resultkind = kind;
        return true;
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* app = dynamic_cast<chipapplication*>(curapplication);
    if (!app || size == 0) return 0;
    kind = data[0] % 6;  // 5: no such kind
    app->addonoutput(zm_fuzz::text(data + 1, size - 1));
    return 0;
}
