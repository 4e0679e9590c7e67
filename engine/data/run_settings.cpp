/*
 * Defines the process-wide run settings and combines the shared arc-cosine switch with a
 * per-thread override.
 */
#include "engine/data/run_settings.h"

chiprunsettings runsettings;
uint8_t arccosmode = 1;

namespace {
thread_local bool arccosforced = false;
}  // namespace

// Pass the returned value back afterwards to restore the thread's state.
bool forcearccos(bool on) {
    const bool before = arccosforced;
    arccosforced = on;
    return before;
}

bool arccosactive() { return arccosmode || arccosforced; }
uint8_t sagemode = 0;
uint8_t gmixnoisemode = 0;
uint8_t gmixcorrelated = 0;
uint8_t gmixasin = 0;
uint8_t gmixfast = 0;
uint8_t noisedetectavailable = 0;
uint8_t samesettings = 0;
