/*
 * Supplies the fallback functions of the class-marker view table and the table object itself.
 * Callers go through display3seam, whose entries start as harmless stubs, can be overwritten by an
 * installer, and are put back as one set by resetdisplay3seam.
 */
#include "engine/app/classmarker_view_seam.h"

namespace {

// The entries are matched to the struct by position alone. Swapping two with the same signature,
// such as resultnumber and classcount, still compiles. experimentat answers the position itself,
// so 5 gives 5.
constexpr display3seamtable noview{
    [] { return intptr_t{0}; },
    [] { return intptr_t{0}; },
    [](intptr_t) { return int32_t{-1}; },
    [](intptr_t) { return int32_t{0}; },
    [](intptr_t) { return ""; },
    [](intptr_t) { return int32_t{0}; },
    [](intptr_t, int32_t) { return int32_t{0}; },
    [](intptr_t, int32_t) { return ""; },
    [](intptr_t, int32_t) { return false; },
    [](intptr_t) { return int32_t{0}; },
    [](intptr_t, int32_t) { return ""; },
    [](intptr_t, int32_t position) { return static_cast<uint32_t>(position); },
    [](intptr_t) { return false; },
    [](intptr_t, int32_t) {},
    [](intptr_t, int32_t, int32_t) {},
    [](intptr_t) {},
    [](intptr_t, int32_t, int32_t) { return false; },
    [](intptr_t, int32_t, int32_t, int32_t, int32_t) {},
    [](intptr_t, int32_t, int32_t, int32_t, int32_t) {},
    [](intptr_t, int32_t, int32_t, int32_t) {},
    [](intptr_t, int32_t, int32_t, char**) { return false; },
    [](intptr_t, int32_t, int32_t, int32_t) {},
    [](intptr_t) {},
    [](intptr_t) {},
    [](intptr_t) {},
    [](intptr_t, bool) {},
    [](intptr_t) {},
    [](intptr_t) {},
    [](intptr_t) {},
    [](const char*) { return false; },
};

}  // namespace

display3seamtable display3seam = noview;

void resetdisplay3seam() { display3seam = noview; }
