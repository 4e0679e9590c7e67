// Exports of the graphics-window events: the host's mouse, key, size and
// idle events of the graphics windows, passed to the master individual.
//
// Events are served only while displays are on (an instance is loaded) and
// only for the host's window indices 0..24.  "Selecting" a window means the
// drawing layer's `grselectdevice`: the host selects it, the pen cache is
// forgotten and `grenv.device` set.
#include "engine/core/engine_flags.h"
#include "engine/core/export_guard.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/population.h"
#include "engine/graphics/grenv.h"

namespace {

// Takes the host's mouse, key, size and idle events and hands them to `masterindi`, with each
// export body run inside `kvguard` and a fallback result given where one is returned. Most window
// events share one path: `eventtarget` decides whether the event is served, the window becomes the
// drawing device, then the individual's handler runs. Pure queries such as the hint and the drag
// test leave the device alone. The last exports reach other individuals too, either by a handle
// checked with `knownindividual` or by rank in `curpopulation`.
constexpr int32_t grwindowcount = 25;
constexpr uint8_t nodevice = 255;

// Window 24 passes, while 25, -1 and the 255 of `nodevice` fail. Exports that select a window rely
// on this check, because `selectwindow` narrows the number to eight bits.
bool validwindow(int32_t window) { return window >= 0 && window < grwindowcount; }

// The master individual when displays are on and the window is one of the
// host's; null otherwise.
individual* eventtarget(int32_t window) {
    // `masterindi` can itself be null here, so callers still test the result.
    if (!displayenabled || !validwindow(window)) return nullptr;
    return masterindi;
}

void selectwindow(int32_t window) { grselectdevice(static_cast<uint8_t>(window)); }

// For the events whose drawing must not start from a stale device.
void selectafresh(int32_t window) {
    // `grselectdevice` sets `grenv.device` only after the host's callback has returned. With 255
    // stored first, code running inside that callback sees no current device instead of the
    // previous window.
    grenv.device = nodevice;
    selectwindow(window);
}

// The synchronisation service's default work is the same as the export.
const struct grsynchronizeinstaller {
    // Registration happens during static initialisation, as a side effect of constructing
    // `installer`.
    grsynchronizeinstaller() { kv::setgrsynchronizework(grsynchronizecall); }
} installer;

}  // namespace

extern "C" {

KV_API void grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t final) {
    kvguard([&] {
        // Goes to `masterindi` directly instead of through `eventtarget`, so a size change is
        // passed on even while displays are off.
        individual* m = masterindi;
        if (!m || !validwindow(window)) return;
        selectwindow(window);
        m->grsetwinsize(width, height, window, final);
    });
}

KV_API intptr_t grmousedn(int32_t x, int32_t y, int32_t window) {
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        individual* m = eventtarget(window);
        if (!m) return 0;
        selectwindow(window);
        // The flag is 1 exactly while the press handler runs, so code reached from the handler can
        // tell that it is inside a mouse press.
        m->busyinmouse = 1;
        intptr_t r = m->grmousedn(x, y, window);
        m->busyinmouse = 0;
        return r;
    });
}

KV_API intptr_t grmousehint(int32_t x, int32_t y, int32_t window) {
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        individual* m = eventtarget(window);
        return m ? m->grmousehint(x, y, window) : 0;
    });
}

KV_API void grkeydn(uint8_t key, uint8_t shift, int32_t x, int32_t y, int32_t window) {
    kvguard([&] {
        individual* m = eventtarget(window);
        if (!m) return;
        selectafresh(window);
        m->grkeydn(key, shift, x, y, window);
    });
}

KV_API int32_t cmdgrkeydn(uint8_t key, uint8_t shift, int32_t x, int32_t y) {
    return kvguard<int32_t>(0, [&]() -> int32_t {
        // There is no window argument, so only `displayenabled` is tested and the current device
        // stays selected.
        individual* m = displayenabled ? masterindi : nullptr;
        return m ? m->cmdgrkeydn(key, shift, x, y) : 0;
    });
}

KV_API void grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta) {
    kvguard([&] {
        individual* m = eventtarget(window);
        if (!m) return;
        selectafresh(window);
        m->grmousewheel(x, y, window, delta);
    });
}

