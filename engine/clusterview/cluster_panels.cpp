/*
 * Paints the scrolled heat-map pane, finds the cluster and gene under a point in it, and settles
 * which cluster stays current when a solution is displayed. Painting and hit testing run the same
 * walk over the same block list, with the scroll state read from the bar, so a row is found where
 * it was painted. The current cluster is kept in `clusterwindow` with one mark per gene for its
 * members. A later solution is searched for the cluster that overlaps these marks, because group
 * numbers need not carry over from one solution to the next.
 */
#include "engine/clusterview/cluster_panels.h"

#include <cmath>
#include <cstdio>

#include "engine/clusterview/cluster_display.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

// Rounds to the nearest step by adding or subtracting a half before truncation. With contrast 1 a
// value of 0.1 gives t = 0.6, then 4.2 + 0.5 = 4.7 and index 4; -0.1 gives -4 in the same way. The
// ramp saturates once |v| reaches a sixth of the contrast.
int32_t heatindex(float v, float contrast) {
    if (ismissing(v)) return kv_heatmissing;
    // A NaN would fail the comparisons below and reach the integer conversion, which is undefined
    // for it. Infinities are shown as missing too, not as a saturated colour.
    if (!std::isfinite(v)) return kv_heatmissing;
    const float c = contrast > 0.0f && std::isfinite(contrast) ? contrast : 1.0f;
    const float k7 = 7.0f / c;
    const float t = 6.0f * v;
    int32_t i;
    if (t > 0.0f)
        i = t >= c ? 7 : int32_t(std::fabs(t * k7 + 0.5f));
    else
        i = t <= -c ? -7 : int32_t(t * k7 - 0.5f);
    return i < -7 ? -7 : i > 7 ? 7 : i;
}

// The ramps keep index 0 at element 7, so -7..7 reads elements 0..14. The missing mark has to be
// tested first, since 100 + 7 lies far outside that range.
uint32_t heatcolour(int32_t index, bool grey) {
    if (index == kv_heatmissing) return heatmissingcolour;
    return grey ? greypalette[index + 7] : heatpalette[index + 7];
}

namespace {

// One block of the walk: a cluster (or the unclassified genes).
struct panelblock {
    const group* g;
    bool unclassified;
};

// The pointers in the list point into the solution, so it must not outlive it. A null solution
// gives an empty list, while a cluster without members still yields a block that is just its
// header.
std::vector<panelblock> panelblocks(chipindi* indi) {
    std::vector<panelblock> b;
    if (!indi || !indi->groups) return b;
    for (uint32_t p = 0; p < indi->groupcount; ++p)
        if (const group* g = indi->groupat(p)) b.push_back({g, false});
    const group* ph = indi->phantom();
    if (ph && ph->count > 0) b.push_back({ph, true});
    return b;
}

// Painting, hit testing and the content height take the row height from here, so they agree even
// when the stored value is out of range.
int32_t cellheight() {
    const int32_t h = clusterwindow.heatcellheight;
    return h < 1 ? 1 : h > 25 ? 25 : h;
}

// The pane's scroll state: bar top, content offset and visible length.
struct panelview {
    int32_t bartop, offset, visible;
};

// Without a scroll bar the content starts unscrolled and fills the space down to the footer: a
// window 700 high with a footer of 20 and top 60 shows 620 pixels.
panelview currentview(int32_t top) {
    panelview v{top, 0, resultlayout.drawheight - resultfooterheight() - top};
    if (resultparts.genescroll) resultparts.genescroll->GetOffset(&v.bartop, &v.offset, &v.visible);
    return v;
}

// The walk of item 2: calls row(block, k, content row top, screen y) for
// every row that is at least partly visible, and header(block, screen y)
// for every block met.  Stops at the first row whose bottom passes the
// band's bottom (after giving it to `row` with `last` set).
template <typename Header, typename Row>
void walkblocks(const std::vector<panelblock>& blocks, const panelview& v, int32_t top, Header header, Row row) {
    const int32_t ch = cellheight();
    int32_t y = 0;
    for (const panelblock& b : blocks) {
        const int32_t height = 26 + int32_t(b.g->count) * ch;
        // Blocks that end above the band are passed over without any callback; only their height
        // is added, which keeps the content position right for the blocks after them.
        if (y + height < v.offset) {
            y += height;
            continue;
        }
        if (y - v.offset > v.visible) return;
        header(b, top + y - v.offset, y);
        for (uint32_t k = 0; k < b.g->count; ++k) {
            const int32_t rowtop = y + 26 + int32_t(k) * ch;
            // Measured from the band's top. At offset 100 a row of height 3 starting at 98 has its
            // bottom at 1, so it is partly visible and is still handed out.
            const int32_t bottom = rowtop + ch - v.offset;
            if (bottom < 0) continue;
            const bool last = bottom > v.visible;
            row(b, k, rowtop, top + rowtop - v.offset, last);
            if (last) return;
        }
        y += height;
    }
}

bool segmentstart(uint32_t e) {
    if (e == 0 || !resultparts.rawwindow) return false;
    const std::vector<uint8_t>& s = resultparts.rawwindow->table.groupstart;
    return e < s.size() && s[e] != 0;
}

}  // namespace

