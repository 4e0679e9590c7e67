/*
 * Paints the three panes of the tree window from its node array and the layout values cached by
 * ApplySettings. The panes keep no data beyond a borrowed window pointer, so a change of settings
 * shows at their next draw. Each DrawContent turns content coordinates into device ones by
 * subtracting the scroll offsets from the pane origin. The heat and name panes read leaf column s
 * from slot s of the node array, so the leaves must fill the first measurecount slots in display
 * order. With the fast flag these two draw a coarse subset to keep up with dragging.
 */
#include "engine/tree/exptree_panes.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/heat_colour.h"

ExpTreeHeaderView::ExpTreeHeaderView(int32_t x, int32_t y, int32_t w, int32_t h, ExpTreeWindow* t)
    : KvView(x, y, w, h), tree(t) {}
ExpTreeHeatView::ExpTreeHeatView(int32_t x, int32_t y, int32_t w, int32_t h, ExpTreeWindow* t)
    : KvView(x, y, w, h), tree(t) {}
ExpTreeNameView::ExpTreeNameView(int32_t x, int32_t y, int32_t w, int32_t h, ExpTreeWindow* t)
    : KvView(x, y, w, h), tree(t) {}

void ExpTreeHeaderView::DrawContent(int32_t x0, int32_t y0, int32_t w, int32_t, int32_t hoffset, int32_t voffset,
                                    bool) {
    const int32_t ox = x0 - hoffset, oy = y0 - voffset;
    grsetcolor(0);
    grsetfill(grfillsolid, 0x7F00);
    // Edges go down in a first pass and the node squares in a second, so that the squares cover
    // the line ends. An edge runs level at the parent's height to the child's column, then
    // straight to the child.
    for (int32_t i = 0; i < tree->nodecount; ++i) {
        const ExpTreeNode& n = *tree->nodes[size_t(i)];
        if (n.isleaf() || !n.children[1]) continue;
        grsetcolor(n.colour);
        for (const ExpTreeNode* c : n.children) {
            grline(ox + n.x, oy + n.y, ox + c->x, oy + n.y);
            grline(ox + c->x, oy + n.y, ox + c->x, oy + c->y);
        }
    }
    grsetcolor(0);
    for (int32_t i = 0; i < tree->nodecount; ++i) {
        const ExpTreeNode& n = *tree->nodes[size_t(i)];
        const int32_t cx = ox + n.x;
        if (cx < x0 - 3 || cx > x0 + w + 3) continue;
        grsetfill(grfillsolid, n.colour);
        grrectangle(cx - 3, oy + n.y - 3, cx + 3, oy + n.y + 3);
    }
}

void ExpTreeHeatView::DrawContent(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t hoffset, int32_t voffset,
                                  bool fast) {
    const int32_t ox = x0 - hoffset, oy = y0 - voffset;
    const int32_t cw = tree->leafwidth, ch = tree->cellheight;
    const int32_t measures = tree->measurecount, genes = tree->genecount;
    if (tree->nodecount == 0) return;
    if (fast) {
        grsetcolor(0xB0B0B0);
        grsetfill(grfillsolid, 0xB0B0B0);
        // The grey ground stands in for cells a fast draw leaves out. It ends where the last
        // column starts, since that column is drawn whole: 5 leaves of width 24 give 4 * 24 + 10 =
        // 106.
        grrectangle(ox + 10, std::max(oy, y0), (measures - 1) * cw + ox + 10, std::min(genes * ch + oy + 1, y0 + h));
    }
    grsetcolor(0);
    for (int32_t s = 0; s < measures; ++s) {
        const int32_t cx = ox + cw * s + 10;
        if (cx + cw < x0 || cx > x0 + w) continue;
        const ExpTreeNode& leaf = *tree->nodes[size_t(s)];
        // A fast draw paints columns 0, 10, 20 and the last one in full; the others get rows 0,
        // 10, 20 and so on, so both directions still show a sample.
        const bool wholecolumn = !fast || s % 10 == 0 || s == measures - 1;
        for (int32_t g = 0; g < genes; ++g) {
            const int32_t cy = oy + ch * g;
            // Rows above the view are skipped, while the first row below it ends the loop, because
            // cy grows with g.
            if (cy + ch < y0) continue;
            if (cy > y0 + h) break;
            if (!wholecolumn && g % 10 != 0) continue;
            // A profile shorter than the gene count reads as missing values instead of past its
            // end.
            const float v = size_t(g) < leaf.profile.size() ? leaf.profile[size_t(g)] : 1e30f;
            const uint32_t colour = heatcellcolour(v);
            // Without the grid the outline takes the cell's own colour, so no lines show between
            // cells.
            grsetcolor(tree->showgrid ? 0 : colour);
            grsetfill(grfillsolid, colour);
            grrectangle(cx, cy, cx + cw + 1, cy + ch + 1);
        }
    }
    auto writecolumn = [&](const std::vector<std::optional<std::string>>& texts, int32_t left, int32_t colwidth) {
        grsetcolor(0);
        hostcb.fontstyle(1);
        const int32_t t = ((ch - 10) >> 1) + 1;
        int32_t cl = 0, ct = 0, cr = 0, cb = 0;
        hostcb.getgrclipping(&cl, &ct, &cr, &cb);
        // Narrows the current clip to the column less 3 pixels, so a long text is cut before the
        // next column. The old clip must be put back afterwards, or later drawing would stay
        // confined to this column.
        hostcb.setgrclipping(std::max(cl, left), ct, std::min(left + colwidth - 3, cr), cb);
        for (int32_t g = 0; g < genes && size_t(g) < texts.size(); ++g) {
            const int32_t cy = oy + ch * g;
            if (cy + ch < y0) continue;
            if (cy > y0 + h) break;
            if (texts[size_t(g)]) grouttext(left, cy + t - 3, texts[size_t(g)]->c_str());
        }
        hostcb.setgrclipping(cl, ct, cr, cb);
        hostcb.fontstyle(0);
    };
    // Texts start 20 pixels right of the last heat column, which ends at measures * cw + 10.
    // Descriptions move into the names' place when names are hidden.
    const int32_t x1 = ox + measures * cw + 30;
    if (tree->showgenenames && !tree->genenames.empty() && ch > 10) writecolumn(tree->genenames, x1, tree->namecolwidth);
    if (tree->showgenedescs && !tree->genedescriptions.empty() && ch >= 11)
        writecolumn(tree->genedescriptions, x1 + (tree->showgenenames ? tree->namecolwidth : 0), tree->desccolwidth);
}

