// ColSchemeToClip: the modal dialog "Choose clipboard format" asked before
// a gene list is read from the clipboard.  The user chooses a binary
// result (the listed genes against all others, answer 1) or a multiple one
// (groups started by lines ">>NAME", answer 2); Cancel answers 0.  The
// caller reads and parses the clipboard itself.
//
// Mode 0 speaks of colouring schemes (the scheme strip's Paste, 300 x 230),
// mode 1 of classifications (the classification comparison, 330 x 230).
//
// Threads: the host's GUI thread for the events.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class ColSchemeToClip : public KvDialog {
public:
    static constexpr const char* helptopic = "HowTo/HowToCreateClass.htm";

    ColSchemeToClip(const char* title, int32_t width, int32_t height, int32_t mode);
    ~ColSchemeToClip() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    int32_t mode;  // 0 colouring scheme, 1 classification
    std::unique_ptr<KvButton> binary, multiple, cancel, help;
};

// Shows the dialog in `mode` at its size; its answer 0, 1 or 2.  Mode 0
// serves the scheme strip (setcolschemetoclip); the classification
// comparison asks mode 1.
int32_t colschemetoclipdialog(int32_t mode);
