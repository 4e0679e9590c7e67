// The installed program as the install test runs it: the front end and its
// engine as zelmarinth holds them, copied into an install tree's bin/ beside
// zelmarinth, its engine library found through ../lib like the program's.
// It first covers the folders it is given with empty ones (it runs in a
// mount namespace of its own, so nothing outside it sees the change): the
// source and build trees are then out of its reach.  Then it opens one
// demonstration of the welcome window, as a click on its button does, and
// waits until its data are loaded.
//
// Usage: zm_installed_probe clustering|classmarker [folder to cover...]
// Prints "opened <file>" and ends with 0 once the data are loaded; else
// prints what failed and ends with 1 (2: a folder could not be covered).
#include <sys/mount.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/wizard_panel.h"

namespace {

bool cover(const char* folder) {
    // Mounts made here stay in this namespace.
    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (mount("tmpfs", folder, "tmpfs", 0, "size=64k") != 0) return false;
    std::error_code ec;
    return std::filesystem::is_empty(folder, ec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "clustering") != 0 && std::strcmp(argv[1], "classmarker") != 0)) {
        std::fprintf(stderr, "usage: %s clustering|classmarker [folder to cover...]\n", argv[0]);
        return 1;
    }
    const bool classmarker = std::strcmp(argv[1], "classmarker") == 0;
    for (int i = 2; i < argc; ++i)
        if (!cover(argv[i])) {
            std::printf("cannot cover %s: %s\n", argv[i], std::strerror(errno));
            return 2;
        }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    zm::inputstate::install();
    zm::setheadlessanswers(true);
    auto* m = new zm::TForm1(zm::parsecommandline({"zelmarinth", "-p8"}));
    int status = 1;
    if (!zm::runstartup(*m)) {
        std::printf("the program did not start\n");
    } else {
        zm::TWelcomeForm w(m);
        w.open();
        QPushButton* button = classmarker ? w.CMDemoBut : w.DemoBut;
        if (!button->isEnabled()) {
            std::printf("the demonstration is not offered\n");
        } else {
            button->click();
            QElapsedTimer limit;
            limit.start();
            const auto loaded = [&] {
                if (zm::fs.TaskCode.load() != 0 || !zm::runthreadfinished() || !zm::fs.DataLoaded.load()) return false;
                if (!classmarker) return true;
                zm::Tgraphwin* g = zm::graphwindow(0);
                return m->wizardpanel()->text(0) == "Your data are ready." && g && g->isVisible();
            };
            zm::waitwhileserving([&] { return loaded() || limit.hasExpired(120000); });
            zm::waitforrunthread();
            if (loaded()) {
                std::printf("opened %s\n", w.demoproject().c_str());
                status = 0;
            } else {
                std::printf("the demonstration %s did not load\n", w.demoproject().c_str());
            }
        }
    }
    zm::fs.QuitNow = true;
    m->requestclose();
    delete m;
    zm::guiinvoker::uninstall();
    return status;
}
