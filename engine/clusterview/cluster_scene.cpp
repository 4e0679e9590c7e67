/*
 * Draws the clusters of a solution as a rotatable 3D scene on three chosen axes, and can write the
 * same scene as text. Values go through the scale and offset set beforehand by the scaling
 * functions into a 600-unit box, then into world coordinates, and the renderer, set up from
 * `chipview`, projects them. Room, points, labels and markers are painted far to near, so nearer
 * ones cover those behind. The hull list outlives a drawing and is filled only while empty, so it
 * has to be reset when members, axes or scaling change. Each drawing also leaves the genes' screen
 * positions in `clusterdisplay`.
 */
#include "engine/clusterview/cluster_scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/clusterview/view_background.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/render3d.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"

clusterdisplaytype clusterdisplay;

namespace {

// The fallback list for when the prepared dataset has none that is large enough; `clusterhull`
// creates it on demand and replaces it when it becomes too small.
std::unique_ptr<ConvexHull3D> hullobject;

constexpr uint32_t lightx = 0xB0D0B0, lighty = 0xD0B0B0, lightz = 0xB0B0D0;
constexpr uint32_t axiscolour[3] = {0x007F00, 0x7F0000, 0x00007F};  // x, y, z

struct point3 {
    float x, y, z;  // box coordinates
};

// World (renderer view) coordinates of a box point.
inline void toworld(const point3& b, float* x, float* y, float* z) {
    *x = b.x - 300.0f;
    *y = b.y - 300.0f;
    *z = b.z + 500.0f;
}

// Scale and offset of the current drawing (experiment or PCA axes).
float curscale = 580.0f, curoffset = 10.0f;

// A missing value takes the fallback, and a missing fallback becomes the value 0, not box position
// 0. The scale and offset are those of the drawing in progress, so `drawclusterscene` must set
// them before any call.
float boxof(float v, float fallback) {
    if (v == kv_missing) v = fallback;
    if (v == kv_missing) v = 0.0f;
    return curoffset + curscale * v;
}

// Wire box around a world point with half extents (sx, sy, sz).
void wirebox(const Render3D& r, int32_t v, float cx, float cy, float cz, float sx, float sy, float sz, uint32_t rgb) {
    const float xs[2] = {cx - sx, cx + sx}, ys[2] = {cy - sy, cy + sy}, zs[2] = {cz - sz, cz + sz};
    // Each of the four passes draws one edge parallel to each axis, which makes the twelve edges
    // of the box.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            r.DrawLine(v, false, xs[0], ys[i], zs[j], xs[1], ys[i], zs[j], rgb);
            r.DrawLine(v, false, xs[i], ys[0], zs[j], xs[i], ys[1], zs[j], rgb);
            r.DrawLine(v, false, xs[i], ys[j], zs[0], xs[i], ys[j], zs[1], rgb);
        }
}

// A null profile, a negative axis or an axis past the end reads as missing, so callers can pass an
// unchecked axis number.
float valueat(const float* p, uint32_t m, int32_t e) {
    return (p && e >= 0 && uint32_t(e) < m) ? p[e] : kv_missing;
}

// Filled arrowhead: tip, base 50 behind it along `dir`, 20 wide along `side`.
void arrowhead(const Render3D& r, int32_t v, const float tip[3], const float dir[3], const float side[3],
               float length, uint32_t colour) {
    int32_t px[3], py[3];
    // The corners are computed in world space and projected one by one, so the arrowhead turns and
    // foreshortens with the scene.
    const float base[3] = {tip[0] - dir[0] * length, tip[1] - dir[1] * length, tip[2] - dir[2] * length};
    r.Project(tip[0], tip[1], tip[2], v, &px[0], &py[0]);
    r.Project(base[0] + side[0] * 10, base[1] + side[1] * 10, base[2] + side[2] * 10, v, &px[1], &py[1]);
    r.Project(base[0] - side[0] * 10, base[1] - side[1] * 10, base[2] - side[2] * 10, v, &px[2], &py[2]);
    int16_t x[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = static_cast<int16_t>(px[i]);
        y[i] = static_cast<int16_t>(py[i]);
    }
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grpolygon(x, y, 3);
}

// One gene to be drawn. The records are collected cluster by cluster and then sorted by depth over
// the whole scene, so each carries what its marker needs without its cluster.
struct pointrecord {
    int32_t gene;
    float depth;
    point3 b;
    int16_t marker;     // colour number: the cluster's, or the fit shade 16..47
    uint8_t visible;
    uint8_t singleton;  // the gene's cluster has one member
};

struct clusterorder {
    size_t cluster;
    float depth;
    point3 centre;
};

}  // namespace

