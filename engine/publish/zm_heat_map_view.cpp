/*
 * Lays out and paints a heat map of the clusters in the owner's solution, with optional legends,
 * scheme columns, names and descriptions. UpdateLayout turns the owner's sliders and check boxes
 * into the content size and the legend geometry, and DrawContent paints from the same settings.
 * The two compute bands, schemes in use and separators through the same helpers, so a change of
 * spacing in one must be made in the other. The legend width, height and number per row are handed
 * over in members, so UpdateLayout has to run after a setting changes and before the next drawing.
 */
#include "engine/publish/zm_heat_map_view.h"

#include <algorithm>
#include <cstdio>

#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/publish/zm_save_heat_map.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/color_scheme.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "engine/tree/heat_colour.h"

namespace {

// Narrows the current clip to the columns left .. right for one scope and
// puts the clip back afterwards.
class columnclip {
public:
    // Intersects with the clip in force: an existing 0 to 500 narrowed to 100 to 600 becomes 100
    // to 500. Without one, the rows get a range of about a million pixels either way, which leaves
    // them open in practice.
    columnclip(int32_t left, int32_t right) {
        had = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
        if (had)
            hostcb.setgrclipping(std::max(l, left), t, std::min(r, right), b);
        else
            hostcb.setgrclipping(left, -(1 << 20), right, 1 << 20);
    }
    ~columnclip() {
        if (had)
            hostcb.setgrclipping(l, t, r, b);
        else
            hostcb.setgrclipping(0, 0, 0, 0);
    }
    // A copy would put the old clip back a second time, at the wrong moment.
    columnclip(const columnclip&) = delete;
    columnclip& operator=(const columnclip&) = delete;

private:
    bool had = false;
    int32_t l = 0, t = 0, r = 0, b = 0;
};

// A filled rectangle with its outline; a brush is made only when the fill
// changes (a large export paints hundreds of thousands of cells).
void paintcell(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t outline) {
    grsetcolor(outline);
    // A missing brush forces a new fill even when style and colour already agree.
    if (grenv.fillstyle != grfillsolid || grenv.fillcolor != colour || !grenv.brush) grsetfill(grfillsolid, colour);
    grrectangle(x1, y1, x2, y2);
}

// Black text written twice, one pixel apart, for a bold look.
void boldtext(int32_t x, int32_t y, const char* text) {
    grsetcolor(0x000000);
    grouttext(x, y, text);
    grouttext(x + 1, y, text);
}

// Gives 0 for a missing table or an index out of range, which still leaves room for one legend
// line, that of group 0.
int32_t highestgroup(const ColorScheme* cs, int32_t s) {
    return cs && s >= 0 && s < cs->curnbrofschemes ? cs->schemes[size_t(s)].highest : 0;
}

}  // namespace

ZMHeatMapView::ZMHeatMapView(int32_t x_, int32_t y_, int32_t width_, int32_t height_, ZMSaveHeatMap* owner_)
    : KvView(x_, y_, width_, height_), owner(owner_) {}

// Lists the groups in display order without empty and hidden ones, and puts the phantom group last
// when the outliers box is checked. The entries point into the grouping's own runs and names, so
// the list is made anew for each use and must not be kept while the grouping changes.
std::vector<ZMHeatMapView::band> ZMHeatMapView::Bands() const {
    std::vector<band> bands;
    chipindi* indi = owner->solution;
    if (!indi || !indi->groups) return bands;
    for (uint32_t p = 0; p < indi->groupcount; ++p) {
        const group* g = indi->groupat(p);
        if (!g || g->count == 0) continue;
        const chipinfo* info = indi->infoat(p);
        // A group without an info record counts as visible.
        if (info && !info->visible) continue;
        bands.push_back({g->run, g->count, g->number, info ? info->name : nullptr, false});
    }
    const group* ph = indi->phantom();
    if (owner->outliers->checked && ph && ph->count > 0 && ph->run)
        bands.push_back({ph->run, ph->count, ph->number, nullptr, true});
    return bands;
}

