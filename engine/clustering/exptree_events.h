// The experiment tree as the layers below it reach it: the graphics-window
// events of window 5, which arrive through the clustering individual's
// graphics-window operations, and the data that the cluster menu ("Send to
// experiment tree", the clusters entry) and the class-marker view's footer
// send to it.  The tree layer installs the entries; until then window 5
// ignores its events and nothing is sent.  GUI thread only.
#pragma once

#include <cstdint>

class chipindi;

constexpr int32_t kv_exptreewindow = 5;

struct exptreeeventhookstable {
    // Mouse down: the node information text (owned by the tree) or 0.
    intptr_t (*mousedown)(int32_t x, int32_t y) = [](int32_t, int32_t) -> intptr_t { return 0; };
    intptr_t (*hint)(int32_t x, int32_t y) = [](int32_t, int32_t) -> intptr_t { return 0; };
    bool (*ok4drag)(int32_t x, int32_t y) = [](int32_t, int32_t) { return false; };
    void (*drag)(int32_t x0, int32_t y0, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*drop)(int32_t x0, int32_t y0, int32_t x, int32_t y) = [](int32_t, int32_t, int32_t, int32_t) {};
    void (*wheel)(int32_t x, int32_t y, int32_t delta) = [](int32_t, int32_t, int32_t) {};
    // The intake operations of the tree; true when a tree was built (the
    // caller then shows window 5).  Arrays stay the caller's.
    bool (*setexperimentdata)(int32_t genes, int32_t measures, const int32_t* geneindex, const int32_t* expnumber,
                              bool ask) = [](int32_t, int32_t, const int32_t*, const int32_t*, bool) { return false; };
    bool (*setclusterdata)(chipindi* indi, bool ask, bool fulldata) = [](chipindi*, bool, bool) { return false; };
    bool (*usealldata)(bool ask) = [](bool) { return false; };
};
extern exptreeeventhookstable exptreeevents;
