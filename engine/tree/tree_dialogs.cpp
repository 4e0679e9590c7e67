/*
 * Runs two dialogs of the experiment tree, one asking for a distance measure and one writing the
 * tree's panes into a bitmap. Both keep their state in check boxes: a click or key changes the
 * boxes, then DrawContents paints the whole dialog from them. Closing with 1 means accepted, with
 * 0 cancelled. The export draws with the tree window's own panes and window number, so it ends by
 * laying that window out again.
 */
#include "engine/tree/tree_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/graphics/scroll_view.h"
#include "engine/tree/exptree_window.h"

// The press loop draws on the device current at the press, so the dialog's
// window is selected first.
bool pressed(GADialogWindow& d, KvButton& b, int32_t x, int32_t y) {
    d.BeginDraw();
    const bool hit = b.Click(x, y);
    if (hit) b.Draw();
    d.EndDraw();
    if (hit) d.Repaint();
    return hit;
}

// ---- ChooseTreeParam ----------------------------------------------------------------

ChooseTreeParam::ChooseTreeParam(const char* title, int32_t width, int32_t height, ExpTreeWindow* t)
    : KvDialog(title, width, height, nullptr), tree(t) {
    compute = newbutton(width - 80, height - 24, 70, "Compute the tree (Return)", "Compute", kvbuttonemphasised);
    cancel = newbutton(width - 160, height - 24, 70, "Close the dialog (ESC)", "Cancel");
    const char* labels[3] = {"Euclidean distance", "Pearson coefficient", "Correlation coefficient"};
    const char* hints[3] = {"Euclidean", "Pearson coefficient", "Correlation coefficient"};
    for (int i = 0; i < 3; ++i) {
        // Without a tree, or with a measure outside 0 to 2, no box starts checked and
        // SelectedMeasure gives -1.
        boxes[i] = std::make_unique<KvCheckBox>(10, 4 + 24 * i, 12, 12, t && t->distancemeasure == i, hints[i],
                                                labels[i]);
        boxes[i]->round = 1;
    }
    // These are raw pointers; the unique_ptr members keep ownership, so a button or box replaced
    // later must be replaced here as well.
    hintbuttons = {compute.get(), cancel.get()};
    for (const auto& b : boxes) hintboxes.push_back(b.get());
}

ChooseTreeParam::~ChooseTreeParam() = default;

int32_t ChooseTreeParam::SelectedMeasure() const {
    for (int i = 0; i < 3; ++i)
        if (boxes[i]->checked) return i;
    return -1;
}

void ChooseTreeParam::DrawContents() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    compute->Draw();
    cancel->Draw();
    for (auto& b : boxes) b->Draw();
    EndDraw();
    Repaint();
}

void ChooseTreeParam::FormCreate() { DrawContents(); }

void ChooseTreeParam::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    if (pressed(*this, *compute, x, y)) return Close(1);
    if (pressed(*this, *cancel, x, y)) return Close(0);
    for (int i = 0; i < 3; ++i)
        if (boxes[i]->Click(x, y)) {
            // Exactly the clicked box ends up checked, whatever Click did to its mark, so a click
            // on the checked box cannot clear it.
            for (int j = 0; j < 3; ++j) boxes[j]->checked = j == i;
            DrawContents();
            return;
        }
}

void ChooseTreeParam::KeyDown(uint8_t key, uint8_t modifiers, int32_t, int32_t) {
    if (key == 13) return Close(1);
    if (key != 9) return;
    const int32_t at = SelectedMeasure();
    if (at < 0) return;
    // Adding 2 modulo 3 is one step back without a negative remainder: 0 goes to 2, and 2 goes to
    // 1.
    const int32_t next = (modifiers & (2 | 4 | 8 | 16)) ? (at + 2) % 3 : (at + 1) % 3;
    for (int j = 0; j < 3; ++j) boxes[j]->checked = j == next;
    DrawContents();
}

// ---- ChoosePublishTree --------------------------------------------------------------

ChoosePublishTree::ChoosePublishTree(const char* title, int32_t width, int32_t height, ExpTreeWindow* t)
    : KvDialog(title, width, height, nullptr), tree(t) {
    save = newbutton(width - 60, height - 24, 50, "Generate the bitmap", "Save");
    cancel = newbutton(width - 120, height - 24, 50, "Close the dialog (ESC)", "Cancel");
    const char* labels[3] = {"Include tree section", "Include heat map section", "Include experiment name section"};
    ZMPreferences* prefs = currentpreferences();
    const bool on[3] = {!prefs || prefs->ccmtreecb != 0, !prefs || prefs->ccmheatcb != 0,
                        !prefs || prefs->ccmnamecb != 0};
    for (int i = 0; i < 3; ++i) boxes[i] = std::make_unique<KvCheckBox>(15, 6 + 24 * i, 12, 12, on[i], labels[i], labels[i]);
    hintbuttons = {save.get()};
}