// Maps the minimum to 10 and the maximum to 590, a margin of 10 in the 600 box. For -2..2 the
// scale is 145 and the offset 300, so the value 0 falls in the middle. An empty or reversed range
// would divide by zero or mirror the axis, so it gets the plain scale of 580.
void setscenescaling(float minvalue, float maxvalue) {
    clusterdisplay.axismin = minvalue;
    clusterdisplay.axismax = maxvalue;
    clusterdisplay.scale = maxvalue > minvalue ? 580.0f / (maxvalue - minvalue) : 580.0f;
    clusterdisplay.offset = 10.0f - minvalue * clusterdisplay.scale;
}

// The same mapping for principal components, stored separately so that switching between the two
// kinds of axes does not lose either scaling.
void setscenescalingpca(float minvalue, float maxvalue) {
    clusterdisplay.axisminpca = minvalue;
    clusterdisplay.axismaxpca = maxvalue;
    clusterdisplay.scalepca = maxvalue > minvalue ? 580.0f / (maxvalue - minvalue) : 580.0f;
    clusterdisplay.offsetpca = 10.0f - minvalue * clusterdisplay.scalepca;
}

// The reference stays valid only until a call that needs more room, which replaces the own list
// and drops the hulls built in it.
ConvexHull3D& clusterhull(int32_t objects, int32_t groups) {
    // The prepared dataset's hull list when it has room, else one of our own.
    ConvexHull3D* prepared = chipprepared.hull3dlist.get();
    if (prepared && prepared->maxvertices >= objects && prepared->maxruns >= groups) return *prepared;
    if (!hullobject || hullobject->maxvertices < objects || hullobject->maxruns < groups) {
        hullobject = std::make_unique<ConvexHull3D>(std::max(objects, 1), std::max(groups, 1), nullptr, 0);
    }
    return *hullobject;
}

// Either list may be the one in use, depending on the sizes asked for, so both are emptied. The
// next drawing with hulls then adds the vertices again.
void resetclusterhull() {
    if (chipprepared.hull3dlist) chipprepared.hull3dlist->Reset();
    if (hullobject) hullobject->Reset();
}

// Clusters of two or more cycle through colours 0 to 14, so number 17 gets colour 2; smaller ones
// share colour 15.
int32_t sceneclustercolour(const scenecluster& c) {
    return c.members.size() >= 2 ? c.id % 15 : 15;
}

void setupscenerender(Render3D& r, int32_t* voffset) {
    // The clamped value is written back, so the stored view distance itself stays within the
    // range.
    chipview.dscreen = std::clamp(chipview.dscreen, 120.0f, 3600.0f);
    const int32_t h = resultheaderheight();
    const int32_t w = resultlayout.drawwidth, hw = resultlayout.drawheight;
    int32_t v = h + 5;
    // Centres the 600-unit scene below the header: a header of 60 in a window of 800 gives 65 + 67
    // = 132. In a lower window the term turns negative and the scene moves up. The horizontal
    // centring goes into `centrex` instead.
    v += (hw - v - 600) >> 1;
    *voffset = v;
    r.centrex = 300.0f + chipview.deltax + float((w - 600) >> 1);
    r.centrey = 300.0f + chipview.deltay;
    // World z runs from 500 to 1100, so 800 is the middle of the box in depth, just as x and y are
    // centred on 0.
    r.depthcentre = 800.0f;
    r.focal = chipview.dscreen;
    r.anglea = chipview.teta1;
    r.angleb = chipview.teta2;
    r.anglec = chipview.teta3;
    r.cosa = std::cos(r.anglea), r.sina = std::sin(r.anglea);
    r.cosb = std::cos(r.angleb), r.sinb = std::sin(r.angleb);
    r.cosc = std::cos(r.anglec), r.sinc = std::sin(r.anglec);
    r.perspective = chipview.perspec;
}

