/*
 * Paints the small fixed pieces of the scene windows and picks the experiments that serve as view
 * axes. The painters work through one shared drawing state, so each sets its colour and fill
 * before the shape that needs them, and the last settings stay behind for whatever is drawn next.
 * Both axis functions reset the cluster hull, add up per experiment how far the cluster means lie
 * apart, and let one picker turn the sums into three axes. With principal components they skip the
 * sums and take fixed axes.
 */
#include "engine/clusterview/view_background.h"

#include <cmath>
#include <cstdio>

#include "engine/clusterview/cluster_scene.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"

void grdrawbackground(int32_t width, int32_t height, int32_t device) {
    grselectdevice(static_cast<uint8_t>(device));
    grsetcolor(0xB0B0B0);
    grsetfill(grfillsolid, 0xE0E0E0);
    grrectangle(0, 0, width, height);
    grsetcolor(0xF0F0F0);
    grsetfill(grfillhollow, 0);
    // The radii double from 2 while they stay below the side: a height of 100 gives 2, 4, 8, 16,
    // 32 and 64. The lines further down use the same steps, so they meet the circles near the
    // edges.
    for (int32_t d = 2; d < height; d *= 2) grcircle(1, 1, d);
    for (int32_t d = 2; d < width; d *= 2) grcircle(1, 1, d);
    for (int32_t d = 2; d < height; d *= 2) grline(1, d, width - 1, d);
    for (int32_t d = 2; d < width; d *= 2) grline(d, 1, d, height - 1);
    hostcb.repaint();
}

void grdrawlabel(const hull3dlabel* label) {
    if (!label) return;
    const bool hasname = label->name && label->name[0];
    // A count of -1 stands for no size; a count of 0 still shows as "0 items".
    if (!hasname && label->count == -1) return;
    const int32_t x = static_cast<int32_t>(label->x), y = static_cast<int32_t>(label->y);
    const bool twolines = hasname && label->count != -1;
    const int32_t top = twolines ? y - 17 : y - 9, bottom = twolines ? y + 15 : y + 7;
    grsetcolor(label->colour);
    grsetfill(grfillhalf, label->colour);
    grrectangle(x, top, x + 80, bottom);
    grsetfill(grfillhollow, label->colour);
    grrectangle(x, top, x + 80, bottom);

    int32_t l = 0, t = 0, r = 0, b = 0;
    const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
    // Without a clip rectangle the text is kept to the box's rows too.
    hostcb.setgrclipping(x, clipped ? t : top, x + 80, clipped ? b : bottom);
    // The longest result, "-2147483648 items", has 17 characters, so 32 bytes hold it.
    char items[32];
    std::snprintf(items, sizeof items, "%d items", label->count);
    if (twolines) {
        grhalotext(x + 3, y - 13, label->name, false);
        grhalotext(x + 3, y + 3, items, false);
    } else {
        grhalotext(x + 3, y - 5, hasname ? label->name : items, false);
    }
    // Puts back the clip found on entry, or four zeros if there was none; otherwise later painting
    // would stay confined to this label.
    if (clipped)
        hostcb.setgrclipping(l, t, r, b);
    else
        hostcb.setgrclipping(0, 0, 0, 0);
}

namespace {

// A button of the open pane with its arrow.
void panebutton(int32_t i, int32_t h) {
    // Buttons lie 40 pixels apart: i = 0 spans x 6 to 34, i = 3 spans 126 to 154. Their centres
    // 20, 60, 100 and 140 are where the caller puts the arrows.
    grsetcolor(0x555555);
    grsetfill(grfillsolid, 0xC9BDB1);
    grrectangle(40 * i + 6, h + 21, 40 * i + 34, h + 49);
    grbevel(40 * i + 6, h + 21, 40 * i + 34, h + 49);
    grgradientbar(40 * i + 9, h + 21, 40 * i + 31, h + 49, true);
}

}  // namespace

void drawrotationpane(bool open, int32_t held, int32_t step) {
    if (!clusterdisplay.decorations) return;
    const int32_t h = resultheaderheight();
    if (!open) {
        grsetcolor(0x555555);
        grsetfill(grfillsolid, 0xA0A0A0);
        grrectangle(0, h, 20, h + 20);
        grsetfill(grfillsolid, 0xC9BDB1);
        grrectangle(2, h + 2, 18, h + 18);
        grbevel(1, h + 1, 19, h + 19);
        grgradientbar(3, h + 1, 15, h + 19, true);
        grfantriangleh(10, h + 15, 10, h + 5, 11, 0);
        return;
    }
    grsetcolor(0x555555);
    grsetfill(grfillsolid, 0xA0A0A0);
    grrectangle(0, h, 160, h + 54);
    grgradientpanel(1, h + 1, 158, h + 53);
    grsetcolor(0x555555);
    grsetfill(grfillsolid, 0xC9BDB1);
    grrectangle(1, h + 1, 159, h + 17);
    grbevel(1, h + 1, 159, h + 19);
    grgradientbar(3, h + 2, 155, h + 15, true);
    // The end points are swapped against the closed pane's arrow, which turns the triangle round.
    grfantriangleh(80, h + 5, 80, h + 15, 11, 0);
    for (int32_t i = 0; i < 4; ++i) panebutton(i, h);
    const int32_t c = h + 35;
    // Here the buttons count from 1, so held 0 leaves all four arrows black and 11 wide. A held
    // arrow is green and step + 3 wide: 8 at step 5, passing the normal width only after step 8.
    auto width = [&](int32_t b) { return held == b ? step + 3 : 11; };
    auto colour = [&](int32_t b) { return held == b ? 0x007F00u : 0u; };
    grfantriangleh(20, h + 25, 20, c, width(1), colour(1));
    grsetcolor(colour(1));
    grline(20, c, 20, h + 45);
    grfantriangleh(60, h + 45, 60, c, width(2), colour(2));
    grsetcolor(colour(2));
    grline(60, h + 25, 60, h + 45);
    grfantrianglev(90, c, 100, c, width(3), colour(3));
    grsetcolor(colour(3));
    grline(90, c, 110, c);
    grfantrianglev(150, c, 140, c, width(4), colour(4));
    grsetcolor(colour(4));
    grline(130, c, 150, c);
}

