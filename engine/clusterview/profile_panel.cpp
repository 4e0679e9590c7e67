/*
 * Paints the panel with the current cluster's curves and answers clicks in it. Painting and
 * clicking both rebuild the geometry from `resultlayout`, the scale from profilescale and the gene
 * list from curvegenes, which is how a click finds the curve that was drawn. What is shown depends
 * on the shared `chipview` and `clusterwindow` settings, which a click changes before it redraws.
 * The scale may need a pass over the whole dataset, so datascalebracket keeps it for the length of
 * a paint, and clusterpicturescope swaps the settings for a while to draw one cluster's picture.
 */
#include "engine/clusterview/profile_panel.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/fit_colours.h"
#include "engine/clusterview/gene_table_rows.h"
#include "engine/clusterview/main_window_layout.h"
#include "engine/clusterview/profile_curves.h"
#include "engine/clusterview/profile_plot.h"
#include "engine/clusterview/view_selection.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/mixture/zm2indi.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

// Null when there is no solution, no group table or no current cluster (a negative number). An
// index equal to groupcapacity passes, so `groups` must hold one entry more than the capacity.
const group* currentclustergroup(chipindi* indi) {
    const int32_t c = clusterwindow.currentcluster;
    if (!indi || !indi->groups || c < 0 || uint32_t(c) > indi->groupcapacity) return nullptr;
    return &indi->groups[size_t(c)];
}

// The unclassified group is recognised by its address, not by its number or size.
bool isunclassified(chipindi* indi, const group* g) { return g == indi->phantom(); }

// The data scale: 1 / (1.05 x the largest absolute prepared value).
float datascale() {
    // The largest absolute value is found on the bit patterns: with the
    // sign bit cleared, finite floats order as their patterns do, so an
    // integer maximum without branches picks the same value.  A missing
    // value, an infinity or a NaN is left out.
    constexpr uint32_t finite = 0x7F7FFFFFu;  // FLT_MAX
    // The missing value is itself a finite float below FLT_MAX, so the range test would let it
    // through; it is excluded by its exact bit pattern.
    const uint32_t missing = std::bit_cast<uint32_t>(kv_missing);
    uint32_t m = 0;
    const uint32_t n = curmatrix.nbrmeasures;
    // Four values at a time: the patterns kept (below 2^31) compare alike
    // as signed and as unsigned numbers.
    typedef int32_t quad __attribute__((vector_size(16)));
    const quad signmask = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    const quad top = {int32_t(finite), int32_t(finite), int32_t(finite), int32_t(finite)};
    const quad gone = {int32_t(missing), int32_t(missing), int32_t(missing), int32_t(missing)};
    // Raises m to the largest absolute value of one record; a null record or one without data
    // leaves m as it is.
    auto take = [&](const objdatatype* rec) {
        if (!rec || !rec->data) return;
        const float* v = rec->data;
        quad best = {0, 0, 0, 0};
        uint32_t e = 0;
        for (; e + 4 <= n; e += 4) {
            quad bits;
            // memcpy loads the four floats without asking for 16-byte alignment of the row and
            // without breaking the aliasing rules.
            std::memcpy(&bits, v + e, sizeof bits);
            const quad a = bits & signmask;
            // Each comparison yields all ones or all zeros per lane, so the choice is made lane by
            // lane. Infinities and NaNs have patterns above `top` once the sign is cleared and
            // count as 0, which can never win the maximum.
            const quad use = ((bits != gone) & (a <= top)) ? a : quad{0, 0, 0, 0};
            best = use > best ? use : best;
        }
        uint32_t rowmax = 0;
        for (int32_t lane = 0; lane < 4; ++lane) rowmax = std::max(rowmax, uint32_t(best[lane]));
        // The last n mod 4 values go through the same tests singly: with 10 experiments the quads
        // cover 0 to 7 and this loop takes 8 and 9.
        for (; e < n; ++e) {
            uint32_t bits;
            std::memcpy(&bits, v + e, sizeof bits);
            const uint32_t a = bits & 0x7FFFFFFFu;
            const uint32_t use = ((bits != missing) & (a <= finite)) ? a : 0u;
            rowmax = use > rowmax ? use : rowmax;
        }
        m = rowmax > m ? rowmax : m;
    };
    // The record table has room for the largest dataset and is mostly empty
    // beyond the genes read: blocks of empty entries are passed over by one
    // test of their pointers or'ed together.
    const std::vector<objdatatype*>& recs = curmatrix.objdata;
    const size_t count = recs.size();
    constexpr size_t block = 64;
    size_t i = 0;
    for (; i + block <= count; i += block) {
        uintptr_t any = 0;
        for (size_t k = 0; k < block; ++k) any |= reinterpret_cast<uintptr_t>(recs[i + k]);
        if (any == 0) continue;
        for (size_t k = 0; k < block; ++k) take(recs[i + k]);
    }
    for (; i < count; ++i) take(recs[i]);
    const float largest = std::bit_cast<float>(m);
    // The factor 1.05 leaves a margin at the edges: a largest value of 2.0 gives about 0.476,
    // which puts it at about 95 % of the half height. Without any value other than 0 the scale is
    // 1, which avoids a division by zero.
    return largest > 0.0f ? 1.0f / (1.05f * largest) : 1.0f;
}

