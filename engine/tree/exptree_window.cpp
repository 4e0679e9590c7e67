// Graphics window 5: controls, panes, split bars, status line and events.
#include "engine/tree/exptree_window.h"

#include <algorithm>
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
#include "engine/stats/data_preparation.h"
#include "engine/tree/exptree_merge.h"
#include "engine/tree/exptree_panes.h"
#include "engine/tree/fisheye.h"
#include "engine/tree/tree_dialogs.h"
#include "engine/graphics/dialog_toolkit.h"

namespace {

// Text, range and default of one slider. The range also bounds values restored from the
// preferences and values typed by the user.
struct slidertable {
    const char* label;
    const char* hint;
    float minimum, maximum, value;
};
// The row order is the slider index shared by the ts_ constants, the treeslider preferences and
// the position table in PlaceControls, so a row cannot be moved alone. Rows with the same label
// differ in their hint.
constexpr slidertable sliderrows[7] = {
    {"Heat X", "Define heat map cell width in pixels", 1, 100, 24},
    {"Heat Y", "Define heat map cell height in pixels", 1, 50, 12},
    {"Tree H.", "Define tree height in pixels", 50, 800, 200},
    {"Height", "Define the height of the experiment in pixels", 10, 200, 50},
    {"Height", "Define the height of the class in pixels", 10, 200, 100},
    {"Width", "Define the width of the gene name in pixels", 10, 200, 50},
    {"Width", "Define the width of the gene description in pixels", 10, 800, 100},
};
// The four rows of controls in the band above the tree pane (y 0..100):
// the first row keeps clear of the window's top edge, the last ends well
// before the band's lower edge.
constexpr int32_t row(int32_t k) { return 8 + 22 * k; }

// Each row holds the label, then the hint; the check box constructor takes them the other way
// round. The order matches the positions in PlaceControls.
constexpr const char* boxlabels[5][2] = {{"Class Names", "Show / Hide class name"},
                                         {"Experiments", "Show / Hide Experiments"},
                                         {"Show grid", "Show / Hide Heat Map Grid"},
                                         {"Gene Names", "Show / Hide Gene Names"},
                                         {"Gene Descriptions", "Show / Hide Gene Description"}};

}  // namespace

// Gives null when there is no tree holder or when the holder is not an ExpTreeWindow, so callers
// must test the result.
ExpTreeWindow* currentexptree() { return dynamic_cast<ExpTreeWindow*>(chipprepared.exptree.get()); }

