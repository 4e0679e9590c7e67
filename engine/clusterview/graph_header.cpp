// Painting and events of the header band of window 0 (GraphHeader,
// result_window_parts.h): the left block with the mode buttons and the
// mode's controls, the thumbnail strip, the lower row of the scatter views.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_panels.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/cube_position.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_curves.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/result_dialogs.h"
#include "engine/clusterview/view_selection.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/timerclock.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/pca.h"
#include "engine/clusterview/view_parts.h"

namespace {

// The last click in the strip: its time (ticks of 1/60 s) and place.
int64_t lastclicktick = -1000;
// The start values are far from the strip, so a first click cannot complete a double click.
// StripClick goes back to them after a check box press, which keeps two quick toggles from
// counting as a double click.
int32_t lastclickx = -100, lastclicky = -100;

// Turns milliseconds into 1/60 s, so 500 ms give 30 ticks. Multiplying before the division keeps
// the precision.
int64_t ticksnow() { return timerclock::now() * 60 / 1000; }

// Bold text: the second pass is one pixel to the right.
void twice(int32_t x, int32_t y, const char* text) {
    grsetcolor(0x000000);
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

uint32_t nbrclusters(chipindi* indi) { return indi ? indi->groupcount : 0; }

// The strip's thumbnails: cluster positions, then -1 for the unassigned
// genes when there are any.
std::vector<int32_t> stripitems(chipindi* indi) {
    // The index in this list is also the thumbnail's slot of 85 pixels in the strip. Drawing, hit
    // testing and scrolling to a cluster all rely on the same order.
    std::vector<int32_t> items;
    if (!indi || !indi->groups) return items;
    for (uint32_t p = 0; p < indi->groupcount; ++p) items.push_back(int32_t(p));
    if (indi->phantom()->count > 0) items.push_back(-1);
    return items;
}

const group* itemgroup(chipindi* indi, int32_t item) { return item < 0 ? indi->phantom() : indi->groupat(uint32_t(item)); }

// The weight is a fraction, so 0.253 for component 0 gives "PCA 0 [ 25.3 % ]". An index out of
// range yields a share of 0 or an empty name instead of a read past the table.
std::string axislabel(int32_t a) {
    char text[300];
    if (chipview.showpca) {
        const double share = pcatable && a >= 0 && uint32_t(a) < curmatrix.nbrmeasures ? pcatable[a].weight : 0.0;
        std::snprintf(text, sizeof text, "PCA %d [ %.1f %% ]", a, 100.0 * share);
    } else {
        std::snprintf(text, sizeof text, "%s", a >= 0 && size_t(a) < curmatrix.expnames.size() ? curmatrix.expnames[size_t(a)].c_str() : "");
    }
    return text;
}

// Returns a pointer so that the axis buttons can change the selection in place. Every index other
// than 0 and 1 gives the Z axis.
int32_t* axisfield(int32_t i) { return i == 0 ? &chipview.selectx : i == 1 ? &chipview.selecty : &chipview.selectz; }

}  // namespace

// Paints the left block from the current settings; the strip is left to DrawStrip. The heat map
// mode ends with its own return, the scatter modes go on to the lower row and the axis controls.
// Style 0 marks a choice in force, 1 one that is off, and 2 one that does not apply at the moment.
void GraphHeader::Draw(chipindi* indi) {
    // The slider is set from the stored whole cell height at each draw. A drag to 7.6 is stored as
    // 7, and this line then moves the slider back to 7.
    heightslider->value = float(clusterwindow.heatcellheight);
    grgradientpanel(0, 0, 230, 110);
    for (int32_t i = 0; i < 3; ++i) modes[i]->style = i == chipview.mode2d ? 0 : 1;
    const uint32_t clusters = nbrclusters(indi);
    if (chipview.mode2d == 0) {
        for (int32_t i = 0; i < 3; ++i) scaling[i]->style = chipview.biggraphmode == i + 1 ? 0 : 1;
        if (chipview.listisup) {
            others[0]->style = 2;
            others[1]->style = 2;
        } else {
            others[0]->style = chipview.drawallgenes == 0 ? 0 : 1;
            // Depends on two conditions: all genes must be drawn and there must be clusters, else
            // the button does not apply.
            others[1]->style = chipview.drawallgenes == 0 || clusters == 0 ? 2 : chipview.showvalactivities ? 0 : 1;
        }
        others[2]->style = clusters == 0 ? 2 : chipview.listisup ? 0 : 1;
        for (auto& b : modes) b->Draw();
        for (auto& b : scaling) b->Draw();
        for (auto& b : others) b->Draw();
        char text[64];
        std::snprintf(text, sizeof text, "Contrast %7.1g", double(-clusterwindow.contrast));
        twice(5, 25, text);
        std::snprintf(text, sizeof text, "%.1g", double(clusterwindow.contrast));
        twice(190, 25, text);
        // Fifteen bars share 85 pixels. Each right edge is computed by the same formula as the
        // next left edge, so rounding leaves no gaps: the first bar runs from 100 to 105, the
        // second from 105 to 111. The palette is rotated by `colouroffset`; with an offset of 3
        // the last bar takes entry 17 % 15 = 2.
        for (int32_t i = 0; i < 15; ++i) {
            const uint32_t c = heatpalette[(colouroffset + i) % 15];
            grsetcolor(c);
            grsetfill(grfillsolid, c);
            grrectangle(100 + int32_t(5.6666665f * float(i)), 26, 100 + int32_t(5.6666665f * float(i + 1)), 40);
        }
        grsetcolor(0x000000);
        // The frame needs the hollow fill, as a solid one would cover the bars just painted.
        grsetfill(grfillhollow, 0x000000);
        grrectangle(99, 25, 186, 41);
        grbevel(100, 26, 185, 40);
        twice(5, 46, "Heat Map size y");
        heightslider->Draw();
        twice(5, 68, "Y axis");
        twice(5, 90, "Others");
        return;
    }
    // The labels are made anew at each draw because the selected axes or the PCA switch may have
    // changed. `measured` is cleared with every new text, as SetPointModeLabel does too.
    for (int32_t i = 0; i < 3; ++i) {
        const std::string l = axislabel(*axisfield(i));
        std::snprintf(axis[i]->label, sizeof axis[i]->label, "%s", l.c_str());
        axis[i]->haslabel = 1;
        axis[i]->measured = 0;
    }
    for (auto& b : modes) b->Draw();
    DrawLowerRow(indi);
    if (chipview.mode2d == 2) {
        zoom->value = chipview.dscreen;
        zoom->Draw();
        twice(5, 25, "Zoom Value");
    }
    static const char* const names[3] = {"X Axis", "Y Axis", "Z Axis"};
    // The Z row exists in the 3D mode only. The rows are 22 pixels apart, giving text at y 47, 69
    // and 91.
    const int32_t rows = chipview.mode2d == 2 ? 3 : 2;
    for (int32_t i = 0; i < rows; ++i) {
        twice(5, 47 + 22 * i, names[i]);
        previous[i]->Draw();
        axis[i]->Draw();
        next[i]->Draw();
    }
}

// Check marks and styles are all derived from `chipview` here, so a handler changes the setting
// first and then calls this to show it.
void GraphHeader::DrawLowerRow(chipindi* indi) {
    grgradientpanel(0, 110, width, 132);
    pcaaxes->checked = chipview.showpca ? 1 : 0;
    pcaaxes->Draw();
    bestview->Draw();
    unclassified->checked = chipview.showunass ? 1 : 0;
    unclassified->Draw();
    const uint32_t clusters = nbrclusters(indi);
    const ColorScheme* cs = chipprepared.colorschemes.get();
    // An active colour scheme or a lack of clusters takes this button out of use, whatever its
    // setting.
    lowerfit->style = clusters == 0 || (cs && cs->IsActive()) ? 2 : chipview.showvalactivities ? 0 : 1;
    lowerfit->Draw();
    if (clusters == 0) {
        // Without clusters the point mode button, entry 1, is the only one of the row left in use.
        for (int32_t i = 0; i < 7; ++i) row[i]->style = i == 1 ? 1 : 2;
    } else {
        row[0]->style = chipview.showpoints ? 0 : 1;
        row[1]->style = 1;
        row[2]->style = chipview.showhulls ? 0 : 1;
        // The hull mode means nothing while hulls are hidden, hence style 2. The variances button
        // two lines below is likewise out of use in PCA view, which matches MouseDown clearing
        // `showvariances` when PCA is switched on.
        row[3]->style = !chipview.showhulls ? 2 : chipview.translucent3D != 0 ? 0 : 1;
        row[4]->style = chipview.showcenters ? 0 : 1;
        row[5]->style = chipview.showpca ? 2 : chipview.showvariances ? 0 : 1;
        row[6]->style = chipview.showlines ? 0 : 1;
    }
    for (auto& b : row) b->Draw();
}

void GraphHeader::DrawAll(chipindi* indi) {
    Draw(indi);
    DrawStrip(indi, false);
}

// `thin` is handed down to the profile drawing; the strip is drawn thin while its scroll bar is
// dragged and in full after the drop.
void GraphHeader::DrawStrip(chipindi* indi, bool thin) {
    mode2d = chipview.mode2d;
    grgradientpanel(230, 0, width, 110);
    grsetcolor(0x555555);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(235, 4, width - 4, 90);
    int32_t l = 0, t = 0, r = 0, b = 0;
    // The caller's clipping is kept and put back at the end; when there was none, four zeros are
    // set instead.
    const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
    hostcb.setgrclipping(236, 4, width - 5, 106);
    const std::vector<int32_t> items = stripitems(indi);
    const int32_t offset = strip->Offset();
    // One scale for every thumbnail of the strip (it reads the whole data).
    thumbscale = normprofilescale();
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t x = 240 + 85 * int32_t(i) - offset;
        // Thumbnails wholly outside the strip are skipped. With an offset of 170, item 0 lies at x
        // 70 and ends at 155, so it is left out; item 1 starts at 155 and reaches 240, so it is
        // drawn and clipped.
        if (x <= width - 4 && x + 85 > 234) DrawClusterThumb(indi, items[i], x, items[i] < 0, thin, false);
    }
    // Zero tells DrawClusterThumb to compute the scale itself when it is called outside this loop.
    // Without the reset it would go on using a scale of older data.
    thumbscale = 0.0f;
    // The scroll range is the length of all slots, so 12 items give 1020 pixels.
    strip->SetTotal(85 * int32_t(items.size()));
    strip->Draw();
    if (clipped)
        hostcb.setgrclipping(l, t, r, b);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
}

