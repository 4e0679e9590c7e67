// The exports of the application layer.
#include <string>

#include "engine/app/chip_application.h"
#include "engine/core/export_guard.h"
#include "engine/data/internet_query.h"
#include "engine/korvexa.h"

KV_API void setwebbrowserexe(const char* path) {
    kvguard<int>(0, [&] {
        // A null path becomes an empty string; longer text is cut to its first 1024 bytes.
        const std::string text = path ? std::string(path).substr(0, 1024) : std::string();
        setwebbrowserprogram(text.c_str());
        return 0;
    });
}

KV_API const char* RunProjectExplorer(void) {
    // Static so that the returned pointer outlives the call; the next successful choice overwrites
    // the text.
    static std::string chosen;
    return kvguard<const char*>(nullptr, []() -> const char* {
        chosen = openprojectexplorer();
        return chosen.empty() ? nullptr : chosen.c_str();
    });
}
