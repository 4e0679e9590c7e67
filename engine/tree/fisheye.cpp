/*
 * Shows the clustering tree as a round diagram, with leaves on the outer circle and merges moving
 * towards the centre, inside a dialog that has sliders, check boxes and buttons. The view keeps
 * one record per tree node, and the record's index is the node's slot. Marking a subtree or
 * showing all sets which records are visible, the layout step turns these and the control values
 * into coordinates, and both drawing and hit testing read those coordinates. So a change of root,
 * slider or check box must be followed by a new layout before the redraw. After a root change the
 * selection is set again too, because that refreshes the button states.
 */
#include "engine/tree/fisheye.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/scroll_bar.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/tree_dialogs.h"

namespace {
constexpr float twopi = 6.28318f;
}

// The records borrow the tree's node pointers and copy its counts, so the tree must not be rebuilt
// or cleared while this view is in use. The last slot is taken as the root because internal nodes
// are stored in creation order and the final merge comes last.
FishEyeView::FishEyeView(int32_t x, int32_t y, int32_t w, int32_t h, FishEyeWin* d) : KvView(x, y, w, h), dialog(d) {
    ExpTreeWindow& t = *d->tree;
    nodecount = t.nodecount;
    leafcount = t.measurecount;
    records.resize(size_t(nodecount));
    for (int32_t i = 0; i < nodecount; ++i) records[size_t(i)].node = t.nodes[size_t(i)].get();
    root = nodecount - 1;
    // Provisional size; Layout replaces it once there are visible leaves.
    SetContentSize(500, 500);
}

// Walks down with its own stack instead of recursion, so a long chain of merges does not deepen
// the call stack. It only sets marks and does not clear any; a caller that wants just this subtree
// must reset the records first. A child's `position` is used as its slot.
void FishEyeView::MarkSubtree(int32_t slot) {
    std::vector<int32_t> stack{slot};
    while (!stack.empty()) {
        const int32_t s = stack.back();
        stack.pop_back();
        if (s < 0 || s >= nodecount) continue;
        records[size_t(s)].visible = 1;
        const ExpTreeNode* n = records[size_t(s)].node;
        for (const ExpTreeNode* c : n->children)
            if (c) stack.push_back(c->position);
    }
}

// Restricts the diagram to the subtree of the selected node. With no valid selection nothing
// changes. Coordinates are stale until Layout runs.
void FishEyeView::SetAsRoot() {
    if (selected < 0 || selected >= nodecount) return;
    root = selected;
    for (auto& r : records) r.visible = 0;
    MarkSubtree(selected);
}

void FishEyeView::ShowAll() {
    for (auto& r : records) r.visible = 1;
    root = nodecount - 1;
}