// Gives scheme numbers in ascending order. The place in this list, not the scheme number, decides
// the letter shown: with schemes 0 and 2 switched on, scheme 2 is "B".
std::vector<int32_t> ZMHeatMapView::SchemesInUse() const {
    std::vector<int32_t> used;
    if (!owner->schemes->checked) return used;
    const ColorScheme* cs = owner->Schemes();
    // Takes the smaller of the two totals, as the loop's index goes into the owner's flags here
    // and into the scheme table later.
    const int32_t total = cs ? std::min(cs->curnbrofschemes, owner->SchemeTotal()) : 0;
    for (int32_t s = 0; s < total; ++s)
        if (owner->schemeflags[size_t(s)]) used.push_back(s);
    return used;
}

// A mark on measure e means a gap before that column. Without a raw data window there are no gaps,
// and a shorter source list leaves the remaining measures unmarked.
std::vector<uint8_t> ZMHeatMapView::SeparatorMarks() const {
    const uint32_t n = curmatrix.nbrmeasures;
    std::vector<uint8_t> marks(n, 0);
    if (resultparts.rawwindow) {
        const std::vector<uint8_t>& s = resultparts.rawwindow->table.groupstart;
        for (uint32_t e = 0; e < n && e < s.size(); ++e) marks[e] = s[e] != 0;
    }
    return marks;
}

void ZMHeatMapView::UpdateLayout() {
    ZMSaveHeatMap& o = *owner;
    const int32_t cw = o.SliderValue(ZMSaveHeatMap::sizex), ch = o.SliderValue(ZMSaveHeatMap::sizey);
    const int32_t sw = o.SliderValue(ZMSaveHeatMap::separator), nw = o.SliderValue(ZMSaveHeatMap::namewidth);
    const int32_t dw = o.SliderValue(ZMSaveHeatMap::descrwidth);
    const int32_t n = int32_t(curmatrix.nbrmeasures);
    // 1, 2.
    const std::vector<int32_t> used = SchemesInUse();
    schemecount = int32_t(used.size());
    const std::vector<uint8_t> marks = SeparatorMarks();
    separatorcount = int32_t(std::count(marks.begin(), marks.end(), uint8_t(1)));
    o.sliders[ZMSaveHeatMap::separator]->enabled = separatorcount > 0;
    // 3 and the unclassified band of 6.
    shownclusters = 0;
    showngenes = 0;
    // The unclassified band counts as a cluster here, since it takes a heading of its own.
    for (const band& b : Bands()) {
        ++shownclusters;
        showngenes += int32_t(b.size);
    }
    // 4.
    const bool text = ch > 11;
    // Text needs rows at least 12 pixels high. Below that the boxes keep their marks but are
    // disabled, and DrawContent applies the same limit.
    o.sliders[ZMSaveHeatMap::namewidth]->enabled = o.names->checked && text;
    o.sliders[ZMSaveHeatMap::descrwidth]->enabled = o.descriptions->checked && text;
    o.names->enabled = text;
    o.descriptions->enabled = text;
    // 5.
    const int32_t cells = cw * n + sw * separatorcount;
    const int32_t textwidth = (o.names->checked && text ? nw : 0) + (o.descriptions->checked && text ? dw : 0);
    // 6.
    contentheight = ch * showngenes + 30 * shownclusters;
    // 7.
    o.sliders[ZMSaveHeatMap::legendwidth]->enabled = 0;
    legendheight = 0;
    // A schemes box checked in the preferences stays so on a dataset
    // without schemes; the legends box is then disabled as well.
    o.legends->enabled = o.schemes->checked && o.SchemeTotal() > 0;
    contentheight += 5;
    // For example, 20 columns of 10 pixels with 3 gaps of 4 make 212; names 100 wide and two
    // schemes give 212 + 100 + 42 + 15 = 369. With rows of 12, 50 genes in 3 clusters take 600 +
    // 90 + 5 = 695 in height.
    contentwidth = cells + textwidth + 21 * schemecount + 15;
    // 8.
    legendwidth = o.SliderValue(ZMSaveHeatMap::legendwidth);
    // The width is a divisor below, so it must not be 0.
    if (legendwidth < 1) legendwidth = 1;
    legendsperrow = 1;
    if (o.schemes->checked && schemecount > 0 && o.legends->checked) {
        o.sliders[ZMSaveHeatMap::legendwidth]->enabled = 1;
        legendsperrow = contentwidth / legendwidth;
        // A legend wider than the map still gets a row to itself and the content grows to hold it:
        // 400 against 369 gives a width of 415.
        if (legendsperrow == 0) {
            legendsperrow = 1;
            contentwidth = legendwidth + 15;
        }
        const ColorScheme* cs = o.Schemes();
        // Goes through the legends row by row; each row is as high as its tallest legend. A
        // highest group of 4 gives 14 * 4 + 38 = 94 pixels.
        for (size_t first = 0; first < used.size(); first += size_t(legendsperrow)) {
            int32_t g = 0;
            for (size_t i = first; i < used.size() && i < first + size_t(legendsperrow); ++i)
                g = std::max(g, highestgroup(cs, used[i]));
            legendheight += 14 * g + 38;
        }
        contentheight += legendheight;
    }
    // 9.
    SetContentSize(contentwidth, contentheight);
}

