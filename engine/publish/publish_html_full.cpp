/*
 * Builds and runs a modal options form whose state lives in its controls and is copied to the
 * preferences on the way out. The constructor fills the controls from the preferences, hands the
 * two size fields to an editfieldgroup and validates once. A key that a field takes leads to
 * Validate, which sets the style of the Save and Preview buttons. Clicks are offered to the
 * buttons, then the check boxes, then the fields, and the first taker ends the search. The group
 * holds plain pointers, so the dialog must keep the fields alive while it is used.
 */
#include "engine/publish/publish_html_full.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/app/chip_application.h"
#include "engine/app/preference_boxes.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/chipindi_hooks.h"

// ---- editfieldgroup ----------------------------------------------------------------

void editfieldgroup::add(KvEditFieldJust* field) {
    field->focusmanaged = 1;
    // The order of adding fixes the index that Number, SetFocus and Tab work with; the field stays
    // owned by the caller.
    fields.push_back(field);
}

// Also gives 0 when no field has the focus or the group is empty, so 0 alone does not prove that
// field 0 is focused.
int32_t editfieldgroup::Focus() const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->focused) return int32_t(i);
    return 0;
}

// Rewrites the flag of every field, which keeps at most one focused; an index outside the list
// leaves none focused.
void editfieldgroup::SetFocus(int32_t f) {
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->focused = int32_t(i) == f ? 1 : 0;
}

void editfieldgroup::Tab(uint8_t modifiers) {
    const int32_t n = int32_t(fields.size());
    // An empty group would make the remainder below divide by zero.
    if (n == 0) return;
    const int32_t f = Focus();
    // Adding n before taking 1 away keeps the operand of % from going negative: with two fields,
    // stepping back from 0 gives (0 + 2 - 1) % 2 = 1.
    SetFocus(modifiers ? (f + n - 1) % n : (f + 1) % n);
}

void editfieldgroup::Draw() {
    for (KvEditFieldJust* f : fields) f->Draw();
}

bool editfieldgroup::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    bool taken = false;
    // The call stands left of the ||, so each field is offered the key even after an earlier one
    // has taken it.
    for (KvEditFieldJust* f : fields) taken = f->KeyDown(key, modifiers, x, y) || taken;
    return taken;
}

bool editfieldgroup::MouseDown(int32_t x, int32_t y) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i]->HitWithoutFocus(x, y)) continue;
        SetFocus(int32_t(i));
        // All fields are redrawn, because the one that has just lost the focus changes too.
        Draw();
        return true;
    }
    // Reached only when no unfocused field was hit, so the click can only concern the field that
    // is already active.
    for (KvEditFieldJust* f : fields) {
        if (!f->IsActive() || !f->MouseDown(x, y)) continue;
        f->Draw();
        return true;
    }
    return false;
}

// Accepts the text only if from_chars consumes all of it: "300" and "-5" pass, while "", "12a", "
// 300" and a number too large for 32 bits fail. On failure *value is left untouched; the index is
// not checked.
bool editfieldgroup::Number(int32_t i, int32_t* value) const {
    const char* text = fields[size_t(i)]->text;
    const char* end = text + std::strlen(text);
    int32_t v = 0;
    const auto r = std::from_chars(text, end, v);
    if (text == end || r.ec != std::errc() || r.ptr != end) return false;
    *value = v;
    return true;
}

// ---- PublishHTMLFull --------------------------------------------------------------------

namespace {

constexpr uint32_t grey = 0xB0B0B0;
constexpr const char* qualitylabels[3] = {"Low", "Medium", "High"};
constexpr int32_t qualityx[3] = {150, 230, 330};

}  // namespace