namespace {

// Room walls (step 8) and axes (steps 9, 10).
void drawroom(const Render3D& r, int32_t v, const clusterscene& scene, const int32_t sel[3]) {
    struct wall {
        float c[3];
        int axis;     // the fixed axis
        bool marks;   // the two spanning axes become visible
    };
    // The centres of the six faces of the world box. The three with marks meet in the corner of
    // the minimum values, where the axes are drawn.
    const wall walls[6] = {{{300, 0, 800}, 0, false},  {{-300, 0, 800}, 0, true}, {{0, -300, 800}, 1, true},
                           {{0, 300, 800}, 1, false},  {{0, 0, 500}, 2, true},    {{0, 0, 1100}, 2, false}};
    const uint32_t light[3] = {lightx, lighty, lightz};
    bool axisvisible[3] = {false, false, false};
    for (const wall& w : walls) {
        // Faces whose centre lies nearer than this are left out, so the room stays open towards
        // the viewer.
        if (r.Depth(w.c[0], w.c[1], w.c[2]) <= 750.0f) continue;
        const int a1 = (w.axis + 1) % 3, a2 = (w.axis + 2) % 3;
        // Grid lines: for each spanning axis, lines along it at seven offsets of the other.
        for (int along : {a1, a2}) {
            const int across = along == a1 ? a2 : a1;
            for (int k = 0; k < 7; ++k) {
                float p[3], q[3];
                p[w.axis] = q[w.axis] = w.c[w.axis];
                // World z starts at 500 and the other two axes at -300. The seven offsets below
                // run in steps of 100 over the 600 length, so both borders of the wall get a line.
                const float lo = along == 2 ? 500.0f : -300.0f;
                p[along] = lo;
                q[along] = lo + 600.0f;
                const float off = (across == 2 ? 500.0f : -300.0f) + 100.0f * float(k);
                p[across] = q[across] = off;
                grsetcolor(light[along]);
                r.DrawLine(v, false, p[0], p[1], p[2], q[0], q[1], q[2], light[along]);
            }
        }
        for (int along : {a1, a2}) {
            const int across = along == a1 ? a2 : a1;
            float dir[3] = {0, 0, 0}, side[3] = {0, 0, 0}, tip[3] = {w.c[0], w.c[1], w.c[2]};
            dir[along] = 1.0f;
            side[across] = 1.0f;
            tip[along] += 100.0f;
            arrowhead(r, v, tip, dir, side, 50.0f, light[along]);
        }
        // An axis lies on the edge between two marked walls, so it is shown as soon as one of them
        // is drawn.
        if (w.marks) axisvisible[a1] = axisvisible[a2] = true;
    }

    // Axes z, y, x.
    const float ends[3][6] = {{300, -300, 500, -300, -300, 500},     // x: from (300..) to (-300..)
                              {-300, -300, 500, -300, 300, 500},     // y
                              {-300, -300, 500, -300, -300, 1100}};  // z
    bool any = false;
    for (int a : {2, 1, 0}) {
        if (!axisvisible[a]) continue;
        any = true;
        const float* e = ends[a];
        r.DrawLine(v, true, e[0], e[1], e[2], e[3], e[4], e[5], axiscolour[a]);
        float tip[3];
        // The x axis is listed from its maximum end and the others from their minimum end, so the
        // tip is the first point here and the second one otherwise.
        if (a == 0) {
            tip[0] = e[0], tip[1] = e[1], tip[2] = e[2];
        } else {
            tip[0] = e[3], tip[1] = e[4], tip[2] = e[5];
        }
        float dir[3] = {0, 0, 0}, s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
        dir[a] = 1.0f;
        s1[(a + 1) % 3] = 1.0f;
        s2[(a + 2) % 3] = 1.0f;
        // Two arrowheads at right angles to each other, so that one still shows when the other is
        // seen edge-on.
        arrowhead(r, v, tip, dir, s1, 50.0f, axiscolour[a]);
        arrowhead(r, v, tip, dir, s2, 50.0f, axiscolour[a]);
        int32_t tx, ty;
        r.Project(tip[0], tip[1], tip[2], v, &tx, &ty);
        char text[300];
        const int32_t e0 = sel[a];
        if (scene.pca)
            std::snprintf(text, sizeof text, "PCA %d", e0 + 1);
        else if (e0 >= 0 && size_t(e0) < scene.experimentnames.size())
            std::snprintf(text, sizeof text, "%s", scene.experimentnames[size_t(e0)].c_str());
        else
            std::snprintf(text, sizeof text, "%d", e0 + 1);
        grhalotext(tx - 10, ty - 20, text, false);
        std::snprintf(text, sizeof text, "[ %.2f ]", double(scene.pca ? clusterdisplay.axismaxpca : clusterdisplay.axismax));
        grsetcolor(0);
        // Writing the text twice, one pixel apart, makes it look bold.
        grouttext(tx - 10, ty - 39, text);
        grouttext(tx - 9, ty - 39, text);
    }
    grsetcolor(0xB0B0B0);
    if (any) {
        int32_t sx, sy;
        // This call passes 0 as the vertical offset, and `v` is added by hand where the text is
        // placed. The point lies 10 units inside the corner of the minimum values.
        r.Project(-290, -290, 510, 0, &sx, &sy);
        char text[64];
        const float shownmin = scene.pca ? clusterdisplay.axisminpca : clusterdisplay.axismin;
        std::snprintf(text, sizeof text, "[ %.2f ]", double(shownmin));
        grsetcolor(shownmin >= 0.0f ? 0x000000u : 0x0000FFu);
        grouttext(sx - 10, sy + v - 19, text);
        grouttext(sx - 9, sy + v - 19, text);
    }
}

// ---- the 3D scene text ------------------------------------------------------------

struct scenemaps {
    std::vector<int32_t> clustermap;  // by identity number: map number, -1 hidden
    std::vector<int32_t> genemap;     // by gene: point number, -1 excluded
};

// Numbers outside the map read as -1, the same as a hidden cluster.
int32_t mapof(const scenemaps& m, int32_t id) {
    return id >= 0 && size_t(id) < m.clustermap.size() ? m.clustermap[size_t(id)] : -1;
}

// The page's reader knows no escapes: a quote or a line break in a name
// becomes a blank.
std::string quotable(const std::string& s) {
    std::string out = s;
    for (char& ch : out)
        if (ch == '"' || ch == '\t' || ch == '\r' || ch == '\n') ch = ' ';
    return out;
}

// Numbers the visible clusters and the included genes without gaps, as the text refers to both by
// position. Clusters 4, 7 and 9 with 7 hidden become 0, -1 and 1. Genes are numbered in gene
// order, the order in which `writescenetext` lists its points, so the exported faces can refer to
// them.
scenemaps makescenemaps(const clusterscene& scene) {
    scenemaps m;
    int32_t most = 0;
    for (const scenecluster& c : scene.clusters) most = std::max(most, c.id);
    // One entry more than the highest number, so that this number itself can be an index; without
    // clusters the map still has one entry.
    m.clustermap.assign(size_t(most) + 1, -1);
    int32_t next = 0;
    for (const scenecluster& c : scene.clusters)
        if (c.id >= 0) m.clustermap[size_t(c.id)] = c.visible ? next++ : -1;
    const size_t n = scene.profiles.size();
    std::vector<uint8_t> included(n, 0);
    for (const scenecluster& c : scene.clusters)
        for (uint32_t g : c.members)
            if (g < n && c.visible) included[g] = 1;
    if (chipview.showunass)
        for (uint32_t g : scene.unassigned)
            if (g < n) included[g] = 1;
    m.genemap.assign(n, -1);
    int32_t point = 0;
    for (size_t g = 0; g < n; ++g)
        if (included[g]) m.genemap[g] = point++;
    return m;
}

void writescenetext(KvString& out, const clusterscene& scene, const int32_t sel[3], int32_t idmode,
                    const std::vector<pointrecord>& points, const std::vector<pointrecord>& unass, const ConvexHull3D& hull,
                    const scenemaps& m, const std::vector<std::string>& labellines) {
    int32_t visible = 0, pointcount = 0;
    for (const scenecluster& c : scene.clusters)
        if (c.visible) {
            ++visible;
            pointcount += int32_t(c.members.size());
        }
    if (chipview.showunass) pointcount += int32_t(scene.unassigned.size());
    out.Printf("NBRCOLORS %d\n", visible);
    for (const scenecluster& c : scene.clusters) {
        if (!c.visible) continue;
        // The lowest byte is written first, then the middle and the highest one.
        const uint32_t rgb = grpalette[sceneclustercolour(c)];
        out.Printf("COLOR %d %u %u %u\n", mapof(m, c.id), rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }
    // The drawn gene records in gene order: members of visible clusters,
    // then the unassigned genes, each with its map number.
    struct entry {
        int32_t gene, cluster;
        point3 b;
    };
    std::vector<int32_t> clusterofgene(scene.profiles.size(), -1);
    for (const scenecluster& c : scene.clusters)
        for (uint32_t g : c.members)
            if (g < clusterofgene.size()) clusterofgene[g] = mapof(m, c.id);
    std::vector<entry> entries;
    for (const pointrecord& p : points)
        if (p.visible && clusterofgene[size_t(p.gene)] != -1) entries.push_back({p.gene, clusterofgene[size_t(p.gene)], p.b});
    for (const pointrecord& p : unass) entries.push_back({p.gene, -1, p.b});
    // Puts the points in the same order as the numbering in `genemap`; any other order would make
    // the faces refer to the wrong points.
    std::stable_sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.gene < b.gene; });
    out.Printf("NBRPOINTS %d\n", pointcount);
    for (const entry& e : entries) {
        float x, y, z;
        toworld(e.b, &x, &y, &z);
        out.Printf("P %d %.1f %.1f %.1f", e.cluster, double(x), double(y), double(z));
        const size_t g = size_t(e.gene);
        // Mode 0 writes coordinates alone, mode 1 adds the name, and mode 2 adds the description
        // as well when there is one.
        if (idmode >= 1) {
            const std::string name = g < scene.genenames.size() ? quotable(scene.genenames[g]) : std::string();
            out.Printf(" \"%s\"", name.c_str());
            if (idmode >= 2 && g < scene.descriptions.size() && !scene.descriptions[g].empty())
                out.Printf(" \"%s\"", quotable(scene.descriptions[g]).c_str());
        }
        out.Append("\n");
    }
    std::vector<int32_t> colours(m.clustermap);
    // Without hull vertices a facet count of zero is written, so the section is present in either
    // case.
    if (hull.vertexcount > 0)
        hull.ExportFaces(out, m.genemap.data(), colours.data());
    else
        out.Append("NBRFACETS 0\n");
    out.Printf("NBRLABELS %d\n", visible);
    const float maximum = scene.pca ? clusterdisplay.axismaxpca : clusterdisplay.axismax;
    const float minimum = scene.pca ? clusterdisplay.axisminpca : clusterdisplay.axismin;
    auto title = [&](int32_t a) -> std::string {
        if (scene.pca) return "PCA " + std::to_string(a);
        return a >= 0 && size_t(a) < scene.experimentnames.size() ? quotable(scene.experimentnames[size_t(a)]) : std::string();
    };
    // The axes are written in reverse, z first: k = 0 takes `sel[2]` and k = 2 takes `sel[0]`.
    for (int32_t k = 0; k < 3; ++k)
        out.Printf("A %d %.2f \"%s\"\n", k, double(maximum), title(sel[2 - k]).c_str());
    out.Printf("MIN %.2f\n", double(minimum));
    for (const std::string& l : labellines) {
        out.Append(l.c_str());
        out.Append("\n");
    }
}

}  // namespace