// Reads the controls, sizes the content, places the leaves on the circle, then the internal nodes
// from their children, and last the labels. Each stage uses results of the one before, so the
// order matters.
void FishEyeView::Layout() {
    FishEyeWin& d = *dialog;
    // The slider holds degrees and the records hold radians: 90 becomes about 1.57.
    startangle = d.sliders[0]->value / 360.0f * twopi;
    radius = d.sliders[1]->value;
    shownames = d.names->checked;
    showclasses = d.classes->checked;
    namewidth = static_cast<int32_t>(d.sliders[2]->value);
    classwidth = static_cast<int32_t>(d.sliders[3]->value);
    d.sliders[2]->enabled = shownames;
    d.sliders[3]->enabled = showclasses;
    visibleleaves = 0;
    for (int32_t i = 0; i < leafcount && i < nodecount; ++i) visibleleaves += records[size_t(i)].visible;
    const int32_t v = visibleleaves;
    // With no visible leaf there is nothing to place, and the previous size and coordinates stay
    // as they were.
    if (v == 0) return;
    const bool labels = shownames || showclasses;
    const int32_t lw = (shownames ? namewidth : 0) + (showclasses ? classwidth : 0);
    if (labels) {
        // Each side needs the radius, two leader pieces of 30 pixels, the label box and a 10 pixel
        // margin: radius 200 with both label widths at 50 gives 400 + 140 + 200 = 740. The height
        // allows 18 pixels per row for half of the leaves, since the labels are split over two
        // sides: 80 leaves need 18 * 41 = 738, more than 3 * 200.
        contentwidth = static_cast<int32_t>(2 * radius + 140 + 2 * lw);
        contentheight = static_cast<int32_t>(std::max(3 * radius, 18.0f * (v / 2 + 1)));
    } else {
        contentwidth = contentheight = static_cast<int32_t>(2 * radius + 20);
    }
    SetContentSize(contentwidth, contentheight);
    cx = contentwidth >> 1;
    cy = contentheight >> 1;
    int32_t k = 0;
    for (int32_t i = 0; i < nodecount; ++i) {
        record& r = records[size_t(i)];
        // Cleared for hidden nodes as well, so that no position from an earlier layout counts as
        // placed.
        r.placed = 0;
        if (i >= leafcount || !r.visible) continue;
        // `k` counts visible leaves only, so a subtree spreads over the full circle. With four
        // leaves and start angle 0 the angles are 0, 1.57, 3.14 and 4.71. They rise in slot order
        // without being wrapped at a full turn, which the averaging of child angles below depends
        // on.
        r.angle = static_cast<float>(k++) * twopi / static_cast<float>(v) + startangle;
        r.radius = radius;
        r.x = cx + std::cos(r.angle) * radius;
        r.y = cy + std::sin(r.angle) * radius;
        r.placed = 1;
    }
    float maxh = 0;
    for (const auto& r : records)
        if (r.visible) maxh = std::max(maxh, r.node->height);
    // Happens when only leaves of height 0 are visible; avoids dividing by zero below.
    if (maxh == 0) maxh = 1;
    // A node can be placed only after both of its children. Children normally have lower slots, so
    // one pass does it; further passes cover any other order, and the limit ends the loop if a
    // child never gets placed.
    for (int pass = 0; pass < 1000; ++pass) {
        bool unplaced = false;
        for (int32_t i = leafcount; i < nodecount; ++i) {
            record& r = records[size_t(i)];
            if (r.placed || !r.visible) continue;
            const ExpTreeNode* n = r.node;
            if (!n->children[0] || !n->children[1]) continue;
            const record& a = records[size_t(n->children[0]->position)];
            const record& b = records[size_t(n->children[1]->position)];
            if (!a.placed || !b.placed) {
                unplaced = true;
                continue;
            }
            // The mean lies between the two children because the angles are not wrapped; wrapped
            // values such as 6.2 and 0.1 would average to the opposite side of the circle.
            r.angle = (a.angle + b.angle) * 0.5f;
            // The tallest visible node lands in the centre and lower ones further out: with radius
            // 200 and a greatest height of 2, a node of height 0.5 sits at 150.
            r.radius = (maxh - n->height) * radius / maxh;
            r.x = cx + std::cos(r.angle) * r.radius;
            r.y = cy + std::sin(r.angle) * r.radius;
            r.placed = 1;
        }
        if (!unplaced) break;
    }
    if (!labels) return;
    // Labels: left-side leaves from the lowest upwards, right-side ones from
    // the highest downwards, evenly spaced over the content height.
    for (int side = 0; side < 2; ++side) {
        std::vector<int32_t> leaves;
        for (int32_t i = 0; i < leafcount; ++i) {
            record& r = records[size_t(i)];
            if (!r.visible) continue;
            r.leftside = std::cos(r.angle) < 0;
            if ((side == 0) == (r.leftside != 0)) leaves.push_back(i);
        }
        const int32_t n = static_cast<int32_t>(leaves.size());
        if (n == 0) continue;
        // Example: height 600 and four leaves on a side give a step of 150, so the rows are 525,
        // 375, 225, 75 on the left and 75, 225, 375, 525 on the right.
        const float step = static_cast<float>(contentheight) / n;
        size_t first = 0;
        for (size_t j = 1; j < leaves.size(); ++j) {
            const float sj = std::sin(records[size_t(leaves[j])].angle), sf = std::sin(records[size_t(leaves[first])].angle);
            // Screen y grows downwards, so the largest sine is the lowest leaf. Starting there on
            // the left, and at the highest on the right, matches the direction in which the angles
            // rise, which keeps the leader lines in the order of their leaves.
            if (side == 0 ? sj > sf : sj < sf) first = j;
        }
        float y0 = side == 0 ? static_cast<float>(static_cast<int32_t>(contentheight - step * 0.5f))
                             : static_cast<float>(static_cast<int32_t>(step * 0.5f));
        for (int32_t j = 0; j < n; ++j) {
            // The walk wraps round because a side's list can begin in the middle: with start angle
            // 0 the first right-hand leaf is at the height of the centre, while the highest one
            // comes late in the list.
            record& r = records[size_t(leaves[(first + size_t(j)) % leaves.size()])];
            r.labely = static_cast<int32_t>(y0);
            r.labelx = side == 0 ? r.x - 30 : r.x + 30;
            // The step is cut to whole pixels, so rounding can only pull the rows together and
            // does not push the last one out of the content.
            y0 += side == 0 ? -static_cast<float>(static_cast<int32_t>(step)) : static_cast<float>(static_cast<int32_t>(step));
        }
    }
}