// Draws one thumbnail with its left edge at `x`, for the strip or for a published picture. With
// `outliers` set the position is ignored and the unassigned genes are shown, without a profile.
// `forpublishing` drops what belongs to the screen only: the clipping of the name to the strip and
// the visibility check box.
void GraphHeader::DrawClusterThumb(chipindi* indi, int32_t position, int32_t x, bool outliers, bool thin,
                                   bool forpublishing) {
    const group* g = itemgroup(indi, outliers ? -1 : position);
    if (!g) return;
    const chipinfo* info = outliers ? nullptr : indi->infoof(g->number);
    // The palette is reused after 15 clusters, so numbers 2 and 17 get the same colour.
    const uint32_t colour = outliers ? 0x0000FF : grpalette[g->number % 15];
    const bool current = int32_t(g->number) == clusterwindow.currentcluster;
    // The highlight has to come first, because the box and its contents are painted over it. It
    // runs from x - 5 to x + 80, just the 85 pixels of one slot.
    if (current) {
        grsetcolor(0xA06060);
        grsetfill(grfillsolid, 0xA06060);
        grrectangle(x - 5, 5, x + 80, 89);
    }
    grsetcolor(colour);
    grsetfill(grfillhollow, colour);
    grrectangle(x, 7, x + 75, 87);
    if (current) {
        grsetcolor(0xFF0000);
        grrectangle(x - 1, 6, x + 76, 88);
    }
    grsetcolor(colour);
    grsetfill(grfillsolid, 0xE0E0E0);
    grrectangle(x + 1, 8, x + 74, 86);
    grline(x + 1, 47, x + 74, 47);
    grline(x + 37, 7, x + 37, 86);
    const uint32_t n = curmatrix.nbrmeasures;
    if (!outliers && info && info->mean.mean && n > 0) {
        std::vector<float> xs(n);
        // Spreads the measures evenly over 73 pixels: five of them lie 18.25 apart, from x + 1 to
        // x + 74. A single measure goes to the middle, which also avoids a division by zero.
        for (uint32_t j = 0; j < n; ++j) xs[j] = n > 1 ? float(x + 1) + float(j) * 73.0f / float(n - 1) : float(x + 37);
        grdrawprofile(info->mean.mean, xs.data(), n, colour, !thin, 8, 78,
                      thumbscale > 0.0f ? thumbscale : normprofilescale(), false);
    }
    char text[300];
    const ColorScheme* cs = chipprepared.colorschemes.get();
    const int32_t* scheme = cs && cs->IsActive() && cs->IsBinary() ? cs->CurrentGroupArray() : nullptr;
    uint32_t marked = 0;
    // Counts the genes the binary scheme marks with a value above 0. Without a scheme the loop
    // does not start, the count stays 0 and only the cluster size is printed.
    for (uint32_t k = 0; scheme && g->run && k < g->count; ++k) marked += scheme[g->run[k]] > 0 ? 1 : 0;
    if (marked)
        std::snprintf(text, sizeof text, "%u  (%u)", g->count, marked);
    else
        std::snprintf(text, sizeof text, "%u", g->count);
    twice(x + 6, 9, text);
    if (outliers) {
        twice(x + 6, 19, "Outliers");
    } else if (!info || !info->name) {
        std::snprintf(text, sizeof text, "ID %u", g->number);
        twice(x + 6, 19, text);
    } else {
        // The name may use only the part of the box that lies inside the strip. A thumbnail at x
        // 180 leaves 238 to 249 in a wide window; at x 170 one pixel remains and the name is
        // skipped.
        const int32_t left = (x > 235 ? x : 235) + 3, right = width - 5 < x + 69 ? width - 5 : x + 69;
        if (forpublishing || right - left > 3) {
            int32_t l = 0, t = 0, r = 0, b = 0;
            const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
            // This replaces the clipping DrawStrip has set, so the old one must be put back
            // afterwards or the following thumbnails would be cut to this box.
            if (!forpublishing) hostcb.setgrclipping(left, 8, right, 86);
            grsetcolor(0x000000);
            grouttext(x + 6, 19, info->name);
            if (!forpublishing) {
                if (clipped)
                    hostcb.setgrclipping(l, t, r, b);
                else
                    hostcb.setgrclipping(0, 0, 0, 0);
            }
        }
    }
    if (!outliers && !forpublishing) {
        // One check box object serves all thumbnails and is moved to each in turn. After drawing
        // it stands at the last one painted, so StripClick tests the press by coordinates instead
        // of asking the box.
        thumbbox->x = x + 3;
        thumbbox->y = 68 + 1;
        thumbbox->checked = info && info->visible ? 1 : 0;
        thumbbox->Draw();
    }
}

