/*
 * Draws and drives a window that sets one chosen cluster beside the clusters whose mean profiles
 * lie nearest to it. Clicks, wheel and keys change the shared settings in `chipview`, then go
 * through refreshnow, which raises the refresh flag and repaints. The repaint clamps the settings
 * to the solution first, then draws the toolbar and the columns. Painting and hit testing both
 * rebuild the ranking with orderinglist and repeat the same column geometry, so a change to the
 * layout has to be made in the drawing, click and hint code together.
 */
#include "engine/clusterview/closest_clusters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_curves.h"
#include "engine/clusterview/profile_panel.h"
#include "engine/clusterview/profile_plot.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/profile_distance.h"
#include "engine/clusterview/view_parts.h"

namespace {

// One entry of the ranking. The group is borrowed from the solution, so a list is built, used and
// dropped within a single call.
struct ordered {
    const group* g;
    double distance;
};

// Read afresh on each use, because saveclosestimage swaps the window size for the length of an
// export.
int32_t w1() { return clusterwindow.closestwidth; }
int32_t h1() { return clusterwindow.closestheight; }

// Zero for a null solution or one without groups, so callers can test the count alone.
uint32_t clustercount(chipindi* indi) { return indi && indi->groups ? indi->groupcount : 0; }

const float* meanof(chipindi* indi, const group* g) {
    const chipinfo* info = indi->infoof(g->number);
    return info ? info->mean.mean : nullptr;
}

// Starts at kv_missing, so a missing profile on either side gives that value instead of an
// undefined one.
float distanceof(const float* a, const float* b) {
    float d = kv_missing;
    if (a && b) profiledistance(&d, a, b);
    return d;
}

// The chosen cluster first, then the others by ascending distance of their
// means (equal distances keep the solution's order).
std::vector<ordered> orderinglist(chipindi* indi) {
    std::vector<ordered> list;
    const uint32_t c = clustercount(indi);
    const int32_t chosen = chipview.index1clo;
    // An empty list means that no valid cluster is chosen, and drawcolumns then shows
    // placeholders. With 5 clusters, indices 0 to 4 are valid.
    if (chosen < 0 || uint32_t(chosen) >= c) return list;
    const group* C = indi->groupat(uint32_t(chosen));
    // Index 0 is reserved for the chosen cluster, so entry k is its k-th nearest neighbour and
    // index2clo, which counts from 1, can index the list directly.
    list.push_back({C, 0.0});
    const float* cm = meanof(indi, C);
    for (uint32_t p = 0; p < c; ++p) {
        const group* g = indi->groupat(p);
        if (g == C || g->number == C->number) continue;
        list.push_back({g, double(distanceof(cm, meanof(indi, g)))});
    }
    // Sorting starts behind the chosen cluster so that it keeps index 0. Distances 0.7, 0.2 and
    // 0.4 for clusters A, B and C give the order chosen, B, C, A.
    std::stable_sort(list.begin() + 1, list.end(), [](const ordered& a, const ordered& b) { return a.distance < b.distance; });
    return list;
}

// `right` is the button's right edge and the triangle is placed back from it. With right = 23, a
// left arrow has its tip at 7 and its base at 17; a right arrow has its tip 4 and its base 14
// pixels in from the edge.
void arrow(int32_t right, int32_t width, bool left, uint32_t colour) {
    grbuttonface(right, 8, width, nullptr, 1, 16, 0, 0);
    const int32_t tip = left ? right - 16 : right - 4, base = left ? right - 6 : right - 14;
    grfantrianglev(tip, 10, base, 10, 11, colour);
}

// Splits the bar into two halves of the same pattern: back arrow, wide selection button, forward
// arrow. At a width of 800, half is 400 and lw is 353, so the left arrows end at 23 and 398 and
// the button between them ends at 375 with a width of 349. The right half starts its pattern from
// b = 423.
void drawtoolbar(chipindi* indi) {
    const int32_t half = w1() / 2, lw = half - 47;
    const int32_t c = int32_t(clustercount(indi));
    grgradientpanel(0, 0, w1(), 22);
    char text[128];
    arrow(23, 20, true, 0x007F00);
    // The stored index counts from 0 and the label from 1, so index 2 of 8 clusters reads ( 3 / 8
    // ).
    if (chipview.index1clo < 0)
        std::snprintf(text, sizeof text, "Select a Cluster");
    else
        std::snprintf(text, sizeof text, "Cluster ( %d / %d )", chipview.index1clo + 1, c);
    grbuttonface(lw + 22, 8, lw - 4, text, 1, 16, 0, 0);
    arrow(half - 2, 20, false, 0x007F00);
    // A single cluster has nothing to be compared with, so the right half stays bare;
    // closestclustersclick ignores its buttons under the same condition.
    if (c <= 1) return;
    const int32_t b = half + 23;
    arrow(b, 20, true, 0x7F0000);
    // The total is c - 1 because the chosen cluster is not its own neighbour. Start 4 with 3
    // columns and 10 clusters reads ( 4 to 6 / 9 ).
    std::snprintf(text, sizeof text, "Closest ( %d to %d / %d )", chipview.index2clo,
                  chipview.index2clo + chipview.nofshownclo - 1, c - 1);
    grbuttonface(b + lw - 1, 8, lw - 4, text, 1, 16, 0, 0);
    arrow(b + half - 25, 20, false, 0x7F0000);
}

// Paints one column back to front: frame, bands and grid, caption strip, member curves, hot gene,
// means, and last the axes and experiment numbers, so that later items stay visible over earlier
// ones. A null `g` gives the empty placeholder. `column` is 0 for the chosen cluster and counts
// the closest columns from 1; `chosen` is passed only to closest columns, which overlay its mean.
void drawcolumn(chipindi* indi, int32_t x, int32_t y, int32_t w, int32_t h, const group* g, bool closest,
                double distance, int32_t column, bool fast, const group* chosen) {
    const panelgeometry pg = panelgeometryat(x, y, w, h);
    const uint32_t n = uint32_t(pg.xs.size());
    solidrect(x, y, x + w, y + h - 20, 0xA0A0A0, 0xF0F0F0);
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(x + 10, y + 5, x + w - 10, y + h - 25);
    const auto bands = drawbands(pg);
    drawplotgrid(pg);
    drawbandlabels(pg, bands);
    if (!g) {
        drawplotaxes(pg, 0x000000);
        solidrect(x, y + h - 20, x + w, y + h, 0x00007F, 0x00007F);
        grbevel(x, y + h - 20, x + w, y + h);
        grhalotext(x + 5, y + h - 14, "No Cluster Selected", false);
        return;
    }
    const float s = normprofilescale();
    const int32_t c = int32_t(clustercount(indi));
    // Cluster numbers 15 apart share a caption colour: 2 and 17 both take palette entry 2.
    const uint32_t colour = grpalette[g->number % 15];
    const chipinfo* info = indi->infoof(g->number);
    const ColorScheme* cs = chipprepared.colorschemes.get();
    const int32_t* scheme = cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
    const bool binary = scheme && cs->IsBinary();
    uint32_t marked = 0, total = 0;
    // With a binary scheme, a positive group value counts as marked. The caption sets the marked
    // genes of this cluster against those among all objects of the solution.
    if (binary) {
        for (uint32_t k = 0; k < g->count; ++k) marked += scheme[g->run[k]] > 0 ? 1 : 0;
        for (uint32_t i = 0; i < indi->nbrobj; ++i) total += scheme[i] > 0 ? 1 : 0;
    }
    solidrect(x, y + h - 20, x + w, y + h, colour, colour);
    grbevel(x, y + h - 20, x + w, y + h);
    char text[400];
    const char* name = info && info->name ? info->name : nullptr;
    // Rank of this column among the neighbours: index2clo = 4 and column 2 give 5. Only the
    // closest captions use it.
    const int32_t pos = chipview.index2clo + column - 1;
    if (!closest) {
        if (binary)
            name ? std::snprintf(text, sizeof text, "%s  (size %u, %u of %u marked genes)", name, g->count, marked, total)
                 : std::snprintf(text, sizeof text, "ID %u Size %u  (%u of %u marked genes)", g->number, g->count, marked, total);
        else
            name ? std::snprintf(text, sizeof text, "%s Size %u", name, g->count)
                 : std::snprintf(text, sizeof text, "ID %u Size %u", g->number, g->count);
        // The caption begins right of the add button, and 18 pixels further on when the remove
        // button is drawn beside it.
        grhalotext(x + 23 + (chipview.nofshownclo > 1 ? 18 : 0), y + h - 14, text, false);
        if (chipview.nofshownclo > 1) {
            grbuttonface(x + 36, h1() - 12, 16, nullptr, 1, 16, 0, 0);
            grfantrianglev(x + 23, h1() - 10, x + 30, h1() - 10, 9, 0x202020);
        }
        // At the limit the add button stays in place but changes its state and triangle colour.
        // With 5 clusters that happens at 4 closest columns.
        const bool more = chipview.nofshownclo < c - 1;
        grbuttonface(x + 18, h1() - 12, 16, nullptr, more ? 1 : 2, 16, 0, 0);
        grfantrianglev(x + 14, h1() - 10, x + 7, h1() - 10, 9, more ? 0x202020 : 0x606060);
    } else {
        if (binary)
            name ? std::snprintf(text, sizeof text, "%d : %s   (size %u, %u of %u marked genes)", pos, name, g->count, marked, total)
                 : std::snprintf(text, sizeof text, "%d : ID %u Size %u  (%u of %u marked genes)", pos, g->number, g->count, marked, total);
        else
            name ? std::snprintf(text, sizeof text, "%d : %s Size %u", pos, name, g->count)
                 : std::snprintf(text, sizeof text, "%d : ID %u Size %u", pos, g->number, g->count);
        grhalotext(x + 5, y + h - 14, text, false);
        std::snprintf(text, sizeof text, "Grp. Dist. %.3f", distance);
        twice(x + 18, y + 7, text, 0x7F0000);
    }
    const int32_t ptop = y + 5, H = pg.H;
    if (!fast) {
        // Without a colour scheme the members cycle through 12 shades, which helps to tell
        // neighbouring curves apart. In a closest column they run from 0xC00000 down to 0x100000
        // in steps of 0x100000, then start again.
        uint32_t shade = closest ? 0xC00000 : 0xC0C0C0;
        const uint32_t step = closest ? 0x100000 : 0x101010;
        for (uint32_t k = 0; k < g->count; ++k) {
            const uint32_t gene = g->run[k];
            // Left out here because the hot gene is drawn after this loop, where the other members
            // cannot cover it.
            if (int32_t(gene) == chipview.selobjclo) continue;
            // The mask holds the palette index within 0 to 15 for whatever group value comes in:
            // 17 gives 1 and -1 gives 15.
            const uint32_t col = scheme ? grpalette[uint32_t(scheme[gene]) & 15] : shade;
            if (!scheme) shade = shade < 2 * step ? (closest ? 0xC00000 : 0xC0C0C0) : shade - step;
            grdrawprofile(indi->getprofile(gene), pg.xs.data(), n, col, false, ptop, H, s, false);
        }
    }
    // Handled outside the `fast` test, so the hot gene is still followed through the columns when
    // the member curves are left out.
    const int32_t hot = chipview.selobjclo;
    const float* mean = info ? info->mean.mean : nullptr;
    if (hot >= 0 && uint32_t(hot) < indi->nbrobj) {
        const float* hp = indi->getprofile(uint32_t(hot));
        const float d = distanceof(hp, mean);
        // Membership decides the look. The gene's own cluster also shows its name and description,
        // while the other columns show just its curve and its distance to their mean.
        const bool member = indi->groupof && indi->groupof[hot] == g->number;
        std::snprintf(text, sizeof text, "Orf Dist %.3f", double(d));
        twice(x + 18, y + h - 40, text, member ? 0x007F00 : 0x0000FF);
        if (member) {
            const objdatatype* rec = size_t(hot) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(hot)] : nullptr;
            grsetcolor(0x000000);
            if (rec && rec->name) grouttext(x + 18, y + h - 66, rec->name);
            if (rec && rec->description) grouttext(x + 18, y + h - 53, rec->description);
        }
        grdrawprofile(hp, pg.xs.data(), n, member ? 0x00FF00 : 0x0000FF, member, ptop, H, s, false);
    }
    // Repeats the chosen cluster's mean in the colour it has in the left column. This column's own
    // mean follows, so it lies on top where the two meet.
    if (closest && chosen) grdrawprofile(meanof(indi, chosen), pg.xs.data(), n, 0xFFFF00, true, ptop, H, s, false);
    grdrawprofile(mean, pg.xs.data(), n, closest ? 0x5ED8FB : 0xFFFF00, true, ptop, H, s, false);
    drawplotaxes(pg, closest ? 0x7F0000 : 0x007F00);
    drawexperimentnumbers(pg);
}