PublishHTMLFull::PublishHTMLFull(const char* title_, int32_t width, int32_t height, PublishHTMLclusters* owner)
    : KvDialog(title_, width, height, nullptr), publisher(owner) {
    const int32_t w = width, h = height;
    help = newbutton(10, h - 24, 50, "Help", "Help");
    cancel = newbutton(w - 200, h - 24, 50, "Close the dialog (ESC)", "Cancel");
    preview = newbutton(w - 120, h - 24, 50, "Preview html", "Preview");
    save = newbutton(w - 60, h - 24, 50, "Generate the html", "Save");
    const ZMPreferences* prefs = currentpreferences();
    pictures = std::make_unique<KvCheckBox>(15, 10, 16, 16, prefs ? prefs->sfhtmlincludepict != 0 : true,
                                            "Include / Do not include pictures\nin the website", "Include Pictures");
    sizex = std::make_unique<KvEditFieldJust>(120, 35, 50, 20, "Type a value");
    sizey = std::make_unique<KvEditFieldJust>(300, 35, 50, 20, "Type a value");
    char text[32];
    std::snprintf(text, sizeof text, "%d", prefs ? prefs->sfhtmlsizex : 800);
    sizex->SetText(text);
    std::snprintf(text, sizeof text, "%d", prefs ? prefs->sfhtmlsizey : 400);
    sizey->SetText(text);
    // Without preferences the form starts at 800 x 400, High, with the boxes checked. A stored
    // quality outside 0 to 2 matches no i and leaves all three boxes unchecked.
    const int32_t stored = prefs ? prefs->sfhtmlquality : 2;
    for (int32_t i = 0; i < 3; ++i) {
        quality[i] = std::make_unique<KvCheckBox>(qualityx[i], 65, 16, 16, stored == i, qualitylabels[i],
                                                  qualitylabels[i]);
        quality[i]->round = 1;
    }
    indexpictures = std::make_unique<KvCheckBox>(15, 100, 16, 16, prefs ? prefs->sfhtmlincludepictindex != 0 : true,
                                                 "Include / Do not include pictures\nin the main page",
                                                 "Include index Pictures");
    view3d = std::make_unique<KvCheckBox>(15, 133, 16, 16, prefs ? prefs->sfhtmlinclude3dview != 0 : true,
                                          "Include / Do not include current 3D view\nin the website",
                                          "Include current 3D view");
    notes = std::make_unique<KvCheckBox>(15, 165, 16, 16, prefs ? prefs->sfhtmlincludenotes != 0 : true,
                                         "Include / Do not include project notes\nin the website",
                                         "Include project notes");
    // Needs the size fields and quality boxes to exist already, as it writes to each of them.
    enablepicturecontrols();
    // Notes of fewer than two characters count as none, so the box is cleared and cannot be used.
    if (chipviewhooks.notestext().size() < 2) {
        notes->checked = 0;
        notes->enabled = 0;
    }
    // sizex must be added first: FieldValue and Validate take index 0 as the width and index 1 as
    // the height.
    edits.add(sizex.get());
    edits.add(sizey.get());
    edits.SetFocus(0);
    forwardfields.assign(edits.fields.begin(), edits.fields.end());
    // Comes after both the buttons and the group are set up, since it reads the fields through the
    // group and sets the button styles.
    Validate();
    hintbuttons = {help.get(), cancel.get(), preview.get(), save.get()};
    hintboxes = {pictures.get(), indexpictures.get(), view3d.get(), notes.get()};
    for (const auto& q : quality) hintboxes.push_back(q.get());
}

PublishHTMLFull::~PublishHTMLFull() = default;

// Follows the mark of the pictures box, so it has to run again after each change of that mark; the
// index pictures box does not depend on it.
void PublishHTMLFull::enablepicturecontrols() {
    const uint8_t on = pictures->checked ? 1 : 0;
    sizex->enabled = sizey->enabled = on;
    for (auto& q : quality) q->enabled = on;
}

int32_t PublishHTMLFull::FieldValue(int32_t i) const {
    int32_t v = 0;
    return edits.Number(i, &v) ? v : 0;
}

int32_t PublishHTMLFull::Quality() const {
    for (int32_t i = 0; i < 3; ++i)
        if (quality[i]->checked) return i;
    return 0;
}

void PublishHTMLFull::Validate() {
    int32_t x = 0, y = 0;
    // The && chain tests a number only after it has been read. Both limits are inside the range:
    // 200 and 1200 pass, 199 and 1201 do not. Only the styles change here; drawing the buttons is
    // left to the caller.
    const bool ok = edits.Number(0, &x) && edits.Number(1, &y) && x >= 200 && x <= 1200 && y >= 200 && y <= 1200;
    save->style = preview->style = ok ? kvbuttonnormal : kvbuttondisabled;
}

