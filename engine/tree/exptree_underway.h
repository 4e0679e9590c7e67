// ExpTreeUnderway: the modal "Computing tree" dialog.  Its first idle tick
// computes the tree (the computation pumps the host's messages every half
// second, so Cancel and the close box only set the tree's abort flag), then
// it closes with 1, or with 0 after an abort (the tree cleared).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/dialog_toolkit.h"

class ExpTreeWindow;
class KvButton;

class ExpTreeUnderway : public KvDialog {
public:
    ExpTreeUnderway(const char* title, int32_t width, int32_t height, ExpTreeWindow* tree);
    ~ExpTreeUnderway() override;

    bool CanAutoClose() override;
    void FormCreate() override;
    void SpendTime() override;
    void CloseBoxHit() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // The bar and the time (inside the caller's bracket).
    void DrawProgress();
    // The same in a bracket of its own, shown at once (the tree's tick).
    void DrawProgressNow();

    int64_t starttick = 0;
    uint8_t started = 0, done = 0;
    ExpTreeWindow* tree;
    std::unique_ptr<KvButton> ok, cancel;
};
