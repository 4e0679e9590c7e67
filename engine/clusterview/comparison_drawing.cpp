// The comparison's painting: toolbar, columns of cluster boxes, links, and
// the spreadsheet table's rows.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/clusterview/graph_comperator.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// The same number as the comparison's window; `Redraw` selects it before anything is painted.
constexpr uint8_t comparedevice = 4;

void emboss(int32_t x, int32_t y, const char* text) { grhalotext(x, y, text, true); }

void filledrect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t pen, int32_t style, uint32_t fill) {
    grsetcolor(pen);
    grsetfill(style, fill);
    grrectangle(l, t, r, b);
}

// The polygon call takes 16-bit coordinates, so the corners are narrowed and must lie within that
// range.
void triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    const int16_t xs[3] = {int16_t(x0), int16_t(x1), int16_t(x2)};
    const int16_t ys[3] = {int16_t(y0), int16_t(y1), int16_t(y2)};
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grpolygon(xs, ys, 3);
}

// Never returns null: a gene out of range, without a record or without a text gives "". Sorting
// and drawing can therefore pass the result straight to `strcmp` and `grouttext`.
const char* genetext(uint32_t g, bool description) {
    if (g >= curmatrix.objdata.size() || !curmatrix.objdata[g]) return "";
    const char* t = description ? curmatrix.objdata[g]->description : curmatrix.objdata[g]->name;
    return t ? t : "";
}

}  // namespace

// ---- geometry ------------------------------------------------------------------------------

int32_t GraphComperator::HeightToUnits(int32_t h) const { return height > 0 ? (h * 1000) / height : 0; }

// Box positions are kept in units of a thousandth of the area below pixel 80, so they survive a
// change of window height. With height 580, y = 330 gives 250 * 1000 / 500 = 500. A window of 80
// pixels or less gives 0, which also avoids a division by zero.
int32_t GraphComperator::ScreenToUnits(int32_t y) const {
    return height > 80 ? ((y - 80) * 1000) / (height - 80) : 0;
}

// The inverse of `ScreenToUnits`: with height 580, 500 units give 500 * 500 * 0.001 + 80 = 330.
// Both directions truncate, so a round trip can lose a pixel.
int32_t GraphComperator::UnitsToScreen(int32_t u) const {
    return static_cast<int32_t>(u * (height - 80) * 0.001 + 80);
}

void GraphComperator::Resize(int32_t w, int32_t h, bool) {
    width = w;
    height = h;
    redrawpending = 1;
    // Column positions depend on the width and must be renewed before `Redraw`. Box heights are in
    // units and need no change.
    LayoutColumnX();
    table->SetBounds(0, 64, width + 1, height - 64);
    Redraw();
}

// Widths are fractions of the table's width. They are all cleared first, so that columns of
// removed classifications drop to 0 and `DrawRow` skips them.
void GraphComperator::SetupTableColumns() {
    for (float& w : table->columnwidths) w = 0.0f;
    if (displayed == 0) {
        table->columnwidths[0] = 0.2f;
        table->columnwidths[1] = 0.8f;
    } else {
        table->columnwidths[0] = 0.2f;
        table->columnwidths[1] = 0.2f;
        for (int32_t k = 0; k < displayed; ++k) {
            table->SetColumnTitle(k + 2, At(k).name.c_str());
            // The classifications share the 60 percent left by name and description: three of them
            // get 60 / 3 * 0.01 = 0.2 each.
            table->columnwidths[size_t(k) + 2] = (60.0f / float(displayed)) * 0.01f;
        }
    }
}

// ---- painting --------------------------------------------------------------------------------

void GraphComperator::Redraw() {
    grselectdevice(comparedevice);
    // Set for the length of the painting and cleared only after the repaint.
    redrawpending = 1;
    Draw();
    DrawToolbar();
    hostcb.repaint();
    redrawpending = 0;
}

void GraphComperator::Draw() {
    if (spreadsheet) {
        // The cells read cluster data as well, so an outdated layout is renewed in this mode too.
        if (!layoutvalid) FullLayout();
        table->Draw();
        return;
    }
    filledrect(0, 64, width + 1, height + 1, 0xB0B0B0, grfillsolid, whitebackground ? 0xFFFFFF : 0xF0F0F0);
    if (!displayed) return;
    if (!layoutvalid) FullLayout();
    for (int32_t p = 0; p < displayed; ++p) DrawColumn(p);
    // Links need a second pass after all the columns. Drawn along with their own column, their
    // right ends would be covered by the selection band of the next one, which reaches 5 pixels
    // beyond its boxes.
    for (int32_t p = 0; p < displayed; ++p) DrawColumnLinks(p);
}