// Builds the controls first, then the panes, and calls ApplySettings last, because that sets the
// panes' content sizes and the save button's style and so needs all of them to exist.
ExpTreeWindow::ExpTreeWindow(int32_t window) : ExpTreeHolder(window), windownumber(window) {
    ZMPreferences* prefs = currentpreferences();
    for (int i = 0; i < 7; ++i) {
        const slidertable& r = sliderrows[i];
        float v = r.value;
        // Stored values are forced into the slider's range: a Heat X of 0 becomes 1 and one of 500
        // becomes 100.
        if (prefs) v = std::clamp(static_cast<float>(prefs->treeslider[i]), r.minimum, r.maximum);
        sliders[i] = std::make_unique<KvSlider>(0, 0, 60, 16, r.minimum, r.maximum, v, nullptr);
        sliders[i]->integerdisplay = 1;
        sliders[i]->SetUnit("pxls");
    }
    for (int i = 0; i < 5; ++i) boxes[i] = std::make_unique<KvCheckBox>(0, 0, 12, 12, true, boxlabels[i][1], boxlabels[i][0]);
    if (prefs) {
        boxes[tb_classnames]->checked = prefs->treeshowclassname;
        boxes[tb_experiments]->checked = prefs->treeshowname;
        boxes[tb_grid]->checked = prefs->treeshowgrid;
        boxes[tb_genenames]->checked = prefs->treeshoworfname;
        boxes[tb_genedescs]->checked = prefs->treeshoworfdesc;
        // A stored measure outside 0 to 2 is ignored and the member keeps its initial value.
        if (prefs->treedistancemeasure >= 0 && prefs->treedistancemeasure <= 2)
            distancemeasure = static_cast<uint8_t>(prefs->treedistancemeasure);
    }
    hostcb.getwinhw(windownumber, &width, &height);
    if (prefs) {
        // Pane heights are stored as fractions of the window height, so they scale with the
        // window: 0.25 of 800 pixels gives 200.
        treepaneheight = static_cast<int32_t>(height * prefs->treehorzbar1);
        namepaneheight = static_cast<int32_t>(height * prefs->treehorzbar2);
    }
    treepane = std::make_unique<ExpTreeHeaderView>(0, 100, std::max(width - 16, 1), treepaneheight, this);
    heatpane = std::make_unique<ExpTreeHeatView>(0, treepaneheight + 107, std::max(width - 16, 1), 100, this);
    namepane = std::make_unique<ExpTreeNameView>(0, std::max(height - namepaneheight, 0), std::max(width - 16, 1),
                                                 std::max(namepaneheight - 36, 1), this);
    treepane->SetWScrollBarVisible(false);
    heatpane->SetWScrollBarVisible(false);
    namepane->cornerpanel = 1;
    getall = newbutton(5, row(0) + 1, 80, "Get complete data set", "Get All Data");
    savetree = newbutton(5, row(1) + 1, 80, "Save tree file (zmt extension)", "Save Tree");
    loadtree = newbutton(5, row(2) + 1, 80, "Load tree file (zmt,zmg,zmp extensions)", "Load Tree");
    publish = newbutton(5, 0, 80, "Save tree as bitmap", "Publish Tree");
    fisheye = newbutton(5, row(3) + 1, 80, "View tree as a circular diagram", "Fish Eye");
    if (width > 0 && height > 0) Resize(width, height, false, false);
    PlaceControls();
    ApplySettings();
}

ExpTreeWindow::~ExpTreeWindow() {
    SavePreferences();
    ClearTree();
}

void ExpTreeWindow::SavePreferences() {
    ZMPreferences* prefs = currentpreferences();
    if (!prefs) return;
    prefs->treeshowname = boxes[tb_experiments]->checked;
    prefs->treeshowclassname = boxes[tb_classnames]->checked;
    prefs->treeshowgrid = boxes[tb_grid]->checked;
    prefs->treeshoworfname = boxes[tb_genenames]->checked;
    prefs->treeshoworfdesc = boxes[tb_genedescs]->checked;
    prefs->treedistancemeasure = static_cast<int8_t>(distancemeasure);
    for (int i = 0; i < 7; ++i) prefs->treeslider[i] = static_cast<int32_t>(sliders[i]->value);
    // A window without height has no fractions to store; skipping it avoids a division by zero and
    // keeps the earlier values.
    if (height != 0) {
        prefs->treehorzbar1 = static_cast<float>(treepaneheight) / height;
        prefs->treehorzbar2 = static_cast<float>(namepaneheight) / height;
    }
}

