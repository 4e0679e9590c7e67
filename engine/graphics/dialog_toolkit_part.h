// KvDialogPart: a part of a dialog that takes drags, drops and the wheel
// itself (a scrolled view, a panel with a splitter) and draws what changed
// on the current device.  The dialog toolkit forwards to it; each answer
// says whether the part took the event.
//
// Threads: the host's GUI thread only, like every dialog.
#pragma once

#include <cstdint>

class KvDialogPart {
public:
    virtual ~KvDialogPart() = default;

    // A drag starts at the point.
    virtual bool MouseOk4Drag(int32_t x, int32_t y) = 0;
    virtual bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) = 0;
    virtual bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) = 0;
    // The wheel turned with the pointer at (x, y).
    virtual bool MouseWheel(int32_t x, int32_t y, int32_t delta) = 0;
};