// Two clusters of 5 and 10 genes at 3 pixels a row give 10 + 41 + 56 = 107.
int32_t clusterpanelsheight(chipindi* indi) {
    int32_t h = 10;
    for (const panelblock& b : panelblocks(indi)) h += 26 + int32_t(b.g->count) * cellheight();
    return h;
}

void drawclusterpanels(chipindi* indi, int32_t x, int32_t top, int32_t mode) {
    if (!indi) return;
    const int32_t W = resultlayout.splitx;
    const int32_t P = W - 16;
    // The total is set before the view is read, so that the offset used for painting is taken
    // after the bar knows the new height. The selection mode paints over an existing picture and
    // leaves the bar as it is.
    if (resultparts.genescroll && mode != kv_panelsselection) resultparts.genescroll->SetTotal(clusterpanelsheight(indi));
    const panelview v = currentview(top);
    hostcb.setgrclipping(0, top, x + P, top + v.visible);
    if (mode != kv_panelsselection) {
        grsetcolor(0xC0C0C0);
        grsetfill(grfillsolid, 0xF0F0F0);
        grrectangle(x, top, x + P, top + v.visible);
    }
    const uint32_t n = curmatrix.nbrmeasures;
    const int32_t ch = cellheight();
    const int32_t cw = n ? (W - 36) / int32_t(n) : 0;
    std::vector<int32_t> cellx(n);
    // Each cell start is computed from the full width, so truncation does not add up: with W = 300
    // and 50 experiments a cell is 5.28 wide, and cell 49 starts at 268 where steps of 5 would put
    // it at 255. Painting each cell one pixel wider than `cw` covers the gaps this leaves.
    for (uint32_t i = 0; i < n; ++i) cellx[i] = 10 + int32_t(double(i) * (W - 36) / double(n));
    const ColorScheme* cs = chipprepared.colorschemes.get();
    const int32_t* scheme = cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
    const int32_t current = clusterwindow.currentcluster;
    const int32_t selected = chipview.selectedgene;
    const float contrast = clusterwindow.contrast;
    int32_t selectedrow = -1;
    const group* lastblock = nullptr;

    // Marks the selected gene with a triangle at either edge. This waits until the block's rows
    // are done, because the triangles can be taller than a row and the next row would paint over
    // them.
    auto finishblock = [&]() {
        if (selectedrow >= 0) {
            const int32_t mid = selectedrow + ch / 2;
            grfantrianglev(x + 9, mid, x + 2, mid, 9, 0x0000FF);
            grfantrianglev(x + P - 9, mid, x + P - 2, mid, 9, 0x0000FF);
        }
        selectedrow = -1;
    };
    auto header = [&](const panelblock& b, int32_t y, int32_t) {
        if (lastblock) finishblock();
        lastblock = b.g;
        // This test comes after the bookkeeping above, which must run even when the box itself is
        // scrolled out of the band and not painted.
        if (y - top + 26 < 0 || y - top + 22 >= v.visible) return;
        const chipinfo* info = b.unclassified ? nullptr : indi->infoof(b.g->number);
        const uint32_t colour = b.unclassified ? 0x0000FF : grpalette[b.g->number % 15];
        grsetcolor(colour);
        grsetfill(grfillsolid, colour);
        grrectangle(x + 5, y + 4, x + P - 5, y + 22);
        grbevel(x + 5, y + 4, x + P - 5, y + 22);
        char text[300];
        if (b.unclassified)
            std::snprintf(text, sizeof text, "Unclass'd %u", b.g->count);
        else if (info && info->name)
            std::snprintf(text, sizeof text, "%s (size %u)", info->name, b.g->count);
        else
            std::snprintf(text, sizeof text, "ID %u Size %u", b.g->number, b.g->count);
        // The narrower clip keeps a long name inside its box; the pane's clip is restored at once
        // because the rows use the full width.
        hostcb.setgrclipping(x + 5, top, x + P - 10, top + v.visible);
        grhalotext(x + 10, y + 9, text, false);
        hostcb.setgrclipping(0, top, x + P, top + v.visible);
    };
    auto row = [&](const panelblock& b, uint32_t k, int32_t, int32_t y, bool last) {
        if (last) return;  // the row that passes the band's bottom is not painted
        const uint32_t gene = b.g->run[k];
        const bool iscurrent = int32_t(b.g->number) == current;
        const bool isselected = int32_t(gene) == selected;
        if (isselected) selectedrow = y;
        const int32_t* ids = scheme;
        // The gene's colouring-scheme colour in a stripe at either end of the row.
        auto schemestripes = [&](int32_t id, int32_t y0) {
            const uint32_t c = grpalette[id & 15];
            grsetcolor(c);
            grsetfill(grfillsolid, c);
            grrectangle(0, y0, 5, y0 + ch);
            grrectangle(x + P - 5, y0, x + P, y0 + ch);
        };
        if (mode == kv_panelsfast) {
            if (iscurrent) {
                grsetcolor(0xA06060);
                grsetfill(grfillsolid, 0xA06060);
                grrectangle(x, y, x + P, y + ch);
                grsetcolor(0xB0B0B0);
                grsetfill(grfillsolid, 0xB0B0B0);
            }
            if (ids) schemestripes(ids[gene], y);
            const uint32_t plain = iscurrent ? 0xA06060 : 0xB0B0B0;
            grsetcolor(plain);
            grsetfill(grfillsolid, plain);
            const int32_t size = int32_t(b.g->count), kk = int32_t(k);
            // In a block of 50 this gives rows 0 to 8, 42 to 49, and 10, 20, 30 and 40. Counting
            // the tens from the end is what places them there; the remaining rows become plain
            // bars.
            const bool full = kk < 9 || kk >= size - 8 || (size - kk) % 10 == 0 || isselected;
            if (!full) {
                grrectangle(x + 10, y, x + P - 10, y + ch);
                return;
            }
        } else {
            if (iscurrent) {
                grsetcolor(0xA06060);
                grsetfill(grfillsolid, 0xA06060);
                if (mode == kv_panelsselection) {
                    grrectangle(x, y, x + 10, y + ch);
                    grrectangle(x + P - 10, y, x + P, y + ch);
                } else {
                    grrectangle(x, y, x + P, y + ch);
                }
            }
            // The stripes are 5 pixels wide and lie within the band painted just before, so they
            // must follow it. The selection mode ends here and leaves the heat cells already on
            // screen untouched.
            if (ids) schemestripes(ids[gene], y);
            if (mode == kv_panelsselection) return;
        }
        const chipinfo* info = b.unclassified ? nullptr : indi->infoof(b.g->number);
        const bool grey = mode == kv_panelsfull && info && !info->visible;
        const float* p = indi->getprofile(gene);
        for (uint32_t i = 0; i < n && p; ++i) {
            const uint32_t c = heatcolour(heatindex(p[i], contrast), grey);
            grsetcolor(c);
            grsetfill(grfillsolid, c);
            grrectangle(x + cellx[i], y, x + cellx[i] + cw + 1, y + ch);
            if (segmentstart(i)) {
                grsetcolor(0xFFFFFF);
                grline(x + cellx[i], y, x + cellx[i], y + ch);
            }
        }
    };
    walkblocks(panelblocks(indi), v, top, header, row);
    if (lastblock) finishblock();
    hostcb.setgrclipping(0, 0, 0, 0);
}

