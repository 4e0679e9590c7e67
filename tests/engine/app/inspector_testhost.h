// The headless host of the dialog and inspector tests of the application
// layer: the common test host (tests/support/test_host.h) with the services
// engine dialogs add.  Dialogs are created in window 3; closing, help,
// recent files, the colour prompt, the file-name prompt, the image-size
// question and image saves are recorded in `calls`; an off-screen area
// turns its window into a white surface of the asked size until it is
// freed, and what was drawn there is kept in `offscreen`.  Console lines
// keep their colour word ("%08X text").  The left button stays up unless a
// test scripts it, so a press on a button is a click released over it.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/korvexa.h"
#include "platform/gdi/device_context.h"
#include "tests/support/picture_save_answers.h"
#include "tests/support/test_host.h"

namespace zm_app_test {

namespace gdi = plat::gdi;

constexpr int32_t dialogwindow = 3;

struct inspectorhost : zm_test::test_host {
    std::unique_ptr<gdi::device_context> offscreen;  // the off-screen area as it was freed
    int32_t offscreenwindow = -1;
    int32_t windowsize[2] = {0, 0};  // of that window before the area replaced it

    std::vector<std::string> calls;      // close, help, recent, colour, savefile, alloc, size, save, free
    std::vector<std::string> presets;    // the value each text prompt proposed
    std::deque<uint32_t> colouranswers;  // colour prompts; empty: cancelled
    std::deque<std::string> savepaths;   // file-name prompts; empty: cancelled
    bool confirmsize = true;
    int32_t sizeanswer[2] = {300, 200};

    static inspectorhost*& me() {
        static inspectorhost* h = nullptr;
        return h;
    }

    explicit inspectorhost(int32_t width = 600, int32_t height = 400) : test_host(width, height) {
        me() = this;
        setCreateDialogWindowfunc(
            [](intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) -> int32_t { return dialogwindow; });
        setCloseDialogWindowfunc([](int32_t w, int32_t code) {
            me()->calls.push_back("close " + std::to_string(w) + " " + std::to_string(code));
        });
        settxtwritefunc([](uint32_t colour, const char* t) {
            char word[16];
            std::snprintf(word, sizeof word, "%08X ", colour);
            me()->console.push_back(std::string(word) + (t ? t : ""));
        });
        setshowhelpfunc([](const char* page) { me()->calls.push_back(std::string("help ") + page); });
        setaddonerecentmenufunc([](const char* p) { me()->calls.push_back(std::string("recent ") + p); });
        setgettextfunc([](const char* prompt, char* value) -> int32_t {
            inspectorhost* h = me();
            h->prompts.emplace_back(prompt ? prompt : "");
            h->presets.emplace_back(value ? value : "");
            const std::string a = h->take_answer();
            if (!value || a.empty()) return 0;
            std::snprintf(value, 256, "%s", a.c_str());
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
            h->offscreenwindow = w;
            h->windowsize[0] = h->dc(w).width();
            h->windowsize[1] = h->dc(w).height();
            h->dc(w).resize(width, height);
        });
        setGrOffScreenFreefunc([](int32_t w) {
            inspectorhost* h = me();
            h->calls.push_back("free " + std::to_string(w));
            if (w != h->offscreenwindow) return;
            gdi::device_context& area = h->dc(w);
            h->offscreen = std::make_unique<gdi::device_context>(area.width(), area.height());
            std::vector<uint32_t> pixels(size_t(area.width()) * size_t(area.height()));
            const gdi::rect all{0, 0, area.width(), area.height()};
            area.copy_out(all, pixels.data());
            h->offscreen->copy_in(all, pixels.data());
            area.resize(h->windowsize[0], h->windowsize[1]);
            h->offscreenwindow = -1;
        });
        zm_test::answerpicturesaves<inspectorhost>();
    }

    ~inspectorhost() { me() = nullptr; }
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
    // Writes the window as a PNG into the test output folder; true when
    // written.
    bool png(const std::string& name, int32_t window = dialogwindow) {
        const std::string path = std::string(ZM_TEST_OUTPUT) + "/" + name + ".png";
        return dc(window).write_png(path.c_str());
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
