// User filter files ("Filter<N>.fil"): the folder's listing reads each
// file's header; the steps' text sections are read raw.
#include <filesystem>

#include "engine/explorer/user_filter_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zm_fuzz::inputfile("filters/Filter0.fil", data, size);
    FilterKvDirProjectExplorer explorer(std::filesystem::path(path).parent_path().string());
    explorer.Explore();
    explorer.ReadFilterFiles();
    const std::string text = zm_fuzz::text(data, size);
    std::string body;
    for (int i = 0; i < 3; ++i) readrawsection(text, "FilterStep" + std::to_string(i) + "KvStr", &body);
    return 0;
}