// Draws one boxed list of a scheme's groups from 0 up to the highest, 14 pixels a line. The number
// is the place among the schemes in use, so its letter agrees with the one above the scheme's
// column. An unknown scheme draws nothing.
void ZMHeatMapView::DrawLegend(int32_t number, int32_t scheme, int32_t lx, int32_t ly) {
    const ColorScheme* cs = owner->Schemes();
    if (!cs || scheme < 0 || scheme >= cs->curnbrofschemes) return;
    const colorschemetype& s = cs->schemes[size_t(scheme)];
    const int32_t lw = legendwidth;
    grsetcolor(0x000000);
    grsetfill(grfillsolid, 0xFFFFFF);
    // With a highest group of 4 the last colour square ends at ly + 91 and the frame at ly + 94,
    // the height UpdateLayout reserves.
    grrectangle(lx + 5, ly + 5, lx + lw - 5, ly + 14 * s.highest + 38);
    grrectangle(lx + 5, ly + 5, lx + lw - 5, ly + 21);
    // Set only after the frame is drawn, so that long names are cut short of the right edge while
    // the frame stays whole.
    const columnclip clip(-(1 << 20), lx + lw - 8);
    char line[600];
    std::snprintf(line, sizeof line, "%c : %s", char('A' + number), s.name.c_str());
    boldtext(lx + 9, ly + 6, line);
    for (int32_t j = 0; j <= s.highest; ++j) {
        // The palette index wraps after 16 entries, so group 17 shares the colour of group 1; the
        // scheme columns wrap in the same way.
        paintcell(lx + 9, ly + 14 * j + 23, lx + 21, ly + 14 * j + 35, grpalette[j & 15], 0x000000);
        // The size and name lists may be shorter than the highest group; missing entries show as 0
        // and an empty name.
        const int32_t size = size_t(j) < s.sizes.size() ? s.sizes[size_t(j)] : 0;
        const char* name = size_t(j) < s.names.size() ? s.names[size_t(j)].c_str() : "";
        std::snprintf(line, sizeof line, "(%d) %s", size, name);
        grsetcolor(0x000000);
        grouttext(lx + 25, ly + 14 * j + 22, line);
    }
}