// Divides the width evenly and gives the rounding remainder to the last column. At a width of 800
// with 2 closest columns, cw is 266, the columns start at 0, 266 and 532, and the last is 268
// wide. closestclustersclick repeats this split to find the column under the pointer.
void drawcolumns(chipindi* indi, bool fast) {
    const int32_t shown = chipview.nofshownclo;
    const int32_t cw = w1() / (shown + 1);
    const int32_t h = h1() - 21;
    // Has to run after the columns on both sides of the boundary, because it reaches 2 pixels into
    // each and would be painted over.
    auto separator = [&](int32_t X) {
        solidrect(X - 2, 22, X + 2, h1() - 20, 0x808080, 0x808080);
        solidrect(X - 1, 22, X + 1, h1() - 20, 0xA0A0A0, 0xA0A0A0);
    };
    const std::vector<ordered> list = orderinglist(indi);
    // Without a valid choice or a finished clustering, two placeholders stand in for the columns,
    // and the second takes all the width right of cw.
    if (list.empty() || !indi->initialised) {
        drawcolumn(indi, 0, 22, cw, h, nullptr, false, 0.0, 0, fast, nullptr);
        drawcolumn(indi, cw, 22, w1() - cw, h, nullptr, true, 0.0, 1, fast, nullptr);
        separator(cw);
        return;
    }
    drawcolumn(indi, 0, 22, shown > 0 ? cw : w1(), h, list[0].g, false, 0.0, 0, fast, nullptr);
    for (int32_t k = 0; k < shown; ++k) {
        const size_t at = size_t(chipview.index2clo + k);
        const int32_t X = (k + 1) * cw;
        const int32_t width = k + 1 == shown ? w1() - X : cw;
        // A ranking shorter than the requested range leaves the column without a plot, while its
        // separator is still drawn.
        if (at < list.size()) drawcolumn(indi, X, 22, width, h, list[at].g, true, list[at].distance, k + 1, fast, list[0].g);
        separator(X);
    }
}