// Copies the sliders and boxes into the plain fields the panes draw from, then derives the enabled
// states and content sizes. Everything is enabled first and then switched off case by case, so the
// order of the tests matters. Node positions are not updated here; callers run LayoutTree after a
// change of leaf width or tree height.
void ExpTreeWindow::ApplySettings() {
    for (auto& s : sliders) s->enabled = 1;
    for (auto& b : boxes) b->enabled = 1;
    namecolwidth = static_cast<int32_t>(sliders[ts_namewidth]->value);
    desccolwidth = static_cast<int32_t>(sliders[ts_descwidth]->value);
    showgenenames = boxes[tb_genenames]->checked;
    showgenedescs = boxes[tb_genedescs]->checked;
    cellheight = static_cast<int32_t>(sliders[ts_heaty]->value);
    // Rows of 10 pixels or less have no room for text. Just the show flags are cleared, not the
    // check marks, so the texts return when the rows grow to 11.
    if (cellheight <= 10) {
        showgenenames = showgenedescs = 0;
        boxes[tb_genenames]->enabled = boxes[tb_genedescs]->enabled = 0;
    }
    sliders[ts_namewidth]->enabled = boxes[tb_genenames]->checked && boxes[tb_genenames]->enabled;
    // Both gene boxes are enabled and disabled together, so the state of the names box serves for
    // the descriptions as well.
    sliders[ts_descwidth]->enabled = boxes[tb_genedescs]->checked && boxes[tb_genenames]->enabled;
    showexperiments = boxes[tb_experiments]->checked;
    showclasses = boxes[tb_classnames]->checked;
    showgrid = boxes[tb_grid]->checked;
    leafwidth = static_cast<int32_t>(sliders[ts_heatx]->value);
    // The same limit as in the name pane, which writes no vertical text in columns of 11 pixels or
    // less. The check marks survive here too.
    if (leafwidth <= 11) {
        showexperiments = showclasses = 0;
        boxes[tb_experiments]->enabled = boxes[tb_classnames]->enabled = 0;
    }
    sliders[ts_expheight]->enabled = showexperiments;
    sliders[ts_classheight]->enabled = showclasses;
    expbandheight = static_cast<int32_t>(sliders[ts_expheight]->value);
    classbandheight = static_cast<int32_t>(sliders[ts_classheight]->value);
    treeheight = sliders[ts_treeh]->value;
    // In cells under 3 pixels the grid lines would hide the colours, so the grid is forced off
    // whatever its box says.
    if (leafwidth < 3 || cellheight < 3) {
        boxes[tb_grid]->enabled = 0;
        showgrid = 0;
    } else {
        boxes[tb_grid]->enabled = 1;
    }
    const int32_t g = showgenenames, d = showgenedescs;
    // The three panes get the same width so that one scroll offset fits them all. Ten leaves of 24
    // pixels with names of 50 and descriptions of 100 give 50 + 20 + 240 + 100 + 20 = 430.
    const int32_t contentwidth = g * namecolwidth + g * d * 20 + measurecount * leafwidth + d * desccolwidth + 20;
    treepane->SetContentSize(contentwidth, static_cast<int32_t>(treeheight));
    heatpane->SetContentSize(contentwidth, genecount * cellheight + 10);
    const int32_t names = showexperiments * expbandheight + showclasses * classbandheight + 30;
    namepane->SetContentSize(contentwidth, names);
    // Names taller than the name pane shows (a first tree, a higher band)
    // would be cut at the pane's edge: the pane grows to hold them, as far
    // as the panes' constraints let it (the heat map, which scrolls, keeps
    // its 50 pixels).  A pane the user made smaller stays so until the
    // names grow again.
    if (names > fittednames && height > 0) {
        fittednames = names;
        // Subtracting 164 leaves the heat map 50 pixels, as Resize takes 114 for the control band
        // and gaps. With height 700 and a tree pane of 200 the room is 336; names of 180 want 180
        // + 36 = 216, so a name pane of 100 grows to 216.
        const int32_t room = height - std::min(treepaneheight, static_cast<int32_t>(treeheight)) - 164;
        const int32_t want = std::min(names + 36, room);
        if (want > namepaneheight) {
            namepaneheight = want;
            Resize(width, height, false, false);
        }
    } else if (names < fittednames) {
        // Following the names down lets a later growth count as new and fit the pane again.
        fittednames = names;
    }
    // Comes after the single rules above because an empty tree overrides them all.
    if (nodecount == 0 || genecount == 0) {
        for (auto& s : sliders) s->enabled = 0;
        for (auto& b : boxes) b->enabled = 0;
    }
    savetree->style = nodecount > 0 && genecount > 0 ? kvbuttonnormal : kvbuttondisabled;
}

// Brings the two stored pane heights within their limits without moving the panes; Resize does
// that. The result is nonzero when a limit applied, even if the heights came out the same, and
// callers just test it against zero.
int32_t ExpTreeWindow::ConstrainPanes() {
    int32_t n = 0;
    if (namepaneheight < 100) namepaneheight = 100, ++n;
    if (treepaneheight > treeheight) treepaneheight = static_cast<int32_t>(treeheight), ++n;
    // The name pane gives way first, down to 100 pixels. With height 600, tree 300 and names 250,
    // 293 is less than 407, so the names shrink to 600 - 300 - 164 = 136.
    if (height - namepaneheight - 57 < treepaneheight + 107) {
        namepaneheight = std::max(height - treepaneheight - 164, 100);
        n += 2;
    }
    if (treepaneheight < 50) treepaneheight = 50, ++n;
    // If the names are already at their minimum, the tree pane yields, even below 50: height 400
    // with names 100 and tree 200 leaves it 150.
    if (height - namepaneheight < treepaneheight + 150) treepaneheight = height - namepaneheight - 150, ++n;
    return n;
}

