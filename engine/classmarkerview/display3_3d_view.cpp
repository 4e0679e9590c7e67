// The 3D view of a result tab and its scene text (display3.h).
//
// The samples are spheres in a cube from -300 to 300 in x and y and from 500
// to 1100 in z around the reference depth 800, each coordinate scaled so
// that the largest absolute value lands 290 units from the centre.  The
// camera is fitted to the band: at zoom 600 the cube's picture, and with it
// every sample and hull, fills the band beside or under the legend.  Only the
// far walls are painted (one depth test per wall), then the three axes along
// the edges from the corner (-300, -300, 500), the samples back to front,
// the class hulls and the legend.  With a scene buffer the same walk writes
// the lines of the 3D scene text that the publishing page reads.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/classmarkerview/cm_pictures.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/render3d.h"

namespace {

constexpr uint32_t kaxiscolour[3] = {0x007F00, 0x7F0000, 0x00007F};  // X, Y, Z
constexpr uint32_t ktint[3] = {0xB0D0B0, 0xD0B0B0, 0xB0B0D0};
constexpr uint32_t kgrey = 0xB0B0B0;

// The low and high end of axis a in the cube (0 x, 1 y, 2 z).
float axislo(int a) { return a == 2 ? 500.0f : -300.0f; }
float axishi(int a) { return a == 2 ? 1100.0f : 300.0f; }

struct vec3 {
    float v[3];
};

// One family of grid lines of a wall: lines along `along`, one every 100
// units of `step`.
struct gridfamily {
    int along, step, tint;
};

// An arrow mark on a wall: tip, and the base corners `base` +- 10 along `side`.
struct wallarrow {
    vec3 tip, base;
    int side, tint;
};

struct wall {
    int fixed;
    float value;
    vec3 centre;
    gridfamily first, second;
    wallarrow a1, a2;
    bool marks[3];  // axes X, Y, Z drawn visible
};

constexpr wall kwalls[6] = {
    {0, 300, {{300, 0, 800}}, {1, 2, 1}, {2, 1, 2}, {{{300, 0, 900}}, {{300, 0, 850}}, 1, 2},
     {{{300, 100, 800}}, {{300, 50, 800}}, 2, 1}, {false, false, false}},
    {0, -300, {{-300, 0, 800}}, {1, 2, 1}, {2, 1, 2}, {{{-300, 0, 900}}, {{-300, 0, 850}}, 1, 2},
     {{{-300, 100, 800}}, {{-300, 50, 800}}, 2, 1}, {false, true, true}},
    {1, -300, {{0, -300, 800}}, {2, 0, 2}, {0, 2, 0}, {{{0, -300, 900}}, {{0, -300, 850}}, 0, 2},
     {{{100, -300, 800}}, {{50, -300, 800}}, 2, 0}, {true, false, true}},
    {1, 300, {{0, 300, 800}}, {2, 0, 2}, {0, 2, 0}, {{{0, 300, 900}}, {{0, 300, 850}}, 0, 2},
     {{{100, 300, 800}}, {{50, 300, 800}}, 2, 0}, {false, false, false}},
    {2, 500, {{0, 0, 500}}, {1, 0, 1}, {0, 1, 0}, {{{100, 0, 500}}, {{50, 0, 500}}, 1, 0},
     {{{0, 100, 500}}, {{0, 50, 500}}, 0, 1}, {true, true, false}},
    {2, 1100, {{0, 0, 1100}}, {1, 0, 1}, {0, 1, 0}, {{{100, 0, 1100}}, {{50, 0, 1100}}, 1, 0},
     {{{0, 100, 1100}}, {{0, 50, 1100}}, 0, 1}, {false, false, false}},
};

uint32_t palettecolour(int32_t c) { return grpalette[uint32_t(c) % 15u]; }

void filltriangle(const Render3D& r, int32_t voffset, const vec3& a, const vec3& b, const vec3& c, uint32_t colour) {
    int32_t x[3], y[3];
    r.Project(a.v[0], a.v[1], a.v[2], voffset, &x[0], &y[0]);
    r.Project(b.v[0], b.v[1], b.v[2], voffset, &x[1], &y[1]);
    r.Project(c.v[0], c.v[1], c.v[2], voffset, &x[2], &y[2]);
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    for (int i = 0; i < 3; ++i) grline(x[i], y[i], x[(i + 1) % 3], y[(i + 1) % 3]);
    const int16_t px[3] = {int16_t(x[0]), int16_t(x[1]), int16_t(x[2])};
    const int16_t py[3] = {int16_t(y[0]), int16_t(y[1]), int16_t(y[2])};
    grpolygon(px, py, 3);
}

void drawwall(const Render3D& r, int32_t voffset, const wall& w) {
    for (const gridfamily* f : {&w.first, &w.second}) {
        grsetcolor(ktint[f->tint]);
        for (float k = axislo(f->step); k <= axishi(f->step); k += 100.0f) {
            vec3 p{}, q{};
            p.v[w.fixed] = q.v[w.fixed] = w.value;
            p.v[f->step] = q.v[f->step] = k;
            p.v[f->along] = axislo(f->along);
            q.v[f->along] = axishi(f->along);
            r.DrawLine(voffset, false, p.v[0], p.v[1], p.v[2], q.v[0], q.v[1], q.v[2], ktint[f->tint]);
        }
    }
    for (const wallarrow* a : {&w.a1, &w.a2}) {
        vec3 b1 = a->base, b2 = a->base;
        b1.v[a->side] -= 10.0f;
        b2.v[a->side] += 10.0f;
        filltriangle(r, voffset, a->tip, b1, b2, ktint[a->tint]);
    }
}

void twicetext(int32_t x, int32_t y, const char* text) {
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

// The gene name of a marker, and the dataset's name of a sample.
const char* genenameof(const markertype& mk) {
    const objdatatype* o = mk.gene < curmatrix.objdata.size() ? curmatrix.objdata[mk.gene] : nullptr;
    return o && o->name ? o->name : "";
}

const char* samplename(int32_t s) {
    return size_t(s) < curmatrix.expnames.size() ? curmatrix.expnames[size_t(s)].c_str() : "";
}

// The largest |x'| / depth and |y'| / depth of the cube's eight corners
// under the renderer's angles and perspective: the half width and half
// height of the cube's picture per unit of focal length.  A corner at or
// behind the eye has no picture and is left out.
void cubeextent(const Render3D& r, float* ex, float* ey) {
    *ex = *ey = 0.0f;
    for (int c = 0; c < 8; ++c) {
        float rx = 0, ry = 0, depth = 0;
        r.Rotate(c & 1 ? 300.0f : -300.0f, c & 2 ? 300.0f : -300.0f, c & 4 ? 1100.0f : 500.0f, &rx, &ry, &depth);
        if (r.perspective != 1.0f) depth = (depth - 800.0f) * r.perspective + 800.0f;
        if (depth < 1.0f) continue;
        *ex = std::max(*ex, std::fabs(rx) / depth);
        *ey = std::max(*ey, std::fabs(ry) / depth);
    }
}

// The free box of the band the cube is fitted into.
struct box {
    float l, t, r, b;
};

// The focal length that fits a picture of half extents (ex, ey) per unit
// focal into `b`, centred.
float fitfocal(const box& b, float ex, float ey) {
    const float hw = std::max(b.r - b.l, 20.0f) / 2.0f, hh = std::max(b.b - b.t, 20.0f) / 2.0f;
    return std::min(ex > 0.0f ? hw / ex : 1e6f, ey > 0.0f ? hh / ey : 1e6f);
}

}  // namespace

Display3::frame3d Display3::View3DFrame() {
    Render3D& r = *view3d.render;
    r.perspective = view3d.perspective;
    r.depthcentre = 800.0f;
    r.anglea = view3d.teta1, r.angleb = view3d.teta2, r.anglec = view3d.teta3;
    r.cosa = std::cos(view3d.teta1), r.sina = std::sin(view3d.teta1);
    r.cosb = std::cos(view3d.teta2), r.sinb = std::sin(view3d.teta2);
    r.cosc = std::cos(view3d.teta3), r.sinc = std::sin(view3d.teta3);
    float ex = 0, ey = 0;
    cubeextent(r, &ex, &ey);
    // Room for the Z axis's label, which starts 10 pixels left of its tip,
    // and a few pixels off the other edges.
    box free{12.0f, 152.0f, float(layout.width) - 4.0f, float(layout.vframepos1) - 4.0f};
    float focal = fitfocal(free, ex, ey);
    if (view3d.initlegend && markers.nbrclassifs > 0) {
        // The legend's swatches start 171 pixels from the right edge, its
        // rows run down from y 150, 25 pixels each: the cube goes beside
        // the legend or under it, whichever leaves it larger.
        box beside = free, under = free;
        beside.r = std::min(free.r, float(layout.width - 171 - 6));
        under.t = std::max(free.t, float(141 + 25 * markers.nbrclassifs + 6));
        const float fb = fitfocal(beside, ex, ey), fu = fitfocal(under, ex, ey);
        free = fb >= fu ? beside : under;
        focal = std::max(fb, fu);
    }
    frame3d f;
    f.focal = focal * view3d.dscreen / 600.0f;
    f.centrex = (free.l + free.r) / 2.0f + view3d.centerx;
    f.centrey = (free.t + free.b) / 2.0f + view3d.centery - float(View3DOffset());
    return f;
}

void Display3::Draw3DView(bool fast, bool exporting, KvString* scene, bool withnames) {
    if (!scene) exporting = false;
    const int32_t m = samplecount();
    const bool picture = owner && owner->pictureflag;
    // 1.
    if (!view3d.pcavalid) Build3DData();
    hostcb.setgrclipping(0, 0, 0, 0);
    if (fast && getmodifierkeys() == 5) fast = false;
    grselectdevice(0);
    grenv.pencolor = grnocolor;
    // 2.
    std::fill(view3d.pcapoints.begin(), view3d.pcapoints.end(), 0u);
    const bool pca = controls.showpcaaxiscb && controls.showpcaaxiscb->checked;
    const float t = coordrange3d(), s = coordscale3d();
    // 3.
    hostcb.setgrclipping(0, 148, layout.width, layout.vframepos1);
    grsetcolor(picture ? 0xFFFFFF : 0xF0F0F0);
    grsetfill(grfillsolid, picture ? 0xFFFFFF : 0xF0F0F0);
    grrectangle(0, 148, layout.width, layout.vframepos1);
    // No coordinate at all (a result without markers, or no component):
    // the view stays empty.
    const int32_t n = coordcount3d();
    if (n <= 0) {
        hostcb.setgrclipping(0, 0, 0, 0);
        return;
    }
    // Fewer than three coordinates: the missing axes repeat the last one.
    const int32_t ax = std::clamp(view3d.selectx, 0, n - 1), ay = std::clamp(view3d.selecty, 0, n - 1),
                  az = std::clamp(view3d.selectz, 0, n - 1);
    // 4.
    Render3D& r = *view3d.render;
    const frame3d frame = View3DFrame();
    r.focal = frame.focal;
    r.centrex = frame.centrex;
    r.centrey = frame.centrey;
    // The spheres keep at least the size they have at the zoom's own focal
    // length: a cube fitted into a small band would make them dots.
    r.markersize = std::max(1.0f, view3d.dscreen / frame.focal);
    const int32_t offset = View3DOffset();
    // 5.
    bool visible[3] = {false, false, false};
    for (const wall& w : kwalls) {
        if (r.Depth(w.centre.v[0], w.centre.v[1], w.centre.v[2]) <= 750.0f) continue;
        drawwall(r, offset, w);
        for (int a = 0; a < 3; ++a) visible[a] = visible[a] || w.marks[a];
    }
    // 6. Axes Z, Y, X; scene axis numbers 0, 1, 2.
    const int32_t axissel[3] = {ax, ay, az};
    for (int k = 0; k < 3; ++k) {
        const int a = 2 - k;
        if (!visible[a] && !exporting) continue;
        const uint32_t colour = kaxiscolour[a];
        vec3 from{{-300, -300, 500}}, tip = from, back = from;
        tip.v[a] = axishi(a);
        back.v[a] = axishi(a) - 50.0f;
        grsetcolor(colour);
        grsetfill(grfillsolid, colour);
        r.DrawLine(offset, true, from.v[0], from.v[1], from.v[2], tip.v[0], tip.v[1], tip.v[2], colour);
        for (int side = 0; side < 3; ++side) {
            if (side == a) continue;
            vec3 b1 = back, b2 = back;
            b1.v[side] -= 10.0f;
            b2.v[side] += 10.0f;
            filltriangle(r, offset, tip, b1, b2, colour);
        }
        int32_t tx = 0, ty = 0;
        r.Project(tip.v[0], tip.v[1], tip.v[2], offset, &tx, &ty);
        const int32_t sel = axissel[a];
        char label[300];
        if (pca)
            std::snprintf(label, sizeof label, "PCA %d [ %.1f %% ]", sel, 100.0 * view3d.pcadata[size_t(sel)].weight);
        else std::snprintf(label, sizeof label, "%s", genenameof(markers.marks[size_t(sel)]));
        if (exporting) {
            if (k == 0) scene->Printf("MIN -%.2f\n", double(t));
            if (pca) scene->Printf("A %d %.2f \"%s\"\n", k, double(t), cmplainname(label).c_str());
            else {
                scene->Printf("A %d %.2f \"%s", k, double(t), cmplainname(label).c_str());
                scene->Printf(" [%s]\"\n", cmplainname(ClassLabel(markers.marks[size_t(sel)].cls)).c_str());
            }
        }
        grhalotext(tx - 10, ty - 20, label, false);
        std::snprintf(label, sizeof label, "[ %.2f ]", double(t));
        grsetcolor(0);
        twicetext(tx - 10, ty - 39, label);
        if (!pca) {
            const int32_t c = markers.marks[size_t(sel)].cls;
            grsetcolor(palettecolour(c));
            twicetext(tx + 30, ty - 39, ClassLabel(c));
        }
        grsetcolor(kgrey);
    }
    // 7.
    if (visible[0] || visible[1] || visible[2]) {
        int32_t px = 0, py = 0;
        r.Project(-290.0f, -290.0f, 510.0f, offset, &px, &py);
        char label[64];
        std::snprintf(label, sizeof label, "[ %.2f ]", double(-t));
        grsetcolor(0);
        twicetext(px - 10, py - 19, label);
    }
    // Coordinates of a sample on the three axes, a missing one taken as 0.
    auto coords = [&](const cm3dsample& rec, float out[3], bool miss[3]) {
        const std::vector<float>& src = pca ? rec.projections : rec.values;
        for (int a = 0; a < 3; ++a) {
            const float v = src[size_t(axissel[a])];
            miss[a] = ismissing(v);
            out[a] = miss[a] ? 0.0f : v;
        }
    };
    // 8., 9.
    for (cm3ddepth& e : view3d.pcasampleindex) {
        float c[3];
        bool miss[3];
        coords(*e.sample, c, miss);
        e.depth = r.Depth(s * c[0], s * c[1], s * c[2] + 800.0f);
    }
    if (exporting)
        std::sort(view3d.pcasampleindex.begin(), view3d.pcasampleindex.end(),
                  [](const cm3ddepth& a, const cm3ddepth& b) { return a.sample->index < b.sample->index; });
    else
        std::stable_sort(view3d.pcasampleindex.begin(), view3d.pcasampleindex.end(),
                         [](const cm3ddepth& a, const cm3ddepth& b) { return a.depth > b.depth; });
    // 10. Point numbers: the used samples in sample order.
    std::vector<int32_t> pointnumber(size_t(m), -1);
    int32_t used = 0, colours = 0;
    for (int32_t i = 0; i < m; ++i)
        if (sampleused[size_t(i)]) {
            pointnumber[size_t(i)] = used++;
            colours = std::max(colours, view3d.pcasamples[size_t(i)].cls + 1);
        }
    if (exporting) {
        colours = std::max(colours, 1);
        scene->Printf("NBRCOLORS %d\n", colours);
        for (int32_t i = 0; i < colours; ++i) {
            const uint32_t c = palettecolour(i);
            scene->Printf("COLOR %d %d %d %d\n", i, int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
    }
    // 11.
    if (view3d.initpoints) {
        if (exporting) scene->Printf("NBRPOINTS %d\nNBRLABELS 0\nNBRFACETS 0\n", used);
        for (const cm3ddepth& e : view3d.pcasampleindex) {
            const cm3dsample& rec = *e.sample;
            const int32_t smp = rec.index;
            if (!sampleused[size_t(smp)]) continue;
            float c[3];
            bool miss[3];
            coords(rec, c, miss);
            const float wx = s * c[0], wy = s * c[1], wz = s * c[2] + 800.0f;
            // a. A grey mark through the point along each missing axis.
            grsetcolor(kgrey);
            for (int a = 0; a < 3; ++a) {
                if (!miss[a]) continue;
                float p[3] = {wx, wy, wz}, q[3] = {wx, wy, wz};
                p[a] -= 50.0f;
                q[a] += 50.0f;
                r.DrawLine(offset, false, p[0], p[1], p[2], q[0], q[1], q[2], kgrey);
            }
            // b. The class the run assigned, where it is not the sample's own
            // or the sample trained the classifier.
            const int32_t g = GroupOfSample(smp);
            if (!run.validationtag[size_t(smp)] || (run.tcTask == 3 && g >= 0 && classes.curstate[size_t(g)] == 0)) {
                int32_t px = 0, py = 0;
                r.Project(wx, wy, wz, offset, &px, &py);
                const int32_t k = int32_t(0.0125f * view3d.dscreen);
                grsetcolor(0);
                grline(px, py, px + k, py - k);
                grsetfill(grfillsolid, palettecolour(run.assignedclass[size_t(smp)]));
                grrectangle(px + k, py - k - 10, px + k + 10, py - k);
                if (exporting) scene->Printf("PTAR %d %d\n", smp, run.assignedclass[size_t(smp)]);
            }
            // c.
            int16_t sx = 0, sy = 0;
            const bool placed =
                r.DrawMarker(int32_t(uint32_t(rec.cls) % 15u), offset, wx, wy, wz, 1, &sx, &sy, 0);
            // d.
            if (placed && owner && smp == owner->selectedcol && !picture) {
                grsetfill(grfillhollow, 0);
                grsetcolor(kgrey);
                grcircle(sx + 1, sy + 1, 20);
                grline(sx - 29, sy + 1, sx + 31, sy + 1);
                grline(sx + 1, sy - 29, sx + 1, sy + 31);
                grsetcolor(0x0000FF);
                grcircle(sx, sy, 20);
                grline(sx - 30, sy, sx + 30, sy);
                grline(sx, sy - 30, sx, sy + 30);
                grhalotext(sx + 20, sy - 20, tabattribname[size_t(smp)].c_str(), false);
            }
            // e.
            if (exporting) {
                if (withnames)
                    scene->Printf("P %d %.1f %.1f %.1f \"%s\"\n", rec.cls, double(wx), double(wy), double(wz),
                                  cmplainname(samplename(smp)).c_str());
                else scene->Printf("P %d %.1f %.1f %.1f\n", rec.cls, double(wx), double(wy), double(wz));
            }
            // f.
            if (placed) view3d.pcapoints[size_t(smp)] = uint32_t(uint16_t(sx)) | (uint32_t(uint16_t(sy)) << 16);
        }
    }
    // 12.
    if (view3d.inithulls && view3d.hull) {
        view3d.hull->SetRender(view3d.render.get(), offset);
        if (!view3d.hull->IsBuilt()) {
            view3d.hull->Reset();
            for (const cmclassblock& b : markers.clagrp) {
                const int32_t c = markers.marks[size_t(b.first)].cls;
                bool added = false;
                for (int32_t g = 0; g < classes.nbrclass; ++g) {
                    if (!classes.isused[size_t(g)] || classes.classes2c[size_t(g)] != c) continue;
                    for (int32_t smp = classes.begclass[size_t(g)]; smp < classes.begclass[size_t(g) + 1] && smp < m;
                         ++smp) {
                        if (!ispersonvisible[size_t(smp)]) continue;
                        float cc[3];
                        bool miss[3];
                        coords(view3d.pcasamples[size_t(smp)], cc, miss);
                        if (miss[0] || miss[1] || miss[2]) continue;
                        view3d.hull->AddVertex(s * cc[0] + 300.0f, s * cc[1] + 300.0f, s * cc[2] + 300.0f, c, smp);
                        added = true;
                    }
                }
                if (added) view3d.hull->SetGroupColour(int32_t(uint32_t(c) % 15u));
            }
        }
        if (exporting) {
            view3d.hull->Build();
            view3d.hull->ExportFacesByGroup(*scene, pointnumber.data());
        } else {
            const hullitem none{-1, 0.0f, 0.0f, 0.0f, 0.0f, 0};
            view3d.hull->translucent = 1;
            view3d.hull->Draw(fast, &none, false, nullptr, 0, nullptr, 0, -1);
        }
    }
    // 13.
    if (view3d.initlegend) {
        if (exporting) scene->Printf("STATICLABELS %d\n", markers.nbrclassifs);
        const int32_t w = layout.width;
        for (int32_t i = 0; i < markers.nbrclassifs; ++i) {
            const int32_t c = markers.marks[size_t(markers.clagrp[size_t(i)].first)].cls;
            const std::string label = ClassLabel(c);
            const uint32_t colour = palettecolour(c);
            const int32_t y = 150 + 25 * i;
            grsetcolor(colour);
            grsetfill(grfillhalf, colour);
            grrectangle(w - 171, y, w - 155, y + 16);
            grrectangle(w - 168, y + 3, w - 158, y + 13);
            grsetcolor(0x404040);
            grsetfill(grfillhollow, 0);
            grrectangle(w - 171, y, w - 155, y + 16);
            if (exporting) scene->Printf("SL %d \"%s\"\n", i, cmplainname(label).c_str());
            grsetcolor(0);
            twicetext(w - 150, y, label.c_str());
        }
    }
    // 14.
    hostcb.setgrclipping(0, 0, 0, 0);
}
