// A headless host for the dialog and inspector tests of the application
// layer: one white device context per window, dialogs created in window 3,
// an off-screen area that stands in for a window between alloc and free,
// and recordings of the host services the dialogs call.  The left button
// stays up unless a test scripts it, so a press on a button is a click
// released over it.  One at a time; it resets every host callback when it
// goes.
#pragma once

#include <array>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"

namespace zm_app_test {

namespace gdi = plat::gdi;

constexpr int32_t dialogwindow = 3;

struct inspectorhost {
    std::array<std::unique_ptr<gdi::device_context>, 25> dcs;
    std::unique_ptr<gdi::device_context> offscreen;  // kept after its release for inspection
    int32_t offscreenwindow = -1;
    int32_t current = 0;

    std::vector<std::string> calls;  // close, help, alloc, free, size, save, recent, colour
    std::vector<std::string> messages, prompts, presets, console;
    std::deque<std::string> answers;     // text prompts; empty: cancelled
    std::deque<uint32_t> colouranswers;  // colour prompts; empty: cancelled
    std::deque<std::string> savepaths;   // file-name prompts; empty: cancelled
    std::string clipboard;
    int32_t dialogrepaints = 0;
    bool confirmsize = true;
    int32_t sizeanswer[2] = {300, 200};

    static inspectorhost*& me() {
        static inspectorhost* h = nullptr;
        return h;
    }

    gdi::device_context& dc(int32_t w) {
        if (w == offscreenwindow && offscreen) return *offscreen;
        return *dcs[static_cast<size_t>(w)];
    }

    explicit inspectorhost(int32_t width = 600, int32_t height = 400) {
        me() = this;
        for (auto& d : dcs) {
            d = std::make_unique<gdi::device_context>(width, height);
            d->clear(0xFFFFFF);
        }
        kv::resethostcallbacks();
        grfreepixbuf();
        grenv = grenvtype{};
        setinputstate(0, 0);
        setgrpollsleep([](int32_t) {});
        setCreateDialogWindowfunc(
            [](intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) -> int32_t { return dialogwindow; });
        setCloseDialogWindowfunc([](int32_t w, int32_t code) {
            me()->calls.push_back("close " + std::to_string(w) + " " + std::to_string(code));
        });
        setRepaintDialogWindowfunc([](int32_t) { ++me()->dialogrepaints; });
        setrepaintfunc([] { ++me()->dialogrepaints; });
        setselectgrdevice([](int32_t w) {
            if (w < 0 || w > 24) return;
            me()->current = w;
            pushgrenv(reinterpret_cast<intptr_t>(&me()->dc(w)));
        });
        setgetgrdevicefunc([]() -> uint8_t { return static_cast<uint8_t>(me()->current); });
        setsetgrclippingfunc([](int32_t l, int32_t t, int32_t r, int32_t b) {
            gdi::device_context& d = me()->dc(me()->current);
            if (l == 0 && t == 0 && r == 0 && b == 0) {
                d.clear_clip();
            } else {
                d.set_clip(gdi::rect{l, t, r, b});
            }
        });
        setgetgrclippingfunc([](int32_t* l, int32_t* t, int32_t* r, int32_t* b) -> int32_t {
            gdi::rect c{};
            const bool set = me()->dc(me()->current).get_clip(&c);
            *l = set ? c.left : 0;
            *t = set ? c.top : 0;
            *r = set ? c.right : 0;
            *b = set ? c.bottom : 0;
            return set ? 1 : 0;
        });
        setgetgrrectfunc([](int32_t l, int32_t t, int32_t r, int32_t b, void** pixels) {
            if (pixels && *pixels && r > l && b > t)
                me()->dc(me()->current).copy_out(gdi::rect{l, t, r, b}, static_cast<uint32_t*>(*pixels));
        });
        setputgrrectfunc([](int32_t l, int32_t t, int32_t r, int32_t b, void** pixels) {
            if (pixels && *pixels && r > l && b > t)
                me()->dc(me()->current).copy_in(gdi::rect{l, t, r, b}, static_cast<const uint32_t*>(*pixels));
        });
        setgetwinhwfunc([](int32_t w, int32_t* width, int32_t* height) {
            if (w < 0 || w > 24) return;
            *width = me()->dc(w).width();
            *height = me()->dc(w).height();
        });
        setfontstylefunc([](uint32_t style) { me()->dc(me()->current).set_font_style(style); });
        settxt2clipboardfunc([](const char* t) { me()->clipboard = t ? t : ""; });
        setmsgfunc([](const char* t, const char*) { me()->messages.emplace_back(t ? t : ""); });
        settxtwritefunc([](uint32_t colour, const char* t) {
            char word[16];
            std::snprintf(word, sizeof word, "%08X ", colour);
            me()->console.push_back(std::string(word) + (t ? t : ""));
        });
        setshowhelpfunc([](const char* page) { me()->calls.push_back(std::string("help ") + page); });
        setaddonerecentmenufunc([](const char* p) { me()->calls.push_back(std::string("recent ") + p); });
        setgettextfunc([](const char* prompt, char* value) -> int32_t {
            inspectorhost* h = me();
            h->prompts.emplace_back(prompt);
            h->presets.emplace_back(value);
            if (h->answers.empty()) return 0;
            std::snprintf(value, 256, "%s", h->answers.front().c_str());
            h->answers.pop_front();
            return 1;
        });
        setAsk4Colorfunc([](uint32_t initial, uint32_t* chosen) -> int32_t {
            inspectorhost* h = me();
            char line[48];
            std::snprintf(line, sizeof line, "colour %06X", initial);
            h->calls.emplace_back(line);
            if (h->colouranswers.empty()) return 0;
            *chosen = h->colouranswers.front();
            h->colouranswers.pop_front();
            return 1;
        });
        setfname2writefunc([](char* path, const char* extension) -> int32_t {
            inspectorhost* h = me();
            h->calls.push_back(std::string("savefile ") + path + " " + (extension ? extension : ""));
            if (h->savepaths.empty()) return 0;
            std::snprintf(path, 4096, "%s", h->savepaths.front().c_str());
            h->savepaths.pop_front();
            return 1;
        });
        setGrOffScreenAllocfunc([](int32_t w, int32_t width, int32_t height) {
            inspectorhost* h = me();
            h->calls.push_back("alloc " + std::to_string(w) + " " + std::to_string(width) + " " +
                               std::to_string(height));
            h->offscreen = std::make_unique<gdi::device_context>(width, height);
            h->offscreen->clear(0xFFFFFF);
            h->offscreenwindow = w;
        });
        setGrOffScreenFreefunc([](int32_t w) {
            me()->calls.push_back("free " + std::to_string(w));
            me()->offscreenwindow = -1;
        });
        setgetsavegrwinareadatafunc([](int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t* w,
                                       int32_t* hgt, const char* text) -> int32_t {
            inspectorhost* h = me();
            char line[200];
            std::snprintf(line, sizeof line, "size %d..%d %d..%d proposed %dx%d %s", minw, maxw, minh, maxh, *w,
                          *hgt, text);
            h->calls.emplace_back(line);
            if (!h->confirmsize) return 0;
            *w = h->sizeanswer[0];
            *hgt = h->sizeanswer[1];
            return 1;
        });
        setsavegrwinareafunc([](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b) {
            char line[96];
            std::snprintf(line, sizeof line, "save %d %d %d %d %d", w, l, t, r, b);
            me()->calls.emplace_back(line);
        });
        hostcb.selectgrdevice(0);
    }

