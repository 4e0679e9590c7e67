#include "engine/graphics/dialog_window.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/korvexa.h"

namespace {

// Highest window index the host hands out (0 is the main window, which the
// default host answers when none is registered).
constexpr int32_t lastwindow = 24;

// The dialogs alive now, so that the event exports never act on a word the
// engine did not hand out (or has freed).
std::mutex registrylock;
std::unordered_set<const void*>& registry() {
    static std::unordered_set<const void*> live;
    return live;
}

char* copytext(const char* s) {
    if (!s || !*s) return nullptr;
    const size_t n = std::strlen(s);
    char* p = new char[n + 1];
    std::memcpy(p, s, n + 1);
    return p;
}

}  // namespace

GADialogWindow::GADialogWindow(const char* title_, int32_t width, int32_t height, const char* helppage_) {
    minwidth = clientwidth = width;
    minheight = clientheight = height;
    canresize = 0;
    if (title_) {
        std::strncpy(title, title_, sizeof title - 1);
        title[sizeof title - 1] = '\0';
    }
    helppage = copytext(helppage_);
    {
        std::lock_guard<std::mutex> lock(registrylock);
        registry().insert(this);
    }
    const int32_t number = hostcb.CreateDialogWindow(reinterpret_cast<intptr_t>(this), title, width, height,
                                                     &hostword, helppage ? helppage : "");
    haswindow_ = number >= 0 && number <= lastwindow;
    if (haswindow_) {
        windownumber = number;
    } else {
        // The host has no free window: the dialog runs without one rather
        // than passing an invalid number back to the host later.
        windownumber = -1;
        showmsg(0, "No window is free for \"%s\".\nClose some windows and try again.", title);
    }
}

GADialogWindow::~GADialogWindow() {
    {
        std::lock_guard<std::mutex> lock(registrylock);
        registry().erase(this);
    }
    if (haswindow_) hostcb.FreeDialogWindow(windownumber);
    delete[] helppage;
}

bool GADialogWindow::IsLive(const void* dialog) {
    if (!dialog) return false;
    std::lock_guard<std::mutex> lock(registrylock);
    return registry().count(dialog) != 0;
}

void GADialogWindow::Resize(int32_t, int32_t, uint8_t) {}
bool GADialogWindow::CanAutoClose() { return true; }

int32_t GADialogWindow::Show() {
    if (!haswindow_) return 0;
    return hostcb.ShowDialogWindow(windownumber);
}

void GADialogWindow::FormCreate() {}

void GADialogWindow::Close(uint8_t code) {
    if (haswindow_) hostcb.CloseDialogWindow(windownumber, code);
}

void GADialogWindow::SpendTime() {}
void GADialogWindow::CloseBoxHit() {}
void GADialogWindow::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}
const char* GADialogWindow::MouseHint(int32_t, int32_t) { return nullptr; }
void GADialogWindow::MouseDown(int32_t, int32_t, int32_t, uint8_t) {}
void GADialogWindow::MouseUp(int32_t, int32_t, int32_t, uint8_t) {}
int32_t GADialogWindow::MouseOk4Drag(int32_t, int32_t, uint8_t) { return 0; }
void GADialogWindow::MouseDrag(int32_t, int32_t, int32_t, int32_t) {}
void GADialogWindow::MouseDrop(int32_t, int32_t, int32_t, int32_t) {}
void GADialogWindow::MouseWheel(int32_t, int32_t, int32_t) {}

void GADialogWindow::BeginDraw() {
    remembereddevice = hostcb.getgrdevice();
    SelectDevice();
}

void GADialogWindow::SelectDevice() {
    if (haswindow_) {
        grselectdevice(static_cast<uint8_t>(windownumber));
        return;
    }
    // No window: paint into nothing until the bracket closes, instead of
    // into whatever window happens to be current.
    pushgrenv(0);
    grenv.pencolor = grnocolor;
    grenv.device = 255;
}

void GADialogWindow::EndDraw() { grselectdevice(remembereddevice); }

void GADialogWindow::Repaint() {
    if (haswindow_) hostcb.RepaintDialogWindow(windownumber);
}

void GADialogWindow::SetCanResize(bool flag) {
    canresize = flag ? 1 : 0;
    if (haswindow_) hostcb.SetCanResizeDialogWindow(windownumber, canresize);
}

void GADialogWindow::SetMinSize(int32_t width, int32_t height) {
    minwidth = width;
    minheight = height;
    if (haswindow_) hostcb.SetMinSizeDialogWindow(windownumber, width, height);
}
