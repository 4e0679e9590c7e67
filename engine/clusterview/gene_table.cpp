// The gene table of the clustering window (`KvZMTable`, declared with the
// window's other parts in result_window_parts.h): its painting, sorting,
// hints and selection by gene over the rows `filldistancetable` keeps for it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/graphics/table_cells.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/mixture/mixture_reports.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/color_scheme.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"

namespace {

// Drops the const because sorting reorders the kept rows in place. Null passes through when the
// table has no rows.
std::vector<zm2indi::tablerow>* rowsof(const KvZMTable* t) {
    auto* rows = const_cast<std::vector<zm2indi::tablerow>*>(genetablerows(t));
    return rows;
}

// The table's row count and the length of the row list are held separately, so a row must lie
// below both before it is read. Callers take null as an empty row.
const zm2indi::tablerow* rowat(const KvZMTable* t, int32_t row) {
    const std::vector<zm2indi::tablerow>* rows = genetablerows(t);
    if (!rows || row < 0 || row >= t->rowcount || size_t(row) >= rows->size()) return nullptr;
    return &(*rows)[size_t(row)];
}

// The active colouring scheme's group array and its highest group, or null.
const int32_t* schemegroups(int32_t* highest, const std::vector<std::string>** names) {
    const ColorScheme* cs = chipprepared.colorschemes.get();
    // The outputs are written only once a valid selection is found, so callers preset them. The
    // names pointer leads into the scheme itself and is not a copy.
    if (!cs || !cs->IsActive() || cs->curselscheme < 0 || size_t(cs->curselscheme) >= cs->schemes.size()) return nullptr;
    const colorschemetype& s = cs->schemes[size_t(cs->curselscheme)];
    if (highest) *highest = s.highest;
    if (names) *names = &s.names;
    return cs->CurrentGroupArray();
}

// -1 stands for no group, also for genes beyond the scheme's object count; in a sort it comes
// before group 0.
int32_t schemegroupof(const int32_t* groups, uint32_t gene) {
    const ColorScheme* cs = chipprepared.colorschemes.get();
    return groups && cs && gene < cs->objcount ? groups[gene] : -1;
}

}  // namespace

KvZMTable::KvZMTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height)
    : KvTable(columns, x, y, width, height) {
    static const char* const titles[6] = {"Orf", "Description", "In", "Out", "Fit", "Closest"};
    // Shares of the row's drawing span. They add up to 1.005, so a row 200 pixels wide, with a
    // span of 199, ends at 199.995.
    static const float widths[6] = {0.3f, 0.3f, 0.1f, 0.1f, 0.1f, 0.105f};
    for (int32_t c = 0; c < columns && c < 6; ++c) {
        SetColumnTitle(c, titles[c]);
        columnwidths[size_t(c)] = widths[c];
    }
    SetSortable(true);
    resort = 1;
}

// The rows belong to resultwindow, which finds them by this table's address, so they have to be
// released before the address becomes invalid.
KvZMTable::~KvZMTable() { resultwindow.releaserows(this); }

// Refilling brings the rows in a new order, so the column last sorted by is applied again. That
// sort runs without painting, and the table is drawn at most once.
void KvZMTable::Fill(individual* indi, bool redraw) {
    source = indi;
    resultwindow.filldistancetable(this, indi);
    SortByColumn(sortcolumn, false);
    if (redraw) {
        Draw();
        hostcb.repaint();
    }
}

int32_t KvZMTable::RowGene(int32_t row) const {
    const zm2indi::tablerow* r = rowat(this, row);
    return r ? int32_t(r->object) : -1;
}

// Returns the gene index of the selected row, not the row number, or -1 when no row is selected.
int32_t KvZMTable::GetSelectedRow() { return RowGene(selectedrow); }

int32_t KvZMTable::SelectedClosestCluster() const {
    const zm2indi::tablerow* r = rowat(this, selectedrow);
    return r ? r->closest : -1;
}

// Takes a gene index and searches the rows for it, since sorting moves genes between rows. -1
// clears the selection together with the row marks.
void KvZMTable::SelectRow(int32_t gene) {
    selectedrow = -1;
    if (gene == -1) {
        selectedcount = 0;
        std::fill(rowflags.begin(), rowflags.end(), uint8_t(0));
        range = 0;
        return;
    }
    for (int32_t r = 0; r < rowcount; ++r)
        if (RowGene(r) == gene) {
            selectedrow = r;
            selectedcount = 1;
            return;
        }
}