// Positions are worked out again at each call, so the toolbar follows the window width without a
// layout step of its own. The states of the buttons are likewise derived from the current
// selection, column count and mode, so callers only need to redraw after a change.
void GraphComperator::DrawToolbar() {
    LayoutColumnX();
    // The spare width is split into three gaps. At width 955 the gap is 100, which puts the remove
    // buttons at 275 and the spread buttons at 470.
    const int32_t b = (width - 655) / 3;
    buttons[bremoveall]->SetBounds(b + 175, 6 - 1, buttons[bremoveall]->width, 16);
    buttons[bremoveselected]->SetBounds(b + 175, 26 - 1, buttons[bremoveselected]->width, 16);
    buttons[bspreadall]->SetBounds(2 * b + 270, 6 - 1, buttons[bspreadall]->width, 16);
    buttons[bspreadvert]->SetBounds(2 * b + 270, 26 - 1, buttons[bspreadvert]->width, 16);
    buttons[bmatchcolors]->SetBounds(2 * b + 270, 46 - 1, buttons[bmatchcolors]->width, 16);
    buttons[bspreadsheet]->SetBounds(width - 75, 6 - 1, buttons[bspreadsheet]->width, 16);
    buttons[bgraphics]->SetBounds(width - 150, 6 - 1, buttons[bgraphics]->width, 16);
    outlierbox->x = width - 290;
    outlierbox->y = 4 + 1;
    outlierbox->enabled = displayed ? 1 : 0;
    slider->x = width - 210;
    slider->y = 24;
    slider->width = 140;
    slider->height = 16;
    slider->enabled = displayed > 1 ? 1 : 0;
    slider->UpdateLayout();
    grgradientpanel(0, 0, width, 64);

    const bool full = displayed >= maxcolumns;
    const bool selected = selectedslot != noslot;
    auto style = [](bool disabled) { return disabled ? kvbuttondisabled : kvbuttonnormal; };
    buttons[baddcurrent]->style = style(full);
    buttons[bpaste]->style = style(full);
    // These commands act on the selected column and are disabled without one.
    for (int32_t k : {bupdatecurrent, bremoveselected, bsavescheme, bcopy, bspreadvert})
        buttons[size_t(k)]->style = style(!selected);
    for (int32_t k : {bremoveall, bspreadall, bmatchcolors}) buttons[size_t(k)]->style = style(!displayed);
    buttons[bopenscheme]->style = kvbuttonnormal;
    // The button of the mode now shown is the emphasised one.
    buttons[bspreadsheet]->style = spreadsheet ? kvbuttonemphasised : kvbuttonnormal;
    buttons[bgraphics]->style = spreadsheet ? kvbuttonnormal : kvbuttonemphasised;
    for (auto& button : buttons) button->Draw();
    outlierbox->Draw();
    grsetcolor(0x000000);
    // Drawn twice, one pixel apart, to make the text look bold.
    grouttext(width - 290, 24, "Low-fit filter");
    grouttext(width - 289, 24, "Low-fit filter");
    slider->Draw();
}

void GraphComperator::DrawColumn(int32_t position) {
    const classstr& c = At(position);
    // The first box gives the column's position; a classification without clusters falls back to
    // the left margin of 20.
    const int32_t x = c.clusters.empty() ? 20 : c.clusters[0].x;
    // The band marking the selected column is painted first, so that title and boxes land on top
    // of it.
    if (order[size_t(position)] == selectedslot)
        filledrect(x - 5, 64, x + columnwidth + 5, height, 0xA08080, grfillsolid, 0xA08080);
    emboss(x, 70, c.name.c_str());
    // Marks a classification loaded from disk. `MouseHint` tests about the same spot left of the
    // title, so the two must move together.
    if (c.diskbased) {
        filledrect(x - 15, 69, x - 3, 81, 0x000000, grfillsolid, 0xB0B0B0);
        grbevel(x - 15, 69, x - 3, 81);
        grsetcolor(0x00007F);
        grsetfill(grfillsolid, 0x00007F);
        grcircle(x - 9, 75, 4);
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, 0x0000FF);
        grcircle(x - 9, 75, 3);
    }
    const bool columnselected = order[size_t(position)] == selectedslot;
    for (int32_t k = 0; k < int32_t(c.clusters.size()); ++k) {
        const comparecluster& cl = c.clusters[size_t(k)];
        DrawClusterBox(cl.x, cl.y, c.label(k).c_str(), cl.colour, cl.outlier != 0,
                       columnselected && k == selectedcluster);
    }
}