// The settings held to the solution's clusters.
void clampsettings(chipindi* indi) {
    // The order matters: first the chosen index, then the column count, then the start of the
    // range, which must leave room for that many columns. With 5 clusters, 3 columns and index2clo
    // 3, the last position would be 5, beyond the limit of 4, so the range returns to 1.
    const int32_t c = int32_t(clustercount(indi));
    if (c == 0) {
        chipview.index1clo = -1;
        return;
    }
    if (chipview.index1clo < 0 || chipview.index1clo >= c) chipview.index1clo = 0;
    if (chipview.nofshownclo > c - 1) chipview.nofshownclo = c - 1;
    if (chipview.nofshownclo < 0) chipview.nofshownclo = 0;
    if (chipview.index2clo < 1 || chipview.index2clo > c - 1 || chipview.index2clo + chipview.nofshownclo - 1 > c - 1)
        chipview.index2clo = 1;
    // Zero closest columns are kept only for a single-cluster solution; as soon as there are
    // others, at least one is shown.
    if (chipview.nofshownclo == 0 && c > 1) {
        chipview.nofshownclo = 1;
        chipview.index2clo = 1;
    }
}

// The repaint returns at once unless its flag is set, so a change of settings has to raise the
// flag first.
void refreshnow(chipindi* indi) {
    resultview.closestrefresh = 1;
    refreshclosestclusters(indi, false);
}