// Stacks the panes below the 100 pixel control band, with gaps of 7 pixels for the split bars. The
// name pane ends 36 pixels above the window's bottom, where the status line takes the last 20.
// Sizes are kept at 1 or more, so a tiny window never yields a negative extent.
void ExpTreeWindow::Resize(int32_t w, int32_t h, bool fast, bool redraw) {
    width = w;
    height = h;
    ConstrainPanes();
    const int32_t pw = std::max(w - 16, 1);
    treepane->SetBounds(0, 100, pw, std::max(treepaneheight, 1));
    heatpane->SetBounds(0, treepaneheight + 107, pw, std::max(h - namepaneheight - treepaneheight - 114, 1));
    namepane->SetBounds(0, h - namepaneheight, pw, std::max(namepaneheight - 36, 1));
    PlaceControls();
    if (redraw) Draw(fast);
}

void ExpTreeWindow::PlaceControls() {
    // A third of the width right of the buttons, but at least 190: a width of 1000 gives columns
    // at 100, 400 and 700 and sliders 170 wide. Sliders stand 50 pixels into their column because
    // DrawControls writes the labels in that space.
    const double cw = std::max((width - 100) / 3, 190);
    column[0] = 100;
    column[1] = static_cast<int32_t>(cw + 100);
    column[2] = static_cast<int32_t>(2 * cw + 100);
    const int32_t sw = static_cast<int32_t>(cw - 130);
    const int32_t pos[7][2] = {{column[0] + 50, row(0)}, {column[0] + 50, row(1)}, {column[0] + 50, row(2)},
                               {column[1] + 50, row(3)}, {column[1] + 50, row(1)}, {column[2] + 50, row(1)},
                               {column[2] + 50, row(3)}};
    for (int i = 0; i < 7; ++i) {
        sliders[i]->x = pos[i][0];
        sliders[i]->y = pos[i][1];
        sliders[i]->width = sw;
        sliders[i]->height = 16;
        sliders[i]->UpdateLayout();
    }
    const int32_t bpos[5][2] = {{column[1], row(0)}, {column[1], row(2)}, {column[0], row(3)},
                                {column[2], row(0)}, {column[2], row(2)}};
    for (int i = 0; i < 5; ++i) {
        boxes[i]->x = bpos[i][0];
        boxes[i]->y = bpos[i][1] + 1;
    }
    publish->SetBounds(5, height - 16, 80, 16);
}

void ExpTreeWindow::DrawControls() {
    grgradientbands(0, 0, width, 100);
    getall->Draw();
    loadtree->Draw();
    savetree->Draw();
    // Set at each draw, since the counts can change between draws without passing through the
    // controls.
    fisheye->style = measurecount >= 1 && genecount >= 1 ? kvbuttonnormal : kvbuttondisabled;
    fisheye->Draw();
    for (auto& s : sliders) s->Draw();
    for (auto& b : boxes) b->Draw();
    grsetcolor(0);
    hostcb.fontstyle(1);
    for (int i = 0; i < 7; ++i) grouttext(sliders[i]->x - 50, sliders[i]->y + 2, sliderrows[i].label);
    hostcb.fontstyle(0);
}

void ExpTreeWindow::DrawStatusLine() {
    grgradientpanel(0, height - 20, width, height);
    static const char* const names[] = {"(Euclidean)", "(Pearson)", "(Correlation)", "(Unknown)"};
    char text[160];
    std::snprintf(text, sizeof text, "Measures %d Nodes %d Genes %d %s", measurecount, nodecount, genecount,
                  names[std::min<int>(distancemeasure, 3)]);
    hostcb.fontstyle(1);
    grsetcolor(0);
    grouttext(95, height - 17, text);
    hostcb.fontstyle(0);
    publish->style = measurecount >= 1 && genecount >= 1 ? kvbuttonnormal : kvbuttondisabled;
    publish->Draw();
}

