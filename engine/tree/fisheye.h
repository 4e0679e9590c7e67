// The fish-eye view: the experiment tree as a circular diagram (leaves on a
// circle, internal nodes inwards by height, radial lines and arcs, label
// boxes left and right).  Any internal node can be made the root, so that
// only its subtree fills the circle.  `FishEyeWin` is the modal dialog
// "Circular Experiment Tree" around the scrolled diagram `FishEyeView`.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/scroll_view.h"

class ExpTreeWindow;
struct ExpTreeNode;
class FishEyeWin;
class KvButton;
class KvCheckBox;
class KvSlider;

class FishEyeView : public KvView {
public:
    struct record {
        float x = 0, y = 0, labelx = 0;
        int32_t labely = 0;
        float angle = 0, radius = 200;
        uint8_t placed = 0, leftside = 0, visible = 1;
        ExpTreeNode* node = nullptr;
    };
    FishEyeView(int32_t x, int32_t y, int32_t width, int32_t height, FishEyeWin* dialog);
    void DrawContent(int32_t x, int32_t y, int32_t width, int32_t height, int32_t hoffset, int32_t voffset,
                     bool fast) override;
    void Layout();
    void SetAsRoot();
    void ShowAll();
    void MarkSubtree(int32_t slot);
    // The first visible node within 6 pixels of the window point, or -1.
    int32_t NodeAt(int32_t px, int32_t py) const;

    FishEyeWin* dialog;
    std::vector<record> records;
    int32_t nodecount = 0, leafcount = 0;
    int32_t cx = 250, cy = 250, contentwidth = 500, contentheight = 500;
    float startangle = 0, radius = 200;
    int32_t namewidth = 50, classwidth = 50;
    uint8_t shownames = 1, showclasses = 1;
    int32_t visibleleaves = 0, selected = -1, root = -1;
};

class FishEyeWin : public KvDialog {
public:
    FishEyeWin(const char* title, int32_t width, int32_t height, ExpTreeWindow* tree, int32_t selected, int32_t root);
    ~FishEyeWin() override;
    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    bool CanAutoClose() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    void SetSelected(int32_t node);
    void SavePreferences();

    ExpTreeWindow* tree;
    std::unique_ptr<FishEyeView> view;
    std::unique_ptr<KvButton> close, help, setroot, showall, publish;
    std::unique_ptr<KvSlider> sliders[4];  // Angle, Radius, name Width, class Width
    std::unique_ptr<KvCheckBox> names, classes;
    int64_t lastclick = 0;

protected:
    // The whole client area (inside the caller's bracket).
    void DrawDialog() override;
    // A slider moved: the diagram is laid out again (and drawn fast while
    // a thumb is dragged); after a scroll of the view the same.
    void SlidersMoved(slidermove what, KvSlider& slider) override;
    void PartDropped(KvDialogPart& part) override;
};
