/*
 * Runs the tree computation from the dialog's idle tick and shows its progress and elapsed time.
 * SpendTime starts ComputeTree once; while that runs, Cancel or an automatic close request merely
 * raises the tree's abort flag. When ComputeTree returns, SpendTime alone decides the outcome: it
 * clears the tree and closes with 0, or marks the dialog done and closes with 1.
 */
#include "engine/tree/exptree_underway.h"

#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/tree_dialogs.h"

ExpTreeUnderway::ExpTreeUnderway(const char* title, int32_t width, int32_t height, ExpTreeWindow* t)
    : KvDialog(title, width, height, nullptr), tree(t) {
    ok = newbutton(width - 60, height - 24, 50, "Ok", "  Ok", kvbuttondisabled);
    cancel = newbutton(width - 120, height - 24, 50, "Cancel", "Cancel");
    hintbuttons = {ok.get(), cancel.get()};
}

ExpTreeUnderway::~ExpTreeUnderway() = default;

// Refuses to close before the computation is done, because SpendTime is still on the stack and
// uses the dialog after ComputeTree returns.
bool ExpTreeUnderway::CanAutoClose() {
    if (done) return true;
    txtprintf(255, "Experiment tree aborted\n");
    tree->abortflag = 1;
    return false;
}

void ExpTreeUnderway::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(10, 15, "Progress", true);
    grhalotext(10, 40, "Elapsed Time", true);
    DrawProgress();
    ok->Draw();
    cancel->Draw();
    EndDraw();
}

void ExpTreeUnderway::DrawProgress() {
    if (tree->abortflag) return;
    const int32_t m = tree->measurecount;
    // The bar is empty before the start and full when one root remains: with 10 measures, 10 roots
    // give 0.1, 4 give 0.7 and 1 gives 1.0.
    const double f = started && m > 0 ? static_cast<double>(m - tree->rootsremaining + 1) / m : 0.0;
    const int32_t w = clientwidth;
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(70, 10, static_cast<int32_t>(w - 80 + 71), 28);
    grsetcolor(0x7F0000);
    grsetfill(grfillsolid, 0xFF0000);
    grrectangle(70, 10, static_cast<int32_t>((w - 80) * f + 71), 28);
    grsetcolor(0);
    grsetfill(grfillhollow, 0);
    grrectangle(70, 10, w - 80 + 71, 28);
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(100, 36, w - 10, 54);
    grbevelinverse(100, 36, w - 10, 54);
    char text[64];
    // Ticks count 60 to the second, so 90 show as 1.5 secs. After completion the tree's own
    // recorded time replaces the running difference.
    const int64_t ticks = done ? tree->lastcomputeticks : started ? treeticks() - starttick : 0;
    std::snprintf(text, sizeof text, "%.1f secs", ticks / 60.0);
    hostcb.fontstyle(1);
    grsetcolor(0);
    grouttext(130, 38, text);
    hostcb.fontstyle(0);
}

void ExpTreeUnderway::DrawProgressNow() {
    BeginDraw();
    DrawProgress();
    EndDraw();
    Repaint();
}

void ExpTreeUnderway::SpendTime() {
    if (started || done) return;
    // Set before the computation, which pumps messages, so that a nested idle tick returns at once
    // and does not start a second run.
    started = 1;
    starttick = treeticks();
    tree->ComputeTree();
    if (tree->abortflag) {
        txtprintf(255, "Tree reset\n");
        // Clearing comes before ApplySettings, so that the control states and content sizes are
        // worked out from the emptied tree.
        tree->ClearTree();
        tree->ApplySettings();
        Close(0);
        return;
    }
    done = 1;
    cancel->style = kvbuttondisabled;
    ok->style = kvbuttonnormal;
    BeginDraw();
    ok->Draw();
    cancel->Draw();
    DrawProgress();
    EndDraw();
    Repaint();
    Close(1);
}

void ExpTreeUnderway::CloseBoxHit() {}

void ExpTreeUnderway::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13 && ok->style != kvbuttondisabled && done) Close(1);
}

void ExpTreeUnderway::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    if (pressed(*this, *ok, x, y)) {
        Close(1);
        return;
    }
    if (pressed(*this, *cancel, x, y)) {
        if (!done) {
            txtprintf(255, "Experiment tree aborted\n");
            // The nodes are not touched here, since the computation may still be using them;
            // SpendTime clears them once it has returned.
            tree->abortflag = 1;
        }
    }
}