// A cluster picked from a user menu of `count` options; -1 none.
int32_t choosefrom(const char* title, const std::vector<std::string>& options) {
    menutype m = menucreatesized(title, "", int32_t(options.size()) + 2);
    if (!m) return -1;
    for (size_t i = 0; i < options.size(); ++i) menusetoption(m, int32_t(i), options[i].c_str());
    menusetoption(m, int32_t(options.size()), "Cancel");
    const int32_t chosen = menuchoose(m);
    menufree(m);
    // Cancel sits at index options.size(), so it fails the range test and becomes -1, as does a
    // negative result from the menu.
    return chosen >= 0 && size_t(chosen) < options.size() ? chosen : -1;
}

// `right`, `width` and `by` must repeat the values given to grbuttonface for the same button, or
// the active area drifts away from the painted one. The default height fits the toolbar; the
// buttons in the chosen column pass h1() - 12.
bool press(int32_t right, int32_t width, int32_t x, int32_t y, int32_t by = 8) {
    return grbuttonpress(right, by, width, x, y, " ", 16, 0);
}

}  // namespace

// A null solution leaves the flag set, so the request waits for the next call, whereas a window
// without area uses it up undrawn. Clamping comes before the drawing, which indexes clusters by
// these settings.
void refreshclosestclusters(chipindi* indi, bool fast) {
    if (!resultview.closestrefresh || !indi) return;
    resultview.closestrefresh = 0;
    clampsettings(indi);
    if (w1() <= 0 || h1() <= 0) return;
    const uint8_t before = grenv.device;
    grselectdevice(kv_winclosest);
    drawtoolbar(indi);
    drawcolumns(indi, fast);
    hostcb.repaint();
    // Puts back the device that was selected on entry, with device 0 taking the place of the value
    // 255.
    grselectdevice(before == 255 ? 0 : before);
}