// Modes 1 to 5 are the values MouseDown stores in `simplepoints`; a mode outside 0 to 5 falls back
// to the first label.
void GraphHeader::SetPointModeLabel(int32_t mode) {
    static const char* const labels[6] = {"Crt", "3D", "Flt", "Dn", "Dl", "Dv"};
    std::snprintf(row[1]->label, sizeof row[1]->label, "%s", labels[mode >= 0 && mode <= 5 ? mode : 0]);
    row[1]->haslabel = 1;
    row[1]->measured = 0;
}

// Choosing the mode already in force only redraws the left block. A real change must store the new
// mode before the panes are laid out, since the layout depends on it, and the full redraw comes
// last, when every control has its place.
void GraphHeader::SetDisplayMode(chipindi* indi, int32_t mode) {
    if (mode == chipview.mode2d) {
        Draw(indi);
        hostcb.repaint();
        return;
    }
    chipview.mode2d = mode;
    mode2d = mode;
    // The header's height changes with the mode: the panes are placed anew.
    layoutpanes(resultlayout.drawwidth, resultlayout.drawheight);
    LayoutLowerRow();
    // The Z axis controls and the last button of the lower row are shown in the 3D mode only.
    const bool z = mode == 2;
    previous[2]->visible = next[2]->visible = axis[2]->visible = z ? 1 : 0;
    row[6]->visible = z ? 1 : 0;
    requestfullredraw(indi);
}

