// The test host of the explorer's windows: the headless test host, dialog
// windows on window 3 whose Show answers from a queue (default 0), closes
// recorded, text six pixels a character, a colour picker and a folder
// picker answered from fields, and the preferences of an application object
// kept in a private settings folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/korvexa.h"
#include "tests/engine/explorer/explorer_fixture.h"
#include "tests/support/test_host.h"

namespace zm_explorer_test {

constexpr int32_t dialogwindow = 3;

struct explorerhost {
    static explorerhost*& active() {
        static explorerhost* h = nullptr;
        return h;
    }

    zm_test::test_host host{800, 600};
    zm_model_test::tempfolder settings;
    std::unique_ptr<chipapplication> app;
    std::deque<int32_t> showanswers;  // close codes of the dialogs shown
    std::vector<std::string> shown;   // titles of the dialogs shown
    std::vector<int32_t> closes;
    std::vector<std::string> helppages;
    std::vector<std::string> openedfolders;
    bool colourpicked = false;
    uint32_t pickedcolour = 0;
    std::string pickedfolder;  // empty: the picker is cancelled
    std::string savedialogpath;  // what the host's own save dialog answers; empty: cancelled
    intptr_t lastdialog = 0;     // the dialog object created last
    // Played while a dialog is shown (the user's events), before the answer
    // is taken; null: none.
    std::function<void(intptr_t dialog)> onshow;

    explicit explorerhost(bool preferences = true) {
        active() = this;
        if (preferences) app = std::make_unique<chipapplication>(settings.path());
        setCreateDialogWindowfunc([](intptr_t dialog, const char* title, int32_t, int32_t, intptr_t*, const char*) {
            active()->lastdialog = dialog;
            active()->shown.push_back(title ? title : "");
            return dialogwindow;
        });
        setShowDialogWindowfunc([](int32_t) {
            if (active()->onshow) {
                const size_t closed = active()->closes.size();
                active()->onshow(active()->lastdialog);
                if (active()->closes.size() > closed) return active()->closes.back();
            }
            auto& q = active()->showanswers;
            if (q.empty()) return 0;
            const int32_t a = q.front();
            q.pop_front();
            return a;
        });
        setCloseDialogWindowfunc([](int32_t, int32_t code) { active()->closes.push_back(code); });
        setgetstringwidthfunc([](int32_t, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); });
        setshowhelpfunc([](const char* page) { active()->helppages.push_back(page); });
        setAsk4Colorfunc([](uint32_t, uint32_t* chosen) -> int32_t {
            if (!active()->colourpicked) return 0;
            *chosen = active()->pickedcolour;
            return 1;
        });
        setchoosefolderfunc([](char* path, int32_t capacity, const char*) -> int32_t {
            const std::string& f = active()->pickedfolder;
            if (f.empty() || static_cast<int32_t>(f.size()) >= capacity) return 0;
            std::memcpy(path, f.c_str(), f.size() + 1);
            return 1;
        });
        setfname2writefunc([](char* path, const char*) -> int32_t {
            const std::string& f = active()->savedialogpath;
            if (f.empty()) return 0;
            std::memcpy(path, f.c_str(), f.size() + 1);
            return 1;
        });
    }
    ~explorerhost() {
        app.reset();
        active() = nullptr;
    }

    ZMPreferences& prefs() { return app->preferences(); }

    // A press and release at (x, y) for the buttons' press loops.
    void click(int32_t x, int32_t y) {
        const auto t = static_cast<int32_t>(host.now_ms());
        host.script_mouse({{t, x, y, true}, {t + 50, x, y, false}});
    }
};

}  // namespace zm_explorer_test
