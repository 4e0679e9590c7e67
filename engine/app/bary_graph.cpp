/*
 * Turns each gene's expression row into one point inside the unit circle and paints these points
 * in a dialog. openbarygraph builds the dialog, lets ComputePoints fill the two point arrays once
 * and then shows it. From then on the arrays are only read: the keys change the scale or one of
 * two flags and redraw, and drawpoint converts unit coordinates to pixels at each painting.
 * Zooming or hiding genes therefore never recomputes a barycentre.
 */
#include "engine/app/bary_graph.h"

#include <cmath>

#include "engine/core/groupoide.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/cluster_statistics.h"

namespace {

constexpr uint32_t red = 0x0000FF;

// The barycentre of one gene's used values over the experiment angles.
BaryGraph::point genepoint(uint32_t gene, const std::vector<float>& cosines, const std::vector<float>& sines) {
    BaryGraph::point p;
    // A gene number past the end of the table, or a gene without a row, yields the default point
    // at the centre.
    const objdatatype* r = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
    const float* v = r ? r->data : nullptr;
    const size_t n = cosines.size();
    if (!v) return p;
    // The search starts at the missing marker, so present values have to compare below it. With
    // none present no weight is added below either.
    float m = kv_missing;
    for (size_t i = 0; i < n; ++i)
        if (ispresent(v[i]) && v[i] < m) m = v[i];
    float x = 0.0f, y = 0.0f, total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (ismissing(v[i])) continue;
        // Subtracting the gene's own minimum keeps each weight at zero or above, so the point
        // cannot leave the circle. For four experiments with values 1, 3, missing, 2 the weights
        // are 0, 2, none, 1, and the point is (0, (2 - 1) / 3), about (0, 0.33).
        const float w = v[i] - m;
        x += w * cosines[i];
        y += w * sines[i];
        total += w;
    }
    // No weight at all (a flat gene): the centre, not 0 / 0.
    if (total > 0.0f) {
        p.x = x / total;
        p.y = y / total;
    }
    return p;
}

}  // namespace

BaryGraph::BaryGraph(const char* title_, int32_t width, int32_t height) : KvDialog(title_, width, height, nullptr) {
    close = newbutton(width - 60, height - 24, 50, "Close the dialog (ESC)", " Close");
    SetCanResize(true);
    SetMinSize(200, 200);
    hintbuttons = {close.get()};
}

BaryGraph::~BaryGraph() = default;

void BaryGraph::ComputePoints(const groupoide* clustering) {
    experimentpoints.clear();
    genepoints.clear();
    const uint32_t n = curmatrix.nbrmeasures;
    std::vector<float> cosines(n), sines(n);
    float a = 0.0f;
    // Four experiments give steps of a quarter turn; with none the step is 0 and the division is
    // avoided.
    const float step = n ? 2.0f * 3.14159265f / static_cast<float>(n) : 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        cosines[i] = std::cos(a);
        sines[i] = std::sin(a);
        experimentpoints.push_back(point{cosines[i], sines[i], red, 0});
        a += step;
    }
    if (!clustering || !clustering->groups) return;
    auto addgroup = [&](const group* g, bool unassigned, bool shown) {
        if (!g || !g->run) return;
        // Cluster colours repeat after 15 numbers, so cluster 17 shares entry 2 with cluster 2.
        // Entry 15 is kept for clusters of a single gene.
        const uint32_t colour = unassigned     ? red
                                : g->count > 1 ? grpalette[g->number % 15]
                                               : grpalette[15];
        for (uint32_t k = 0; k < g->count; ++k) {
            point p = shown ? genepoint(g->run[k], cosines, sines) : point{};
            p.colour = shown ? colour : 0xFFFFFF;
            p.unassigned = unassigned ? 1 : 0;
            genepoints.push_back(p);
        }
    };
    for (uint32_t pos = 0; pos < clustering->groupcount; ++pos) {
        const auto* info = dynamic_cast<const chipinfo*>(clustering->grouporder[pos].info);
        // A group whose info is absent or of another type counts as visible.
        addgroup(clustering->groupat(pos), false, !info || info->visible);
    }
    // Added last, so the unassigned genes are painted over the clustered ones.
    addgroup(clustering->phantom(), true, true);
}

void BaryGraph::drawpoint(const point& p) {
    // At scale 300 the point (0, 1) lands on pixel (300, 600), the bottom of the circle.
    const float X = scale + scale * p.x, Y = scale + scale * p.y;
    const int32_t l = static_cast<int32_t>(X - 3.0f), t = static_cast<int32_t>(Y - 3.0f);
    const int32_t r = static_cast<int32_t>(X + 3.0f), b = static_cast<int32_t>(Y + 3.0f);
    if (translucent) {
        grsetfill(grfilleighth, p.colour);
        grrectangle(l, t, r, b);
        grsetcolor(p.colour);
        grsetfill(grfillhollow, p.colour);
        grrectangle(l, t, r, b);
    } else {
        grsetcolor(0x000000);
        grsetfill(grfillsolid, p.colour);
        grrectangle(l, t, r, b);
    }
}

void BaryGraph::DrawContents(bool fast) {
    grgradientpanel(0, 0, clientwidth, clientheight);
    grhalotext(10, 10, "+,-,(u)nassigned,(t)ranslucent", true);
    savedclip keep;
    hostcb.setgrclipping(0, 0, clientwidth, clientheight);
    for (const point& p : experimentpoints) drawpoint(p);
    if (!fast)
        for (const point& p : genepoints)
            if (showunassigned || !p.unassigned) drawpoint(p);
    close->Draw();
}

void BaryGraph::redraw() {
    BeginDraw();
    DrawContents(false);
    EndDraw();
    Repaint();
}

void BaryGraph::Resize(int32_t, int32_t, uint8_t flag) {
    // Moved before drawing, because DrawContents also paints the button.
    close->SetBounds(clientwidth - 60, clientheight - 23, 50, 16);
    BeginDraw();
    DrawContents(flag != 0);
    EndDraw();
    Repaint();
}

void BaryGraph::FormCreate() {
    BeginDraw();
    DrawContents(false);
    EndDraw();
}

void BaryGraph::KeyDown(uint8_t key, uint8_t, int32_t, int32_t) {
    switch (key) {
        case 13:
            Close(1);
            return;
        case '+':
            scale += 100.0f;
            break;
        case '-':
            // From 300 the key gives 200, then 100, and stops there; a scale of 0 would collapse
            // the circle into one pixel.
            if (scale > 100.0f) scale -= 100.0f;
            break;
        case 't':
            translucent = !translucent;
            break;
        case 'u':
            showunassigned = !showunassigned;
            break;
        default:
            return;
    }
    redraw();
}

void BaryGraph::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (PressedClose(*close, x, y, 0)) return;
    EndDraw();
}

void openbarygraph(const groupoide* clustering) {
    BaryGraph graph("Barycenter graph", 800, 800);
    graph.ComputePoints(clustering);
    graph.Show();
}