// Scrolls so that the current cluster becomes the first thumbnail: slot 4 gives an offset of 340.
// Nothing is painted here, so the caller has to redraw the strip. If the cluster is not in the
// strip the offset stays.
void GraphHeader::ShowCurrentCluster(chipindi* indi, bool scroll) {
    const std::vector<int32_t> items = stripitems(indi);
    for (size_t i = 0; i < items.size(); ++i) {
        const group* g = itemgroup(indi, items[i]);
        if (g && int32_t(g->number) == clusterwindow.currentcluster) {
            if (scroll) strip->SetOffset(85 * int32_t(i));
            return;
        }
    }
}

// Any mode other than 1 is drawn as 3D, so this is meant for the two scatter views. `fast` is used
// for the steps of a zoom drag, and the drop follows with a full drawing.
void GraphHeader::RedrawScene(chipindi* indi, bool fast) {
    if (chipview.mode2d == 1)
        clusterwindowhooks.draw2dview(indi, chipview.selectx, chipview.selecty, fast);
    else
        draw3dview(indi, chipview.selectx, chipview.selecty, chipview.selectz, fast);
}

// False is returned only for a press outside the strip. Inside it the press is used up even where
// no thumbnail lies, so it does not reach the controls tested later.
bool GraphHeader::StripClick(chipindi* indi, int32_t x, int32_t y) {
    if (y < 4 || y > 90 || x < 235 || x > width - 5) return false;
    const int64_t now = ticksnow();
    const std::vector<int32_t> items = stripitems(indi);
    const int32_t offset = strip->Offset();
    // A slot is 85 pixels wide and includes the gap right of its box. Both comparisons are strict,
    // so a press exactly on a slot's border hits nothing.
    int32_t hit = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (240 + 85 * int32_t(i) - offset < x && x < 240 + 85 * int32_t(i + 1) - offset) hit = int32_t(i);
    // Two presses less than half a second and less than 2 pixels apart in each direction make a
    // double click. This has to be worked out before the time of the last click is overwritten.
    const bool doubleclick = now - lastclicktick < 30 && std::abs(x - lastclickx) < 2 && std::abs(y - lastclicky) < 2;
    lastclicktick = now;
    if (hit < 0) return true;
    const group* g = itemgroup(indi, items[size_t(hit)]);
    const bool outliers = items[size_t(hit)] < 0;
    const int32_t tx = 240 + 85 * hit - offset;
    const bool sceneview = chipview.mode2d == 1 || chipview.mode2d == 2;
    if (getmodifierkeys() == 1 && sceneview && !outliers) {
        // Flash: this cluster alone for a moment, then every cluster as it was.
        std::vector<uint8_t> kept;
        // The flags are kept by position and written back by position. A missing record still adds
        // an entry, otherwise the later clusters would get their neighbour's flag.
        for (uint32_t p = 0; p < indi->groupcount; ++p) {
            chipinfo* info = indi->infoof(indi->groupat(p)->number);
            kept.push_back(info ? info->visible : 0);
            if (info) info->visible = indi->groupat(p) == g ? 1 : 0;
        }
        resetclusterhull();
        requestfullredraw(indi);
        // The time the drawing took counts towards the 50 ticks of the flash: after a drawing of
        // 20 ticks the loop waits another 30, after one of 50 or more it does not wait at all.
        const int64_t drawn = clusterdisplay.drawticks;
        if (drawn < 50)
            for (int64_t start = ticksnow(); ticksnow() - start < 50 - drawn;) grpollsleep(100);
        for (uint32_t p = 0; p < indi->groupcount; ++p)
            if (chipinfo* info = indi->infoof(indi->groupat(p)->number)) info->visible = kept[p];
        // The set of visible clusters has changed again, so the hulls are reset before this redraw
        // just as before the first one.
        resetclusterhull();
        requestfullredraw(indi);
        return true;
    }
    // Selection comes before the special cases, so a check box press or a double click also makes
    // the cluster current.
    selectcluster(indi, int32_t(g->number));
    bool toggled = false;
    // The area of the check box that DrawClusterThumb places at tx + 3. The unassigned genes have
    // no such box and are excluded.
    if (!outliers && x >= tx + 3 && x <= tx + 13 && y >= 72 && y <= 83) {
        lastclickx = lastclicky = -100;
        if (chipinfo* info = indi->infoof(g->number)) info->visible = info->visible ? 0 : 1;
        resetclusterhull();
        toggled = true;
    } else if (doubleclick) {
        lastclickx = x;
        lastclicky = y;
        // A double click starts the sending of a cluster's genes to the closest clusters, which
        // needs a real cluster as its source; the unassigned genes get a message instead.
        if (outliers)
            showmsg(-1, "Not applicable to unclassified genes.");
        else
            sendtoclosest(indi, int32_t(g->number), -1);
        return true;
    } else {
        lastclickx = x;
        lastclicky = y;
    }
    // In the scatter views a mere selection repaints just the strip. The heat map mode, or a
    // cluster shown or hidden, needs everything drawn again.
    if (chipview.mode2d == 0 || toggled) {
        requestfullredraw(indi);
    } else {
        DrawStrip(indi, false);
        hostcb.repaint();
    }
    return true;
}

