// A small clustering for the publishing tests: ten genes in four
// experiments, grouped as three clusters (three genes named "Alpha<&>",
// three unnamed, one alone) and three unclassified genes.  Gene names carry
// markup and quotes, a UTF-8 and a Latin-1 name; the pages must show them
// as text.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/internet_query.h"
#include "engine/publish/publish_html_clusters.h"
#include "tests/support/model_host.h"

#include "tests/support/chipindi_testkit.h"

namespace zm_publish_test {

// Gene names as the dataset file gives them (CSV cells).
inline const std::vector<std::string>& fixturecells() {
    static const std::vector<std::string> cells = {
        "\"<b>x</b>&\"\"'\"", "caf\xC3\xA9", "na\xEFve", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
    return cells;
}

class publishworld {
public:
    publishworld() {
        const std::vector<std::vector<float>> profiles = {
            {1, 2, 3, 4}, {1.1f, 2, 3, 4}, {1, 2.1f, 3, 4},  // cluster 0
            {4, 3, 2, 1}, {4, 3.1f, 2, 1}, {4.1f, 3, 2, 1},  // cluster 1
            {9, 9, 0, 0},                                    // cluster 2, one gene
            {0, 5, 0, 5}, {5, 0, 5, 0}, {2, 2, 2, 2}};       // unclassified
        loaded = world.loadprofiles(profiles, 3, true, fixturecells());
        static const char* names[3] = {"Alpha<&>", nullptr, nullptr};
        if (loaded)
            grouped = zm_chip_test::chipworld::setgroups(world.master, {0, 0, 0, 1, 1, 1, 2, -1, -1, -1}, names, 3);
    }
    chipindi* grouping() const { return world.master; }

    zm_chip_test::chipworld world;
    bool loaded = false;
    bool grouped = false;
};

// A private data folder (previews) and shipped preview content.
class previewworld {
public:
    previewworld() {
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadxdg = true, olddata = v;
        setenv("XDG_DATA_HOME", (folder.path() + "/share").c_str(), 1);
        const std::string shipped = folder.path() + "/shipped/";
        std::filesystem::create_directories(shipped + "Images");
        std::filesystem::create_directories(shipped + "Java Classes/ZMJava3DViewer");
        for (const std::string& f : previewpieces(true, true)) std::ofstream(shipped + f) << "shipped";
        previewsourcefolder = shipped;
        setbrowserspawner([](const char*, const char* address) -> int32_t {
            opened().emplace_back(address);
            return 0;
        });
        opened().clear();
    }
    ~previewworld() {
        setbrowserspawner(nullptr);
        previewsourcefolder.clear();
        if (hadxdg) setenv("XDG_DATA_HOME", olddata.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    static std::vector<std::string>& opened() {
        static std::vector<std::string> list;
        return list;
    }
    std::string previews() const { return folder.path() + "/share/zelmarinth/PreviewHTML/"; }

    zm_model_test::tempfolder folder;
    bool hadxdg = false;
    std::string olddata;
};

// Every '<' of a page must open one of the page's own tags: the data's
// markup shows as "&lt;".
inline bool hasdatamarkup(const std::string& page) {
    return page.find("<b>x") != std::string::npos || page.find("Alpha<") != std::string::npos ||
           page.find("&\"'") != std::string::npos;
}

}  // namespace zm_publish_test
