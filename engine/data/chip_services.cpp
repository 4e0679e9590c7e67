#include "engine/data/chip_services.h"

#include <cstdio>

#include "engine/data/chipinstance.h"
#include "engine/data/internet_query.h"
#include "engine/data/run_settings.h"

namespace {

bool nopreferences(bool) { return false; }
void nothing() {}
// Without stored preferences the preferences' own default of 5 clusters
// holds.
int32_t defaultclusters() { return 5; }
uint8_t norows() { return 0; }
bool goon() { return true; }

bool confirmcurrent(chipinstance*, int32_t, int32_t, const char*, uint8_t, uint8_t, std::string* clusters,
                    uint8_t* noise) {
    char text[16];
    // The dialog offers the run's number of clusters, or the preferences'
    // when none is set yet.
    uint32_t k = runsettings.nbrclusters;
    if (k == 0 && chipservices.preferredclusters() > 0) k = static_cast<uint32_t>(chipservices.preferredclusters());
    std::snprintf(text, sizeof text, "%u", k);
    if (clusters) *clusters = text;
    if (noise) *noise = gmixnoisemode;
    return true;
}

intptr_t noaddon() { return 0; }

// The file manager gets the folder as its one argument.
int32_t xdgopen(const char* path) { return spawndetached("xdg-open", path); }

void nobackground(int32_t, int32_t, int32_t) {}
bool nonames(population*) { return false; }
std::vector<groupaverage> nogroups(population*) { return {}; }
bool noproject(chipinstance*, const char*) { return false; }
void noprepared(chipinstance*, int32_t) {}
void noprepare(chipinstance*, population*, int32_t) {}

constexpr chipservicestable defaults{
    nopreferences, nothing,      defaultclusters, norows,   nothing, goon,      confirmcurrent, noaddon,
    xdgopen,       nobackground, nonames,    nogroups, nothing, noproject, noprepared, nothing,
    noprepare,
};

}  // namespace

chipservicestable chipservices = defaults;

void resetchipservices() { chipservices = defaults; }

const chipservicestable& defaultchipservices() { return defaults; }
