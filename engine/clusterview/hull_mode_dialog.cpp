/*
 * Adds one check box to the axis dialog and leaves the list, its buttons and its layout to
 * ChooseAxis. A click is offered to the box first and passed to the base only when it misses;
 * either change feeds the state of the Apply button. runhullmodedialog fills the dialog, shows it
 * and copies the choices back.
 */
#include "engine/clusterview/hull_mode_dialog.h"

ChooseHullMode::ChooseHullMode(const char* title, int32_t width, int32_t height, int32_t tables, int32_t items,
                               int32_t initialx, int32_t initialy, int32_t initialz, bool edges)
    : ChooseAxis(title, width, height, tables, items, initialx, initialy, initialz), initialedges(edges ? 1 : 0) {
    edgesbox = std::make_unique<KvCheckBox>(10, height - 26, 16, 16, edges, "Show / hide hull edges",
                                            "Show / hide hull edges");
}

ChooseHullMode::~ChooseHullMode() = default;

void ChooseHullMode::Resize(int32_t width, int32_t height, uint8_t flag) {
    edgesbox->x = 10;
    edgesbox->y = height - 25 + 1;
    ChooseAxis::Resize(width, height, flag);
}

void ChooseHullMode::MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    BeginDraw();
    if (edgesbox->Click(x, y)) {
        UpdateApplyButton();
        DrawContents();
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
    ChooseAxis::MouseDown(x, y, button, modifiers);
}

bool ChooseHullMode::UpdateApplyButton() {
    // True means nothing changed. The base judges the list first, and its verdict stands unless
    // the box differs from its initial state; ticking the box twice therefore brings the base's
    // answer back.
    const bool unchanged = ChooseAxis::UpdateApplyButton();
    if (edgesbox && edgesbox->checked != initialedges) {
        apply->style = kvbuttonnormal;
        return false;
    }
    return unchanged;
}

void ChooseHullMode::DrawContents() {
    ChooseAxis::DrawContents();
    edgesbox->Draw();
}

bool runhullmodedialog(int32_t* translucent, int32_t* edges) {
    static const char* const items[4] = {"Non-translucent", "Translucent", "Light Translucent",
                                         "Very Light Translucent"};
    ChooseHullMode d("Hull opacity", 300, 150, 1, 4, *translucent, 0, 0, *edges != 0);
    for (int32_t i = 0; i < 4; ++i) d.SetItemName(i, items[i]);
    d.SetTableTitle(0, "Mode");
    d.SetPrompt("Select Hull Opacity");
    // Any result but 1 leaves both of the caller's values untouched.
    if (d.Show() != 1) return false;
    *edges = d.edgesbox->checked ? 1 : 0;
    *translucent = d.tables[0]->GetSelectedRow();
    return true;
}