ChoosePublishTree::~ChoosePublishTree() = default;

void ChoosePublishTree::SavePreferences() {
    if (ZMPreferences* prefs = currentpreferences()) {
        prefs->ccmtreecb = boxes[0]->checked;
        prefs->ccmheatcb = boxes[1]->checked;
        prefs->ccmnamecb = boxes[2]->checked;
    }
}

// Sections are stacked, so their heights add up, while the width comes from the name pane even
// when its section is unchecked. Pane heights of 400, 600 and 150 with the heat map unchecked give
// 550.
void ChoosePublishTree::BitmapSize(int32_t* w, int32_t* h) const {
    *w = tree->namepane->hbar->total;
    int32_t sum = 0;
    if (boxes[0]->checked) sum += tree->treepane->vbar->total;
    if (boxes[1]->checked) sum += tree->heatpane->vbar->total;
    if (boxes[2]->checked) sum += tree->namepane->vbar->total;
    *h = sum;
}

void ChoosePublishTree::DrawContents() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    for (auto& b : boxes) b->Draw();
    const bool any = boxes[0]->checked || boxes[1]->checked || boxes[2]->checked;
    // KeyDown reads this style to decide whether Return may export, so DrawContents must run after
    // every change of a box.
    save->style = any ? kvbuttonnormal : kvbuttondisabled;
    save->Draw();
    cancel->Draw();
    int32_t w = 0, h = 0;
    BitmapSize(&w, &h);
    char text[64];
    hostcb.fontstyle(1);
    std::snprintf(text, sizeof text, "Bitmap width %d", w);
    grsetcolor(w > 2999 ? 255 : 0);
    grouttext(15, 85, text);
    std::snprintf(text, sizeof text, "Bitmap height %d", h + (boxes[0]->checked ? 3 : 0));
    grsetcolor(h > 11999 ? 255 : 0);
    grouttext(15, 103, text);
    hostcb.fontstyle(0);
    EndDraw();
    Repaint();
}

void ChoosePublishTree::FormCreate() { DrawContents(); }

bool ChoosePublishTree::Export() {
    int32_t w = 0, h = 0;
    BitmapSize(&w, &h);
    // Sizes up to 2999 by 11999 pass without a question. Declining leaves before anything is
    // allocated or drawn.
    if (w > 2999 || h > 11999) {
        if (!askyesno(-1, "Bitmap size exceeds maximum bounds,\ncliping will occur.\nContinue anyway ?")) return false;
        w = std::min(w, 3000);
        h = std::min(h, 12000);
    }
    txtprintf(0x1007F00, "Preparing tree. [%d,%d]\n", w, h);
    const int32_t win = tree->windownumber;
    hostcb.GrOffScreenAlloc(win, w + 50, h + 50);
    grselectdevice(static_cast<uint8_t>(win));
    grenv.pencolor = grnocolor;
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(0, 0, w + 50, h + 50);
    int32_t top = 0;
    int32_t cl = 0, ct = 0, cr = 0, cb = 0;
    hostcb.getgrclipping(&cl, &ct, &cr, &cb);
    auto section = [&](KvView& pane, int32_t sectionheight) {
        // The clip never reaches below h, so a clamped bitmap cuts the last sections. A tree
        // section of 5003 and a heat map of 9000 with h at 12000 clip the heat map to 5003 up to
        // 12000.
        hostcb.setgrclipping(0, top, w, std::min(top + sectionheight, h));
        pane.DrawContent(0, top, w, sectionheight, 0, 0, false);
        top += sectionheight;
    };
    if (boxes[0]->checked) section(*tree->treepane, tree->treepane->vbar->total + 3);
    if (boxes[1]->checked) section(*tree->heatpane, tree->heatpane->vbar->total);
    if (boxes[2]->checked) section(*tree->namepane, tree->namepane->vbar->total);
    hostcb.setgrclipping(cl, ct, cr, cb);
    hostcb.savegrwinarea(win, 0, 0, w, h);
    hostcb.GrOffScreenFree(win);
    // The panes were just drawn at export positions and sizes; a final resize to the current size,
    // with redraw on, brings the window's normal display back.
    tree->Resize(tree->width, tree->height, false, true);
    return true;
}

void ChoosePublishTree::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    if (pressed(*this, *save, x, y)) {
        // A declined size question keeps the dialog open, so sections can be unchecked and the
        // export tried again.
        if (Export()) Close(1);
        return;
    }
    if (pressed(*this, *cancel, x, y)) return Close(0);
    for (auto& b : boxes)
        if (b->Click(x, y)) {
            // Stored at the click, so the choice is kept even when the dialog is then cancelled.
            SavePreferences();
            DrawContents();
            return;
        }
}

void ChoosePublishTree::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13 && save->style != kvbuttondisabled && Export()) Close(1);
}

