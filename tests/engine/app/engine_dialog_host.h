// A headless host for the engine's dialog windows: the test host's drawing
// devices, scripted mouse and recordings, plus the dialog-window services
// (every dialog gets window 7), help pages, save prompts answered from a
// queue, recent files and graph requests, and an application object whose
// preferences live in a private folder.  Helpers click a point (a press and
// a release at the same place) and write a window's image as a PNG beside
// the test program.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/graphics/dialog_window.h"
#include "engine/korvexa.h"
#include "tests/support/model_host.h"
#include "tests/support/test_host.h"

namespace zm_dialog_test {

constexpr int32_t dialogwindow = 7;

class dialoghost {
public:
    explicit dialoghost(int32_t width = 520, int32_t height = 500) : host(width, height) {
        me() = this;
        setCreateDialogWindowfunc(
            [](intptr_t dialog, const char* title, int32_t width, int32_t height, intptr_t*, const char* help) -> int32_t {
                dialoghost* h = me();
                h->titles.emplace_back(title ? title : "");
                h->sizes.push_back({width, height});
                h->dialogpages.emplace_back(help ? help : "");
                h->dialog = dialog;
                return dialogwindow;
            });
        // Show plays the user: `onshow` acts on the dialog, and the answer
        // is the last close code, or `showanswer` when nothing closed it.
        setShowDialogWindowfunc([](int32_t) -> int32_t {
            dialoghost* h = me();
            const size_t before = h->closes.size();
            if (h->onshow) h->onshow(reinterpret_cast<GADialogWindow*>(h->dialog));
            return h->closes.size() > before ? h->closes.back() : h->showanswer;
        });
        setCloseDialogWindowfunc([](int32_t, int32_t code) { me()->closes.push_back(code); });
        setshowhelpfunc([](const char* page) { me()->helps.emplace_back(page ? page : ""); });
        setfname2writefunc([](char* path, const char* extension) -> int32_t {
            dialoghost* h = me();
            h->saveprompts.push_back(std::string(path ? path : "") + " " + (extension ? extension : ""));
            if (h->savepaths.empty() || !path) return 0;
            std::snprintf(path, 260, "%s", h->savepaths.front().c_str());
            h->savepaths.pop_front();
            return 1;
        });
        setaddonerecentmenufunc([](const char* path) { me()->recent.emplace_back(path ? path : ""); });
        setgraphrequestfunc([](intptr_t object, intptr_t, int32_t) -> intptr_t {
            me()->graphrequests.push_back(object);
            return 0;
        });
    }
    ~dialoghost() { me() = nullptr; }
    dialoghost(const dialoghost&) = delete;
    dialoghost& operator=(const dialoghost&) = delete;

    // A press and release at (x, y) in the script's present.
    void click(int32_t x, int32_t y) {
        const auto t = static_cast<int32_t>(host.now_ms());
        host.script_mouse({{t, x, y, true}, {t + 30, x, y, false}});
    }
    // The dialog window's image as ZM_TEST_OUTPUT/<name>.png.
    void savepng(const char* name, int32_t width, int32_t height) {
        plat::gdi::device_context& dc = host.dc(dialogwindow);
        plat::gdi::device_context image(width, height);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        dc.copy_out(plat::gdi::rect{0, 0, width, height}, pixels.data());
        image.copy_in(plat::gdi::rect{0, 0, width, height}, pixels.data());
        const std::string path = std::string(ZM_TEST_OUTPUT) + "/" + name + ".png";
        EXPECT_TRUE(image.write_png(path.c_str())) << path;
    }
    // A pixel of the dialog window as COLORREF.
    uint32_t pixel(int32_t x, int32_t y) { return plat::gdi::colorref_from_rgb(host.dc(dialogwindow).pixel(x, y)); }

    zm_test::test_host host;
    std::vector<std::string> titles, helps, saveprompts, recent;
    std::vector<int32_t> closes;
    std::vector<intptr_t> graphrequests;
    std::deque<std::string> savepaths;  // answers of the save prompt; empty: cancelled
    int32_t showanswer = 0;
    std::function<void(GADialogWindow*)> onshow;
    std::vector<std::pair<int32_t, int32_t>> sizes;  // of every dialog made
    std::vector<std::string> dialogpages;            // help page of every dialog made
    intptr_t dialog = 0;                             // the last dialog made

private:
    static dialoghost*& me() {
        static dialoghost* h = nullptr;
        return h;
    }
};

// An application object whose preferences live in a private folder.
struct preferencesworld {
    zm_model_test::tempfolder folder;
    chipapplication app{folder.path()};
    ZMPreferences& prefs() { return app.preferences(); }
};

}  // namespace zm_dialog_test
