// Presses and keys of a class-marker page: the header buttons that start
// runs, close a result tab or make it the colouring scheme (display3.h).
#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

const char* const sorry =
    "Sorry, this action cannot be performed\nwhile a process is underway.\n\nPlease wait for the end of the process.";

bool taskrunning() { return hostcb.ggastate() != 0; }

void resetdevice() {
    grselectdevice(0);
    grenv.pencolor = grnocolor;
}

}  // namespace

bool Display3::anytestgroup() const {
    for (int32_t g = 0; g < nbrclass; ++g)
        if (curstate[g] == 1) return true;
    return false;
}

void Display3::startin(int32_t task) {
    Display3* page = owner ? owner->NewResultTab() : nullptr;
    if (!page) {
        showmsg(-1, "Can't create a new result tab.");
        return;
    }
    page->StartRun(task);
    owner->namesmeasured = 0;
    owner->redrawpending = 1;
    owner->Draw(false);
    hostcb.repaint();
}

void Display3::StartCrossValidation() { startin(2); }
void Display3::StartTrainAndTest() { startin(3); }

void Display3::askcrossvalidation() {
    if (!anytestgroup() ||
        askyesno(-1, "Training class(es) are defined,\nsuggesting a Train-and-Test task.\nO.k. to cross-validate anyway?"))
        StartCrossValidation();
}

const char* Display3::MouseDown(int32_t x, int32_t y) {
    if (!(0 < y && y < 84)) return nullptr;
    if (ID == 0) {
        if (cancompute && !taskrunning() && crossvalbutton->Click(x, y)) {
            askcrossvalidation();
            resetdevice();
            DrawHeader();
        } else if (cantrain && !taskrunning() && traintestbutton->Click(x, y)) {
            StartTrainAndTest();
            resetdevice();
            DrawHeader();
        }
        return nullptr;
    }
    if (2 < x && x < 57 && 27 < y && y < 43 && taskrunning()) {
        showmsg(-1, "%s", sorry);
        return nullptr;
    }
    if (owner && grbuttonpress(57, 32, 55, x, y, "  Close", 16, 0)) {
        iscomputed = 0;
        showassigned->checked = 0;
        markerrows = 0;
        owner->CloseResultTab(ID);
        owner->Draw(false);
        hostcb.repaint();
        return nullptr;
    }
    if (owner && grbuttonpress(127, 68, 125, x, y, "Set as coloring scheme", 16, 0)) {
        if (owner->coloringtab == ID) owner->coloringtab = 0;
        else owner->SetColoringTab(this);
        DrawHeader();
        DrawViewArea(0);
        hostcb.repaint();
    }
    return nullptr;
}

int32_t Display3::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    if (modifiers & 0x18) return 0;
    if (ID != 0 || taskrunning()) return 0;
    if ((key == 'C' || key == 'c') && cancompute) {
        if (!anytestgroup() ||
            askyesno(-1,
                     "Training class(es) are defined,\nsuggesting a Train-and-Test task.\nO.k. to cross-validate anyway?")) {
            StartCrossValidation();
        } else {
            resetdevice();
            DrawHeader();
            hostcb.repaint();
        }
        return 1;
    }
    if ((key == 'R' || key == 'r') && cantrain) {
        StartTrainAndTest();
        return 1;
    }
    return 0;
}
