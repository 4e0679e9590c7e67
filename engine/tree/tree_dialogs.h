// The two small dialogs of the tree: the distance measure asked before a
// tree is computed from new data, and the bitmap export of the panes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/dialog_toolkit.h"

class ExpTreeWindow;
class KvButton;

// A press of `button` on the dialog's own window, redrawn; true when it was
// clicked.
bool pressed(GADialogWindow& dialog, KvButton& button, int32_t x, int32_t y);
class KvCheckBox;

// "Choose distance measure": three round boxes used as radio buttons;
// Show gives 1 for Compute (Return), 0 for Cancel.
class ChooseTreeParam : public KvDialog {
public:
    ChooseTreeParam(const char* title, int32_t width, int32_t height, ExpTreeWindow* tree);
    ~ChooseTreeParam() override;
    void FormCreate() override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // Return closes with 1; Tab moves the check to the next box (the
    // previous one with Shift, Ctrl or Alt), wrapping around.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // 0 Euclidean, 1 Pearson, 2 Correlation; -1 when none is checked.
    int32_t SelectedMeasure() const;
    void DrawContents();

    ExpTreeWindow* tree;
    std::unique_ptr<KvButton> compute, cancel;
    std::unique_ptr<KvCheckBox> boxes[3];
};

// "Save Experiment Tree As Bitmap": the checked sections (tree, heat map,
// names) one below the other, at most 3000 x 12000 pixels.
class ChoosePublishTree : public KvDialog {
public:
    ChoosePublishTree(const char* title, int32_t width, int32_t height, ExpTreeWindow* tree);
    ~ChoosePublishTree() override;
    void FormCreate() override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void DrawContents();
    void SavePreferences();
    // The bitmap width and height (before the bounds question).
    void BitmapSize(int32_t* w, int32_t* h) const;
    // Draws the sections off-screen and hands the area to the host; false
    // when the user declined the size question.
    bool Export();

    ExpTreeWindow* tree;
    std::unique_ptr<KvButton> save, cancel;
    std::unique_ptr<KvCheckBox> boxes[3];
};
