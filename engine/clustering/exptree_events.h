// The graphics-window events of window 5 (the experiment tree), which reach
// the engine through the clustering individual's graphics-window
// operations and are handed on here.  The tree layer installs the entries;
// until then window 5 ignores its events.  GUI thread only.
#pragma once

#include <cstdint>

constexpr int32_t kv_exptreewindow = 5;

struct exptreeeventhookstable {
    // Mouse down: the node information text (owned by the tree) or 0.
    intptr_t (*mousedown)(int32_t x, int32_t y) = [](int32_t, int32_t) -> intptr_t { return 0; };
    intptr_t (*hint)(int32_t x, int32_t y) = [](int32_t, int32_t) -> intptr_t { return 0; };
    bool (*ok4drag)(int32_t x, int32_t y) = [](int32_t, int32_t) { return false; };
    void (*drag)(int32_t x0, int32_t y0, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*drop)(int32_t x0, int32_t y0, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*wheel)(int32_t x, int32_t y, int32_t delta) = [](int32_t, int32_t, int32_t) {};
};
extern exptreeeventhookstable exptreeevents;
