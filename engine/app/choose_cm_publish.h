// ChooseCMPublish: the modal "Choose an option" dialog (220 x 120) that the
// Publish button of the class-marker footer opens for the class-marker view
// shown: a picture of the view (heat map, profiles or 3D publishing, by the
// view mode; not for the master view), and copies of the view's experiment
// table and of its marker table (a result) or gene table (the master view)
// to the clipboard.  The dialog stays open after an action; Close or Enter
// close it with 1.  Without a view every action is disabled.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class ChooseCMPublish : public KvDialog {
public:
    // view: the class-marker view's handle (classmarker_view_seam.h), 0 none.
    ChooseCMPublish(const char* title, int32_t width, int32_t height, intptr_t view);
    ~ChooseCMPublish() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Drags do nothing (the base operations).

    intptr_t view;
    int32_t mode;    // the view mode when opened
    int32_t result;  // the result number when opened
    std::unique_ptr<KvButton> close, picture, experiments, table;
};

// Opens the dialog for the view shown now (modal) and frees it.
void openchoosecmpublish();