    ~inspectorhost() {
        kv::resethostcallbacks();
        setgrpollsleep(nullptr);
        grfreepixbuf();
        grenv = grenvtype{};
        pushgrenv(0);
        me() = nullptr;
    }
    inspectorhost(const inspectorhost&) = delete;
    inspectorhost& operator=(const inspectorhost&) = delete;

    // A pixel of the dialog's window as COLORREF.
    uint32_t at(int32_t x, int32_t y) { return gdi::colorref_from_rgb(dc(dialogwindow).pixel(x, y)); }
    uint32_t offat(int32_t x, int32_t y) { return gdi::colorref_from_rgb(offscreen->pixel(x, y)); }
    // Pixels of exactly `colour` in columns l..r-1, rows t..b-1 of the dialog.
    int32_t count(uint32_t colour, int32_t l, int32_t t, int32_t r, int32_t b) {
        int32_t n = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) n += at(x, y) == colour;
        return n;
    }
    bool called(const std::string& what) const {
        for (const auto& c : calls)
            if (c == what) return true;
        return false;
    }
    // Writes the dialog's window as a PNG into the test output folder; true
    // when written.
    bool png(const std::string& name) {
        const std::string path = std::string(ZM_TEST_OUTPUT) + "/" + name + ".png";
        return dc(dialogwindow).write_png(path.c_str());
    }
};

// Presses a button in its middle, or a check box on its square (the left
// button is up: a click released over it).
template <typename D, typename B>
void press(D& dialog, const B& button) {
    dialog.MouseDown(button.x + button.width / 2, button.y + button.height / 2, 1, 0);
}
template <typename D, typename C>
void tick(D& dialog, const C& box) {
    dialog.MouseDown(box.x + 8, box.y + 7, 1, 0);
}

}  // namespace zm_app_test
