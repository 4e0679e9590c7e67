/*
 * Builds and runs the dialog that picks what a copied gene list contains. One index identifies a
 * box in the text table, in the preferences array cc2ccb and in FillChoices. The constructor loads
 * the boxes, clicks flip them and re-decide whether Copy is available, and choosecopyformatdialog
 * saves them once the dialog has closed and hands them on only after a confirmed copy.
 */
#include "engine/app/copy_to_clipboard.h"

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/cluster_gene_list.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

struct boxtext {
    const char* label;
    const char* hint;
    bool initial;  // the preferences' default
};
// The row order is part of the stored format: moving or inserting a row would attach saved states,
// and the fixed numbers in FillChoices, to different boxes.
constexpr boxtext boxtexts[Copy2Clipboard::boxcount] = {
    {"Use header row", "This option will add an header row to the table", true},
    {"Cluster ID", "Copy Cluster ID / Name", true},
    {"Gene Name", "Copy Gene Name", true},
    {"Description", "Copy Gene Description", true},
    {"Closest Cluster", "Copy Closest Cluster ID", true},
    {"In Value", "Copy In Value", true},
    {"Out Value", "Copy Out Value", true},
    {"Fit Value", "Copy Fit Value", true},
    {"Coloring Scheme", "Copy Coloring Scheme", false},
    {"Gene used data", "Copy gene used data", false},
    {"Gene raw data", "Copy gene raw data", false},
};

}  // namespace

Copy2Clipboard::Copy2Clipboard(const char* title_, int32_t width, int32_t height)
    : KvDialog(title_, width, height, nullptr) {
    const int32_t w = width, h = height;
    const ZMPreferences* p = currentpreferences();
    // The first six boxes fill the left column and the rest start again at the top of the right
    // one: at width 300, box 7 lands at x = 150, y = 25 + 20 * 1 = 45.
    for (int32_t i = 0; i < boxcount; ++i) {
        const int32_t x = i < 6 ? 15 : w / 2;
        const int32_t y = 25 + 20 * (i < 6 ? i : i - 6);
        const bool checked = p ? p->cc2ccb[i] != 0 : boxtexts[i].initial;
        boxes[i] = std::make_unique<KvCheckBox>(x, y, 16, 16, checked, boxtexts[i].hint, boxtexts[i].label);
    }
    help = newbutton(10, h - 24, 40, "Show Help", " Help");
    copy = newbutton(w - 60, h - 24, 50, "Copy cluster to clipboard", "Copy");
    cancel = newbutton(w - 120, h - 24, 50, "Cancel", "Cancel");
    boxes[8]->enabled = genelistservices.schemeactive() ? 1 : 0;
    updatecopybutton();
    hintbuttons = {help.get(), copy.get(), cancel.get()};
    for (const auto& b : boxes) hintboxes.push_back(b.get());
}

Copy2Clipboard::~Copy2Clipboard() = default;

bool Copy2Clipboard::Checked(int32_t i) const { return i >= 0 && i < boxcount && boxes[i]->checked; }

// Has to run after every change of a box, because KeyDown tests the style set here before it lets
// Enter confirm.
void Copy2Clipboard::updatecopybutton() {
    bool any = false;
    for (int32_t i = 1; i < boxcount; ++i) any = any || boxes[i]->checked;
    copy->style = any ? kvbuttonnormal : kvbuttondisabled;
}

void Copy2Clipboard::StoreChoices() {
    ZMPreferences* p = currentpreferences();
    if (!p) return;
    for (int32_t i = 0; i < boxcount; ++i) p->cc2ccb[i] = boxes[i]->checked ? 1 : 0;
}

void Copy2Clipboard::FillChoices(genecopychoices* c) const {
    c->header = Checked(0);
    c->clusterid = Checked(1);
    c->genename = Checked(2);
    c->description = Checked(3);
    c->closest = Checked(4);
    c->invalue = Checked(5);
    c->outvalue = Checked(6);
    c->fit = Checked(7);
    c->colorscheme = Checked(8);
    c->useddata = Checked(9);
    c->rawdata = Checked(10);
}

void Copy2Clipboard::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(10, 5, "Specify format to use", true);
    help->Draw();
    copy->Draw();
    cancel->Draw();
    for (auto& b : boxes) b->Draw();
    EndDraw();
    Repaint();
}

void Copy2Clipboard::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13 && copy->style != kvbuttondisabled) Close(1);
}

void Copy2Clipboard::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (KvButton* b = Pressed({help.get(), copy.get(), cancel.get()}, x, y)) {
        if (b == help.get())
            hostcb.showhelp(helptopic);
        else
            Close(b == copy.get() ? 1 : 0);
        return;
    }
    for (auto& b : boxes) {
        // One click changes at most one box, so the search stops there; Copy is redrawn because
        // its style may just have changed.
        if (!b->Click(x, y)) continue;
        b->Draw();
        updatecopybutton();
        copy->Draw();
        break;
    }
    EndDraw();
    Repaint();
}

bool choosecopyformatdialog(genecopychoices* choices) {
    Copy2Clipboard dialog("Specify format", 300, 175);
    const int32_t answer = dialog.Show();
    // The boxes belong to the dialog object, so they can still be read after Show returns. On any
    // answer but 1 the caller's choices stay untouched.
    dialog.StoreChoices();
    if (answer != 1) return false;
    if (choices) dialog.FillChoices(choices);
    return true;
}