// The data scale of the paint under way (see datascalebracket): taken at
// its first use inside the outermost bracket (0 until then), so that a
// paint that draws no profile never reads the data.
float bracketscale = 0.0f;
// How many datascalebracket objects are alive; at 0 nothing is cached.
int32_t bracketdepth = 0;

// A positive finite chipview.maxvalue overrides the data. Otherwise the dataset is scanned, at
// each call outside a bracket and normally once inside one, so code that asks for the scale
// repeatedly should hold a bracket.
float normscale() {
    const float s = chipview.maxvalue;
    if (s > 0.0f && std::isfinite(s)) return s;
    if (bracketdepth == 0) return datascale();
    if (bracketscale <= 0.0f) bracketscale = datascale();
    return bracketscale;
}

// A cluster picture is being drawn (clusterpicturescope).
bool picturing = false;

// While a cluster picture is drawn the table's selection is ignored, so that the picture shows the
// cluster itself and not the rows selected in the window.
bool multipleselection() {
    if (picturing) return false;
    const KvZMTable* t = resultparts.genetable.get();
    return t && t->range && t->selectedcount > 1;
}

// The genes whose curves are drawn and hit-tested: every member, or the
// genes of the flagged table rows with a multiple selection.
std::vector<uint32_t> curvegenes(const group* g) {
    // With a multiple selection `g` is not consulted and the genes come in table order; otherwise
    // they come in member order. The order matters to callers: later curves cover earlier ones,
    // and a click takes the first curve it hits.
    std::vector<uint32_t> genes;
    if (multipleselection()) {
        const KvZMTable* t = resultparts.genetable.get();
        for (int32_t r = 0; r < t->rowcount; ++r)
            if (size_t(r) < t->rowflags.size() && t->rowflags[size_t(r)] && t->RowGene(r) >= 0)
                genes.push_back(uint32_t(t->RowGene(r)));
        return genes;
    }
    for (uint32_t k = 0; g->run && k < g->count; ++k) genes.push_back(g->run[k]);
    return genes;
}

// The buttons are placed from `resultlayout` rather than from `g`. profilepanelclick tests the
// same right edges, w - 3 and w - 23, and the same row S - 13, so both places must change
// together.
void drawbuttons(const panelgeometry& g) {
    const int32_t S = resultlayout.splity, w = resultlayout.drawwidth;
    grgradientpanel(g.x0 + g.pw - 42, g.top + g.ph - 20, g.x0 + g.pw, g.top + g.ph);
    const int32_t state = clusterwindow.profileenlarge;
    grbuttonface(w - 3, S - 13, 16, " ", state == 1 ? 0 : 1, 16, 0, 0);
    grfantriangleh(w - 11, S - 6, w - 11, S - 12, 9, 0x202020);
    grbuttonface(w - 23, S - 13, 16, " ", state == 2 ? 0 : 1, 16, 0, 0);
    grfantriangleh(w - 31, S - 15, w - 31, S - 9, 9, 0x202020);
}