void ExpTreeWindow::DrawSplitBar(int32_t y) { drawsplitbar(width, y); }

// Selects this window's device first, as a dialog may have left another one current. The split
// bars are painted after the panes, into the gaps that Resize leaves.
void ExpTreeWindow::Draw(bool fast) {
    grselectdevice(static_cast<uint8_t>(windownumber));
    grenv.pencolor = grnocolor;
    DrawControls();
    DrawStatusLine();
    treepane->Draw(fast);
    heatpane->Draw(fast);
    namepane->Draw(fast);
    DrawSplitBar(treepaneheight + 101);
    DrawSplitBar(height - namepaneheight - 6);
    hostcb.repaint();
}

void ExpTreeWindow::SetPaneFrames(bool white) {
    treepane->greyframe = heatpane->greyframe = namepane->greyframe = white ? 0 : 1;
}

// Returns the text for the first node in array order near the point, or null. The pointer leads
// into the nodeinfo member, so the next hit overwrites the text.
const char* ExpTreeWindow::NodeInfoAt(int32_t px, int32_t py) {
    const int32_t ox = treepane->x - treepane->HOffset(), oy = treepane->y - treepane->VOffset();
    for (int32_t i = 0; i < nodecount; ++i) {
        const ExpTreeNode& n = *nodes[size_t(i)];
        // Accepts 4 pixels each way, one more than the drawn square reaches.
        if (std::abs(ox + n.x - px) > 4 || std::abs(oy + n.y - py) > 4) continue;
        char line[600];
        nodeinfo.clear();
        std::snprintf(line, sizeof line, "Node %d / %d\n", i + 1, nodecount);
        nodeinfo += line;
        if (n.name) nodeinfo += "Name " + *n.name + "\n";
        if (n.classname) nodeinfo += "Class " + *n.classname + "\n";
        if (!n.isleaf()) {
            // Heights are cumulative, so the merge's own distance is the height less the larger
            // child height. Measures 1 and 2 are shown as 1 - d: a height of 0.5 over a child of
            // 0.3 reads 0.80.
            const double d = n.height - n.childheight();
            if (distancemeasure == 0) std::snprintf(line, sizeof line, "Distance %.2f (EUC)\n", d);
            if (distancemeasure == 1) std::snprintf(line, sizeof line, "Distance %.2f (PEA)\n", 1 - d);
            if (distancemeasure == 2) std::snprintf(line, sizeof line, "Distance %.2f (COR)\n", 1 - d);
            if (distancemeasure <= 2) nodeinfo += line;
        }
        if (!nodeinfo.empty()) nodeinfo.pop_back();
        return nodeinfo.c_str();
    }
    return nullptr;
}

