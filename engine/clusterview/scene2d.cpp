/*
 * Draws the two-axis scatter plot of a clustering and records where the gene markers landed.
 * draw2dview builds a clusterscene and drawscene2d paints it back to front, from frame and grid
 * through markers, target and hulls to labels and footer. geometry2d fixes the scale once per
 * drawing, and point2d maps values to pixels with it. The marker steps fill
 * clusterdisplay.screenpoints, which the target step reads back, so the target has to come after
 * them.
 */
#include "engine/clusterview/scene2d.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/view_background.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/convex_hull2d.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

// Clamps before the cast, because converting a double outside the int32_t range is undefined. The
// limit also lets coordinates be stored as int16_t later. 40000.7 gives 32000 and -3.9 gives -3.
int32_t screen(double v) {
    if (v > 32000.0) return 32000;
    if (v < -32000.0) return -32000;
    return int32_t(v);
}

bool present(float v) { return ispresent(v) && std::isfinite(v); }

void pen(uint32_t c) { grsetcolor(c); }

}  // namespace

scene2dgeometry geometry2d(int32_t W, int32_t Hw, int32_t H, float minimum, float maximum) {
    scene2dgeometry g{};
    g.s = W - 50;
    g.L = 15;
    g.T = H + 15;
    // The square takes the smaller of the two rooms. With W 800, Hw 600 and H 40 the height leaves
    // 510 against 750 across, so s is 510 and L is ((800 - 530 - 30) >> 1) + 15 = 135.
    if (Hw - H - 50 < W - 50) {
        g.s = Hw - H - 50;
        g.L = ((W - (Hw - H - 30) - 30) >> 1) + 15;
    }
    g.minimum = minimum;
    g.maximum = maximum;
    // An empty or inverted range would make k infinite or negative, so it counts as 1.
    const double range = maximum > minimum ? double(maximum) - double(minimum) : 1.0;
    g.k = double(g.s) / range;
    // R and Q are the pixel distances of value 0 from the left and top edges. With s 500 and a
    // range of -2 to 3, k is 100, R is 200 and Q is 300, so the value (1, 1) lands 300 pixels
    // right of L and 200 below T.
    g.R = screen(-double(minimum) * g.k);
    g.Q = screen(double(maximum) * g.k);
    return g;
}

bool point2d(const scene2dgeometry& g, float vx, float vy, int32_t* x, int32_t* y) {
    // On failure x and y stay untouched, so a caller must skip the gene or have set them
    // beforehand.
    if (!present(vx) || !present(vy)) return false;
    *x = screen(double(g.L + g.R) + g.k * double(vx));
    *y = screen(double(g.T + g.Q) - g.k * double(vy));
    return true;
}