// Expects a non-null `cur`. A cluster with a name shows it in place of its ID, and the counts of
// marked genes appear only with an active binary colour scheme.
void drawcaption(chipindi* indi, const panelgeometry& g, const group* cur) {
    const bool unclass = isunclassified(indi, cur);
    const chipinfo* info = unclass ? nullptr : indi->infoof(cur->number);
    const ColorScheme* cs = chipprepared.colorschemes.get();
    const int32_t* scheme = cs && cs->IsActive() && cs->IsBinary() ? cs->CurrentGroupArray() : nullptr;
    uint32_t marked = 0, total = 0;
    if (scheme) {
        // `marked` counts within this cluster and `total` over all genes: "Size 40 (12 of 90
        // marked genes)" means that 12 of the 90 genes marked in the dataset are among these 40.
        for (uint32_t k = 0; cur->run && k < cur->count; ++k) marked += scheme[cur->run[k]] > 0 ? 1 : 0;
        for (uint32_t i = 0; i < indi->nbrobj; ++i) total += scheme[i] > 0 ? 1 : 0;
    }
    char text[400];
    if (unclass) {
        if (scheme)
            std::snprintf(text, sizeof text, "ID %u Size %u   (%u of %u marked genes)", cur->number, cur->count, marked, total);
        else
            std::snprintf(text, sizeof text, "Unclassified Size %u", cur->count);
    } else if (info && info->name) {
        if (scheme)
            std::snprintf(text, sizeof text, "%s (size %u, %u of %u marked genes)", info->name, cur->count, marked, total);
        else
            std::snprintf(text, sizeof text, "%s (size %u)", info->name, cur->count);
    } else if (scheme) {
        std::snprintf(text, sizeof text, "ID %u Size %u   (%u of %u marked genes)", cur->number, cur->count, marked, total);
    } else {
        std::snprintf(text, sizeof text, "ID %u Size %u", cur->number, cur->count);
    }
    // Cluster colours repeat after 15 numbers, so clusters 2 and 17 look alike. The list-of-means
    // curves use the same rule and therefore match the caption.
    const uint32_t colour = unclass ? 0x0000FF : grpalette[cur->number % 15];
    const int32_t b = g.top + g.ph;
    solidrect(g.x0 + 20, b - 20, g.x0 + g.pw - 42, b, colour, colour);
    grbevel(g.x0 + 20, b - 20, g.x0 + g.pw - 42, b);
    grhalotext(g.x0 + 25, b - 14, text, false);
    solidrect(g.x0, b - 20, g.x0 + 20, b, 0xA0A0A0, 0xC0C0C0);
    solidrect(g.x0 + 1, b - 19, g.x0 + 19, b - 1, 0xC0C0C0, 0xE0E0E0);
    for (int32_t y : {15, 11, 7}) solidrect(g.W + 9, b - y, g.W + 21, b - y + 2, 0xB0B0B0, 0xB0B0B0);
}

}  // namespace

float normprofilescale() { return normscale(); }

// `outer` is set before the depth goes up, so only the first of several nested brackets sees 0.
datascalebracket::datascalebracket() : outer(bracketdepth == 0) { ++bracketdepth; }

datascalebracket::~datascalebracket() {
    --bracketdepth;
    // Only the outermost bracket drops the cached scale, so inner ones leave it to the rest of the
    // paint and the next paint reads the data afresh.
    if (outer) bracketscale = 0.0f;
}