KV_API void grmouseup(int32_t x, int32_t y, int32_t window) {
    kvguard([&] {
        individual* m = eventtarget(window);
        if (!m) return;
        selectafresh(window);
        m->grmouseup(x, y, window);
    });
}

KV_API int32_t grmouseok4drag(int32_t x, int32_t y, int32_t window) {
    return kvguard<int32_t>(0, [&]() -> int32_t {
        individual* m = eventtarget(window);
        // No window is selected for this question, so the handler cannot count on `grenv.device`
        // being `window`.
        return m && m->grmouseok4drag(x, y, window) ? 1 : 0;
    });
}

KV_API void grmousedrag(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    kvguard([&] {
        individual* m = eventtarget(window);
        if (!m) return;
        selectwindow(window);
        m->grmousedrag(x0, y0, x, y, window);
    });
}

KV_API void grmousedrop(int32_t x0, int32_t y0, int32_t x, int32_t y, int32_t window) {
    kvguard([&] {
        individual* m = eventtarget(window);
        if (!m) return;
        selectafresh(window);
        m->grmousedrop(x0, y0, x, y, window);
    });
}

KV_API int32_t grpopup(int32_t x, int32_t y, int32_t window, const char** items) {
    return kvguard<int32_t>(0, [&]() -> int32_t {
        individual* m = eventtarget(window);
        // A null item list is turned away before the selection, which leaves the current device
        // unchanged.
        if (!m || !items) return 0;
        selectwindow(window);
        return m->grpopup(x, y, window, static_cast<void*>(items));
    });
}

KV_API intptr_t grpopupoptcall(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    return kvguard<intptr_t>(0, [&] { return masterindi ? masterindi->grpopupoptcall(a, b, c, d) : 0; });
}

KV_API void spendtime(void) {
    kvguard([] {
        individual* m = displayenabled ? masterindi : nullptr;
        if (!m) return;
        // Idle work may draw in several windows, so the device is remembered and selected again
        // afterwards. The reselection also forgets the pen colour, and the next `grsetcolor`
        // therefore makes a new pen.
        const uint8_t device = grenv.device;
        m->spendtime();
        grselectdevice(device);
    });
}

KV_API int32_t grshowwinsatstart(void) {
    // Without a master individual the answer is 1, the same value the guard falls back to.
    return kvguard<int32_t>(1, [] { return masterindi ? (masterindi->grshowwinsatstart() ? 1 : 0) : 1; });
}

KV_API intptr_t graphdisplayglobal(intptr_t object, intptr_t argument, int32_t flag) {
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        // A pending abort stops the display before the handle is even looked up; the repaint is
        // requested only after an individual has drawn.
        if (fastabortflag || abortflag) return 0;
        individual* indi = knownindividual(object);
        if (!indi) return 0;
        intptr_t r = indi->graphdisplay(argument, flag);
        hostcb.repaint();
        return r;
    });
}

KV_API intptr_t graphdisplayindi(int32_t n) {
    // Clears an earlier abort request before drawing, whereas `graphdisplayglobal` gives up when
    // one is set.
    abortflag = 0;
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        if (n == 0) return masterindi ? masterindi->graphdisplay(0, 1) : 0;
        const population* pop = curpopulation;
        // The sign is tested before the cast, since a negative `n` would otherwise become a huge
        // unsigned number.
        if (!pop || n < 0 || static_cast<uint32_t>(n) > pop->nbrindis) return 0;
        // `n` is a rank counted from 1, and 0 was handled above as the master. For n = 3 the entry
        // `rankorder[2]` is read; if it holds 7, `indi[7]` is displayed and receives 2 as its
        // first argument.
        uint32_t k = pop->rankorder[static_cast<uint32_t>(n) - 1];
        if (k >= pop->nbrindis) return 0;
        return pop->indi[k]->graphdisplay(n - 1, 1);
    });
}

KV_API intptr_t grsynchronizecall(intptr_t object, intptr_t a, intptr_t b) {
    return kvguard<intptr_t>(0, [&]() -> intptr_t {
        individual* indi = knownindividual(object);
        return indi ? indi->grsynchronize(a, b) : 0;
    });
}

}  // extern "C"