// Tries the buttons first and treats the press as a pick in the plots only if none was hit. A
// button press repaints and returns an empty hint.
std::string closestclustersclick(chipindi* indi, int32_t x, int32_t y) {
    if (!indi || !indi->initialised) {
        showmsg(-1, "Unable to show closest clusters\nwhile no clustering has been done");
        return std::string();
    }
    const int32_t c = int32_t(clustercount(indi));
    const int32_t half = w1() / 2, lw = half - 47;
    bool acted = true;
    if (press(23, 20, x, y)) {
        // Stepping wraps round, from index 0 of 8 back to 7. The closest range restarts because
        // the ranking depends on the chosen cluster, and the hot gene is dropped with it.
        chipview.index1clo = chipview.index1clo - 1 < 0 ? c - 1 : chipview.index1clo - 1;
        chipview.index2clo = 1;
        chipview.selobjclo = -1;
    } else if (press(half - 2, 20, x, y)) {
        chipview.index1clo = chipview.index1clo + 1 > c - 1 ? 0 : chipview.index1clo + 1;
        chipview.index2clo = 1;
        chipview.selobjclo = -1;
    } else if (press(lw + 22, lw - 4, x, y)) {
        std::vector<std::string> options;
        char text[300];
        // Options are added in the solution's order, so the menu position that comes back is the
        // cluster index itself.
        for (int32_t p = 0; p < c; ++p) {
            const group* g = indi->groupat(uint32_t(p));
            const chipinfo* info = indi->infoof(g->number);
            if (info && info->name)
                std::snprintf(text, sizeof text, "%s Size %u", info->name, g->count);
            else
                std::snprintf(text, sizeof text, "Cluster %u Size %u", g->number, g->count);
            options.push_back(text);
        }
        const int32_t chosen = choosefrom("Select Cluster", options);
        if (chosen >= 0) {
            chipview.index1clo = chosen;
            chipview.index2clo = 1;
        }
        chipview.selobjclo = -1;
    } else if (c > 1 && press(half + 23, 20, x, y)) {
        // Wraps to the last full range: with 10 clusters and 3 columns, going back from 1 gives 7,
        // which shows positions 7 to 9.
        chipview.index2clo = chipview.index2clo - 1 < 1 ? c - chipview.nofshownclo : chipview.index2clo - 1;
    } else if (c > 1 && press(half + 23 + half - 25, 20, x, y)) {
        // Wraps the other way: from start 7 with 3 columns, 7 + 3 = 10 exceeds 9, so the range
        // begins again at 1.
        chipview.index2clo = chipview.index2clo + chipview.nofshownclo > c - 1 ? 1 : chipview.index2clo + 1;
    } else if (c > 1 && press(half + 23 + lw - 1, lw - 4, x, y)) {
        std::vector<std::string> options;
        char text[64];
        // One option per possible start. With 10 clusters and 3 columns there are 7, from "Closest
        // 1 to 3" to "Closest 7 to 9", and option u stands for start u + 1.
        for (int32_t u = 0; u < c - chipview.nofshownclo; ++u) {
            std::snprintf(text, sizeof text, "Closest %d to %d", u + 1, chipview.nofshownclo + u);
            options.push_back(text);
        }
        const int32_t chosen = choosefrom("Select Closest", options);
        if (chosen >= 0) chipview.index2clo = chosen + 1;
    } else if (chipview.nofshownclo > 1 && chipview.index1clo >= 0 && press(36, 16, x, y, h1() - 12)) {
        chipview.nofshownclo -= 1;
        chipview.index2clo = 1;
    } else if (chipview.nofshownclo < c - 1 && chipview.index1clo >= 0 && press(18, 16, x, y, h1() - 12)) {
        // One more column could run past the last neighbour from the current start, so the range
        // begins again at 1.
        chipview.nofshownclo += 1;
        chipview.index2clo = 1;
    } else {
        acted = false;
    }
    if (acted) {
        refreshnow(indi);
        hostcb.repaint();
        return std::string();
    }
    // The hot gene: the first column whose curves pass under the pointer.
    const int32_t previous = chipview.selobjclo;
    // Cleared before the search, so a press that meets no curve also removes the highlight;
    // `previous` then shows that a repaint is due.
    chipview.selobjclo = -1;
    const std::vector<ordered> list = orderinglist(indi);
    std::string hint;
    if (!list.empty() && y > 21 && y <= h1() - 41) {
        const int32_t shown = chipview.nofshownclo;
        const int32_t cw = w1() / (shown + 1);
        const float s = normprofilescale();
        for (int32_t col = 0; col <= shown && hint.empty(); ++col) {
            const size_t at = col == 0 ? 0 : size_t(chipview.index2clo + col - 1);
            if (at >= list.size()) continue;
            const int32_t X = col * cw, width = col == shown ? w1() - X : cw;
            if (x < X || x >= X + width) continue;
            // Same rectangle as in drawcolumns, so the curves tested are those painted. The 27
            // passed below is drawcolumn's plot top, y + 5 with y = 22.
            const panelgeometry pg = panelgeometryat(X, 22, width, h1() - 21);
            const group* g = list[at].g;
            // Where curves cross, the first member in run order wins. The hint then holds at least
            // a space and a line break, even for a gene without a name, and so it ends the column
            // loop as well.
            for (uint32_t k = 0; k < g->count; ++k) {
                if (grprofilehit(indi->getprofile(g->run[k]), pg.xs.data(), uint32_t(pg.xs.size()), 27, pg.H, s,
                                 float(x), float(y)) != 1)
                    continue;
                chipview.selobjclo = int32_t(g->run[k]);
                const objdatatype* rec = curmatrix.objdata[g->run[k]];
                hint = std::string(" ") + (rec && rec->name ? rec->name : "") + "\n " +
                       (rec && rec->description ? rec->description : "");
                break;
            }
            // With no curve hit, a press within 3 pixels of an experiment's position gives that
            // experiment's name instead.
            if (hint.empty())
                for (size_t i = 0; i < pg.xs.size(); ++i)
                    if (std::fabs(pg.xs[i] - float(x)) <= 3.0f && i < curmatrix.expnames.size()) {
                        hint = curmatrix.expnames[i];
                        break;
                    }
        }
    }
    if (!hint.empty() || chipview.selobjclo != previous) {
        refreshnow(indi);
        hostcb.repaint();
    }
    return hint;
}