void PublishHTMLFull::StorePreferences() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    // Unreadable text would be stored as 0, because FieldValue turns it into that.
    prefs->sfhtmlsizex = FieldValue(0);
    prefs->sfhtmlsizey = FieldValue(1);
    // With no box checked the loop ends without a write and the stored quality keeps its old
    // value, whereas Quality would answer 0.
    for (int32_t i = 2; i >= 0; --i) {
        if (quality[i]->checked) {
            prefs->sfhtmlquality = i;
            break;
        }
    }
    storeboxes(*prefs, {{&ZMPreferences::sfhtmlincludepict, pictures.get()},
                        {&ZMPreferences::sfhtmlincludepictindex, indexpictures.get()},
                        {&ZMPreferences::sfhtmlinclude3dview, view3d.get()},
                        {&ZMPreferences::sfhtmlincludenotes, notes.get()}});
}

void PublishHTMLFull::DrawContents() {
    // The panel and the white frames are painted first, since they would cover the labels and
    // controls drawn after them.
    grgradientpanel(0, 0, clientwidth, clientheight);
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(5, 5, 395, 90);
    grrectangle(5, 95, 395, 122);
    grrectangle(5, 128, 395, 155);
    grrectangle(5, 160, 395, 187);
    grsetcolor(pictures->checked ? 0x000000 : grey);
    grouttext(40, sizex->y + 3, "Picture size x");
    grouttext(210, sizey->y + 3, "Picture size y");
    grouttext(40, 66, "Picture quality");
    for (KvButton* b : {help.get(), cancel.get(), preview.get(), save.get()}) b->Draw();
    for (KvCheckBox* c : {pictures.get(), indexpictures.get(), view3d.get(), notes.get()}) c->Draw();
    for (auto& q : quality) q->Draw();
    edits.Draw();
}

void PublishHTMLFull::DrawDialog() { DrawContents(); }

void PublishHTMLFull::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // Carriage return is dropped before the drawing bracket opens, so it neither reaches a field
    // nor changes the form.
    if (key == 13) return;
    BeginDraw();
    if (key == 9) {
        edits.Tab(modifiers);
        edits.Draw();
    } else {
        if (edits.KeyDown(key, modifiers, x, y)) {
            // Validates before the two buttons are drawn below, so that they appear in the style
            // that fits the new text.
            Validate();
            edits.Draw();
        }
        save->Draw();
        preview->Draw();
    }
    EndDraw();
    Repaint();
}

void PublishHTMLFull::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*save, x, y)) {
        // The choice and the preferences are set before Close, so both are in place when the
        // dialog ends with its result.
        SetSaveChoice();
        StorePreferences();
        Close(2);
        return;
    }
    if (Pressed(*preview, x, y)) {
        SetPreviewChoice();
        StorePreferences();
        Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    if (Pressed(*help, x, y)) {
        hostcb.showhelp(helptopic);
        return;
    }
    bool redraw = false;
    if (pictures->Click(x, y)) {
        // Runs after Click, so it sees the new mark and switches the size fields and quality boxes
        // to match.
        enablepicturecontrols();
        redraw = true;
    } else if (indexpictures->Click(x, y) || view3d->Click(x, y) || notes->Click(x, y)) {
        redraw = true;
    } else {
        for (int32_t i = 0; i < 3 && !redraw; ++i) {
            if (!quality[i]->Click(x, y)) continue;
            // Sets all three marks whatever Click did to the one hit, which makes the boxes act as
            // radio buttons: clicking the checked one leaves it checked.
            for (int32_t k = 0; k < 3; ++k) quality[k]->checked = k == i ? 1 : 0;
            redraw = true;
        }
    }
    // A changed box repaints the whole form, as the pictures box also alters label colours and
    // other controls. Otherwise the fields get the click, and their answer decides whether to
    // repaint.
    if (redraw) DrawContents();
    else redraw = edits.MouseDown(x, y);
    EndDraw();
    if (redraw) Repaint();
}
