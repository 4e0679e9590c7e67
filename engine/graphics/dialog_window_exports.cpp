// The dialog-window event exports: the host's form reports its events here,
// and they reach the dialog's virtual operations.  A word that is not a
// live dialog gets the neutral result; no exception leaves an export.
#include "engine/core/messages.h"
#include "engine/graphics/dialog_window.h"
#include "engine/korvexa.h"

namespace {

GADialogWindow* livedialog(intptr_t word) {
    const void* p = reinterpret_cast<const void*>(word);
    if (!GADialogWindow::IsLive(p)) return nullptr;
    return static_cast<GADialogWindow*>(const_cast<void*>(p));
}

// Runs `f` on the dialog, or gives `neutral` when the word is no live dialog
// or the handler threw.
template <typename R, typename F>
R withdialog(intptr_t word, R neutral, F f) {
    try {
        if (GADialogWindow* d = livedialog(word)) return f(d);
    } catch (...) {
    }
    return neutral;
}

template <typename F>
void withdialog(intptr_t word, F f) {
    try {
        if (GADialogWindow* d = livedialog(word)) f(d);
    } catch (...) {
    }
}

}  // namespace

extern "C" {

KV_API void dynwinFormCreate(intptr_t dialog) {
    withdialog(dialog, [](GADialogWindow* d) { d->FormCreate(); });
}

KV_API void dynwinResize(intptr_t dialog, int32_t width, int32_t height, uint8_t flag) {
    withdialog(dialog, [=](GADialogWindow* d) {
        // Stored first, so that the handler already reads the new size.
        d->clientwidth = width;
        d->clientheight = height;
        d->Resize(width, height, flag);
    });
}

KV_API void dynwinKeyDown(intptr_t dialog, int32_t key, uint8_t modifiers, int32_t x, int32_t y) {
    withdialog(dialog, [=](GADialogWindow* d) { d->KeyDown(static_cast<uint8_t>(key & 0xFF), modifiers, x, y); });
}

KV_API void dynwinMouseDown(intptr_t dialog, int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    withdialog(dialog, [=](GADialogWindow* d) { d->MouseDown(x, y, button, modifiers); });
}

KV_API void dynwinMouseUp(intptr_t dialog, int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    withdialog(dialog, [=](GADialogWindow* d) { d->MouseUp(x, y, button, modifiers); });
}

KV_API int32_t dynwinMouseOk4Drag(intptr_t dialog, int32_t x, int32_t y, uint8_t modifiers) {
    return withdialog<int32_t>(dialog, 0, [=](GADialogWindow* d) { return d->MouseOk4Drag(x, y, modifiers); });
}

KV_API void dynwinMouseDrag(intptr_t dialog, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    withdialog(dialog, [=](GADialogWindow* d) { d->MouseDrag(x0, y0, x, y); });
}

KV_API void dynwinMouseDrop(intptr_t dialog, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    withdialog(dialog, [=](GADialogWindow* d) { d->MouseDrop(x0, y0, x, y); });
}

KV_API void dynwinMouseWheel(intptr_t dialog, int32_t x, int32_t y, int32_t delta) {
    withdialog(dialog, [=](GADialogWindow* d) { d->MouseWheel(x, y, delta); });
}

KV_API const char* dynwinMouseHint(intptr_t dialog, int32_t x, int32_t y) {
    return withdialog<const char*>(dialog, nullptr, [=](GADialogWindow* d) { return d->MouseHint(x, y); });
}

KV_API void dynwinCloseBoxHit(intptr_t dialog) {
    withdialog(dialog, [](GADialogWindow* d) { d->CloseBoxHit(); });
}

KV_API void dynwinSpendTime(intptr_t dialog) {
    // A press loop or a drag is under way: the idle work waits.
    if (isleftbuttondown()) return;
    withdialog(dialog, [](GADialogWindow* d) { d->SpendTime(); });
}

KV_API uint8_t dynwinCanAutoClose(intptr_t dialog) {
    return withdialog<uint8_t>(dialog, 1, [](GADialogWindow* d) -> uint8_t { return d->CanAutoClose() ? 1 : 0; });
}

}  // extern "C"
