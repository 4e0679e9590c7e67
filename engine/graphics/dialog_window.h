// GADialogWindow: the root of every dialog window of the engine.
//
// The engine object holds the dialog's state, lays out and paints its widgets
// and reacts to input; the host only provides a window (a form with an
// off-screen image) for it.  The two sides meet through the seven dialog
// services of the host callback table (CreateDialogWindow, ShowDialogWindow,
// CloseDialogWindow, FreeDialogWindow, RepaintDialogWindow,
// SetCanResizeDialogWindow, SetMinSizeDialogWindow) and through the dynwin*
// event exports of korvexa.h, which reach the virtual operations below.
//
// Identity: the host knows the dialog by the object's address (passed to the
// create service) and passes it back as the first argument of every event
// export.  The exports act only on dialogs that are alive (constructed and
// not yet destroyed; `GADialogWindow::IsLive`), so a stale or foreign word
// from the host does nothing.
//
// Events: coordinates are client pixels, origin top left, y down; key codes
// and modifier bits are those of key_codes.h (events: 2 Shift, 4 Alt,
// 8 Ctrl, 16 also Ctrl).  `MouseDrag`/`MouseDrop` get (x0, y0), the point
// where the press began, and the pointer (x, y).
//
// Life: the owner constructs the dialog (the host makes a hidden form), sets
// sizes and flags, builds its widgets, calls `Show` (modal: the host sends
// dynwinFormCreate, dynwinResize and then the user's events until the dialog
// calls `Close`, or the user leaves with Escape or the close box: 0), reads
// the results and destroys it (the host frees the form).  By convention 1
// means OK / Save and 0 Cancel.
//
// When the host has no free window (create answers a number outside 0..24)
// the dialog has no window (`HasWindow` false): the user is told once, `Show`
// returns 0 at once, no later call passes the number to the host, and
// drawing brackets draw nowhere.
//
// Drawing: every painter opens `BeginDraw`, paints (only the off-screen
// image changes), closes `EndDraw` on every way out, and calls `Repaint` to
// put the image on screen.  Brackets do not nest (one remembered device).
//
// Threads: host's GUI thread only; no locks besides the live registry's.
#pragma once

#include <cstdint>

class GADialogWindow {
public:
    // Copies the title (at most 255 characters) and the help page (null or
    // empty for none), stores width x height as minimum and current client
    // size, and asks the host for a hidden form of that client size.
    GADialogWindow(const char* title, int32_t width, int32_t height, const char* helppage);
    // The host frees the form; the dialog leaves the live registry.
    virtual ~GADialogWindow();
    GADialogWindow(const GADialogWindow&) = delete;
    GADialogWindow& operator=(const GADialogWindow&) = delete;

    // ---- virtual operations (base behaviour in the comments) -----------------
    // The client size changed (already stored in clientwidth/clientheight);
    // flag 1 while the user still drags the frame, 0 when it has settled.
    // Base: nothing.
    virtual void Resize(int32_t width, int32_t height, uint8_t flag);
    // May the close box end the dialog?  Base: true.
    virtual bool CanAutoClose();
    // Runs the dialog modally through the host and returns its close code.
    // Base: the host's show service (0 at once without a window).
    virtual int32_t Show();
    // The form exists: paint the first image.  Base: nothing.
    virtual void FormCreate();
    // Ends the modal run with `code`.  Base: the host's close service.
    virtual void Close(uint8_t code);
    // Idle tick (every 500 ms while the left button is up).  Base: nothing.
    virtual void SpendTime();
    // The user left by Escape or the close box.  Base: nothing.
    virtual void CloseBoxHit();
    // Base: nothing.
    virtual void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    // A tool tip for the point, owned by the dialog and valid until the next
    // call; null for none.  Base: null.
    virtual const char* MouseHint(int32_t x, int32_t y);
    // Left button pressed (the host reports only the left button).
    virtual void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers);
    virtual void MouseUp(int32_t x, int32_t y, int32_t button, uint8_t modifiers);
    // Asked right after a press: non-zero when a drag starts.  Base: 0.
    virtual int32_t MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers);
    virtual void MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    virtual void MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // delta in notches, positive away from the user.
    virtual void MouseWheel(int32_t x, int32_t y, int32_t delta);

    // ---- drawing and host services ---------------------------------------------
    // Opens a drawing bracket: remembers the current device, selects the
    // dialog's window.
    void BeginDraw();
    // Makes the dialog's window the drawing device (grselectdevice).
    void SelectDevice();
    // Closes the bracket: re-selects the remembered device.
    void EndDraw();
    // The host copies the off-screen image to the screen.
    void Repaint();
    void SetCanResize(bool flag);
    void SetMinSize(int32_t width, int32_t height);

    // Whether the host gave the dialog a window.
    bool HasWindow() const { return haswindow_; }
    // Whether `dialog` is a dialog that is alive now (any thread may ask).
    static bool IsLive(const void* dialog);

    // ---- state (read by subclasses and owners) ------------------------------------
    int32_t windownumber = -1;       // host window 1..24 (0 with the default host)
    uint8_t remembereddevice = 0;    // device current when the bracket opened
    uint8_t canresize = 0;
    int32_t minwidth = 0;
    int32_t minheight = 0;
    intptr_t hostword = 0;           // the host's own word; never read here
    int32_t clientwidth = 0;
    int32_t clientheight = 0;
    char title[256] = {};
    char* helppage = nullptr;        // owned copy, or null

private:
    bool haswindow_ = false;
};