// Paints from back to front: centre mark, branches, labels, node dots, then the selection frame
// and its text. `ox` and `oy` turn content coordinates into window coordinates; with zero origin
// and offsets the same code renders the whole diagram into a bitmap.
void FishEyeView::DrawContent(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t hoffset, int32_t voffset, bool) {
    const int32_t ox = x0 - hoffset, oy = y0 - voffset;
    // A grey disc in the centre marks that only a part of the tree is shown.
    if (root != nodecount - 1) {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, 0xB0B0B0);
        grcircle(cx + ox, cy + oy, 12);
    }
    for (int32_t i = leafcount; i < nodecount; ++i) {
        const record& r = records[size_t(i)];
        if (!r.visible || !r.placed) continue;
        grsetcolor(r.node->colour);
        for (const ExpTreeNode* c : r.node->children) {
            if (!c) continue;
            const record& k = records[size_t(c->position)];
            // A branch runs radially from the child to the parent's radius, still at the child's
            // angle, and then follows an arc at that radius to the parent's angle.
            const float px = cx + std::cos(k.angle) * r.radius, py = cy + std::sin(k.angle) * r.radius;
            grline(ox + int32_t(k.x), oy + int32_t(k.y), ox + int32_t(px), oy + int32_t(py));
            const float step = k.angle < r.angle ? 0.1f : -0.1f;
            float a = k.angle;
            float lx = px, ly = py;
            // The arc is made of chords of 0.1 radian. From 0 to 0.25 it draws to 0.1 and 0.2, and
            // the line after the loop closes the rest, so the arc ends exactly at the parent.
            while ((step > 0 && a + step < r.angle) || (step < 0 && a + step > r.angle)) {
                a += step;
                const float nx = cx + std::cos(a) * r.radius, ny = cy + std::sin(a) * r.radius;
                grline(ox + int32_t(lx), oy + int32_t(ly), ox + int32_t(nx), oy + int32_t(ny));
                lx = nx;
                ly = ny;
            }
            grline(ox + int32_t(lx), oy + int32_t(ly), ox + int32_t(cx + std::cos(r.angle) * r.radius),
                   oy + int32_t(cy + std::sin(r.angle) * r.radius));
        }
    }
    const int32_t lw = (shownames ? namewidth : 0) + (showclasses ? classwidth : 0);
    if (shownames || showclasses) {
        int32_t cl = 0, ct = 0, cr = 0, cb = 0;
        // Remembered because each label narrows the clipping to its own column and must put this
        // one back.
        hostcb.getgrclipping(&cl, &ct, &cr, &cb);
        for (int32_t i = 0; i < leafcount; ++i) {
            const record& r = records[size_t(i)];
            if (!r.visible) continue;
            const int32_t ax = ox + int32_t(r.labelx), ay = oy + r.labely;
            grsetcolor(0xB0B0B0);
            grline(ox + int32_t(r.x), oy + int32_t(r.y), ax, ay);
            const int32_t out = r.leftside ? ax - 30 : ax + 30;
            grline(ax, ay, out, ay);
            // Rows that do not fit fully into the pane's height get no box or text, though their
            // leader lines are already drawn.
            if (ay - 7 < y0 || ay + 7 > y0 + h) continue;
            // On the left side the box extends away from the circle, so its left edge is a full
            // label width beyond the leader's end.
            const int32_t left = r.leftside ? out - lw : out;
            grsetcolor(0);
            grsetfill(grfillsolid, r.node->colour);
            grrectangle(left, ay - 7, left + lw, ay + 7);
            int32_t part = left;
            auto label = [&](const std::optional<std::string>& text, int32_t pw) {
                if (text) {
                    hostcb.setgrclipping(std::max(cl, part), ct, std::min(cr, part + pw - 1), cb);
                    grhalotext(part + 2, ay - 4, text->c_str(), true);
                    hostcb.setgrclipping(cl, ct, cr, cb);
                }
                // Advances even when the text is absent, so the name column stays aligned across
                // rows.
                part += pw;
            };
            if (showclasses) label(r.node->classname, classwidth);
            if (shownames) label(r.node->name, namewidth);
        }
    }
    grsetcolor(0xFFFFFF);
    for (const auto& r : records) {
        if (!r.visible || !r.placed) continue;
        grsetfill(grfillsolid, r.node->colour);
        grcircle(ox + int32_t(r.x), oy + int32_t(r.y), 5);
    }
    (void)w;
    if (selected >= 0 && selected < nodecount) {
        const record& r = records[size_t(selected)];
        grsetcolor(255);
        grsetfill(grfillhollow, 0);
        grrectangle(ox + int32_t(r.x) - 6, oy + int32_t(r.y) - 6, ox + int32_t(r.x) + 6, oy + int32_t(r.y) + 6);
        char text[128];
        const ExpTreeNode& n = *r.node;
        const uint8_t m = dialog->tree->distancemeasure;
        // The part of the height that the node adds above `childheight()`. For the two correlation
        // measures the distance is one minus the coefficient, so 1 - d turns it back: 0.2 is shown
        // as 0.80.
        const double d = n.height - n.childheight();
        if (!n.isleaf() && m == 0)
            std::snprintf(text, sizeof text, "Node %d / %d Similarity %.2f (EUC)", selected + 1, nodecount, d);
        else if (!n.isleaf() && (m == 1 || m == 2))
            std::snprintf(text, sizeof text, "Node %d / %d Similarity %.2f (%s)", selected + 1, nodecount, 1 - d,
                          m == 1 ? "PEA" : "COR");
        else
            std::snprintf(text, sizeof text, "Node %d / %d", selected + 1, visibleleaves);
        grsetcolor(0);
        // Placed relative to the pane, not the content, so it stays at the bottom while scrolling.
        grouttext(3, y0 + h - 17, text);
    }
}

