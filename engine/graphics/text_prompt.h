// KvGetText: a small dialog window that asks for one line of text.
//
// Layout (client pixels, width W and height H of the dialog): an optional
// label at (10, 8), the edit field right of it (x = label width + 20, y = 5,
// W - label width - 30 wide, 20 high, placed on the first drawing), and two
// 50 x 16 buttons in the bottom right corner: Save at (W - 60, H - 24) and
// Cancel at (W - 120, H - 24).  Enter or Save close with 1 when `Validate`
// agrees; Cancel closes with 0 (Escape ends the dialog through the host
// with 0).  The owner shows it and, on 1, reads `Text()`.
//
// Subclasses (the text-and-colour prompt) refuse unacceptable texts in
// `Validate` and paint more in `DrawContents`.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"

class KvGetText : public KvDialog {
public:
    // label and initialtext may be null.  An initial text is put into the
    // field and selected.
    KvGetText(const char* title, int32_t width, int32_t height, const char* label, const char* initialtext);
    ~KvGetText() override;

    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    // 10 is ignored; Enter closes with 1 when Validate agrees; other keys go
    // to the field.
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    // Save (validate, close 1), Cancel (close 0) or the field.
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // May the dialog close with the field's text?  `flag` is passed on to
    // subclasses (true when the user asked to accept).  Base: true.
    virtual bool Validate(bool flag);
    // Paints the whole client area (inside the caller's drawing bracket).
    virtual void DrawContents();

    const char* Text() const { return field->text; }

    // ---- state ------------------------------------------------------------------------
    std::unique_ptr<KvButton> save;
    std::unique_ptr<KvButton> cancel;
    std::string label;        // empty for none
    std::string initialtext;  // empty for none
    int32_t labelwidth = -1;  // measured by the first drawing
    std::unique_ptr<KvEditFieldJust> field;
};