// Here x is in pixels but y is in units and is converted once. The grey shapes offset by 4 pixels
// are shadows and must come before the box and the selection triangles that cover them.
void GraphComperator::DrawClusterBox(int32_t x, int32_t y, const char* label, uint32_t colour, bool outlier,
                                     bool selected) {
    const int32_t Y = UnitsToScreen(y);
    const int32_t w = columnwidth;
    if (selected) {
        triangle(x + 4, Y + 14, x - 6, Y + 4, x - 6, Y + 24, 0xB0B0B0);
        triangle(x + w + 4, Y + 14, x + w + 14, Y + 4, x + w + 14, Y + 24, 0xB0B0B0);
    }
    filledrect(x + 4, Y + 4, x + w + 4, Y + 24, 0xB0B0B0, grfillhalf, 0xB0B0B0);
    filledrect(x, Y, x + w, Y + 20, 0x000000, grfillsolid, outlier ? 0x0000FF : colour);
    if (outlier) {
        grsetcolor(0x000000);
        grline(x + 1, Y + 1, x + w - 1, Y + 18);
        grline(x + w - 1, Y + 1, x + 1, Y + 18);
        grsetcolor(0x00007F);
        // Lines one pixel above and below give the cross of an outlier box a second colour along
        // its edges.
        for (int32_t d : {-1, 1}) {
            grline(x + 1, Y + 1 + d, x + w - 1, Y + 18 + d);
            grline(x + w - 1, Y + 1 + d, x + 1, Y + 18 + d);
        }
    }
    grbevel(x, Y, x + w, Y + 20);
    {
        // A long label must not run out of its box, so it is clipped on the right. The block
        // limits the clipping to the label, because the selection triangles drawn next lie outside
        // the box.
        savedclip keep;
        hostcb.setgrclipping(x, 0, x + w - 3, height);
        emboss(x + 3, Y + 6, label);
    }
    if (selected) {
        triangle(x, Y + 10, x - 10, Y, x - 10, Y + 20, 0x0000FF);
        triangle(x + w, Y + 10, x + w + 10, Y, x + w + 10, Y + 20, 0x0000FF);
    }
}

// Links run from a column to its right neighbour only, so the last column has none to draw.
void GraphComperator::DrawColumnLinks(int32_t p) {
    if (p + 1 >= displayed) return;
    const classstr& c = At(p);
    const classstr& next = At(p + 1);
    for (int32_t k = 0; k < int32_t(c.clusters.size()); ++k) {
        const comparecluster& cl = c.clusters[size_t(k)];
        if (!cl.linkcount()) continue;
        // The total counts the genes of all links before filtering, and serves as the measure for
        // heavy links below.
        int32_t total = 0;
        for (int32_t g : cl.linkcounts) total += g;
        for (int32_t l = 0; l < cl.linkcount(); ++l) {
            const int32_t t = cl.linktargets[size_t(l)];
            const int32_t g = cl.linkcounts[size_t(l)];
            // With a filter set, d is the count of common genes that remain, while g stays the
            // full count. `DrawLink` gets both, to show what was hidden. A link with nothing left
            // is not drawn.
            const int32_t d = lowfitfilter != 0.0f ? CommonCount(order[size_t(p)], k, order[size_t(p) + 1], t, true) : g;
            if (d == 0) continue;
            const comparecluster& tc = next.clusters[size_t(t)];
            // Heavy means clearly above an even share. Counts 10, 2 and 3 give 15 / 4 = 3, so only
            // the link of 10 is heavy. A single link of 10 is compared with 10 / 2 = 5 and is
            // heavy too.
            const bool heavy = d > total / (cl.linkcount() + 1);
            const bool outlier = cl.outlier || tc.outlier;
            const bool selected = order[size_t(p)] == selectedslot && k == selectedcluster;
            DrawLink(cl.x + columnwidth, cl.y, tc.x, tc.y, d, g, cl.colour, outlier, heavy, selected);
        }
    }
}