void ExpTreeNameView::DrawContent(int32_t x0, int32_t y0, int32_t w, int32_t, int32_t hoffset, int32_t voffset,
                                  bool fast) {
    const int32_t ox = x0 - hoffset, oy = y0 - voffset;
    const int32_t cw = tree->leafwidth;
    const int32_t ty = oy + 5;
    for (int32_t i = 0; i < tree->measurecount; ++i) {
        const int32_t cx = ox + cw * i + 10;
        if (cx + cw < x0) continue;
        if (cx > x0 + w) break;
        const ExpTreeNode& leaf = *tree->nodes[size_t(i)];
        // Below 3 pixels a black outline would leave hardly any of the strip's colour, so the
        // outline takes that colour too.
        grsetcolor(cw < 3 ? leaf.colour : 0);
        grsetfill(grfillsolid, leaf.colour);
        grrectangle(cx, ty, cx + cw + 1, ty + 17);
        char number[16];
        // Prints the creation index rather than the slot, so the number still tells the input
        // position after the leaves are reordered.
        std::snprintf(number, sizeof number, "%u", leaf.index);
        const int32_t tw = hostcb.getstringwidth(tree->windownumber, number);
        // The halo text covers tw + 3 columns from one left of its origin:
        // at tw + 4 == cw it fills the box between its sides exactly.
        if (tw + 4 <= cw) grhalotext(cx + 2 + ((cw - tw - 4) >> 1), ty + 5, number, false);
        grsetcolor(0);
        if (cw <= 11) continue;
        const int32_t t = (cw - 10) >> 1;
        if (fast && i % 10 != 0 && i != tree->measurecount - 1) continue;
        int32_t cl = 0, ct = 0, cr = 0, cb = 0;
        hostcb.getgrclipping(&cl, &ct, &cr, &cb);
        if (leaf.classname && tree->showclasses) {
            // The clip ends 3 pixels above the experiment names, which start at ty +
            // classbandheight + 25, so a long class name cannot run into them.
            hostcb.setgrclipping(cl, std::max(ct, oy), cr, std::min(cb, ty + tree->classbandheight + 22));
            hostcb.outtextxyvert(cx + t, ty + 25, leaf.classname->c_str());
            hostcb.setgrclipping(cl, ct, cr, cb);
        }
        if (leaf.name && tree->showexperiments) {
            // With classes hidden the offset is 0 and the experiment names move up into the class
            // band.
            const int32_t c = tree->showclasses ? tree->classbandheight : 0;
            hostcb.setgrclipping(cl, ct, cr, std::min(cb, ty + c + tree->expbandheight + 22));
            hostcb.outtextxyvert(cx + t, ty + c + 25, leaf.name->c_str());
            hostcb.setgrclipping(cl, ct, cr, cb);
        }
    }
}
