// The press of a dialog button as every engine dialog handles it.
#pragma once

#include <cstdint>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_window.h"

// Inside the dialog's open drawing bracket: when `button` was pressed and
// released over it, its face is drawn again, the bracket closed and the
// window repainted, so that the action runs outside the bracket (it may
// open a host dialog); true.  Otherwise false, the bracket still open.
inline bool buttonclicked(GADialogWindow& dialog, KvButton& button, int32_t x, int32_t y) {
    if (!button.Click(x, y)) return false;
    button.Draw();
    dialog.EndDraw();
    dialog.Repaint();
    return true;
}