// The returned s is the reciprocal of the data value at the plot's top edge. Mode 2 fits the
// current cluster, mode 3 takes chomaxvalue when it is positive and finite, and any other mode
// uses the Norm scale. Mode 2 also stores its result in chipview.locmaxvalue.
float profilescale(chipindi* indi) {
    switch (chipview.biggraphmode) {
    case 2: {
        const group* cur = currentclustergroup(indi);
        float m = 0.0f;
        // All members count here, even when only some table rows are selected. A largest absolute
        // value of 2.5 gives s = 0.4, and that value then touches the edge, without the 5 % margin
        // of the data scale.
        for (uint32_t k = 0; cur && cur->run && k < cur->count; ++k) {
            const float* p = indi->getprofile(cur->run[k]);
            for (uint32_t e = 0; p && e < curmatrix.nbrmeasures; ++e)
                if (ispresent(p[e]) && std::isfinite(p[e])) m = std::max(m, std::fabs(p[e]));
        }
        // Nothing above 0 to scale by: the Norm scale.
        chipview.locmaxvalue = m > 0.0f ? 1.0f / m : normscale();
        return chipview.locmaxvalue;
    }
    case 3:
        return chipview.chomaxvalue > 0.0f && std::isfinite(chipview.chomaxvalue) ? chipview.chomaxvalue : normscale();
    default:
        return normscale();
    }
}

// An invalid gene or a missing solution gives an empty text. Otherwise the solution's own hint, or
// a plain one with name and group, is followed by the colour scheme's text if there is a scheme.
std::string genehint(chipindi* indi, int32_t gene) {
    std::string text;
    if (!indi || gene < 0 || uint32_t(gene) >= indi->nbrobj) return text;
    if (auto* z = dynamic_cast<zm2indi*>(indi)) {
        char buf[600];
        z->genehint(buf, sizeof buf, uint32_t(gene), nullptr);
        text = buf;
    } else {
        const objdatatype* rec = uint32_t(gene) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(gene)] : nullptr;
        const uint32_t g = indi->groupof ? indi->groupof[gene] : 0;
        char buf[600];
        std::snprintf(buf, sizeof buf, " ORF %s \n Grp %u (size %u) ", rec && rec->name ? rec->name : "", g,
                      indi->groups ? indi->groups[g].count : 0);
        text = buf;
    }
    if (chipprepared.colorschemes) text += chipprepared.colorschemes->HintText(uint32_t(gene));
    return text;
}

