#include "engine/graphics/text_prompt.h"

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

KvGetText::KvGetText(const char* title_, int32_t width, int32_t height, const char* label_,
                     const char* initialtext_)
    : GADialogWindow(title_, width, height, nullptr),
      save(std::make_unique<KvButton>(width - 60, height - 24, 50, 16, kvbuttonnormal, "Save Image", "  Save")),
      cancel(std::make_unique<KvButton>(width - 120, height - 24, 50, 16, kvbuttonnormal, "Cancel", "Cancel")),
      label(label_ ? label_ : ""),
      initialtext(initialtext_ ? initialtext_ : ""),
      field(std::make_unique<KvEditFieldJust>(10, 10, width, 20, "Type a string")) {
    if (initialtext_) {
        field->SetText(initialtext_);
        field->SelectAll();
    }
}

KvGetText::~KvGetText() = default;

bool KvGetText::Validate(bool) { return true; }

void KvGetText::DrawContents() {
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
    grouttext(11, 8, label.c_str());
    save->Draw();
    cancel->Draw();
    field->Draw();
}

void KvGetText::FormCreate() {
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void KvGetText::SpendTime() {
    BeginDraw();
    const bool drew = field->SpendTime();
    EndDraw();
    if (drew) Repaint();
}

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

const char* KvGetText::MouseHint(int32_t x, int32_t y) {
    if (const char* h = save->HintAt(x, y)) return h;
    return cancel->HintAt(x, y);
}

void KvGetText::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (save->Click(x, y)) {
        save->Draw();
        EndDraw();
        Repaint();
        if (Validate(true)) Close(1);
        return;
    }
    if (cancel->Click(x, y)) {
        cancel->Draw();
        EndDraw();
        Repaint();
        Close(0);
        return;
    }
    const bool hit = field->MouseDown(x, y);
    if (hit) field->Draw();
    EndDraw();
    if (hit) Repaint();
}

int32_t KvGetText::MouseOk4Drag(int32_t x, int32_t y, uint8_t) { return field->MouseOk4Drag(x, y) ? 1 : 0; }

void KvGetText::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    BeginDraw();
    const bool handled = field->MouseDrag(x0, y0, x, y);
    if (handled) field->Draw();
    EndDraw();
    if (handled) Repaint();
}

void KvGetText::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    BeginDraw();
    const bool handled = field->MouseDrop(x0, y0, x, y);
    if (handled) field->Draw();
    EndDraw();
    if (handled) Repaint();
}

void KvGetText::MouseWheel(int32_t, int32_t, int32_t) {}