// Takes window coordinates and applies the same shift as DrawContent, so the two must change
// together. The target is a square reaching 6 pixels each way, the size of the selection frame.
// Where nodes overlap the lowest slot wins, so a leaf comes before an internal node; -1 means no
// hit.
int32_t FishEyeView::NodeAt(int32_t px, int32_t py) const {
    const int32_t ox = x - HOffset(), oy = y - VOffset();
    for (int32_t i = 0; i < nodecount; ++i) {
        const record& r = records[size_t(i)];
        if (r.visible && r.placed && std::abs(ox + int32_t(r.x) - px) <= 6 && std::abs(oy + int32_t(r.y) - py) <= 6)
            return i;
    }
    return -1;
}

// ---- dialog -------------------------------------------------------------------------

FishEyeWin::FishEyeWin(const char* title, int32_t width, int32_t height, ExpTreeWindow* t, int32_t sel, int32_t rt)
    : KvDialog(title, width, height, nullptr), tree(t) {
    ZMPreferences* prefs = currentpreferences();
    close = newbutton(width - 70, height - 24, 50, "Close the dialog", "Close");
    help = newbutton(10, height - 23, 50, "Help on this window", "Help");
    setroot = newbutton(65, height - 23, 80, "Set as root\n(Double click)", "Set as root", kvbuttondisabled);
    showall = newbutton(150, height - 23, 80, "Show all experiments\n(A shortcut)", "Show All", kvbuttondisabled);
    publish = newbutton(235, height - 23, 80, "Save diagram as bitmap", "Publish");
    // Without preferences the defaults apply; stored values are clamped below to each slider's
    // range.
    const float values[4] = {prefs ? float(prefs->fishslideglobalangle) : 0.0f,
                             prefs ? float(prefs->fishslideglobdistance) : 200.0f,
                             prefs ? float(prefs->fishslidesizename) : 50.0f,
                             prefs ? float(prefs->fishslidesizeclass) : 50.0f};
    sliders[0] = std::make_unique<KvSlider>(60, 4, 110, 16, 0, 360, std::clamp(values[0], 0.0f, 360.0f), "Choose diagram angle");
    sliders[0]->SetUnit(" ");
    sliders[1] = std::make_unique<KvSlider>(60, 28, 110, 16, 50, 1000, std::clamp(values[1], 50.0f, 1000.0f),
                                            "Choose diagram radius");
    sliders[2] = std::make_unique<KvSlider>(440, 4, 110, 16, 20, 200, std::clamp(values[2], 20.0f, 200.0f),
                                            "Choose experiment name size");
    sliders[3] = std::make_unique<KvSlider>(440, 28, 110, 16, 20, 200, std::clamp(values[3], 20.0f, 200.0f),
                                            "Choose experiment class size");
    for (int i = 1; i < 4; ++i) {
        sliders[i]->integerdisplay = 1;
        sliders[i]->SetUnit("pxls");
    }
    names = std::make_unique<KvCheckBox>(250, 4, 12, 12, !prefs || prefs->fishshownamecb,
                                         "This option will \nshow/hide experiment names", "Show experiment names");
    classes = std::make_unique<KvCheckBox>(250, 28, 12, 12, !prefs || prefs->fishshowclasscb,
                                           "This option will \nshow/hide class names", "Show class names");
    SetCanResize(true);
    SetMinSize(400, 200);
    view = std::make_unique<FishEyeView>(0, 52, std::max(width - 16, 1), std::max(height - 100, 1), this);
    hintbuttons = {close.get(), publish.get(), setroot.get(), showall.get()};
    hintboxes = {names.get(), classes.get()};
    for (auto& s : sliders) {
        hintsliders.push_back(s.get());
        forwardsliders.push_back(s.get());
    }
    forwardparts = {view.get()};
    // SetAsRoot works on the selection, so the requested root is selected for a moment; the real
    // selection is set at the end. Layout needs the sliders and check boxes to exist, and
    // SetSelected needs the final root to set the buttons.
    if (rt >= 0 && rt < view->nodecount) {
        view->selected = rt;
        view->SetAsRoot();
    }
    view->Layout();
    SetSelected(sel >= 0 && sel < view->nodecount ? sel : -1);
}