// Painting goes from back to front: background, bands, grid, member curves, cluster mean, axes,
// selected gene, then texts and markers. Moving a step changes what covers what.
void drawprofilepanel(chipindi* indi, int32_t top, int32_t mode) {
    if (!indi) return;
    const panelgeometry g = panelgeometryat(resultlayout.splitx + 5, top, resultlayout.drawwidth - resultlayout.splitx - 5, resultlayout.splity - top);
    const uint32_t n = uint32_t(g.xs.size());
    const bool decorations = clusterdisplay.decorations;
    solidrect(g.x0, top, g.x0 + g.pw + 1, top + g.ph - 20, 0xA0A0A0, decorations ? 0xF0F0F0 : 0xFFFFFF);
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grrectangle(g.W + 15, top + 5, g.x0 + g.pw - 9, top + g.ph - 25);
    const auto bands = drawbands(g);
    const group* cur = currentclustergroup(indi);
    // Without a current cluster the panel shows only bands, axes, a prompt and the buttons; the
    // code after this block relies on a non-null `cur`.
    if (!cur) {
        drawplotaxes(g, 0x000000);
        const int32_t b = top + g.ph;
        solidrect(g.x0, b - 20, g.x0 + g.pw - 42, b, 0x00007F, 0x00007F);
        grbevel(g.x0, b - 20, g.x0 + g.pw - 42, b);
        grhalotext(g.x0 + 5, b - 14, "Click on a group to draw profiles", false);
        drawbuttons(g);
        return;
    }
    drawplotgrid(g);
    const int32_t H = g.H;
    drawbandlabels(g, bands);
    drawcaption(indi, g, cur);
    drawbuttons(g);

    const float s = profilescale(indi);
    // Only in mode 3 are the member curves, the mean and the selected gene cut at the band.
    const bool clip = chipview.biggraphmode == 3;
    const int32_t ptop = top + 5;
    // The unclassified group gets no info, hence no mean curve further down.
    const chipinfo* info = isunclassified(indi, cur) ? nullptr : indi->infoof(cur->number);
    // Three pictures are possible: the envelope when neither the list nor all genes are asked for,
    // the single curves when all genes are asked for and mode is 0, and the means of the visible
    // clusters when the list is up.
    if (!chipview.listisup && !chipview.drawallgenes) {
        // The envelope: per experiment the members' smallest and largest
        // present values; an experiment without any stays missing.
        std::vector<float> lo(n, kv_missing), hi(n, kv_missing);
        for (uint32_t k = 0; cur->run && k < cur->count; ++k) {
            const float* p = indi->getprofile(cur->run[k]);
            for (uint32_t e = 0; p && e < n; ++e) {
                if (!ispresent(p[e])) continue;
                lo[e] = ismissing(lo[e]) ? p[e] : std::min(lo[e], p[e]);
                hi[e] = ismissing(hi[e]) ? p[e] : std::max(hi[e], p[e]);
            }
        }
        grdrawprofile(lo.data(), g.xs.data(), n, 0x000000, false, ptop, H, s, clip);
        grdrawprofile(hi.data(), g.xs.data(), n, 0x000000, false, ptop, H, s, clip);
    } else if (!chipview.listisup && mode == 0) {
        // Any other mode leaves the member curves out, while the mean and the selected gene are
        // still drawn below.
        std::vector<uint32_t> fit;
        std::vector<int32_t> sizes;
        if (chipview.showvalactivities) {
            // fitcolors is handed arrays with an entry for every gene, not just for the members;
            // only the colours are read afterwards.
            fit.assign(indi->nbrobj, 0);
            sizes.assign(indi->nbrobj, 16);
            fitcolors(indi, fit.data(), sizes.data());
        }
        const ColorScheme* cs = chipprepared.colorschemes.get();
        const int32_t* scheme = cs && cs->IsActive() ? cs->CurrentGroupArray() : nullptr;
        const bool multiple = multipleselection();
        uint32_t grey = 0xC0C0C0;
        for (uint32_t gene : curvegenes(cur)) {
            // The selected gene is left for later, when it is drawn bold on top of the others.
            if (int32_t(gene) == chipview.selectedgene) continue;
            uint32_t colour;
            if (chipview.showvalactivities) {
                colour = fit[gene];
            } else if (scheme && !multiple) {
                colour = grpalette[scheme[gene] & 15];
            } else {
                colour = grey;
                // The grey steps from 0xC0C0C0 down to 0x101010 and starts over, twelve shades in
                // all, so that neighbouring curves can be told apart; 0 is never reached.
                grey = grey - 0x101010 < 0x101010 ? 0xC0C0C0 : grey - 0x101010;
            }
            grdrawprofile(indi->getprofile(gene), g.xs.data(), n, colour, false, ptop, H, s, clip);
        }
    } else if (chipview.listisup) {
        for (uint32_t p = 0; p < indi->groupcount; ++p) {
            const group* og = indi->groupat(p);
            const chipinfo* oi = og ? indi->infoof(og->number) : nullptr;
            // Clusters with fewer than two genes, hidden ones and those without a computed mean
            // are passed over.
            if (!og || og->count < 2 || !oi || !oi->visible || !oi->mean.mean) continue;
            grdrawprofile(oi->mean.mean, g.xs.data(), n, grpalette[og->number % 15], true, ptop, H, s, true);
        }
    }
    // For an empty cluster painting ends here, so it has grid, caption and buttons but no axes,
    // scale texts or markers.
    if (cur->count == 0) return;
    // When the list is up, the current cluster's mean may have been drawn already in its palette
    // colour; this one covers it, unless the cluster is hidden.
    if (info && info->mean.mean && !(chipview.listisup && !info->visible))
        grdrawprofile(info->mean.mean, g.xs.data(), n, 0xFFFF00, true, ptop, H, s, clip);
    drawplotaxes(g, 0x000000);
    const int32_t sel = chipview.selectedgene;
    // A gene selected in another cluster is not drawn, because its group number must equal the
    // current one.
    if (sel >= 0 && indi->groupof && uint32_t(sel) < indi->nbrobj && indi->groupof[sel] == cur->number) {
        grdrawprofile(indi->getprofile(uint32_t(sel)), g.xs.data(), n,
                      chipview.showvalactivities ? 0x000000 : 0x00FF00, true, ptop, H, s, clip);
        const objdatatype* rec = uint32_t(sel) < curmatrix.objdata.size() ? curmatrix.objdata[size_t(sel)] : nullptr;
        if (rec && rec->name) twice(g.W + 103, top + 7, rec->name, 0x0000FF);
    }
    // Texts.
    char text[64];
    // 1 / s is the value at the plot's edge: s = 0.4 is written as Max 2.50 here and as Min -2.50
    // below.
    std::snprintf(text, sizeof text, "Max %.2f", double(1.0f / s));
    twice(g.W + 23, top + 7, text, 0x000000);
    if (multipleselection()) {
        const KvZMTable* t = resultparts.genetable.get();
        std::snprintf(text, sizeof text, "Selection %d/%d", t->selectedcount, t->rowcount);
        twice(g.W + 93, top + g.ph - 40, text, 0xA06060);
    }
    std::snprintf(text, sizeof text, "Min -%.2f", double(1.0f / s));
    twice(g.W + 23, top + g.ph - 40, text, 0x000000);
    drawexperimentnumbers(g);
    // Axis markers of the scatter views, on screen only.
    if (decorations && n > 0) {
        const struct {
            int32_t axis;
            uint32_t colour;
            const char* letter;
        } markers[3] = {{chipview.selectx, 0x007F00, "X"}, {chipview.selecty, 0x7F0000, "Y"}, {chipview.selectz, 0x00007F, "Z"}};
        for (const auto& m : markers) {
            if (m.axis < 0 || uint32_t(m.axis) >= n || chipview.showpca) continue;
            const int32_t ax = int32_t(g.xs[size_t(m.axis)]);
            // The flag points toward the middle of the plot, away from the nearer side: with 10
            // experiments, axis 4 points right and axis 5 points left.
            const bool right = uint32_t(m.axis) < n / 2;
            const int32_t dir = right ? 1 : -1;
            grsetcolor(m.colour);
            grline(ax, top + 26, ax + 6 * dir, top + 26);
            const int32_t bx1 = right ? ax + 5 : ax - 18, bx2 = right ? ax + 18 : ax - 5;
            solidrect(bx1, top + 19, bx2, top + 32, m.colour, 0xC0C0C0);
            twice(bx1 + 3, top + 20, m.letter, m.colour);
        }
    }
    if (ColorScheme* cs = chipprepared.colorschemes.get()) cs->Draw();
}