// Row marks belong to positions and lose their meaning when rows move, so they are cleared. The
// single selection is remembered as a gene and looked up again after the sort.
void KvZMTable::SortByColumn(int32_t column, bool redraw) {
    selectedcount = 0;
    std::fill(rowflags.begin(), rowflags.end(), uint8_t(0));
    range = 0;
    // Has to be read before sorting; afterwards the same row number may show another gene.
    const int32_t keep = RowGene(selectedrow);
    std::vector<zm2indi::tablerow>* rows = rowsof(this);
    if (rows && rowcount > 1) {
        // Only rows that both the list and the table have are sorted; any beyond that stay where
        // they are.
        const size_t n = std::min(rows->size(), size_t(rowcount));
        // While a colouring scheme is active the last column shows its groups instead of the
        // closest cluster, so the sort key changes with it. Fetched once here, not at each
        // comparison.
        const int32_t* groups = column == 5 ? schemegroups(nullptr, nullptr) : nullptr;
        auto text = [](const char* t) { return t ? t : ""; };
        // Every ordering is strict: equal keys fall back to the gene index.
        auto less = [&](const zm2indi::tablerow& a, const zm2indi::tablerow& b) {
            int32_t c = 0;
            switch (column) {
            case 0: c = std::strcmp(text(a.name), text(b.name)); break;
            case 1: c = std::strcmp(text(a.description), text(b.description)); break;
            case 2: c = a.in < b.in ? -1 : (b.in < a.in ? 1 : 0); break;
            case 3: c = a.out < b.out ? -1 : (b.out < a.out ? 1 : 0); break;
            case 4: c = a.fit < b.fit ? -1 : (b.fit < a.fit ? 1 : 0); break;
            case 5: {
                const int32_t ka = groups ? schemegroupof(groups, a.object) : a.closest;
                const int32_t kb = groups ? schemegroupof(groups, b.object) : b.closest;
                c = ka < kb ? -1 : (kb < ka ? 1 : 0);
                break;
            }
            default: return false;
            }
            // std::sort does not keep the order of equal elements; with the gene index as last
            // key, repeated sorts give the same order. Of two genes 7 and 3 with equal fit, 3
            // comes first.
            return c != 0 ? c < 0 : a.object < b.object;
        };
        // An unknown column leaves the order alone, but the selection is still renewed below.
        if (column >= 0 && column <= 5) std::sort(rows->begin(), rows->begin() + std::ptrdiff_t(n), less);
    }
    SelectRow(keep);
    // SelectRow does not touch the count when it fails to find the gene, so the count is settled
    // here from the row it found.
    if (keep >= 0) selectedcount = selectedrow >= 0 ? 1 : 0;
    ScrollToSelection();
    if (redraw) {
        Draw();
        hostcb.repaint();
    }
}

// No buffer length is passed: the caller must provide room for the longest text here, 53 bytes
// with its terminator, and for what the base class writes.
void KvZMTable::ColumnHint(int32_t column, char* text) {
    switch (column) {
    case 2: std::strcpy(text, "Sort by distance to center of cluster"); return;
    case 3: std::strcpy(text, "Sort by distance to\ncenter of closest extern cluster"); return;
    case 4: std::strcpy(text, "Sort by fit within cluster"); return;
    case 5:
        std::strcpy(text, schemegroups(nullptr, nullptr) ? "Sort by ID of\nthe selected coloring scheme"
                                                         : "Sort by ID of\nclosest extern cluster");
        return;
    default: KvTable::ColumnHint(column, text);
    }
}

int32_t KvZMTable::DoubleClick(int32_t, int32_t) {
    hostcb.winstate(2, 1, 1);
    return 1;
}