FishEyeWin::~FishEyeWin() {
    if (ZMPreferences* prefs = currentpreferences()) {
        // Despite their names these two fields receive the client width and height, not a
        // position.
        prefs->fishwinx = clientwidth;
        prefs->fishwiny = clientheight;
    }
}

// The one place that sets the state of the two root buttons, so it must be called after a root
// change even if the selection is the same. "Set as root" is enabled only for an internal node
// that is not already the root; -1 clears the selection and disables it.
void FishEyeWin::SetSelected(int32_t node) {
    view->selected = node;
    setroot->style = node >= view->leafcount && node < view->nodecount && node != view->root ? kvbuttonnormal
                                                                                              : kvbuttondisabled;
    showall->style = view->root != view->nodecount - 1 ? kvbuttonnormal : kvbuttondisabled;
}

void FishEyeWin::SavePreferences() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    // Fractions of the slider values are dropped: 87.6 is stored as 87.
    prefs->fishslideglobalangle = static_cast<int32_t>(sliders[0]->value);
    prefs->fishslideglobdistance = static_cast<int32_t>(sliders[1]->value);
    prefs->fishslidesizename = static_cast<int32_t>(sliders[2]->value);
    prefs->fishslidesizeclass = static_cast<int32_t>(sliders[3]->value);
    prefs->fishshownamecb = names->checked;
    prefs->fishshowclasscb = classes->checked;
}

void FishEyeWin::DrawDialog() {
    grgradientpanel(0, 0, clientwidth, 52);
    grgradientpanel(0, clientheight - 32, clientwidth, clientheight);
    for (KvButton* b : {close.get(), help.get(), setroot.get(), showall.get(), publish.get()}) b->Draw();
    for (auto& s : sliders) s->Draw();
    names->Draw();
    classes->Draw();
    hostcb.fontstyle(1);
    grsetcolor(0);
    grouttext(sliders[0]->x - 50, sliders[0]->y + 2, "Angle");
    grouttext(sliders[1]->x - 50, sliders[1]->y + 2, "Radius");
    grouttext(sliders[2]->x - 40, sliders[2]->y + 2, "Width");
    grouttext(sliders[3]->x - 40, sliders[3]->y + 2, "Width");
    hostcb.fontstyle(0);
    view->Draw(false);
}

// Repeats the positions used in the constructor, so both must be changed together. The view keeps
// a size of at least 1 in a very small window. Its bottom is at 52 + h - 100 = h - 48, which
// leaves 16 pixels above the lower band.
void FishEyeWin::Resize(int32_t w, int32_t h, uint8_t) {
    view->SetBounds(0, 52, std::max(w - 16, 1), std::max(h - 100, 1));
    close->SetBounds(w - 70, h - 24, 50, 16);
    help->SetBounds(10, h - 23, 50, 16);
    setroot->SetBounds(65, h - 23, 80, 16);
    showall->SetBounds(150, h - 23, 80, 16);
    publish->SetBounds(235, h - 23, 80, 16);
    Redraw();
}