// Paints the part of the content seen through a window of the given size, scrolled by the two
// offsets. Y runs down in content coordinates and has to advance by the full height of everything
// skipped, or all that follows would shift. With fast set, only a sample of each band's rows is
// painted.
void ZMHeatMapView::DrawContent(int32_t x_, int32_t y_, int32_t width_, int32_t height_, int32_t hoffset,
                                int32_t voffset, bool fast) {
    ZMSaveHeatMap& o = *owner;
    const int32_t cw = o.SliderValue(ZMSaveHeatMap::sizex), ch = o.SliderValue(ZMSaveHeatMap::sizey);
    const int32_t sw = o.SliderValue(ZMSaveHeatMap::separator), nw = o.SliderValue(ZMSaveHeatMap::namewidth);
    const int32_t dw = o.SliderValue(ZMSaveHeatMap::descrwidth);
    const uint32_t n = curmatrix.nbrmeasures;
    const std::vector<int32_t> used = SchemesInUse();
    const int32_t k = int32_t(used.size());
    const std::vector<uint8_t> marks = SeparatorMarks();
    // The width of the cell area, the same sum as in UpdateLayout; headings and scheme letters are
    // placed from it.
    const int32_t H = cw * int32_t(n) + sw * int32_t(std::count(marks.begin(), marks.end(), uint8_t(1)));
    const bool grid = o.grid->checked != 0;
    const bool drawnames = o.names->checked && ch > 11;
    const bool drawdescr = o.descriptions->checked && ch > 11;
    const ColorScheme* cs = o.Schemes();
    const int32_t ox = x_ - hoffset, oy = y_ - voffset;
    int32_t Y = 0;
    // 1. Legends.
    if (legendheight != 0 && Y + legendheight - voffset > 0) {
        int32_t rowtop = 0;
        // A step of 0 would keep the loop below from ever ending.
        const size_t q = size_t(legendsperrow > 0 ? legendsperrow : 1);
        for (size_t first = 0; first < used.size(); first += q) {
            int32_t g = 0;
            for (size_t m = 0; first + m < used.size() && m < q; ++m) {
                DrawLegend(int32_t(first + m), used[first + m], ox + int32_t(m) * legendwidth, oy + rowtop);
                g = std::max(g, highestgroup(cs, used[first + m]));
            }
            // Equals 14 * g + 38, the row height that UpdateLayout added up.
            rowtop += 14 * (g + 1) + 24;
        }
    }
    // Advances even when the legends are scrolled out of sight and were not drawn.
    Y += legendheight;
    // 2. Bands.
    for (const band& b : Bands()) {
        const int32_t size = int32_t(b.size);
        // A band wholly above the visible area costs nothing.
        if (Y + 30 + size * ch - voffset < 0) {
            Y += 30 + size * ch;
            continue;
        }
        const uint32_t colour = b.unclassified ? 0x0000FF : size > 1 ? grpalette[b.id % 15] : grpalette[15];
        grsetcolor(colour);
        grsetfill(grfillsolid, colour);
        grrectangle(ox + 5, oy + Y + 5, ox + H + 5, oy + Y + 25);
        grbevel(ox + 5, oy + Y + 5, ox + H + 5, oy + Y + 25);
        char label[400];
        if (b.unclassified)
            std::snprintf(label, sizeof label, "Unclass'd %d", size);
        else if (b.name)
            std::snprintf(label, sizeof label, "%s (size %d)", b.name, size);
        else
            std::snprintf(label, sizeof label, "ID %u Size %d", b.id, size);
        {
            // Holds a long label inside the coloured bar. The block ends before the scheme letters
            // are drawn, because they stand to the right of this clip.
            const columnclip clip(ox + 5, ox + H + 2);
            grhalotext(ox + 10, oy + Y + 10, label, false);
        }
        for (int32_t j = 0; j < k; ++j) {
            const char letter[2] = {char('A' + j), 0};
            // Each letter starts 5 pixels inside its scheme column, which begins at ox + H + 10
            // and repeats every 21 pixels.
            boldtext(ox + H + 15 + 21 * j, oy + Y + 15, letter);
        }
        Y += 30;
        if (fast) {
            // In fast mode a grey block stands in for the whole band, with white strips at the
            // gaps; the sampled rows are then painted over it.
            paintcell(ox + 5, oy + Y, ox + H + 6, oy + Y + size * ch, 0xB0B0B0, 0xB0B0B0);
            int32_t u = 0;
            for (uint32_t e = 0; e < n; ++e) {
                if (marks[e]) {
                    if (sw > 0) paintcell(ox + u + 5, oy + Y, ox + u + sw + 5, oy + Y + size * ch, 0xFFFFFF, 0xFFFFFF);
                    u += sw;
                }
                u += cw;
            }
        }
        for (int32_t r = 0; r < size; ++r) {
            if (Y + ch - voffset <= 0) {  // wholly above
                Y += ch;
                continue;
            }
            // Fast mode paints the first 9 rows, the last 8 and every tenth counted from the end.
            // In a band of 30 these are rows 0 to 8, 10, 20 and 22 to 29.
            const bool painted = !fast || r < 9 || size - r < 9 || (size - r) % 10 == 0;
            const uint32_t gene = b.members[r];
            // A gene beyond the matrix has no record; its row is left unpainted but still takes
            // its height.
            const objdatatype* rec = gene < curmatrix.objdata.size() ? curmatrix.objdata[gene] : nullptr;
            if (painted && rec) {
                // a. Cells.
                int32_t u = 0;
                // On cells of 1 or 2 pixels an outline would hide most of the colour, so the grid
                // is dropped there.
                const bool outlined = grid && cw > 2 && ch > 2;
                // Stops once a column would start past the right edge. Then u already lies outside
                // the window, so the scheme columns that follow fall outside too and the texts are
                // skipped.
                for (uint32_t e = 0; e < n && u - hoffset <= width_; ++e) {
                    if (marks[e]) u += sw;
                    if (u + cw - hoffset >= 0) {
                        const uint32_t c = heatcellcolour(rec->data ? rec->data[e] : kv_missing);
                        // The far edges reach one pixel past the start of the next cell, so
                        // neighbours overlap and leave no seam. Without a grid the outline takes
                        // the cell's own colour.
                        paintcell(ox + u + 5, oy + Y, ox + u + cw + 6, oy + Y + ch + 1, c, outlined ? 0x000000 : c);
                    }
                    u += cw;
                }
                // b. Scheme columns.
                u += 5;
                for (int32_t s : used) {
                    const int32_t* groups = cs ? cs->GroupArray(s) : nullptr;
                    // A gene without an entry in the scheme is coloured as group 0.
                    const uint32_t c = grpalette[(groups && gene < cs->objcount ? groups[gene] : 0) & 15];
                    paintcell(ox + u + 5, oy + Y, ox + u + 22, oy + Y + ch + 1, c, grid && ch > 2 ? 0x000000 : c);
                    u += 21;
                }
                // c, d. Name and description.
                if (u - hoffset < width_ && drawnames) {
                    // Keeps a long name out of the description beside it; the clip ends with this
                    // block, before the description sets its own.
                    const columnclip clip(ox + u, ox + u + nw + 2);
                    grsetcolor(0x000000);
                    // Centres a line about 12 pixels high: a row of 20 starts its text 4 pixels
                    // down.
                    grouttext(ox + u + 5, oy + Y + ch / 2 - 6, rec->name ? rec->name : "");
                    u += nw;
                }
                if (u - hoffset < width_ && drawdescr) {
                    const columnclip clip(ox + u, ox + u + dw + 2);
                    grsetcolor(0x000000);
                    grouttext(ox + u + 5, oy + Y + ch / 2 - 6, rec->description ? rec->description : "");
                }
            }
            // e.
            Y += ch;
            if (Y - voffset > height_) break;
        }
        // The break above only leaves the rows; this one ends the bands as well once the bottom of
        // the window is passed.
        if (Y - voffset > height_) break;
    }
}
