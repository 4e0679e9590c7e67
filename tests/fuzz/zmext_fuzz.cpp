// Add-on description files (".zmext"): the section as a file and as text.
#include "engine/addons/addon_record.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("program.zmext", data, size);
    OneAddOn fromfile(path, "program.zmext");
    fromfile.SetContext("CLUSTERING");
    OneAddOn fromtext;
    fromtext.ReadSection(zm_fuzz::text(data, size));
    fromtext.SetContext("NODATA");
    return 0;
}
