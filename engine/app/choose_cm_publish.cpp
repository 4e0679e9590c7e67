/*
 * Offers a picture and two table copies of one class-marker view and passes the chosen action on
 * to `display3seam`. The constructor reads the view's mode and result number once; labels, button
 * states and the action picked in `MouseDown` all follow from those stored values, so they agree
 * with each other while the dialog is open.
 */
#include "engine/app/choose_cm_publish.h"

#include "engine/app/classmarker_view_seam.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Modes without a picture, including -1 for no view, get the general label; the constructor
// disables the button for them.
const char* picturelabel(int32_t mode) {
    switch (mode) {
        case 0: return "Save heat map picture";
        case 1: return "Save profiles picture";
        case 3: return "Save 3D picture";
        default: return "Save graphic";
    }
}

}  // namespace

ChooseCMPublish::ChooseCMPublish(const char* title_, int32_t width, int32_t height, intptr_t view_)
    : KvDialog(title_, width, height, nullptr),
      view(view_),
      mode(view_ ? display3seam.viewmode(view_) : -1),
      result(view_ ? display3seam.resultnumber(view_) : 0) {
    close = newbutton(width - 60, height - 24, 50, "Close the dialog (ESC)", " Close");
    // Mode 3 with result 2 enables the picture button; mode 0 with result 0 (the master view) or
    // mode 2 with any result does not.
    const bool pictured = view && (mode == 0 || mode == 1 || mode == 3) && result != 0;
    picture =
        newbutton(10, 10, 200, "Save as picture", picturelabel(mode), pictured ? kvbuttonnormal : kvbuttondisabled);
    experiments = newbutton(10, 35, 200, "Copy experiment table", "Copy experiment table",
                            view ? kvbuttonnormal : kvbuttondisabled);
    // `MouseDown` repeats this test on `result` to choose the copy action, so the two must change
    // together.
    const char* third = result > 0 ? "Copy markers table" : "Copy gene list table";
    table = newbutton(10, 60, 200, third, third, view ? kvbuttonnormal : kvbuttondisabled);
    hintbuttons = {close.get(), picture.get(), experiments.get(), table.get()};
}

ChooseCMPublish::~ChooseCMPublish() = default;

void ChooseCMPublish::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    close->Draw();
    picture->Draw();
    experiments->Draw();
    table->Draw();
    EndDraw();
}

void ChooseCMPublish::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) Close(1);
}

void ChooseCMPublish::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (PressedClose(*close, x, y, 1)) return;
    KvButton* hit = Pressed({picture.get(), experiments.get(), table.get()}, x, y);
    // A click beside the buttons only has to end the drawing begun above.
    if (!hit) {
        EndDraw();
        return;
    }
    // The actions run outside the drawing bracket: they open host dialogs.
    if (hit == picture.get()) {
        // The three tests exclude one another, so at most one action runs.
        if (mode == 0) display3seam.SaveHeatMapImage(view);
        if (mode == 1) display3seam.SaveCurvesImage(view);
        if (mode == 3) display3seam.Generate3D(view);
    } else if (hit == experiments.get()) {
        display3seam.CopyExperimentTable(view);
    } else if (result > 0) {
        display3seam.CopyMarkerTable(view);
    } else {
        display3seam.CopyGeneTable(view);
    }
}

void openchoosecmpublish() {
    // The view is looked up once, at opening, and may be 0.
    ChooseCMPublish dialog("Choose an option", 220, 120, display3seam.currentview());
    dialog.Show();
}