bool FishEyeWin::CanAutoClose() {
    SavePreferences();
    return true;
}

void FishEyeWin::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    if (key == 13) {
        SavePreferences();
        Close(1);
    } else if ((key == 'A' || key == 'a') && showall->style != kvbuttondisabled) {
        view->ShowAll();
        view->Layout();
        SetSelected(view->selected);
        Redraw();
    }
}

void FishEyeWin::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    if (pressed(*this, *help, x, y)) return hostcb.showhelp("Interface/InterExpFishEye.htm");
    if (pressed(*this, *close, x, y)) {
        SavePreferences();
        return Close(1);
    }
    BeginDraw();
    // The view sees the click before the remaining controls; if it reports the click as handled, a
    // repaint is enough and no node is tested.
    const bool scrolled = view->MouseDown(x, y);
    EndDraw();
    if (scrolled) return Repaint();
    if (pressed(*this, *setroot, x, y)) {
        view->SetAsRoot();
        view->Layout();
        SetSelected(view->selected);
        return Redraw();
    }
    if (pressed(*this, *showall, x, y)) {
        view->ShowAll();
        view->Layout();
        SetSelected(view->selected);
        return Redraw();
    }
    if (pressed(*this, *publish, x, y)) {
        // The host receives the full content size and can change `w` and `h`. When it returns
        // false, nothing has been allocated yet. From the allocation on, every path must reach the
        // matching free.
        int32_t w = view->contentwidth - 1, h = view->contentheight - 1;
        if (!hostcb.getsavegrwinareadata(1, view->contentwidth, 1, view->contentheight, &w, &h, nullptr)) return;
        hostcb.GrOffScreenAlloc(windownumber, w + 31, h + 31);
        grselectdevice(0);
        view->DrawContent(0, 0, w + 1, h + 1, 0, 0, false);
        hostcb.savegrwinarea(windownumber, 0, 0, w + 1, h + 1);
        hostcb.GrOffScreenFree(windownumber);
        return Redraw();
    }
    for (KvCheckBox* b : {names.get(), classes.get()})
        if (b->Click(x, y)) {
            view->Layout();
            return Redraw();
        }
    for (int i = 0; i < 4; ++i) {
        KvSlider& s = *sliders[i];
        if (!s.HitValueBox(x, y)) continue;
        char prompt[128], value[256];
        const int32_t lo = int32_t(s.minimum), hi = int32_t(s.maximum);
        std::snprintf(prompt, sizeof prompt, i == 0 ? "Choose a value between %d and %d degrees."
                                                    : "Choose a value between %d and %d pixels.", lo, hi);
        std::snprintf(value, sizeof value, "%d", int32_t(s.value));
        // `value` goes in with the current setting and comes back with the entry.
        if (!hostcb.gettext(prompt, value)) return;
        char* end = nullptr;
        const long v = std::strtol(value, &end, 10);
        // Input without a leading number or outside the range is refused rather than clamped; text
        // after the number is ignored, so "90x" counts as 90.
        if (end == value || v < lo || v > hi) return showmsg(-1, "Value must be between %d and %d.", lo, hi);
        s.value = float(v);
        view->Layout();
        return Redraw();
    }
    if (x < clientwidth - 16 && y >= view->y && y < view->y + view->height) {
        const int32_t hit = view->NodeAt(x, y);
        const int64_t now = treeticks();
        if (hit >= 0 && hit == view->selected) {
            // A second click on the selected node within 30 ticks, half a second, makes it the
            // root. The first click has already set the button's state through SetSelected, so the
            // check here also keeps leaves and the current root out.
            if (now - lastclick < 30 && setroot->style != kvbuttondisabled) {
                view->SetAsRoot();
                view->Layout();
                SetSelected(view->selected);
                Redraw();
            }
        } else {
            // A click on empty space arrives here with -1 and clears the selection.
            SetSelected(hit);
            Redraw();
        }
        lastclick = now;
    }
}

void FishEyeWin::SlidersMoved(slidermove what, KvSlider&) {
    view->Layout();
    // While dragging only the diagram is redrawn; for other moves the whole dialog is, including
    // the width sliders that Layout enables or disables.
    if (what == slidermove::drag) view->Draw(true);
    else DrawDialog();
}

void FishEyeWin::PartDropped(KvDialogPart&) {
    view->Layout();
    DrawDialog();
}