// Handlers are tried in a fixed order: the strip's scroll bar, the strip, the mode buttons, then
// only the controls of the mode in force, so a control of another mode cannot react to a press at
// its place. True means the press was used up.
bool GraphHeader::MouseDown(chipindi* indi, int32_t x, int32_t y) {
    if (strip->Click(x, y)) {
        DrawStrip(indi, false);
        hostcb.repaint();
        return true;
    }
    if (StripClick(indi, x, y)) return true;
    for (int32_t i = 0; i < 3; ++i)
        if (modes[i]->Click(x, y)) {
            SetDisplayMode(indi, i);
            return true;
        }
    auto redrawpanels = [&] {
        Draw(indi);
        clusterwindowhooks.profilepanel(indi);
        hostcb.repaint();
    };
    if (chipview.mode2d == 0) {
        // The inside of the contrast bar's frame. MouseWheel and HintAt test the same rectangle,
        // so the three have to change together with the drawing.
        if (x >= 101 && x <= 184 && y >= 27 && y <= 39) {
            if (resultdialoghooks.choosecontrast(indi)) requestfullredraw(indi);
            return true;
        }
        for (int32_t i = 0; i < 2; ++i)
            if (scaling[i]->Click(x, y)) {
                chipview.biggraphmode = i + 1;
                redrawpanels();
                return true;
            }
        if (scaling[2]->Click(x, y)) {
            if (!indi || indi->nbrobj == 0) return true;
            char value[256];
            // `chomaxvalue` holds the reciprocal of the maximum the user sees. Entering 4 stores
            // 0.25, and the next dialog proposes "4.00" again; without a positive value it
            // proposes 1.00.
            const float current = chipview.chomaxvalue > 0.0f ? 1.0f / chipview.chomaxvalue : 1.0f;
            std::snprintf(value, sizeof value, "%.2f", double(current));
            // Cancelling leaves the scaling mode alone and only draws the button again.
            if (!hostcb.gettext("Vertical Max value:", value)) {
                scaling[2]->Draw();
                hostcb.repaint();
                return true;
            }
            chipview.biggraphmode = 3;
            // An empty text keeps the former maximum but still switches to mode 3. Text that is no
            // number, zero, a negative or an infinite value is refused and falls back to mode 1;
            // the negated comparison also catches NaN.
            if (value[0]) {
                char* end = nullptr;
                const double v = std::strtod(value, &end);
                if (!(v > 0.0) || !std::isfinite(v)) {
                    showmsg(-1, "Sorry, must be above 0.");
                    chipview.biggraphmode = 1;
                } else {
                    chipview.chomaxvalue = float(1.0 / v);
                }
            }
            redrawpanels();
            return true;
        }
        // The order must match that of the `others` buttons, as both are indexed by the same i.
        int32_t* toggles[3] = {&chipview.drawallgenes, &chipview.showvalactivities, &chipview.listisup};
        for (int32_t i = 0; i < 3; ++i)
            if (others[i]->Click(x, y)) {
                *toggles[i] = *toggles[i] ? 0 : 1;
                redrawpanels();
                return true;
            }
        // A press on a free spot of the header is used up; one below it is left to the panes.
        return y < Height();
    }
    auto redrawscene = [&] {
        Draw(indi);
        RedrawScene(indi, false);
        hostcb.repaint();
    };
    const int32_t n = int32_t(chipview.showpca ? curmatrix.nbrmeasures : curmatrix.nbrmeasures);
    for (int32_t i = 0; i < 3; ++i) {
        if (previous[i]->Click(x, y)) {
            resetclusterhull();
            // The selection wraps around: with 8 measures, going back from 0 gives 7. The next
            // button below goes from 7 to 0.
            int32_t* a = axisfield(i);
            *a = *a - 1 < 0 ? n - 1 : *a - 1;
            redrawscene();
            return true;
        }
        if (next[i]->Click(x, y)) {
            resetclusterhull();
            int32_t* a = axisfield(i);
            *a = *a + 1 >= n ? 0 : *a + 1;
            redrawscene();
            return true;
        }
        if (axis[i]->Click(x, y)) {
            std::vector<std::string> items;
            for (int32_t e = 0; e < n; ++e) items.push_back(axislabel(e));
            // The dialog edits a copy of the three selections. Each answer is taken over only if
            // it lies in 0 to n - 1, so an axis without a valid choice keeps its old one.
            int32_t chosen[3] = {chipview.selectx, chipview.selecty, chipview.selectz};
            const int32_t tables = chipview.mode2d == 2 ? 3 : 2;
            if (resultdialoghooks.chooseaxes("Choose graph axes", 600, 200, tables, items, chosen, nullptr, nullptr))
                for (int32_t k = 0; k < tables; ++k)
                    if (chosen[k] >= 0 && chosen[k] < n) *axisfield(k) = chosen[k];
            resetclusterhull();
            redrawscene();
            return true;
        }
    }
    if (pcaaxes->Click(x, y)) {
        chipview.showpca = pcaaxes->checked;
        // Variances are not offered in PCA view, so they are switched off with it. The axes are
        // then chosen anew, because the same index means a measure in one view and a component in
        // the other.
        if (chipview.showpca) chipview.showvariances = 0;
        chipchooseviewaxes(indi);
        return true;
    }
    if (unclassified->Click(x, y)) {
        chipview.showunass = unclassified->checked;
        DrawLowerRow(indi);
        RedrawScene(indi, false);
        hostcb.repaint();
        return true;
    }
    if (bestview->Click(x, y)) {
        chipchooseviewaxes(indi);
        return true;
    }
    // Entries follow the `row` buttons. The two null ones, 1 and 3, are no simple switches and
    // open a choice in the loop below.
    int32_t* rowtoggles[7] = {&chipview.showpoints, nullptr, &chipview.showhulls, nullptr, &chipview.showcenters,
                              &chipview.showvariances, &chipview.showlines};
    auto redrawrow = [&] {
        resetclusterhull();
        DrawLowerRow(indi);
        RedrawScene(indi, false);
        hostcb.repaint();
    };
    if (lowerfit->Click(x, y)) {
        chipview.showvalactivities = chipview.showvalactivities ? 0 : 1;
        redrawrow();
        return true;
    }
    for (int32_t i = 0; i < 7; ++i) {
        if (!row[i]->Click(x, y)) continue;
        if (rowtoggles[i]) {
            *rowtoggles[i] = *rowtoggles[i] ? 0 : 1;
        } else if (i == 1) {
            std::vector<std::string> items = {"3D points", "Flat points", "Density points", "Light density points",
                                              "Very light density points"};
            // The dialog counts from 0, `simplepoints` from 1: picking "Density points", item 2,
            // stores 3 and labels the button "Dn".
            int32_t chosen[3] = {chipview.simplepoints - 1, 0, 0};
            if (resultdialoghooks.chooseaxes("Display mode", 300, 150, 1, items, chosen, "Mode",
                                             "Choose the gene display mode") &&
                chosen[0] >= 0 && chosen[0] <= 4) {
                chipview.simplepoints = chosen[0] + 1;
                SetPointModeLabel(chipview.simplepoints);
            }
        } else {
            choosehullmode(indi);
        }
        // Reached after a switch as well as after either dialog, so the scene is drawn again even
        // when a dialog was cancelled.
        redrawrow();
        return true;
    }
    return y < Height();
}