namespace {

// Picks the three largest sums (above 0, ties to the lower experiment).
void pickaxes(const std::vector<double>& sums, int32_t axes[3]) {
    // A slot that finds no positive sum keeps 0: sums {0, 5, 3} give 1, 2, 0, and all-zero sums
    // give 0, 0, 0.
    int32_t pick[3] = {0, 0, 0};
    bool taken[3] = {false, false, false};
    for (int32_t k = 0; k < 3; ++k) {
        double best = 0.0;
        for (size_t e = 0; e < sums.size(); ++e) {
            bool used = false;
            // The taken flag tells a real pick of experiment 0 from a slot's initial 0.
            for (int32_t j = 0; j < k; ++j) used |= taken[j] && pick[j] == int32_t(e);
            if (!used && sums[e] > best) {
                best = sums[e];
                pick[k] = int32_t(e);
                taken[k] = true;
            }
        }
    }
    for (int32_t k = 0; k < 3; ++k) axes[k] = pick[k];
}

// Returns 0 when either cluster has no value for e, so such a pair adds nothing to that
// experiment's sum.
double meandifference(const scenecluster& p, const scenecluster& q, uint32_t e) {
    if (e >= p.mean.size() || e >= q.mean.size()) return 0.0;
    const float a = p.mean[e], b = q.mean[e];
    if (a == kv_missing || b == kv_missing) return 0.0;  // a missing mean says nothing
    return std::fabs(double(a) - double(b));
}

// On principal components the first three axes (the first twice with
// fewer than 3 experiments).
void firstpcaaxes(uint32_t m, int32_t axes[3]) {
    axes[0] = 0;
    axes[1] = 1;
    axes[2] = m < 3 ? 0 : 2;
}

}  // namespace

void chooseviewaxes(const clusterscene& scene, bool pca, int32_t axes[3]) {
    resetclusterhull();
    const uint32_t m = scene.nbrmeasures;
    if (pca) {
        firstpcaaxes(m, axes);
        return;
    }
    std::vector<double> sums(m, 0.0);
    for (size_t p = 0; p < scene.clusters.size(); ++p)
        for (size_t q = 0; q < scene.clusters.size(); ++q) {
            // Each pair is met in both orders, which doubles all sums alike and leaves their
            // ranking unchanged.
            if (p == q || !scene.clusters[p].visible || !scene.clusters[q].visible) continue;
            for (uint32_t e = 0; e < m; ++e) sums[e] += meandifference(scene.clusters[p], scene.clusters[q], e);
        }
    int32_t pick[3];
    pickaxes(sums, pick);
    // Equal picks mean that no experiment separates the clusters, or only experiment 0 does. The
    // first axes are used then; with fewer than two experiments the caller's axes stay as they
    // were.
    if (pick[0] == pick[1] && pick[1] == pick[2]) {
        if (m > 2) {
            axes[0] = 0, axes[1] = 1, axes[2] = 2;
        } else if (m == 2) {
            axes[0] = 0, axes[1] = 1, axes[2] = 1;
        }
        return;
    }
    for (int k = 0; k < 3; ++k) axes[k] = pick[k];
}

void isolatecluster(const clusterscene& scene, bool pca, int32_t which, int32_t axes[3]) {
    resetclusterhull();
    const uint32_t m = scene.nbrmeasures;
    if (pca) {
        firstpcaaxes(m, axes);
        return;
    }
    // An invalid position leaves the axes untouched, though the hull has already been reset.
    if (which < 0 || size_t(which) >= scene.clusters.size()) return;
    std::vector<double> sums(m, 0.0);
    for (size_t q = 0; q < scene.clusters.size(); ++q) {
        if (int32_t(q) == which || !scene.clusters[q].visible) continue;
        for (uint32_t e = 0; e < m; ++e) sums[e] += meandifference(scene.clusters[size_t(which)], scene.clusters[q], e);
    }
    // Written straight to the caller: with no other visible cluster all three axes become 0.
    pickaxes(sums, axes);
}
