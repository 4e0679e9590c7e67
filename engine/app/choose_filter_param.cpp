/*
 * Edits four thresholds as text and hands them back as floats, keeping the Apply button in step
 * with what the text says. An accepted key goes to the fields, then Validate rereads all four
 * texts, recolours them and sets the button's state. After construction only readresults changes
 * the results, so a cancelled dialog still holds the initial values there. The dialog manages the
 * focus itself, and setfocus leaves one field focused.
 */
#include "engine/app/choose_filter_param.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr uint32_t errorcolour = 0x0000FF;
constexpr uint32_t bold = 1;
constexpr const char* labels[4] = {"Threshold maximum", "Threshold minimum", "Min fold change", "Min absolute change"};

// Text without a number gives 0, so an emptied field passes the sign checks but counts as a change
// if it opened with another value.
float readnumber(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// The keys that edit a number: home, end, backspace, the arrows, ',' '-'
// '.', the digits and delete.
bool editkey(uint8_t key) {
    return key == 1 || key == 4 || key == 8 || (key >= 28 && key <= 31) || (key >= 44 && key <= 46) ||
           (key >= '0' && key <= '9') || key == 127;
}

}  // namespace

ChooseFilterParam::ChooseFilterParam(const char* title_, int32_t width, int32_t height, void* view_,
                                     const float initial_[4], int32_t focus)
    : KvDialog(title_, width, height, nullptr), view(view_) {
    const int32_t w = width, h = height;
    apply = newbutton(w - 80, h - 24, 70, "Apply changes (Return)", "Apply", kvbuttondisabled);
    cancel = newbutton(w - 160, h - 24, 70, "Close and discard (ESC)", "Cancel");
    help = newbutton(10, h - 24, 40, "Show help", "Help");
    // The index is used directly by setfocus, so -1 or any other value out of range must become 0
    // here.
    if (focus < 0 || focus >= fieldcount) focus = 0;
    char text[64];
    for (int32_t i = 0; i < fieldcount; ++i) {
        initial[i] = initial_ ? initial_[i] : 0.0f;
        fields[i] = std::make_unique<KvEditFieldJust>(150, 3 + 22 * i, 100, 20, "Type a value");
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(initial[i]));
        fields[i]->SetText(text);
        fields[i]->focusmanaged = 1;
        // Read back from the text because the text is rounded: 1.234 shows as "1.23", and
        // comparing with 1.234 would count an untouched field as changed.
        shown[i] = readnumber(fields[i]->text);
        forwardfields.push_back(fields[i].get());
        results[i] = initial[i];
    }
    setfocus(focus);
    hintbuttons = {apply.get(), cancel.get()};
}

ChooseFilterParam::~ChooseFilterParam() = default;

float ChooseFilterParam::FieldValue(int32_t i) const { return readnumber(fields[i]->text); }

int32_t ChooseFilterParam::Focus() const {
    for (int32_t i = 0; i < fieldcount; ++i)
        if (fields[i]->focused) return i;
    return 0;
}

void ChooseFilterParam::setfocus(int32_t f) {
    for (int32_t i = 0; i < fieldcount; ++i) fields[i]->focused = i == f ? 1 : 0;
    fields[f]->SelectAll();
}

void ChooseFilterParam::Validate() {
    float v[4];
    int32_t changed = 0;
    for (int32_t i = 0; i < fieldcount; ++i) {
        fields[i]->textcolour = 0x000000;
        v[i] = FieldValue(i);
        // Counted against the opening values, not the last edit: changing 2.00 to 3 and back to 2
        // disables Apply again.
        if (v[i] != shown[i]) ++changed;
    }
    bool error = false;
    auto mark = [&](int32_t i) {
        fields[i]->textcolour = errorcolour;
        error = true;
    };
    // Equal limits are an error too. The negated form also catches a NaN, for which a plain >=
    // would be false.
    if (!(v[1] < v[0])) mark(1);
    if (v[2] < 0.0f) mark(2);
    if (v[3] < 0.0f) mark(3);
    // Only the state is set here; the caller has to draw the button and the recoloured fields.
    apply->style = changed > 0 && !error ? kvbuttonnormal : kvbuttondisabled;
}

void ChooseFilterParam::readresults() {
    for (int32_t i = 0; i < fieldcount; ++i) results[i] = FieldValue(i);
}

void ChooseFilterParam::drawfields() {
    for (auto& f : fields) f->Draw();
}

void ChooseFilterParam::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    apply->Draw();
    cancel->Draw();
    help->Draw();
    drawfields();
    hostcb.fontstyle(bold);
    grsetcolor(0x000000);
    for (int32_t i = 0; i < fieldcount; ++i) grouttext(10, 5 + 22 * i, labels[i]);
    hostcb.fontstyle(0);
    EndDraw();
    Repaint();
}

void ChooseFilterParam::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 13) {
        // Enter does not go through the button, so the disabled state must be checked here or
        // invalid numbers would be accepted.
        if (apply->style == kvbuttondisabled) return;
        readresults();
        Close(1);
        return;
    }
    if (key == 9) {
        const int32_t f = Focus();
        // Adding the count before subtracting keeps the remainder from going negative: from field
        // 0 backwards, (0 + 4 - 1) % 4 gives 3.
        setfocus(modifiers ? (f + fieldcount - 1) % fieldcount : (f + 1) % fieldcount);
        BeginDraw();
        drawfields();
        EndDraw();
        Repaint();
        return;
    }
    if (!editkey(key)) return;
    BeginDraw();
    bool handled = false;
    // The call stands before the "or", so a field that handled the key does not stop the later
    // ones from being asked.
    for (auto& f : fields) handled = f->KeyDown(key, modifiers, x, y) || handled;
    if (handled) {
        Validate();
        drawfields();
        apply->Draw();
    }
    EndDraw();
    if (handled) Repaint();
}

void ChooseFilterParam::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*apply, x, y)) {
        readresults();
        Close(1);
        return;
    }
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    bool changed = false;
    // A click that moves the focus ends there: `changed` stops both loops, so the second one
    // passes the click to an active field only when this one found nothing.
    for (int32_t i = 0; i < fieldcount && !changed; ++i) {
        if (!fields[i]->HitWithoutFocus(x, y)) continue;
        setfocus(i);
        drawfields();
        changed = true;
    }
    for (int32_t i = 0; i < fieldcount && !changed; ++i) {
        if (!fields[i]->IsActive() || !fields[i]->MouseDown(x, y)) continue;
        fields[i]->Draw();
        changed = true;
    }
    EndDraw();
    if (changed) Repaint();
}