// Offers the click to the value boxes, buttons, check boxes and panes in turn, and the first taker
// ends it. Text comes back for a tree node alone; null means either handled or missed. Nothing is
// accepted during a computation, which pumps messages while it is changing the nodes.
const char* ExpTreeWindow::MouseDown(int32_t x, int32_t y) {
    if (computing) return nullptr;
    for (int i = 0; i < 7; ++i) {
        KvSlider& s = *sliders[i];
        if (!s.HitValueBox(x, y)) continue;
        char prompt[160], value[256];
        const int32_t lo = static_cast<int32_t>(s.minimum), hi = static_cast<int32_t>(s.maximum);
        std::snprintf(prompt, sizeof prompt, "Choose a value between %d and %d pixels.", lo, hi);
        std::snprintf(value, sizeof value, "%d", static_cast<int32_t>(s.value));
        if (!hostcb.gettext(prompt, value)) return nullptr;
        char* end = nullptr;
        const long v = std::strtol(value, &end, 10);
        // Rejects input without a leading number and values outside the range, leaving the slider
        // as it was. Text after the number is ignored, so 30px counts as 30.
        if (end == value || v < lo || v > hi) {
            showmsg(-1, "Value must be between %d and %d pixels.", lo, hi);
            return nullptr;
        }
        s.value = static_cast<float>(v);
        ApplySettings();
        if (ConstrainPanes()) {
            Resize(width, height, false, false);
            // Repeated because the fit of the name pane depends on the pane heights that Resize
            // has just settled.
            ApplySettings();
        }
        LayoutTree(false);
        Draw(false);
        hostcb.repaint();
        return nullptr;
    }
    if (publish->Click(x, y)) {
        // The panes lose their grey frames while the publishing dialog is open. The inner block
        // destroys the dialog before the frames come back and the window is laid out and drawn
        // again.
        SetPaneFrames(true);
        {
            ChoosePublishTree dialog("Save Experiment Tree As Bitmap", 270, 127, this);
            dialog.Show();
        }
        SetPaneFrames(false);
        Resize(width, height, false, true);
        return nullptr;
    }
    if (fisheye->Click(x, y)) {
        ZMPreferences* prefs = currentpreferences();
        {
            FishEyeWin dialog("Circular Experiment Tree", prefs ? prefs->fishwinx : 750, prefs ? prefs->fishwiny : 550,
                              this, fishselected, fishroot);
            dialog.Show();
            // The selection and root are copied out before the dialog goes, so the next circular
            // view opens where this one ended.
            fishselected = dialog.view->selected;
            fishroot = dialog.view->root;
        }
        grselectdevice(static_cast<uint8_t>(windownumber));
        Draw(false);
        return nullptr;
    }
    if (savetree->Click(x, y)) {
        SaveTree(nullptr);
        grselectdevice(static_cast<uint8_t>(windownumber));
        Draw(false);
        return nullptr;
    }
    if (loadtree->Click(x, y)) {
        LoadTree(nullptr);
        grselectdevice(static_cast<uint8_t>(windownumber));
        Draw(false);
        return nullptr;
    }
    if (getall->Click(x, y)) {
        UseAllData(true);
        grselectdevice(static_cast<uint8_t>(windownumber));
        grenv.pencolor = grnocolor;
        Draw(false);
        return nullptr;
    }
    for (int i = 0; i < 5; ++i) {
        if (!boxes[i]->Click(x, y)) continue;
        // No LayoutTree is needed, as the boxes change neither the leaf width nor the tree height.
        ApplySettings();
        Draw(false);
        return nullptr;
    }
    if (treepane->MouseDown(x, y) || heatpane->MouseDown(x, y)) return nullptr;
    // The name pane has the one visible horizontal bar and leads the other two. Their hidden bars
    // are set from its offset, and they are redrawn when it has moved, which keeps the columns in
    // line.
    const int32_t before = namepane->HOffset();
    if (namepane->MouseDown(x, y)) {
        if (namepane->HOffset() != before) {
            treepane->hbar->SetOffset(namepane->HOffset());
            heatpane->hbar->SetOffset(namepane->HOffset());
            treepane->Draw(false);
            heatpane->Draw(false);
            hostcb.repaint();
        }
        return nullptr;
    }
    // Reached when no pane took the click; the 16 pixels at the right edge lie outside the panes'
    // width and are left out.
    if (x < width - 16 && y >= treepane->y && y < treepane->y + treepane->height) return NodeInfoAt(x, y);
    return nullptr;
}

const char* ExpTreeWindow::MouseHint(int32_t x, int32_t y) {
    if (computing) return nullptr;
    for (int i = 0; i < 7; ++i)
        if (sliders[i]->HitTest(x, y) || sliders[i]->HitValueBox(x, y)) return sliderrows[i].hint;
    for (auto& b : boxes)
        if (const char* h = b->HintAt(x, y)) return h;
    for (KvButton* b : {getall.get(), savetree.get(), loadtree.get(), publish.get(), fisheye.get()})
        if (const char* h = b->HintAt(x, y)) return h;
    return nullptr;
}

