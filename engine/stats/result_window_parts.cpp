/*
 * Holds the result window's shared state and a table of function pointers that the model calls
 * through. The table starts with harmless defaults, so a caller can use an entry without testing
 * it for null. Another layer takes over by assigning to `resultwindow`, and a reset copies the
 * constant defaults back over the whole table, dropping every installed entry at once.
 */
#include "engine/stats/result_window_parts.h"

#include <cstdio>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/graphics/kv_table.h"

resultlayouttype resultlayout;
chipviewsettings chipview;
resultviewtype resultview;
uint8_t projectmodified = 0;
uint8_t clusterprogressonly = 0;

namespace {

individual* nodisplayed() { return chipviewhooks.displayed(); }
void clearrefresh(individual*) { resultview.closestrefresh = 0; }
void norows(KvTable* table, individual*) {
    if (table) table->SetRowCount(0);
}

void noreleaserows(const KvTable*) {}
bool everyexperiment(uint32_t) { return true; }
void noparts(chipinstance*, population*) {}
void noreleaseparts(int32_t) {}
int32_t noheader() { return 110; }
int32_t nofooter() { return 20; }
void noplace() {}
void norefill(individual*) {}
rawgroupingview nogrouping() { return {}; }
int32_t notab(int32_t) { return -1; }

// Filled by position, so the order must follow the members of `resultwindowservices`. Entries of
// equal signature, such as the two heights, could be swapped without a compile error.
constexpr resultwindowservices defaultservices{nodisplayed,  clearrefresh,   norows,   noreleaserows,
                                               everyexperiment, noparts,     noreleaseparts, noheader,
                                               nofooter,     noplace,        norefill, nogrouping,   
                                               notab};

}  // namespace

resultwindowservices resultwindow = defaultservices;

void resetresultwindowservices() { resultwindow = defaultservices; }

int32_t resultheaderheight() { return resultwindow.headerheight(); }
int32_t resultfooterheight() { return resultwindow.footerheight(); }