// A slider is asked only in the mode that shows it, otherwise a press at its place would grab a
// control the user cannot see. The scroll bar of the strip is present in all modes.
bool GraphHeader::MouseOk4Drag(chipindi*, int32_t x, int32_t y) {
    if (chipview.mode2d == 0 && heightslider->MouseDown(x, y)) return true;
    if (chipview.mode2d == 2 && zoom->MouseDown(x, y)) return true;
    return strip->MouseDown(x, y);
}

// Serves the control whose `dragging` flag is set. The result tells the caller what moved: 1 for a
// slider, 2 for the strip, 0 for nothing.
int32_t GraphHeader::MouseDrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (heightslider->dragging) {
        heightslider->MouseDrag(x0, y0, x, y);
        const int32_t h = int32_t(heightslider->value);
        // The panels are costly to draw, so they follow only when the whole number of pixels
        // changes and lies in 1 to 25.
        if (h != clusterwindow.heatcellheight && h >= 1 && h <= 25) {
            clusterwindow.heatcellheight = h;
            drawclusterpanels(indi, 0, Height(), kv_panelsfull);
            if (resultparts.genescroll) resultparts.genescroll->Draw();
        }
        Draw(indi);
        return 1;
    }
    if (zoom->dragging) {
        zoom->MouseDrag(x0, y0, x, y);
        chipview.dscreen = zoom->value;
        // The quick drawing keeps up with the mouse; the hull reset and the full drawing wait for
        // MouseDrop.
        RedrawScene(indi, true);
        zoom->Draw();
        return 1;
    }
    if (strip->dragging) {
        strip->MouseDrag(x, y);
        DrawStrip(indi, true);
        return 2;
    }
    return 0;
}