// The initialisers save the settings before the body overwrites them. `outer` has to read
// `picturing` before it is set, or a nested scope could not be told from the first one.
clusterpicturescope::clusterpicturescope(int32_t number)
    : current(clusterwindow.currentcluster),
      listisup(chipview.listisup),
      drawallgenes(chipview.drawallgenes),
      selectedgene(chipview.selectedgene),
      outer(!picturing) {
    picturing = true;
    clusterwindow.currentcluster = number;
    // These three settings select the branch that draws every member curve, with no gene singled
    // out.
    chipview.listisup = 0;
    chipview.drawallgenes = 1;
    chipview.selectedgene = -1;
}

clusterpicturescope::~clusterpicturescope() {
    clusterwindow.currentcluster = current;
    chipview.listisup = listisup;
    chipview.drawallgenes = drawallgenes;
    chipview.selectedgene = selectedgene;
    // A nested scope only puts back the settings of the scope around it; the redraw is left to the
    // outermost one.
    if (!outer) return;
    // Cleared before the redraw is requested, so that the table's multiple selection counts again.
    picturing = false;
    // The redraws asked while the pictures were drawn showed the window with
    // the pictures' settings -- another cluster, every curve, no selected
    // gene, so the raw-data window was told there was none.  The window is
    // drawn again as it is, the raw-data window with the selected gene.
    if (chipindi* shown = displayedsolution()) requestfullredraw(shown);
}

