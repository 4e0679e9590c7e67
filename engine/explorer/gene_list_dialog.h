// EditGeneMatcher: the gene list of a MATC or MARE filtering step, shown line
// by line, replaced by the clipboard's text with Paste (or Ctrl+V).
//
// The viewed text is the caller's: the dialog replaces it in place, so a
// caller that wants Cancel to keep its list hands over a copy and takes the
// copy back only after Apply.  Show returns 1 after Apply (or Return), 0
// after Cancel.
//
// Layout (client pixels, width W, height H): the viewer's table at (0, 0),
// W x (H - 30); Apply at (W - 90, H - 21), Cancel at (W - 170, H - 21),
// Paste at (70, H - 21), Help at (10, H - 21).  Resizable, at least 350 x
// 200.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/kvstring.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/text_viewer.h"

class EditGeneMatcher : public KvStringViewer {
public:
    // The largest clipboard text taken, bytes.
    static constexpr int32_t clipboardcapacity = 1000000;

    EditGeneMatcher(const char* title, int32_t width, int32_t height, KvString* text);

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void DrawContents() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    const char* MouseHint(int32_t x, int32_t y) override;

    // The text becomes the clipboard's; an empty clipboard or one of 999,999
    // bytes or more is refused with "Too many or no data in clipboard".
    void PasteFromClipboard();

    std::unique_ptr<KvButton> cancel, paste, help;
    KvString* edited;  // the caller's
};