bool clusterpanelhit(chipindi* indi, int32_t x, int32_t y, int32_t* cluster, int32_t* gene) {
    *cluster = -1;
    *gene = -1;
    const int32_t W = resultlayout.splitx;
    if (!indi || x < 0 || x > W - 16) return false;
    const int32_t top = resultheaderheight();
    const panelview v = currentview(top);
    const int32_t contenty = y - v.bartop + v.offset;
    const int32_t ch = cellheight();
    bool found = false;
    // The empty header callback means a press on a header box matches nothing. The callback cannot
    // stop the walk, so `found` guards the first match, and `last` is ignored so that a row cut
    // off by the band's bottom can still be hit.
    walkblocks(panelblocks(indi), v, top, [](const panelblock&, int32_t, int32_t) {},
               [&](const panelblock& b, uint32_t k, int32_t rowtop, int32_t, bool) {
                   if (found || contenty < rowtop || contenty >= rowtop + ch) return;
                   *cluster = int32_t(b.g->number);
                   *gene = int32_t(b.g->run[k]);
                   found = true;
               });
    return found;
}

// ---- the current cluster ------------------------------------------------------------

namespace {

// A number equal to `groupcapacity` is accepted: that entry holds the unclassified genes, so the
// array has one entry more than the capacity.
const group* groupbynumber(chipindi* indi, int32_t number) {
    if (!indi || !indi->groups || number < 0 || uint32_t(number) > indi->groupcapacity) return nullptr;
    return &indi->groups[size_t(number)];
}

// The mark array is sized to the gene count even for a null group; `keepcurrentcluster` compares
// that size to notice marks that do not fit the solution.
void remember(chipindi* indi, const group* g) {
    clusterwindow.remembered.assign(indi->nbrobj, 0);
    clusterwindow.rememberedcount = g ? g->count : 0;
    for (uint32_t k = 0; g && g->run && k < g->count; ++k)
        if (g->run[k] < indi->nbrobj) clusterwindow.remembered[g->run[k]] = 1;
}

// Leaves the remembered members alone, unlike `setcurrentclusterof`. `currentgroup` points into
// the solution's own array and is valid only as long as that array.
void makecurrent(chipindi* indi, int32_t number) {
    clusterwindow.currentcluster = number;
    const group* g = groupbynumber(indi, number);
    currentgroup = const_cast<group*>(g);
}

}  // namespace