void GraphComperator::DrawLink(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d, int32_t g, uint32_t colour,
                               bool outlier, bool heavy, bool selected) {
    // Adding 10 moves from the top of a 20-pixel box to its middle. The x values are already
    // pixels.
    const int32_t Y1 = UnitsToScreen(y1) + 10, Y2 = UnitsToScreen(y2) + 10;
    const int32_t x1p = x1 + 5, x2p = x2 - 5;
    // Points a quarter of the way in from either end: x1 = 100 and x2 = 500 give 200 and 400.
    // Links touching an outlier cluster are drawn only up to these points, leaving the middle
    // open.
    const int32_t xa = (x2 + 3 * x1) / 4, ya = (Y2 + 3 * Y1) / 4;
    const int32_t xb = (x1 + 3 * x2) / 4, yb = (Y1 + 3 * Y2) / 4;
    char text[32];
    if (outlier) {
        if (!showoutliers) return;
        grsetcolor(0x000000);
        grline(x1, Y1, x1p, Y1);
        grline(x2p, Y2, x2, Y2);
        if (d < 6) {
            for (int32_t i = 0; i < d; ++i) {
                // Fans out one mark per gene in steps of 5 pixels: d = 3 gives offsets 5, 0 and
                // -5.
                const int32_t off = 5 * (d / 2) - 5 * i;
                grsetcolor(0x8080FF);
                grsetfill(grfillsolid, 0x8080FF);
                grline(x1p, Y1, xa, ya - off);
                grline(x2p, Y2, xb, yb - off);
                grrectangle(xa - 1, ya - off - 1, xa + 2, ya - off + 2);
                grrectangle(xb - 1, yb - off - 1, xb + 2, yb - off + 2);
                if (selected) {
                    grsetcolor(0xB0B0B0);
                    grline(xa, ya - off, xb, yb - off);
                }
            }
        } else {
            grsetcolor(0x00007F);
            grsetfill(grfillsolid, 0x00007F);
            if (d == g) {
                std::snprintf(text, sizeof text, "%d", d);
                grouttext(xa + 5, ya - 7, text);
            } else {
                // With some genes filtered out, two numbers are shown: those left and, as a
                // negative number, those hidden. For d = 7 and g = 10 they are 7 and -3.
                std::snprintf(text, sizeof text, "%d", d);
                grouttext(xa + 5, ya - 14, text);
                std::snprintf(text, sizeof text, "%d", d - g);
                grouttext(xa + 5, ya - 2, text);
            }
            // Selecting the cluster closes the gap with a grey line. The colour must be set back
            // afterwards for the end pieces drawn next.
            if (selected) {
                grsetcolor(0xB0B0B0);
                grline(xa, ya, xb, yb);
                grsetcolor(0x00007F);
            }
            grline(x1p, Y1, xa, ya);
            grline(x2p, Y2, xb, yb);
            grcircle(xa, ya, 3);
            grcircle(xb, yb, 3);
        }
        return;
    }
    grsetcolor(0x000000);
    grline(x1, Y1, x1p, Y1);
    grline(x2p, Y2, x2, Y2);
    grsetcolor(colour);
    grline(x1p, Y1, x2p, Y2);
    // Four more copies, shifted by a pixel to each side and up and down, thicken the line.
    if (heavy) {
        grline(x1 + 6, Y1, x2 - 4, Y2);
        grline(x1 + 4, Y1, x2 - 6, Y2);
        grline(x1p, Y1 + 1, x2p, Y2 + 1);
        grline(x1p, Y1 - 1, x2p, Y2 - 1);
    }
    const int32_t mx = (x1 + x2) / 2, my = (Y1 + Y2) / 2;
    const bool black = colour == 0x000000;
    // A black link gets a light box and plain black text, since the box filled with the link's own
    // colour would swallow it.
    const uint32_t fill = black ? 0xE0F0C0 : colour;
    // A half-tone fill shows that the filter hides part of the link's genes.
    const int32_t style = d == g ? grfillsolid : grfillhalf;
    auto label = [&](int32_t x, int32_t y, const char* t) {
        if (black) {
            grsetcolor(0x000000);
            grouttext(x, y - 3, t);
        } else {
            emboss(x, y, t);
        }
    };
    // One or two genes are shown as dots in a small box instead of a number. Zero does not occur,
    // as the caller skips such links.
    if (d <= 2) {
        filledrect(mx - 5, my - 4, mx + 5, my + 3, 0x000000, style, fill);
        label(mx - 3, my - 8, d == 1 ? "." : "..");
    } else if (d == g) {
        filledrect(mx - 15, my - 7, mx + 15, my + 7, 0x000000, style, fill);
        std::snprintf(text, sizeof text, "%d", d);
        label(mx - 8, my - 4, text);
    } else {
        filledrect(mx - 15, my - 14, mx + 15, my + 14, 0x000000, style, fill);
        std::snprintf(text, sizeof text, "%d", d);
        label(mx - 8, my - 11, text);
        std::snprintf(text, sizeof text, "%d", d - g);
        label(mx - 8, my + 3, text);
    }
}