// Over the chosen column the wheel steps the chosen cluster, elsewhere the closest range, and both
// wrap as the toolbar arrows do. A delta below 1 moves forward.
void closestclusterswheel(chipindi* indi, int32_t x, int32_t, int32_t delta) {
    const int32_t c = int32_t(clustercount(indi));
    if (c == 0) return;
    if (x < w1() / (chipview.nofshownclo + 1)) {
        if (delta < 1)
            chipview.index1clo = chipview.index1clo + 1 > c - 1 ? 0 : chipview.index1clo + 1;
        else
            chipview.index1clo = chipview.index1clo - 1 < 0 ? c - 1 : chipview.index1clo - 1;
        chipview.index2clo = 1;
        chipview.selobjclo = -1;
    } else if (delta < 1) {
        chipview.index2clo = chipview.index2clo + chipview.nofshownclo > c - 1 ? 1 : chipview.index2clo + 1;
    } else {
        chipview.index2clo = chipview.index2clo - 1 < 1 ? c - chipview.nofshownclo : chipview.index2clo - 1;
    }
    refreshnow(indi);
}

// Keys 28 and 29 remove and add a closest column within the limits of the matching buttons. Keys
// 30 and 31 borrow the wheel handler with x = 0, which lies in the chosen column, so they step the
// chosen cluster back and forward.
void closestclusterskey(chipindi* indi, uint8_t key) {
    if (!indi || !indi->initialised) {
        showmsg(-1, "Unable to show closest cluster\nwhile no clustering has been done");
        return;
    }
    const int32_t c = int32_t(clustercount(indi));
    if (key == 28 && chipview.index1clo >= 0 && chipview.nofshownclo > 1) {
        chipview.nofshownclo -= 1;
        chipview.index2clo = 1;
    } else if (key == 29 && chipview.index1clo >= 0 && chipview.nofshownclo < c - 1) {
        chipview.nofshownclo += 1;
        chipview.index2clo = 1;
    } else if (key == 30 || key == 31) {
        closestclusterswheel(indi, 0, 0, key == 30 ? 1 : -1);
        return;
    } else {
        return;
    }
    refreshnow(indi);
}