void refillgenetable(chipindi* indi) {
    if (!resultparts.genetable) return;
    resultparts.genetable->Fill(indi, false);
    resultparts.genetable->SelectRow(chipview.selectedgene);
}

void setcurrentclusterof(chipindi* indi, int32_t number) {
    makecurrent(indi, number);
    remember(indi, groupbynumber(indi, number));
}

void keepcurrentcluster(chipindi* indi) {
    if (!indi || !indi->groups) return;
    const bool noremembered =
        clusterwindow.rememberedcount == 0 || clusterwindow.remembered.size() != indi->nbrobj;
    if (noremembered) {
        const group* g = indi->groupcount > 0 ? indi->groupat(0) : indi->phantom();
        setcurrentclusterof(indi, int32_t(g->number));
        refillgenetable(indi);
    } else {
        const group* best = nullptr;
        uint32_t bestcount = 0;
        auto count = [&](const group* g) {
            uint32_t c = 0;
            for (uint32_t k = 0; g->run && k < g->count; ++k) c += clusterwindow.remembered[g->run[k]];
            // The strict comparison keeps the first cluster on a tie, and a cluster without any
            // remembered gene can never become the best.
            if (c > bestcount) {
                best = g;
                bestcount = c;
            }
        };
        for (uint32_t p = 0; p < indi->groupcount; ++p)
            if (const group* g = indi->groupat(p)) count(g);
        count(indi->phantom());
        // The marks stay in place here, so a later solution can still bring the cluster back.
        if (!best) {
            makecurrent(indi, -1);
        } else if (best->count == clusterwindow.rememberedcount && bestcount >= clusterwindow.rememberedcount) {
            // Equal size and full overlap mean the same members, perhaps under a new number, so
            // the gene table need not be refilled. With 40 remembered, a cluster of 45 holding all
            // 40 takes the branch below instead.
            makecurrent(indi, int32_t(best->number));
        } else {
            setcurrentclusterof(indi, int32_t(best->number));
            if (chipview.mode2d == 0) refillgenetable(indi);
        }
    }
    if (clusterwindow.currentcluster == -1 && chipview.selectedgene != -1)
        makecurrent(indi, int32_t(indi->groupcapacity));
}