// ---- the spreadsheet table -------------------------------------------------------------------

KvZMCompTable::KvZMCompTable(GraphComperator* o, int32_t l, int32_t t, int32_t w, int32_t h, uint32_t genes)
    : KvTable(11, l, t, w, h), owner(o), roworder(genes) {
    // `roworder` maps a table row to a gene and starts in gene order. `rowflags` is indexed by
    // gene, not by row, as `DrawRow` shows.
    for (uint32_t g = 0; g < genes; ++g) roworder[g] = int32_t(g);
    SetColumnTitle(0, "Name");
    SetColumnTitle(1, "Description");
    SetSortable(true);
    selectionmode = 0;
    SetRowCount(int32_t(genes));
}

// Sorting drops the selection. Ties are broken by gene number, because `std::sort` does not keep
// the order of equal elements; the result is thus the same whatever the order before. A column
// without a classification leaves the rows as they are.
void KvZMCompTable::SortByColumn(int32_t column, bool redraw) {
    selectedcount = 0;
    std::fill(rowflags.begin(), rowflags.end(), 0);
    if (column == 0 || column == 1) {
        const bool d = column == 1;
        std::sort(roworder.begin(), roworder.end(), [d](int32_t a, int32_t b) {
            const int c = std::strcmp(genetext(uint32_t(a), d), genetext(uint32_t(b), d));
            return c != 0 ? c < 0 : a < b;
        });
    } else if (column >= 2 && column - 2 < owner->displayed) {
        const classstr& c = owner->At(column - 2);
        std::sort(roworder.begin(), roworder.end(), [&c](int32_t a, int32_t b) {
            // Genes in no cluster have a negative number here and so come first.
            const int32_t ca = c.clusterof(uint32_t(a)), cb = c.clusterof(uint32_t(b));
            return ca != cb ? ca < cb : a < b;
        });
    }
    if (redraw) {
        Draw();
        hostcb.repaint();
    }
}

void KvZMCompTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (row < 0 || size_t(row) >= roworder.size()) return;
    const int32_t gene = roworder[size_t(row)];
    const bool marked = size_t(gene) < rowflags.size() && rowflags[size_t(gene)];
    // Marked rows override the alternating shades.
    const uint32_t back = marked ? 0xA08080 : (row & 1) ? 0xE0E0E0 : 0xF0F0F0;
    const uint32_t textcolour = marked ? 0xFFFFFF : 0x000000;
    const float span = float(x1 - x0 - 1);
    int32_t x = x0;
    for (int32_t col = 0; col < columncount; ++col) {
        // Truncation can leave a few pixels unused at the right edge. Columns of width 0 are the
        // ones without a classification.
        const int32_t w = int32_t(columnwidths[size_t(col)] * span);
        if (w <= 0) continue;
        grsetcolor(back);
        grsetfill(grfillsolid, back);
        grrectangle(x, y0, x + w, y1);
        grsetcolor(0xB0B0B0);
        grline(x, y0, x, y1);
        grsetcolor(textcolour);
        if (col == 0) {
            grouttext(x + 3, y0, genetext(uint32_t(gene), false));
            grouttext(x + 4, y0, genetext(uint32_t(gene), false));
        } else if (col == 1) {
            grouttext(x + 3, y0, genetext(uint32_t(gene), true));
        } else if (col - 2 < owner->displayed) {
            const classstr& c = owner->At(col - 2);
            const int32_t k = c.clusterof(uint32_t(gene));
            // A gene outside every cluster of this classification keeps the plain row background.
            if (k >= 0) {
                const comparecluster& cl = c.clusters[size_t(k)];
                const uint32_t fill = cl.outlier ? 0x0000FF : cl.colour;
                grsetcolor(fill);
                grsetfill(grfillsolid, fill);
                // Starts 5 pixels in, so the column line and a strip of the row shade stay
                // visible, including the shade of a marked row.
                grrectangle(x + 5, y0 + 1, x + w, y1 - 1);
                if (cl.outlier) {
                    grsetcolor(0x000000);
                    grline(x + 5, y0 + 1, x + w - 1, y1 - 2);
                    grsetcolor(0x00007F);
                    grline(x + w - 1, y0 + 1, x + 5, y1 - 2);
                }
            }
        }
        x += w;
    }
}
