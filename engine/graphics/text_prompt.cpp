/*
 * Prompts for one line of text. The constructor builds two buttons and an edit field at a
 * provisional place, and the first drawing measures the label and moves the field beside it. Keys
 * and clicks then go to the field until Enter or a button closes the dialog. The typed text stays
 * in the field, so the owner must read it while this object lives.
 */
#include "engine/graphics/text_prompt.h"

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

KvGetText::KvGetText(const char* title_, int32_t width, int32_t height, const char* label_, const char* initialtext_)
    : KvDialog(title_, width, height, nullptr),
      save(newbutton(width - 60, height - 24, 50, "Save Image", "  Save")),
      cancel(newbutton(width - 120, height - 24, 50, "Cancel", "Cancel")),
      label(label_ ? label_ : ""),
      initialtext(initialtext_ ? initialtext_ : ""),
      field(std::make_unique<KvEditFieldJust>(10, 10, width, 20, "Type a string")) {
    forwardfields = {field.get()};
    if (initialtext_) {
        field->SetText(initialtext_);
        field->SelectAll();
    }
    hintbuttons = {save.get(), cancel.get()};
}

KvGetText::~KvGetText() = default;

bool KvGetText::Validate(bool) { return true; }

void KvGetText::DrawContents() {
    // A negative width means the layout is still to be done, so this runs once. In a client area
    // 300 wide, a label of 50 puts the field at x = 70, 220 wide, ending 10 pixels short of the
    // right edge.
    if (labelwidth < 0) {
        labelwidth = label.empty() ? 0 : hostcb.getstringwidth(grenv.device, label.c_str());
        field->x = labelwidth + 20;
        field->y = 5;
        field->width = clientwidth - labelwidth - 30;
        field->height = 20;
    }
    grgradientpanel(0, 0, clientwidth, clientheight);
    grsetcolor(0x000000);
    grouttext(10, 8, label.c_str());
    // Printing again one pixel to the right makes the label look bold.
    grouttext(11, 8, label.c_str());
    save->Draw();
    cancel->Draw();
    field->Draw();
}

void KvGetText::DrawDialog() { DrawContents(); }

void KvGetText::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 10) return;
    if (key == 13) {
        if (Validate(true)) Close(1);
        return;
    }
    BeginDraw();
    const bool handled = field->KeyDown(key, modifiers, x, y);
    if (handled) field->Draw();
    save->Draw();
    EndDraw();
    if (handled) Repaint();
}

void KvGetText::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*save, x, y)) {
        if (Validate(true)) Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    const bool hit = field->MouseDown(x, y);
    if (hit) field->Draw();
    EndDraw();
    if (hit) Repaint();
}