// Returns true when the click belonged to the panel or one of its buttons, even if nothing was
// hit. `hint` must not be null: it is cleared first and filled only when there is something to
// show.
bool profilepanelclick(chipindi* indi, int32_t x, int32_t y, std::string* hint) {
    hint->clear();
    if (!indi) return false;
    const int32_t top = resultheaderheight();
    const panelgeometry g = panelgeometryat(resultlayout.splitx + 5, top, resultlayout.drawwidth - resultlayout.splitx - 5, resultlayout.splity - top);
    const int32_t S = resultlayout.splity, w = resultlayout.drawwidth, h = resultlayout.drawheight;
    const int32_t footer = resultfooterheight();
    auto buttonpress = [&](int32_t right) { return grbuttonpress(right, S - 13, 16, x, y, " ", 16, 0); };
    for (int32_t which : {1, 2}) {
        if (!buttonpress(which == 1 ? w - 3 : w - 23)) continue;
        // Pressing the button of the state already active returns to the normal layout with the
        // saved split.
        if (clusterwindow.profileenlarge == which) {
            clusterwindow.profileenlarge = 0;
            resultlayout.splity = int16_t(clusterwindow.profilesavedsplit);
        } else {
            // The split is saved only when leaving the normal state. With split 400 and h 800,
            // button 1 gives 695, button 2 then gives 160, and button 2 again brings back 400
            // rather than 695.
            if (clusterwindow.profileenlarge == 0) clusterwindow.profilesavedsplit = resultlayout.splity;
            clusterwindow.profileenlarge = which;
            resultlayout.splity = int16_t(which == 1 ? h - 105 : 160);
        }
        // S still holds the split from before the press, so the table's bounds need the new value.
        // The panel is painted afterwards because it takes its height from `resultlayout` too.
        const int32_t S2 = resultlayout.splity;
        if (resultparts.genetable)
            resultparts.genetable->SetBounds(g.W + 5, S2 + 5, w - (g.W + 5), h - (S2 + 5) + (which == 2 ? 1 : 0) - footer);
        drawprofilepanel(indi, top, 0);
        drawhseparator();
        drawgenetablepane();
        hostcb.repaint();
        *hint = " ";
        return true;
    }
    if (x < g.x0 || x > g.x0 + g.pw || y < top || y > top + g.ph) return false;
    // A click on the caption or the border belongs to the panel but changes nothing, so the
    // selection stays.
    if (!(g.W + 12 < x && x < g.x0 + g.pw - 7 && top + 5 < y && y < top + g.ph - 30)) return true;
    const group* cur = currentclustergroup(indi);
    if (!cur) return true;
    const float s = profilescale(indi);
    const uint32_t n = uint32_t(g.xs.size());
    // Evaluated once, before SelectRow is called, so that the kind of hint matches the list of
    // genes that was tested.
    const bool multiple = multipleselection();
    if (chipview.drawallgenes || multiple) {
        for (uint32_t gene : curvegenes(cur)) {
            // The band top + 5 with height g.H is the one drawprofilepanel draws in; a different
            // one here would shift the hits away from the curves.
            if (grprofilehit(indi->getprofile(gene), g.xs.data(), n, top + 5, g.H, s, float(x), float(y)) != 1) continue;
            chipview.selectedgene = int32_t(gene);
            if (resultparts.genetable) resultparts.genetable->SelectRow(int32_t(gene));
            drawmainpanes(indi, false);
            hostcb.repaint();
            if (multiple) {
                const objdatatype* rec = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
                char buf[600];
                std::snprintf(buf, sizeof buf, " %s\n %s", rec && rec->name ? rec->name : "",
                              rec && rec->description ? rec->description : "");
                *hint = buf;
            } else {
                *hint = genehint(indi, int32_t(gene));
            }
            return true;
        }
    }
    // A click in the plot that hits no tested curve clears the selection in both the view and the
    // table.
    chipview.selectedgene = -1;
    if (resultparts.genetable) resultparts.genetable->SelectRow(-1);
    drawmainpanes(indi, false);
    hostcb.repaint();
    // The hint becomes the name of the first experiment whose position is within 3 pixels of the
    // click, if there is one.
    for (uint32_t i = 0; i < n; ++i)
        if (std::fabs(float(x) - g.xs[i]) <= 3.0f && i < curmatrix.expnames.size()) {
            *hint = curmatrix.expnames[i];
            break;
        }
    return true;
}
