/*
 * Lets the user tick colouring schemes on check boxes that are working copies of the caller's flag
 * bytes. The constructor fills the boxes from the flags, clicks change the boxes alone, and
 * StoreChoices writes all of them back in one pass. OK and Enter store before they close with 1;
 * Cancel passes 0 and stores nothing. Box i and flag i share their index throughout, so the boxes
 * must keep their order.
 */
#include "engine/publish/choose_color_scheme.h"

#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/publish/zm_save_heat_map.h"
#include "engine/stats/color_scheme.h"

// Without flags the scheme count becomes 0, so neither the loop below nor StoreChoices touches the
// null pointer.
ChooseColorScheme::ChooseColorScheme(const char* title_, int32_t width, int32_t height, int32_t schemecount_,
                                     uint8_t* flags_, ZMSaveHeatMap* owner_)
    : KvDialog(title_, width, height, nullptr),
      owner(owner_),
      schemecount(schemecount_ > 0 && flags_ ? schemecount_ : 0),
      flags(flags_) {
    ok = newbutton(width - 60, height - 24, 50, "Ok", "  Ok");
    cancel = newbutton(width - 120, height - 24, 50, "Cancel", "Cancel");
    const ColorScheme* cs = owner ? owner->Schemes() : nullptr;
    for (int32_t i = 0; i < schemecount; ++i) {
        // A count larger than the dataset's number of schemes still gives a box for each flag,
        // with an empty label.
        const char* name = cs && i < cs->curnbrofschemes ? cs->schemes[size_t(i)].name.c_str() : "";
        boxes.push_back(
            std::make_unique<KvCheckBox>(20, 28 + 20 * i, 16, 16, flags[i] != 0, "Use this coloring scheme", name));
    }
    hintbuttons = {ok.get(), cancel.get()};
    // The hint lists hold plain pointers to widgets owned by the dialog. They are taken once all
    // boxes exist, and boxes must not be removed while the lists are in use.
    for (const auto& b : boxes) hintboxes.push_back(b.get());
}

ChooseColorScheme::~ChooseColorScheme() = default;

void ChooseColorScheme::StoreChoices() {
    for (int32_t i = 0; i < schemecount; ++i) flags[i] = boxes[size_t(i)]->checked ? 1 : 0;
}

void ChooseColorScheme::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    ok->Draw();
    cancel->Draw();
    grhalotext(40, 10, "Check the coloring schemes you want to use", false);
    for (auto& b : boxes) b->Draw();
    EndDraw();
}

void ChooseColorScheme::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key != 13) return;
    StoreChoices();
    Close(1);
}

void ChooseColorScheme::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (Pressed(*ok, x, y)) {
        StoreChoices();
        Close(1);
        return;
    }
    if (PressedClose(*cancel, x, y, 0)) return;
    // The first box that takes the click ends the search, so one click changes at most one scheme.
    for (auto& b : boxes) {
        if (!b->Click(x, y)) continue;
        b->Draw();
        break;
    }
    EndDraw();
    Repaint();
}

int32_t ChooseColorScheme::MouseOk4Drag(int32_t, int32_t, uint8_t modifiers) {
    dragstart = modifiers;
    return 0;
}
