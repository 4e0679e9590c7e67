// The engine's preference files: "ZelmarinthPrefs.ini" (first byte even)
// and "ZelmarinthExpPrefs.ini" (odd).
#include <filesystem>

#include "engine/app/zm_preferences.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool explorer = data[0] & 1;
    const std::string path =
        zm_fuzz::inputfile(explorer ? "prefs/ZelmarinthExpPrefs.ini" : "prefs/ZelmarinthPrefs.ini", data + 1, size - 1);
    // The constructor takes the folder alone, so the loader is told no file name.
    ZMPreferences prefs(std::filesystem::path(path).parent_path().string());
    if (explorer)
        prefs.LoadExpPrefs();
    else
        prefs.Load(true);
    // Both names share one folder, so the file is removed before the next input; the error_code
    // overload keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
