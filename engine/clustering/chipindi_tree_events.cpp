// The clustering individual's graphics-window events: window 5 goes to the
// experiment tree; the other windows keep the individual's own handling.
#include "engine/clustering/chipindi.h"
#include "engine/clustering/exptree_events.h"

exptreeeventhookstable exptreeevents;

intptr_t chipindi::grmousedn(int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.mousedown(x, y);
    return groupoide::grmousedn(x, y, window);
}

intptr_t chipindi::grmousehint(int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.hint(x, y);
    return groupoide::grmousehint(x, y, window);
}

bool chipindi::grmouseok4drag(int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.ok4drag(x, y);
    return groupoide::grmouseok4drag(x, y, window);
}

void chipindi::grmousedrag(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.drag(x0, y0, x, y);
    groupoide::grmousedrag(x0, y0, x, y, window);
}

void chipindi::grmousedrop(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.drop(x0, y0, x, y);
    groupoide::grmousedrop(x0, y0, x, y, window);
}

void chipindi::grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta) {
    if (window == kv_exptreewindow) return exptreeevents.wheel(x, y, delta);
    groupoide::grmousewheel(x, y, window, delta);
}
