// What the class-marker journeys share: the view of the current instance,
// and the demonstration project opened from a folder of the test's own.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/instance.h"
#include "frontend/main_window.h"
#include "tests/frontend/journey_kit.h"

namespace zm::journey {

// The class-marker view of the loaded instance; null while none is loaded.
inline KvMainControl* classmarkerview() {
    auto* in = dynamic_cast<zm3instance*>(curinstance);
    return in ? static_cast<KvMainControl*>(in->view) : nullptr;
}

// The demonstration project, copied to `project` in a temporary folder and
// opened past the welcome; the program is quit by `quit`.
struct demoprojectjourney {
    QTemporaryDir dir;
    QString project;
    TForm1* m = nullptr;

    bool open() {
        if (!dir.isValid()) return false;
        project = dir.filePath("tissues.zmp");
        return startondemoproject(m, project) && classmarkerview();
    }
    void quit() { quitprogram(m); }
};

}  // namespace zm::journey
