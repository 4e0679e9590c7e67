// The front end's preferences file "zm3.ini" (first byte even) and its
// update-check proxy file "intr.txt" (odd).
#include "frontend/preferences_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text = zm_fuzz::text(data + 1, size - 1);
    if (data[0] & 1)
        zm::parseproxyfile(text);
    else
        zm::formatinifile(zm::parseinifile(text), zm::verchktext(2024, 7, 27));
    return 0;
}