// Takes over the last mouse position before releasing the control. MouseDrag acts only while
// `dragging` is set, so it has to run before MouseUp.
bool GraphHeader::MouseDrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (heightslider->dragging) {
        MouseDrag(indi, x0, y0, x, y);
        heightslider->MouseUp();
        Draw(indi);
        return true;
    }
    if (zoom->dragging) {
        zoom->MouseDrag(x0, y0, x, y);
        zoom->MouseUp();
        chipview.dscreen = zoom->value;
        resetclusterhull();
        RedrawScene(indi, false);
        Draw(indi);
        return true;
    }
    if (strip->dragging) {
        strip->MouseDrag(x, y);
        strip->MouseUp();
        DrawStrip(indi, false);
        return true;
    }
    return false;
}

void GraphHeader::MouseWheel(chipindi* indi, int32_t x, int32_t y, int32_t delta) {
    if (chipview.mode2d == 0) {
        if (x >= 101 && x <= 184 && y >= 27 && y <= 39) {
            // Each notch changes the contrast by a tenth of its value: from 2.0 it goes to 2.2 or
            // 1.8.
            float c = clusterwindow.contrast * (delta > 0 ? 1.1f : 0.9f);
            // The wheel never takes the contrast below 0.3.
            if (!(c > 0.3f)) c = 0.3f;
            clusterwindow.contrast = c;
            // A derived value that must be renewed with every change of the contrast; a contrast
            // of 2.0 gives 3.5.
            clusterwindow.contrastfactor = 7.0f / c;
            Draw(indi);
            drawclusterpanels(indi, 0, Height(), kv_panelsfull);
            hostcb.repaint();
            return;
        }
        if (heightslider->MouseWheel(x, y, delta)) {
            const int32_t h = int32_t(heightslider->value);
            // A height outside 1 to 25 is not stored, and the Draw below then sets the slider back
            // to the stored height.
            if (h >= 1 && h <= 25) clusterwindow.heatcellheight = h;
            drawclusterpanels(indi, 0, Height(), kv_panelsfull);
            if (resultparts.genescroll) resultparts.genescroll->Draw();
            Draw(indi);
            hostcb.repaint();
        }
        return;
    }
    // A wheel step has no drop to follow it, so the scene is drawn in full at once.
    if (chipview.mode2d == 2 && zoom->MouseWheel(x, y, delta)) {
        chipview.dscreen = zoom->value;
        RedrawScene(indi, false);
        Draw(indi);
        hostcb.repaint();
    }
}