// Decides what a drag will move and records it: dragkind 1 or 2 for the upper or lower split bar,
// otherwise the dragging state of a slider or pane. Resetting dragkind first keeps an earlier drag
// from being resumed.
bool ExpTreeWindow::MouseOk4Drag(int32_t x, int32_t y) {
    dragkind = 0;
    if (computing) return false;
    if (y >= treepaneheight + 101 && y <= treepaneheight + 108) {
        dragkind = 1;
        return true;
    }
    if (y >= height - namepaneheight - 6 && y <= height - namepaneheight + 1) {
        dragkind = 2;
        return true;
    }
    for (auto& s : sliders)
        if (s->enabled && s->MouseDown(x, y)) return true;
    return namepane->MouseOk4Drag(x, y) || treepane->MouseOk4Drag(x, y) || heatpane->MouseOk4Drag(x, y);
}

bool ExpTreeWindow::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (computing) return false;
    if (dragkind == 1 || dragkind == 2) {
        // Turns the pointer's row into a pane height, measured from the top for the tree and from
        // the bottom for the names. At y 303 the tree pane becomes 200 and its bar is drawn from
        // 301; Resize then applies the limits.
        if (dragkind == 1)
            treepaneheight = y - 103;
        else
            namepaneheight = height - y + 1;
        Resize(width, height, true, false);
        Draw(true);
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        if (!sliders[i]->dragging) continue;
        sliders[i]->MouseDrag(x0, y0, x, y);
        ApplySettings();
        // During a drag the nodes are placed again just for the two sliders that affect their
        // positions; MouseDrop does it for any slider.
        if (i == ts_heatx || i == ts_treeh) LayoutTree(false);
        if (ConstrainPanes()) Resize(width, height, true, false);
        Draw(true);
        return true;
    }
    const int32_t before = namepane->HOffset();
    if (namepane->MouseDrag(x0, y0, x, y)) {
        if (namepane->HOffset() != before) {
            treepane->hbar->SetOffset(namepane->HOffset());
            heatpane->hbar->SetOffset(namepane->HOffset());
            treepane->Draw(true);
            heatpane->Draw(true);
        }
        hostcb.repaint();
        return true;
    }
    if (treepane->MouseDrag(x0, y0, x, y) || heatpane->MouseDrag(x0, y0, x, y)) {
        hostcb.repaint();
        return true;
    }
    return false;
}

bool ExpTreeWindow::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (computing) return false;
    if (dragkind == 1 || dragkind == 2) {
        // Takes in the final pointer position, then the full draw replaces the coarse picture left
        // by the fast ones.
        MouseDrag(x0, y0, x, y);
        dragkind = 0;
        Draw(false);
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        if (!sliders[i]->dragging) continue;
        sliders[i]->MouseUp();
        ApplySettings();
        LayoutTree(false);
        if (ConstrainPanes()) Resize(width, height, false, false);
        Draw(false);
        return true;
    }
    bool released = namepane->MouseDrop(x0, y0, x, y);
    if (released) {
        treepane->hbar->SetOffset(namepane->HOffset());
        heatpane->hbar->SetOffset(namepane->HOffset());
    }
    // The call stands left of the or, so each pane gets its drop even when an earlier one has
    // already reported a release.
    released = treepane->MouseDrop(x0, y0, x, y) || released;
    released = heatpane->MouseDrop(x0, y0, x, y) || released;
    if (released) Draw(false);
    return released;
}

bool ExpTreeWindow::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    if (computing) return false;
    for (int i = 0; i < 7; ++i) {
        if (!sliders[i]->enabled || !sliders[i]->MouseWheel(x, y, delta)) continue;
        ApplySettings();
        LayoutTree(false);
        // ConstrainPanes must stay first in the test, since it adjusts the heights. A new tree
        // height forces a Resize in any case.
        if (ConstrainPanes() || i == ts_treeh) Resize(width, height, false, false);
        // Settings and layout run a second time so that they reflect the pane sizes after Resize.
        ApplySettings();
        LayoutTree(false);
        Draw(false);
        return true;
    }
    for (KvView* v : {treepane.get(), heatpane.get(), namepane.get()})
        if (v->MouseWheel(x, y, delta)) {
            hostcb.repaint();
            return true;
        }
    return false;
}