// The ranges are the painted buttons drawn in by a pixel: the first arrow spans 3 to 23 and
// answers from 4 to 22. The right half repeats the left one, shifted by h.
std::string closestclustershint(chipindi* indi, int32_t x, int32_t y) {
    const int32_t h = w1() / 2, c = int32_t(clustercount(indi));
    if (y >= 4 && y <= 18) {
        if (x >= 4 && x <= 22) return "Previous cluster to compare to";
        if (x >= 27 && x <= h - 26) return "Select cluster to compare to";
        if (x >= h - 21 && x <= h - 3) return "Next cluster to compare to";
        if (x >= h + 4 && x <= h + 22) return "Previous closest cluster(s)";
        if (x >= h + 27 && x <= 2 * h - 26) return "Select closest cluster(s)";
        if (x >= 2 * h - 21 && x <= 2 * h - 3) return "Next closest cluster(s)";
    }
    if (y >= h1() - 16 && y <= h1() - 2) {
        if (x >= 21 && x <= 35 && chipview.nofshownclo > 1) return "Remove one closest cluster\n(press '<-')";
        if (x >= 3 && x <= 17 && chipview.nofshownclo < c - 1) return "Add one closest cluster\n(press '->')";
    }
    if (chipview.index1clo >= 0) return "Press F1 for explanations";
    return std::string();
}

// Exports by repainting at the requested size into an off-screen buffer. The window size fields
// are overwritten for that one refresh, and both the restore and the last refresh also run when
// the dialog is declined or its size is out of range.
void saveclosestimage(chipindi* indi) {
    const uint8_t before = hostcb.getgrdevice();
    const int16_t w = clusterwindow.closestwidth, h = clusterwindow.closestheight;
    hostcb.GrOffScreenAlloc(kv_winclosest, 3050, 2050);
    int32_t iw = w - 1, ih = h - 43;
    if (hostcb.getsavegrwinareadata(100, 3000, 100, 2000, &iw, &ih, "HowTo/HowToSaveImagesPC.htm") && iw >= 100 &&
        iw <= 3000 && ih >= 100 && ih <= 2000) {
        // The margins keep the toolbar and caption strip out of the image. An 800 by 600 window
        // offers 799 by 557, which makes a window of 801 by 601; the saved area runs from (1, 23)
        // to (800, 580), and the strip starts at 582.
        clusterwindow.closestwidth = int16_t(iw + 2);
        clusterwindow.closestheight = int16_t(ih + 44);
        refreshnow(indi);
        hostcb.savegrwinarea(kv_winclosest, 1, 23, iw + 1, ih + 23);
    }
    hostcb.GrOffScreenFree(kv_winclosest);
    clusterwindow.closestwidth = w;
    clusterwindow.closestheight = h;
    refreshnow(indi);
    grselectdevice(before == 255 ? 0 : before);
}