// Follows the split of MouseDown: after the mode buttons only controls of the mode in force are
// asked, and the first hint found wins. Null means there is nothing to explain at this place.
const char* GraphHeader::HintAt(int32_t x, int32_t y) const {
    for (const auto& b : modes)
        if (const char* h = b->HintAt(x, y)) return h;
    if (chipview.mode2d == 0) {
        for (const auto& b : scaling)
            if (const char* h = b->HintAt(x, y)) return h;
        for (const auto& b : others)
            if (const char* h = b->HintAt(x, y)) return h;
        if (heightslider->HitTest(x, y)) return "Drag to change heat map size";
        if (x >= 101 && x <= 184 && y >= 27 && y <= 39) return "Heat map contrast\n(mouse wheel to adjust)";
        return nullptr;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (const char* h = previous[i]->HintAt(x, y)) return h;
        if (const char* h = axis[i]->HintAt(x, y)) return h;
        if (const char* h = next[i]->HintAt(x, y)) return h;
    }
    if (const char* h = bestview->HintAt(x, y)) return h;
    if (const char* h = lowerfit->HintAt(x, y)) return h;
    if (const char* h = unclassified->HintAt(x, y)) return h;
    if (const char* h = pcaaxes->HintAt(x, y)) return h;
    for (const auto& b : row)
        if (const char* h = b->HintAt(x, y)) return h;
    return nullptr;
}
