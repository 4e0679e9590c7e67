/*
 * Asks for a cluster count and a noise choice before a run; chooseparametersdialog hands them out
 * only when the dialog ended with 1. The field's text is the one source of the count: Number
 * parses it, UpdateState derives the states of Run and the arrows from it, and the arrows rewrite
 * it. Code that changes the text must call UpdateState and then redraw those buttons, because
 * Enter looks at Run's state and not at the number.
 */
#include "engine/app/choose_parameters.h"

#include <cstdio>
#include <cstdlib>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/run_settings.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

constexpr int32_t fewest = 2, most = 128;
constexpr uint32_t arrowcolour = 0x000000;

// The number the dialog offers: the run's (the loaders take it from the
// preferences, a parameter file may set another), else the preference.
int32_t offeredclusters() {
    // The limits are cast to unsigned to match the run's count. A count of 0 or above 128 falls
    // through to the preference.
    if (runsettings.nbrclusters >= static_cast<uint32_t>(fewest) && runsettings.nbrclusters <= static_cast<uint32_t>(most))
        return static_cast<int32_t>(runsettings.nbrclusters);
    const ZMPreferences* p = currentpreferences();
    // The preference is not range checked: a value outside 2 to 128 is offered as it stands, with
    // Run disabled until it is edited.
    return p ? p->prclnbrofkmeans : 5;
}

}  // namespace

ChooseParameters::ChooseParameters(const char* title_, int32_t width, int32_t height, chipinstance* inst_,
                                   const char* helppage_, bool noiseenabled_, bool noiseshown)
    : KvDialog(title_, width, height, helppage_), inst(inst_), noiseenabled(noiseenabled_) {
    const int32_t w = width, h = height;
    run = newbutton(w - 60, h - 24, 50, "Run the algorithm", "    Run");
    cancel = newbutton(w - 120, h - 24, 50, "Do not run the algorithm (ESC)", " Cancel");
    help = newbutton(10, h - 24, 40, "Show Help", " Help");
    left = std::make_unique<KvButtonArrow>(70, 64, 20, 16, kvbuttonnormal, "Reduce the number of clusters",
                                           KvButtonArrow::pointleft, arrowcolour);
    right = std::make_unique<KvButtonArrow>(150, 64, 20, 16, kvbuttonnormal, "Increase the number of clusters",
                                            KvButtonArrow::pointright, arrowcolour);
    field = std::make_unique<KvEditField>(100, 60, 40, 20, "Type in the number of clusters");
    char text[16];
    std::snprintf(text, sizeof text, "%d", offeredclusters());
    field->SetText(text);
    field->SelectAll();
    // The box starts from the global noise mode but never writes it; the choice leaves through
    // chooseparametersdialog.
    noise = std::make_unique<KvCheckBox>(15, 84, 16, 16, gmixnoisemode != 0,
                                         "When checked enable the noise detector of Zelmarinth gaussian algorithm",
                                         "Use Noise Detection");
    noise->visible = noiseshown ? 1 : 0;
    noise->enabled = noiseenabled ? 1 : 0;
    UpdateState();
}

ChooseParameters::~ChooseParameters() = default;

int32_t ChooseParameters::Number() const {
    // Leading digits count, so "12abc" reads as 12. Cutting off above 100000 keeps the narrowing
    // from wrapping, even when strtol saturates on a huge input. Values from 129 to 100000 are
    // kept, so the left arrow can still step down from them.
    const long n = std::strtol(field->text, nullptr, 10);
    return n < 0 || n > 100000 ? 0 : static_cast<int32_t>(n);
}

void ChooseParameters::UpdateState() {
    const int32_t n = Number();
    const bool text = field->text[0] != '\0';
    // For 1, only the right arrow is enabled and leads to 2. For 128, Run and the left arrow are
    // enabled. For 200, only the left arrow is, and it leads to 199.
    run->style = n >= fewest && n <= most ? kvbuttonnormal : kvbuttondisabled;
    left->style = text && n >= fewest + 1 ? kvbuttonnormal : kvbuttondisabled;
    right->style = text && n >= 1 && n < most ? kvbuttonnormal : kvbuttondisabled;
}