// Paints one row cell by cell, background first. A row without data still gets its backgrounds, so
// that old content does not remain visible.
void KvZMTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const zm2indi::tablerow* r = rowat(this, row);
    int32_t highest = 0;
    const std::vector<std::string>* names = nullptr;
    const int32_t* groups = nullptr;
    if (source) {
        groups = schemegroups(&highest, &names);
        const int32_t active = groups ? 1 : 0;
        // The heading of the last column follows the colouring scheme lazily: schemeshown holds
        // the state last titled, and the header is repainted only when that changes.
        if (active != schemeshown && columncount > 5) {
            SetColumnTitle(5, active ? "Col. Scheme" : "Closest");
            schemeshown = active;
            DrawHeader();
        }
    }
    const tablerowstyle style = tablerowstyleof(row, selectedrow, rowflags);
    const float span = float(x1 - x0 - 1);
    float pos = float(x0);
    char text[64];
    for (int32_t c = 0; c < columncount; ++c) {
        const float w = span * columnwidths[size_t(c)];
        // Cell edges are cut from the running sum, not from each width, so neighbours share an
        // edge. With a span of 199 from 0 the first two cells cover 0..59 and 59..119.
        const int32_t x = int32_t(pos), xe = int32_t(pos + w), cw = xe - x;
        tablecellbackground(style, x, y0, xe, y1);
        if (c == 0 && style.plain) {
            // A three-step edge sets the name column off.
            static const uint32_t odd[3] = {0xB0B0B0, 0xC0C0C0, 0xD0D0D0};
            static const uint32_t even[3] = {0xC0C0C0, 0xD0D0D0, 0xE0E0E0};
            const uint32_t* edge = (row & 1) ? odd : even;
            // Bounds of three strips, 2, 2 and 4 pixels wide, going from the darkest shade to the
            // lightest.
            const int32_t steps[4] = {0, 2, 4, 8};
            for (int32_t k = 0; k < 3; ++k) {
                grsetcolor(edge[k]);
                grsetfill(grfillsolid, edge[k]);
                grrectangle(x + steps[k], y0, x + steps[k + 1], y1);
            }
        }
        if (r) {
            grsetcolor(style.text);
            switch (c) {
            case 0:
                hostcb.fontstyle(1);
                grouttext(x + 3, y0, r->name ? r->name : "");
                // The style is set back at once, as the other columns are written in the normal
                // one.
                hostcb.fontstyle(0);
                break;
            case 1: grouttext(x + 3, y0, r->description ? r->description : ""); break;
            case 2:
            case 3:
                std::snprintf(text, sizeof text, "%.3g", c == 2 ? r->in : r->out);
                grouttext(x + 3, y0, text);
                break;
            case 4: {
                const uint32_t colour = fitcellcolour(r->fit);
                grsetcolor(colour);
                grsetfill(grfillsolid, colour);
                grrectangle(x + 1, y0 + 1, xe - 1, y1 - 1);
                std::snprintf(text, sizeof text, "%3.2f %%", double(r->fit) * 100.0);
                // The left margin grows with half the cell width: 0 at 37 pixels, where both
                // branches meet, and 11 at 59.
                grhalotext(x + (cw < 37 ? 0 : ((cw - 39) >> 1) + 1), y0 + 3, text, true);
                break;
            }
            case 5:
                if (groups) {
                    const int32_t g = schemegroupof(groups, r->object);
                    if (g >= 0) {
                        // The palette repeats after 16 groups, so group 17 has the colour of group
                        // 1. A group without a usable name shows its colour alone, and a gene
                        // without a group keeps the plain background.
                        tablecolourcell(grpalette[g % 16], x, y0, xe, y1);
                        if (g <= highest && names && size_t(g) < names->size())
                            grhalotext(x + 4, y0 + 3, (*names)[size_t(g)].c_str(), true);
                    }
                } else if (r->closest < 0) {
                    tableunclassifiedcell(x, y0, cw, y1, true);
                } else {
                    tablecolourcell(r->colour, x, y0, xe, y1);
                    chipindi* shown = displayedsolution();
                    // groupcapacity is not a real cluster, so no record is requested for it and
                    // the cell shows only its colour. For others the cluster's name is preferred,
                    // with the number as substitute when there is no name or no displayed
                    // solution.
                    const chipinfo* info = shown && uint32_t(r->closest) != shown->groupcapacity
                                               ? shown->infoof(uint32_t(r->closest))
                                               : nullptr;
                    if (info && info->name && info->name[0]) {
                        tableclippedtext(x + 2, y0, xe - 1, info->name);
                    } else if (!shown || uint32_t(r->closest) != shown->groupcapacity) {
                        std::snprintf(text, sizeof text, "%3d", r->closest);
                        grsetcolor(0);
                        // Centres a text taken as 21 pixels wide: a cell of 41 shifts it by 10,
                        // and a narrower cell than 21 starts it at the left edge.
                        grouttext(x + std::max(0, (cw - 21) >> 1), y0, text);
                    }
                }
                break;
            default: break;
            }
        }
        pos += w;
    }
}