void drawclusterscene(const clusterscene& scene, int32_t selectx, int32_t selecty, int32_t selectz, bool fast,
                      KvString* text, int32_t idmode) {
    const auto started = std::chrono::steady_clock::now();
    if (fast && getmodifierkeys() == 5) fast = false;  // Shift + Alt: full drawing during a drag
    const uint32_t n = uint32_t(scene.profiles.size());
    const uint32_t m = scene.nbrmeasures;
    const int32_t sel[3] = {selectx, selecty, selectz};
    Render3D r;
    int32_t v = 0;
    setupscenerender(r, &v);
    // `boxof` and the helper for gene positions read these two, so they are set before the first
    // position is computed.
    curscale = scene.pca ? clusterdisplay.scalepca : clusterdisplay.scale;
    curoffset = scene.pca ? clusterdisplay.offsetpca : clusterdisplay.offset;
    // Principal coordinates are taken as they are.
    const bool skipmissing = scene.nomissing || scene.pca;
    // Two numbers per gene, x and y, indexed by gene number. Clearing them keeps positions of an
    // earlier drawing from lingering for genes that are not drawn now.
    clusterdisplay.screenpoints.assign(size_t(n) * 2, 0);

    const int32_t h = resultheaderheight();
    const int32_t w = resultlayout.drawwidth, hw = resultlayout.drawheight;
    hostcb.setgrclipping(0, h, w, hw - 20);

    // Background.
    grsetcolor(0xFFFFFF);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(0, h, w, hw);
    if (clusterdisplay.decorations) {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, 0xF0F0F0);
        grrectangle(0, h, w, h + 2000);
        grsetcolor(0xFFFFFF);
        for (int32_t off = 100; off < w; off += 100) {
            grline(1, h + off, w, h + off);
            grline(off, h + 1, off, 2000);
        }
    } else {
        grrectangle(0, h, w, h + 2000);
    }

    ConvexHull3D& hull = clusterhull(int32_t(n), int32_t(scene.clusters.size()) + 1);
    if (chipview.showhulls || fast) hull.SetRender(&r, v);

    // A missing value is replaced by the cluster's mean on that axis, so the gene lines up with
    // the centre there and is not thrown to the edge. Without a cluster, or when the mean is
    // missing too, it counts as 0. Data known to be complete skips the test.
    auto genebox = [&](uint32_t g, const scenecluster* c) {
        point3 b;
        float* out[3] = {&b.x, &b.y, &b.z};
        for (int a = 0; a < 3; ++a) {
            const float val = valueat(scene.profiles[g], m, sel[a]);
            float fallback = 0.0f;
            if (c && !skipmissing && size_t(sel[a]) < c->mean.size()) fallback = c->mean[size_t(sel[a])];
            *out[a] = skipmissing ? curoffset + curscale * val : boxof(val, fallback);
        }
        return b;
    };
    auto depthof = [&](const point3& b) {
        float x, y, z;
        toworld(b, &x, &y, &z);
        return r.Depth(x, y, z);
    };

    // Cluster order, far to near.
    std::vector<clusterorder> order;
    // Hidden clusters are ordered as well; the visibility is tested later, at each thing that is
    // drawn.
    for (size_t i = 0; i < scene.clusters.size(); ++i) {
        const scenecluster& c = scene.clusters[i];
        point3 b{boxof(valueat(c.mean.data(), uint32_t(c.mean.size()), selectx), kv_missing),
                 boxof(valueat(c.mean.data(), uint32_t(c.mean.size()), selecty), kv_missing),
                 boxof(valueat(c.mean.data(), uint32_t(c.mean.size()), selectz), kv_missing)};
        order.push_back({i, depthof(b), b});
    }
    // Farthest first, so that lines, centres and boxes of nearer clusters paint over those behind.
    // The stable sort keeps clusters of equal depth in scene order, so they do not swap between
    // drawings.
    std::stable_sort(order.begin(), order.end(), [](const clusterorder& a, const clusterorder& b) { return a.depth > b.depth; });

    drawroom(r, v, scene, sel);

    // Unassigned genes, far to near, ended by gene -1.
    std::vector<pointrecord> unass;
    // Left out while dragging, which leaves the list empty for the hull drawing and the text as
    // well.
    if (chipview.showunass && !fast) {
        for (uint32_t g : scene.unassigned) {
            if (g >= n) continue;
            point3 b = genebox(g, nullptr);
            unass.push_back({int32_t(g), depthof(b), b, 0, 1, 0});
        }
        std::stable_sort(unass.begin(), unass.end(), [](const pointrecord& a, const pointrecord& b) { return a.depth > b.depth; });
    }

    std::vector<pointrecord> points;
    std::vector<hull3dlabel> labels;
    std::vector<std::string> labellines;
    const scenemaps scenemap = text ? makescenemaps(scene) : scenemaps{};
    // Opaque hulls would cover the members inside them, so points and lines are skipped for
    // clusters of three or more. Smaller clusters still get theirs.
    const bool hullsonly = chipview.showhulls && chipview.translucent3D == 0 && !chipview.showcenters;
    // Both arrays are needed because the colour paints the marker and the shade chooses its
    // number; each is indexed by gene.
    const bool fit = chipview.showvalactivities && scene.fitcolours && scene.fitshades;
    for (const clusterorder& o : order) {
        const scenecluster& c = scene.clusters[o.cluster];
        const int32_t colour = sceneclustercolour(c);
        const uint32_t rgb = grpalette[colour];
        float cx, cy, cz;
        toworld(o.centre, &cx, &cy, &cz);
        if ((chipview.showpoints || chipview.showlines) && !(hullsonly && c.members.size() >= 3)) {
            grsetcolor(rgb);
            grsetfill(grfillsolid, rgb);
            const bool single = c.members.size() < 2;
            for (uint32_t g : c.members) {
                if (g >= n) continue;
                int16_t marker = int16_t(colour);
                if (fit) {
                    if (single) {
                        grsetcolor(0x555555);
                        grsetfill(grfillsolid, 0xFFFFFF);
                    } else {
                        grsetfill(grfillsolid, scene.fitcolours[g]);
                        // The clamp keeps a shade at 16 or above, which is how the marker loop
                        // tells it from a palette colour.
                        marker = int16_t(std::clamp(scene.fitshades[g], 16, 47));
                    }
                }
                point3 b = genebox(g, &c);
                float x, y, z;
                toworld(b, &x, &y, &z);
                if (c.visible && chipview.showlines && !fast) r.DrawLine(v, false, cx, cy, cz, x, y, z, rgb);
                if (chipview.showpoints)
                    points.push_back({int32_t(g), r.Depth(x, y, z), b, marker, uint8_t(c.visible), uint8_t(single)});
            }
        } else if (hullsonly && c.members.size() >= 3) {
            // Skips the rest of the loop as well, so no variance box is drawn for these clusters.
            continue;
        }
        // With a single member the centre would only repeat the gene's own point, so it gets
        // neither marker nor label.
        if (c.visible && chipview.showcenters && c.members.size() >= 2) {
            grsetcolor(rgb);
            grsetfill(grfillhalf, rgb);
            r.DrawMarker(colour, v, cx, cy, cz, 0, nullptr, nullptr, 0);
            // Moves the label away from the middle of the box by a factor of 1.4: a centre at 400
            // puts it at 440, one at 200 at 160. A line drawn below ties the label to its centre.
            const point3 a{(o.centre.x - 300) * 1.4f + 300, (o.centre.y - 300) * 1.4f + 300, (o.centre.z - 300) * 1.4f + 300};
            float ax, ay, az;
            toworld(a, &ax, &ay, &az);
            int32_t px, py, qx, qy;
            r.Project(ax, ay, az, v, &px, &py);
            r.Project(cx, cy, cz, v, &qx, &qy);
            hull3dlabel l;
            l.x = float(px - 40);
            l.y = float(py);
            l.colour = rgb;
            // The label borrows the text of the scene's string, so the labels must not be used
            // after this call. A count of -1 means that no size is shown, and without name and
            // size the connecting line is dropped too.
            l.name = c.name.empty() ? nullptr : c.name.c_str();
            l.count = clusterdisplay.showclustersize ? int32_t(c.members.size()) : -1;
            // The hull list orders its faces by the depth of world (view)
            // coordinates, so labels take theirs from the same space.
            l.depth = r.Depth(ax, ay, az);
            labels.push_back(l);
            if (text) {
                char line[400];
                std::snprintf(line, sizeof line, "L %d %.1f %.1f %.1f %.1f %.1f %.1f ", mapof(scenemap, c.id), double(cx),
                              double(cy), double(cz), double(a.x - 300.0f), double(a.y - 300.0f), double(a.z + 500.0f));
                std::string tail = c.name.empty() ? "\"Size " + std::to_string(c.members.size()) + "\""
                                                  : "\"(" + std::to_string(c.members.size()) + ") " + quotable(c.name) + "\"";
                labellines.push_back(std::string(line) + tail);
            }
            if (l.name || l.count != -1) {
                grsetcolor(rgb);
                grline(qx, qy, px, py);
            }
        }
        if (c.visible && chipview.showvariances) {
            grsetcolor(rgb);
            grsetfill(grfillhollow, rgb);
            // Three or more deviations give each axis its own half extent; otherwise the single
            // spread serves for the three axes. With a scale of 145 a spread of 0.5 reaches 72.5
            // units to either side.
            if (c.sigma.size() >= 3)
                wirebox(r, v, cx, cy, cz, curscale * c.sigma[0], curscale * c.sigma[1], curscale * c.sigma[2], rgb);
            else
                wirebox(r, v, cx, cy, cz, curscale * c.spread, curscale * c.spread, curscale * c.spread, rgb);
        }
    }
    // Sorted in the same direction as the genes, because the loop below merges the two lists by
    // depth.
    std::stable_sort(labels.begin(), labels.end(), [](const hull3dlabel& a, const hull3dlabel& b) { return a.depth > b.depth; });

    // A setting outside 1..5 counts as 1. Modes 3 to 5 are the density modes, and `mode - 3` hands
    // them to the marker drawing as 0 to 2.
    const int32_t mode = chipview.simplepoints >= 1 && chipview.simplepoints <= 5 ? chipview.simplepoints : 1;
    const bool density = mode >= 3;
    // The cross-hair is drawn first in grey, shifted by one pixel, and then in its own colour, so
    // that it stands out from the markers around it.
    auto drawtarget = [&](uint32_t g, int32_t x, int32_t y) {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillhollow, 0);
        grcircle(x + 1, y + 1, 20);
        grline(x - 29, y + 1, x + 31, y + 1);
        grline(x + 1, y - 29, x + 1, y + 31);
        grsetcolor(0x0000FF);
        grcircle(x, y, 20);
        grline(x - 30, y, x + 30, y);
        grline(x, y - 30, x, y + 30);
        if (g < scene.genenames.size()) grhalotext(x + 20, y - 20, scene.genenames[g].c_str(), false);
    };
    // alone: the unassigned genes are drawn without gene markers.
    auto drawunass = [&](const pointrecord& p, bool alone) {
        int32_t kind = density ? (scene.schemegroups && !alone ? 6 : 5) : 4;
        int32_t col = 0;
        if (scene.schemegroups) {
            // The mask turns a group of -1 into colour 15 and keeps the palette index within
            // 0..15.
            col = scene.schemegroups[p.gene] & 15;
            grsetcolor(grpalette[col]);
            grsetfill(grfillsolid, grpalette[col]);
        } else {
            grsetcolor(0x0000FF);
            grsetfill(grfillsolid, 0);
        }
        float x, y, z;
        toworld(p.b, &x, &y, &z);
        // The marker drawing stores the gene's screen position here, and the cross-hair for the
        // selected gene is placed from the same two numbers.
        int16_t* sp = &clusterdisplay.screenpoints[size_t(p.gene) * 2];
        if (r.DrawMarker(col, v, x, y, z, kind, &sp[0], &sp[1], mode - 3) && p.gene == chipview.selectedgene)
            drawtarget(uint32_t(p.gene), sp[0], sp[1]);
    };
    // Positions in the two sorted lists. They advance as the genes are drawn, so each unassigned
    // gene and each label appears once, at its own depth.
    size_t nextunass = 0, nextlabel = 0;
    grbatcharea batch{};
    bool batchopen = false;
    if (chipview.showpoints && !fast) {
        std::stable_sort(points.begin(), points.end(), [](const pointrecord& a, const pointrecord& b) { return a.depth > b.depth; });
        // The batch may fail to open; the flag makes sure it is closed only when it did open.
        if (density) batchopen = grbeginbatch(&batch);
        for (const pointrecord& p : points) {
            if (!p.visible) continue;
            // Unassigned genes and labels farther away than this gene go first: with genes at 900
            // and 700 and a label at 800, the label falls between them. When hulls are shown both
            // are left to the hull drawing, which has to sort them among its faces.
            if (chipview.showunass && !chipview.showhulls)
                while (nextunass < unass.size() && unass[nextunass].depth > p.depth) drawunass(unass[nextunass++], false);
            if (!chipview.showhulls)
                while (nextlabel < labels.size() && labels[nextlabel].depth > p.depth) grdrawlabel(&labels[nextlabel++]);
            const bool singleton = p.singleton != 0;
            int32_t col = p.marker, kind = mode;
            // A scheme group of -1 (no group) takes colour 15, as "mod 16"
            // of the group number would in unsigned arithmetic.
            if (scene.schemegroups) col = scene.schemegroups[p.gene] & 15;
            // A fit shade is no palette entry: its pen and brush are the
            // gene's fit colour.
            const uint32_t rgb = col >= 16 ? scene.fitcolours[p.gene] : grpalette[col];
            // A gene alone in its cluster gets a fixed outline colour, which sets it apart from
            // members of larger clusters; with a colouring scheme active the outline changes so
            // that it differs from the scheme's fill.
            grsetcolor(singleton ? (scene.schemegroups ? 0x0000FFu : 0u) : rgb);
            grsetfill(grfillsolid, rgb);
            if (singleton) kind = 4;
            else if (density) kind = 6;
            float x, y, z;
            toworld(p.b, &x, &y, &z);
            int16_t* sp = &clusterdisplay.screenpoints[size_t(p.gene) * 2];
            if (r.DrawMarker(col, v, x, y, z, kind, &sp[0], &sp[1], mode - 3) && p.gene == chipview.selectedgene)
                drawtarget(uint32_t(p.gene), sp[0], sp[1]);
        }
        // What is left is no farther away than the last gene drawn, so it goes on top.
        if (chipview.showunass && !chipview.showhulls)
            while (nextunass < unass.size()) drawunass(unass[nextunass++], false);
        if (batchopen) grendbatch();
    } else if (chipview.showunass && !chipview.showhulls && !fast) {
        for (const pointrecord& p : unass) drawunass(p, true);
    }
    // Draws the labels nearer than the last gene, or the whole list when the loop above did not
    // run, as during a drag or with the points switched off.
    if (!chipview.showhulls)
        while (nextlabel < labels.size()) grdrawlabel(&labels[nextlabel++]);

    // Hulls.
    hull.drawedges = uint8_t(chipview.drawhulledges != 0);
    hull.translucent = std::clamp(chipview.translucent3D, 0, 3);
    // While dragging, hulls are drawn even when they are switched off, standing in for the points,
    // which are not painted then.
    if (chipview.showhulls || fast) {
        // The vertices are added only to an empty list, so turning the scene reuses the hulls.
        // Changed members, axes or scaling therefore show up only after `resetclusterhull`.
        if (!hull.IsBuilt() && hull.vertexcount == 0) {
            for (const scenecluster& c : scene.clusters) {
                if (!c.visible) continue;
                for (uint32_t g : c.members) {
                    if (g >= n) continue;
                    point3 b = genebox(g, &c);
                    hull.AddVertex(b.x, b.y, b.z, c.id, int32_t(g));
                }
                // The call names no cluster, so it has to follow the vertices of its own cluster,
                // before those of the next one are added.
                hull.SetGroupColour(sceneclustercolour(c));
            }
        }
        std::vector<hullitem> items;
        for (const pointrecord& p : unass) items.push_back({p.gene, p.depth, p.b.x, p.b.y, p.b.z, 0});
        // The list is passed without a length, so this record with gene -1 marks its end and must
        // be present even when there are no unassigned genes.
        items.push_back({-1, 0, 0, 0, 0, 0});
        const bool opaque = fast && (chipview.showpoints || chipview.showlines);
        hull.Draw(opaque, items.data(), true, labels.data(), int32_t(labels.size()), clusterdisplay.screenpoints.data(),
                  mode, chipview.selectedgene);
    }

    // Written after the hulls, because the face export reads the vertices that the step above may
    // just have added.
    if (text) writescenetext(*text, scene, sel, idmode, points, unass, hull, scenemap, labellines);

    // The renderer ends with this call: the hull list must not keep it.
    hull.SetRender(nullptr, v);
    hostcb.setgrclipping(0, 0, 0, 0);
    // The colouring scheme strip and the rotation pane are painted last, once the scene's clipping
    // is gone, so the scene cannot cover them.
    if (chipprepared.colorschemes) chipprepared.colorschemes->Draw();
    drawrotationpane(chipview.stripmovevisible != 0, clusterdisplay.rotationbutton, clusterdisplay.rotationstep);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    // Converts milliseconds to sixtieths of a second: 500 ms become 30, and anything under 17 ms
    // becomes 0.
    clusterdisplay.drawticks = uint32_t(ms * 60 / 1000);
}