void ChooseParameters::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    UpdateState();
    char text[64];
    // This line is drawn only here, so it keeps the number offered at opening while the field is
    // edited.
    std::snprintf(text, sizeof text, "The current number of clusters is %d", offeredclusters());
    grhalotext(10, 15, text, true);
    grhalotext(10, 35, "Use the buttons to edit number of clusters.", true);
    for (KvButton* b : {run.get(), cancel.get(), help.get(), static_cast<KvButton*>(left.get()),
                        static_cast<KvButton*>(right.get())})
        b->Draw();
    field->Draw();
    noise->Draw();
    EndDraw();
    Repaint();
}

void ChooseParameters::SpendTime() {
    BeginDraw();
    const bool drew = field->SpendTime();
    EndDraw();
    // Repaints only when the field reports that it drew something.
    if (drew) Repaint();
}

void ChooseParameters::confirm() {
    // There is no range check here: the gate is Run's state, which UpdateState enables only for 2
    // to 128. Without a preferences record nothing is stored, yet the dialog still closes with 1.
    if (ZMPreferences* p = currentpreferences()) p->prclnbrofkmeans = Number();
    Close(1);
}

void ChooseParameters::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // Enter is consumed even while Run is disabled, so it does not reach the field.
    if (key == 13) {
        if (run->style != kvbuttondisabled) confirm();
        return;
    }
    BeginDraw();
    const bool handled = field->KeyDown(key, modifiers, x, y);
    if (handled) {
        field->Draw();
        // Must come before the three draws below, which would otherwise show the states of the old
        // text.
        UpdateState();
        run->Draw();
        left->Draw();
        right->Draw();
    }
    EndDraw();
    if (handled) Repaint();
}

const char* ChooseParameters::MouseHint(int32_t x, int32_t y) {
    if (const char* hint = noise->HintAt(x, y)) return hint;
    for (const KvButton* b : {static_cast<const KvButton*>(run.get()), static_cast<const KvButton*>(cancel.get()),
                              static_cast<const KvButton*>(left.get()), static_cast<const KvButton*>(right.get()),
                              static_cast<const KvButton*>(help.get())})
        if (const char* hint = b->HintAt(x, y)) return hint;
    return field->HintAt(x, y);
}

// Draws directly, so it must be called between BeginDraw and EndDraw, as MouseDown does.
void ChooseParameters::setnumber(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    field->SetText(text);
    field->SelectAll();
    field->Draw();
    UpdateState();
    run->Draw();
    left->Draw();
    right->Draw();
}

void ChooseParameters::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (noise->Click(x, y)) {
        noise->Draw();
    } else if (Pressed(*help, x, y)) {
        hostcb.showhelp(helppage ? helppage : "");
        return;
    } else if (Pressed(*run, x, y)) {
        confirm();
        return;
    } else if (Pressed(*cancel, x, y)) {
        Close(0);
        return;
    } else if (field->MouseDown(x, y)) {
        field->Draw();
    } else if (left->Click(x, y)) {
        const int32_t n = Number();
        // Tests the limit again before stepping: 3 becomes 2, and UpdateState then disables the
        // left arrow.
        if (n > fewest) setnumber(n - 1);
        left->Draw();
    } else if (right->Click(x, y)) {
        const int32_t n = Number();
        if (n < most) setnumber(n + 1);
        right->Draw();
    } else {
        EndDraw();
        return;
    }
    EndDraw();
    Repaint();
}

bool chooseparametersdialog(chipinstance* inst, int32_t width, int32_t height, const char* helppage,
                            uint8_t noiseavailable, uint8_t rows, std::string* clusters, uint8_t* noise) {
    ChooseParameters dialog("Clustering parameters", width, height, inst, helppage, noiseavailable != 0, rows != 0);
    if (dialog.Show() != 1) return false;
    // The caller gets the field's text itself, not the parsed number. The dialog is a local
    // object, so its controls can still be read after Show returns.
    if (clusters) *clusters = dialog.field->text;
    // With the box hidden the caller's noise value is left untouched. Both output pointers may be
    // null.
    if (noise && dialog.noise->visible) *noise = dialog.noise->checked ? 1 : 0;
    return true;
}