void drawscene2d(const clusterscene& scene, int32_t sx, int32_t sy, bool fast, bool mixture) {
    const auto started = std::chrono::steady_clock::now();
    const int32_t W = resultlayout.drawwidth, Hw = resultlayout.drawheight, H = resultheaderheight();
    const float minimum = scene.pca ? clusterdisplay.axisminpca : clusterdisplay.axismin;
    const float maximum = scene.pca ? clusterdisplay.axismaxpca : clusterdisplay.axismax;
    const scene2dgeometry g = geometry2d(W, Hw, H, minimum, maximum);
    const int32_t L = g.L, T = g.T, s = g.s;
    const bool decorations = clusterdisplay.decorations;
    const uint32_t n = uint32_t(scene.profiles.size());
    const uint32_t m = scene.nbrmeasures;
    const bool axesok = sx >= 0 && sy >= 0 && uint32_t(sx) < m && uint32_t(sy) < m;
    // Two entries per gene, cleared on every call. A gene that gets no marker keeps (0, 0), which
    // the target step reads as not drawn.
    clusterdisplay.screenpoints.assign(2 * size_t(n), 0);

    // 1, 2. Background and frame.
    pen(0xB0B0B0);
    grsetfill(grfillsolid, decorations ? 0xF0F0F0 : 0xFFFFFF);
    grrectangle(0, H, W, Hw);
    // Keeps markers, circles and labels out of the header and the bottom 22 rows.
    hostcb.setgrclipping(0, H, W, Hw - 22);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(L, T, L + s, T + s);
    for (int32_t i = 0; i < 5; ++i) {
        // Grid lines at 0, 20, 40, 60 and 80 per cent of the side; the line at 100 per cent is the
        // frame's own.
        const int32_t d = int32_t(double(s) * 0.2 * i);
        grline(L + d, T, L + d, T + s);
        grline(L, T + d, L + s, T + d);
    }
    // 4. Zero axes across 0 only.
    if (minimum < 0.0f && maximum > 0.0f) {
        // Zero lies strictly inside the range here, so the origin falls within the square.
        const int32_t ox = L + g.R, oy = T + g.Q;
        pen(0x80C080);
        grline(L, oy, L + s, oy);
        pen(0xFF8080);
        grline(ox, T, ox, T + s);
        pen(0x000000);
        grline(ox, oy, ox + 30, oy);
        grfantrianglev(ox + 40, oy, ox + 30, oy, 11, 0x007F00);
        pen(0x000000);
        grline(ox, oy, ox, oy - 30);
        grfantriangleh(ox, oy - 40, ox, oy - 30, 11, 0x7F0000);
        pen(0x000000);
        grouttext(ox + 2, oy - 15, "(0,0)");
    }
    // 5, 6. The axes and their titles.
    char text[400];
    // The titles are drawn before the axis check takes effect, so an experiment number out of
    // range has to give an empty name here.
    auto axisname = [&](int32_t a) -> std::string {
        if (scene.pca) return "PCA " + std::to_string(a);
        return a >= 0 && size_t(a) < scene.experimentnames.size() ? scene.experimentnames[size_t(a)] : std::string();
    };
    grfantrianglev(L + s / 2 + 10, T + s, L + s / 2, T + s, 11, 0x007F00);
    pen(0x000000);
    grline(L, T + s, L + s / 2, T + s);
    std::snprintf(text, sizeof text, "%s       [ %.2f , %.2f ]", axisname(sx).c_str(), double(minimum), double(maximum));
    grouttext(L + s / 2 + 10, T + s, text);
    grfantriangleh(L, T + s / 2 - 10, L, T + s / 2, 11, 0x7F0000);
    pen(0x000000);
    grline(L, T + s, L, T + s / 2);
    const std::string ytitle = axisname(sy);
    // The vertical title is stacked one byte per row, 11 pixels apart, each byte in its own
    // terminated string.
    for (size_t i = 0; i < ytitle.size(); ++i) {
        const char c[2] = {ytitle[i], 0};
        grouttext(L - 10, T + s / 2 + 11 * int32_t(i) + 7, c);
    }
    // From here on sx and sy index profile values, so an invalid axis pair stops with only the
    // frame, grid and titles drawn. The clipping is reset here because this return skips the reset
    // at the end; the footer and the drawing time are skipped too.
    if (!axesok) {
        hostcb.setgrclipping(0, 0, 0, 0);
        return;
    }

    // A gene's coordinates: its values, a missing one from the cluster's
    // mean, then 0.
    auto genexy = [&](uint32_t gene, const scenecluster* c, int32_t* x, int32_t* y) {
        // A null profile gives false, and the gene gets neither a marker nor a place in a hull.
        const float* p = scene.profiles[gene];
        if (!p) return false;
        float vx = p[sx], vy = p[sy];
        // Replacing a missing value keeps the gene in the plot. A gene with (missing, 1.5) in a
        // cluster whose mean on the x axis is 0.4 is drawn at (0.4, 1.5), or at (0, 1.5) when that
        // mean is missing as well.
        if (!scene.pca && !scene.nomissing) {
            if (!present(vx)) vx = c && size_t(sx) < c->mean.size() && present(c->mean[size_t(sx)]) ? c->mean[size_t(sx)] : 0.0f;
            if (!present(vy)) vy = c && size_t(sy) < c->mean.size() && present(c->mean[size_t(sy)]) ? c->mean[size_t(sy)] : 0.0f;
        }
        return point2d(g, vx, vy, x, y);
    };
    auto centre = [&](const scenecluster& c, int32_t* x, int32_t* y, bool* both) {
        // A missing mean coordinate is placed at 0 and reported through `both`. Only the ellipse
        // consults that flag; the circle, the label and the cross are drawn regardless.
        const float vx = size_t(sx) < c.mean.size() ? c.mean[size_t(sx)] : kv_missing;
        const float vy = size_t(sy) < c.mean.size() ? c.mean[size_t(sy)] : kv_missing;
        *both = present(vx) && present(vy);
        point2d(g, present(vx) ? vx : 0.0f, present(vy) ? vy : 0.0f, x, y);
    };
    const int32_t mode = chipview.simplepoints;
    // Modes 3 to 5 map to fill styles 15 to 17 through mode + 12.
    const bool density = mode >= 3 && mode <= 5;
    const int32_t* scheme = scene.schemegroups;
    const bool fit = chipview.showvalactivities && scene.fitcolours;

    // 8. Clusters.
    for (const scenecluster& c : scene.clusters) {
        if (!c.visible) continue;
        const uint32_t colour = grpalette[sceneclustercolour(c)];
        pen(0xB0B0B0);
        // Pen and fill set here serve the whole cluster unless a scheme overrides them per gene.
        // With fit colours they are set gene by gene instead.
        if (!fit) {
            if (density) {
                pen(colour);
                grsetfill(mode + 12, colour);
            } else {
                // A cluster coloured 0x555555 would merge with the usual outline, so its markers
                // get a black one.
                pen(colour == 0x555555 ? 0x000000 : 0x555555);
                grsetfill(grfillsolid, colour);
            }
        }
        if (chipview.showpoints && !fast) {
            for (uint32_t gene : c.members) {
                // The number indexes profiles, screenpoints and the colour arrays, so one beyond
                // the profiles is skipped.
                if (gene >= n) continue;
                int32_t x = 0, y = 0;
                if (!genexy(gene, &c, &x, &y)) continue;
                // A colouring scheme takes precedence over fit colours when both are present.
                if (fit && !scheme) {
                    if (c.members.size() < 2) {
                        pen(0x555555);
                        grsetfill(grfillsolid, 0xFFFFFF);
                    } else if (density) {
                        pen(scene.fitcolours[gene]);
                        grsetfill(mode + 12, scene.fitcolours[gene]);
                    } else {
                        grsetfill(grfillsolid, scene.fitcolours[gene]);
                    }
                } else if (scheme) {
                    // The mask keeps the index within 16 palette entries: group 17 takes colour 1.
                    const uint32_t sc = grpalette[uint32_t(scheme[gene]) & 15];
                    if (density) {
                        pen(sc);
                        grsetfill(grfilleighth, sc);
                    } else {
                        grsetfill(grfillsolid, sc);
                    }
                }
                // The size test comes first, so a singleton is a cross in every mode. Density
                // modes then use squares for all larger clusters, and only the remaining modes
                // look at the identity number.
                if (c.members.size() < 2) {
                    grline(x - 4, y + 4, x + 5, y - 5);
                    grline(x - 4, y - 4, x + 5, y + 5);
                } else if (density || (c.id % 2) != 0) {
                    grrectangle(x - 4, y - 4, x + 4, y + 4);
                } else {
                    grcircle(x, y, 5);
                }
                // A gene listed in several drawn clusters keeps the position written last.
                clusterdisplay.screenpoints[2 * size_t(gene)] = int16_t(x);
                clusterdisplay.screenpoints[2 * size_t(gene) + 1] = int16_t(y);
            }
        }
        if (c.members.size() >= 2 && chipview.showvariances) {
            pen(colour);
            grsetfill(grfillhollow, colour);
            int32_t cx = 0, cy = 0;
            bool both = false;
            centre(c, &cx, &cy, &both);
            if (mixture && c.sigma.size() >= 2) {
                if (both) {
                    const double rx = g.k * double(c.sigma[0]), ry = g.k * double(c.sigma[1]);
                    // Forty chords of 9 degrees close the ellipse: the last one, i = 39, ends at 2
                    // pi.
                    for (int32_t i = 0; i < 40; ++i) {
                        const double a0 = i * M_PI / 20.0, a1 = (i + 1) * M_PI / 20.0;
                        grline(screen(cx + rx * std::cos(a0)), screen(cy + ry * std::sin(a0)),
                               screen(cx + rx * std::cos(a1)), screen(cy + ry * std::sin(a1)));
                    }
                }
            } else {
                grcircle(cx, cy, screen(g.k * double(c.spread)));
            }
        }
    }
    // 9. Unassigned genes, without replacing missing values.
    if (chipview.showunass && !fast) {
        grsetfill(grfillsolid, 0xFFFFFF);
        pen(0x555555);
        for (uint32_t gene : scene.unassigned) {
            if (gene >= n || !scene.profiles[gene]) continue;
            int32_t x = 0, y = 0;
            // There is no cluster mean to fall back on, so a gene missing on either axis gets no
            // marker.
            if (!point2d(g, scene.profiles[gene][sx], scene.profiles[gene][sy], &x, &y)) continue;
            const uint32_t sc = scheme ? grpalette[uint32_t(scheme[gene]) & 15] : 0x0000FF;
            pen(sc);
            if (density) {
                grsetfill(mode + 12, scheme ? sc : 0x000000);
                grrectangle(x - 4, y - 4, x + 4, y + 4);
            } else {
                grline(x - 4, y, x + 4, y);
                grline(x, y - 4, x, y + 4);
            }
            clusterdisplay.screenpoints[2 * size_t(gene)] = int16_t(x);
            clusterdisplay.screenpoints[2 * size_t(gene) + 1] = int16_t(y);
        }
    }
    // 10. The selected gene's target.
    const int32_t sel = chipview.selectedgene;
    if (chipview.showpoints && sel >= 0 && uint32_t(sel) < n) {
        const int32_t x = clusterdisplay.screenpoints[2 * size_t(sel)], y = clusterdisplay.screenpoints[2 * size_t(sel) + 1];
        // Genes of hidden clusters, and all genes in fast drawing, are still at (0, 0) and so get
        // no target.
        if (x != 0 || y != 0) {
            // A grey copy one pixel down and right goes first and shows as a shadow under the
            // coloured target.
            pen(0xB0B0B0);
            grsetfill(grfillhollow, 0xB0B0B0);
            grcircle(x + 1, y + 1, 20);
            grline(x - 29, y + 1, x + 31, y + 1);
            grline(x + 1, y - 29, x + 1, y + 31);
            pen(0x0000FF);
            grsetfill(grfillhollow, 0x0000FF);
            grcircle(x, y, 20);
            grline(x - 30, y, x + 30, y);
            grline(x, y - 30, x, y + 30);
            if (size_t(sel) < scene.genenames.size()) grhalotext(x + 20, y - 20, scene.genenames[size_t(sel)].c_str(), false);
        }
    }
    // 11. Hulls of the clusters of three genes or more.
    if (chipview.showhulls) {
        // Positions are computed again because fast drawing leaves screenpoints empty while hulls
        // are still wanted. The placed flags tell a gene that really lies at (0, 0) from one
        // without a position.
        std::vector<int16_t> points(2 * size_t(n), 0);
        std::vector<uint8_t> placed(n, 0);
        for (const scenecluster& c : scene.clusters)
            for (uint32_t gene : c.members) {
                int32_t x = 0, y = 0;
                if (gene < n && genexy(gene, &c, &x, &y)) {
                    points[2 * size_t(gene)] = int16_t(x);
                    points[2 * size_t(gene) + 1] = int16_t(y);
                    placed[gene] = 1;
                }
            }
        ConvexHull hull;
        for (const scenecluster& c : scene.clusters) {
            if (!c.visible || c.members.size() <= 2) continue;
            std::vector<int32_t> list;
            // Genes without a position drop out, so the list can be shorter than the member count
            // tested above.
            for (uint32_t gene : c.members)
                if (gene < n && placed[gene]) list.push_back(int32_t(gene));
            const uint32_t colour = grpalette[sceneclustercolour(c)];
            pen(colour);
            grsetfill(grfillsolid, colour);
            // Fast drawing passes 0 in place of the chosen translucency.
            hull.Draw(list.data(), uint32_t(list.size()), points.data(), fast ? 0 : uint8_t(chipview.translucent3D));
        }
    }
    // 12. Names and centre crosses.
    if (chipview.showcenters) {
        for (const scenecluster& c : scene.clusters) {
            if (!c.visible || c.members.size() < 2) continue;
            int32_t cx = 0, cy = 0;
            bool both = false;
            centre(c, &cx, &cy, &both);
            const uint32_t colour = grpalette[sceneclustercolour(c)];
            hull3dlabel label{};
            label.colour = colour;
            label.name = c.name.empty() ? nullptr : c.name.c_str();
            label.count = clusterdisplay.showclustersize ? int32_t(c.members.size()) : -1;
            // Labels right of the middle shift 100 pixels left and those in the lower half 24 up,
            // which helps keep them inside the window. With W 800 a centre at 700 puts the label
            // at 610, and one at 300 puts it at 310.
            label.x = cx + 10 - (cx > W / 2 ? 100 : 0);
            label.y = cy + 14 - (cy > Hw / 2 ? 24 : 0);
            // With neither a name nor a count to show, the identity number stands in for the
            // label.
            if (!label.name && label.count < 0) {
                std::snprintf(text, sizeof text, "%d", c.id);
                grhalotext(cx + 5, cy - 14, text, false);
            } else {
                grdrawlabel(&label);
            }
            // White lines on both sides keep the cross visible on a hull or marker of the same
            // colour.
            pen(0xFFFFFF);
            grline(cx - 7, cy - 1, cx + 8, cy - 1);
            grline(cx - 1, cy - 7, cx - 1, cy + 8);
            grline(cx - 7, cy + 1, cx + 8, cy + 1);
            grline(cx + 1, cy - 7, cx + 1, cy + 8);
            pen(colour);
            grline(cx - 7, cy, cx + 8, cy);
            grline(cx, cy - 7, cx, cy + 8);
        }
    }
    // 13.
    if (chipprepared.colorschemes) chipprepared.colorschemes->Draw();
    // Reset before the footer is drawn, so that the plot's clipping does not apply to it.
    hostcb.setgrclipping(0, 0, 0, 0);
    clusterwindowhooks.footerdraw();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // Converts milliseconds to sixtieths of a second, rounded down: 50 ms gives 3 and anything
    // under 17 ms gives 0.
    clusterdisplay.drawticks = uint32_t(ms * 60 / 1000);
}

void draw2dview(chipindi* indi, int32_t sx, int32_t sy, bool fast) {
    // The y axis is passed again as the third axis, which this view does not use.
    const clusterscene s = scenefromchipindi(indi, sx, sy, sy);
    drawscene2d(s, sx, sy, fast, indi && indi->mixturemodel);
}
