/*
 * Sorts, paints and copies the rows of two result tables, one for text searches and one for
 * similar genes. Rows hold gene indices, plus a distance in the similarity table, and names and
 * descriptions are looked up when needed. The cluster of a gene comes from the class source
 * recorded in the owning control while class marker mode is on, and from the displayed solution
 * otherwise; painting, sorting and copying all follow that choice. Sorting builds temporary
 * records and writes them back only if the column can be ordered. In the similarity table row 0 is
 * the gene of reference and stays first.
 */
#include "engine/clusterview/search_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/app/curves_inspector.h"
#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/table_cells.h"
#include "engine/stats/cluster_statistics.h"

namespace {

// What the copied texts say in the Cluster column of gene g.
std::string clustertext(Display3* source, int32_t g) {
    if (classmarkermode.load()) {
        // A missing source and a gene without a class both come out as -1 and are written as a
        // dash.
        const int32_t k = source ? clustertabscm.geneclass(source, g) : -1;
        return k < 0 ? std::string("-") : flatcell(clustertabscm.classlabel(source, k));
    }
    int32_t key = 0;
    bool unclassified = false;
    // Null is enough as the source, since searchclusterkey reads it only in class marker mode,
    // which has been handled above.
    if (!searchclusterkey(nullptr, g, &key, &unclassified)) return "-";
    return unclassified ? std::string("Unclassified") : std::to_string(key);
}

// Byte-wise comparison as unsigned bytes; a prefix sorts first.
int32_t comparetexts(const char* a, const char* b) {
    return std::strcmp(a, b);  // strcmp compares as unsigned char
}

void setupcolumns(KvTable& t, const char* const* titles, const float* widths, int32_t n) {
    // Stops at the smaller of the table's columns and the given titles, so neither array is read
    // past its end. Widths are fractions of the row's width.
    for (int32_t c = 0; c < t.columncount && c < n; ++c) {
        t.SetColumnTitle(c, titles[c]);
        t.columnwidths[size_t(c)] = widths[c];
    }
    t.selectionmode = 0;
    t.SetSortable(true);
}

// Each cell of a row of `table`: its background in `style`, the text colour
// set, then `cell(column, left, width)` paints what it holds.
template <class Cell>
void eachcell(const KvTable& table, const tablerowstyle& style, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              Cell cell) {
    const float span = float(x1 - x0 - 1);
    // The position is kept as a float and cut to whole pixels only for painting, so rounding does
    // not build up and each cell starts where the one before ended. With x0 = 0, x1 = 501 and
    // widths 0.1, 0.4, 0.4 and 0.105, the span is 500 and the cells start at 0, 50, 250 and 450.
    float x = float(x0);
    for (int32_t c = 0; c < table.columncount; ++c) {
        const float w = span * table.columnwidths[size_t(c)];
        tablecellbackground(style, int32_t(x), y0, int32_t(x + w), y1);
        grsetcolor(style.text);
        cell(c, x, w);
        x += w;
    }
}

// The number cell: the text drawn twice, centred by (w - 15) / 2.
void numbertext(float x, float w, int32_t y0, const char* text) {
    // For a cell 50 wide the offset is (50 - 15) >> 1 = 17, so the text is drawn at x + 20 and x +
    // 21, the second time to look bold.
    const int32_t o = (int32_t(w) - 15) >> 1;
    grouttext(int32_t(x) + 3 + o, y0, text);
    grouttext(int32_t(x) + 4 + o, y0, text);
}

// The Cluster ID cell of gene g.
void clustercell(Display3* source, int32_t g, float xf, float wf, int32_t y0, int32_t y1) {
    const int32_t x = int32_t(xf), w = int32_t(wf);
    char text[32];
    if (classmarkermode.load() && source) {
        const int32_t k = clustertabscm.geneclass(source, g);
        if (k < 0) {
            tableunclassifiedcell(x, y0, w, y1, false);
            return;
        }
        // Classes share 15 colours in turn, so class 16 has the same colour as class 1.
        tablecolourcell(grpalette[k % 15], x, y0, x + w - 1, y1);
        grhalotext(x + 3, y0 + 3, clustertabscm.classlabel(source, k), false);
        return;
    }
    chipindi* shown = displayedsolution();
    int32_t key = 0;
    bool unclassified = false;
    // Also reached in class marker mode without a source. searchclusterkey then returns false and
    // the cell keeps only its background.
    if (!shown || !searchclusterkey(nullptr, g, &key, &unclassified)) return;
    if (unclassified) {
        tableunclassifiedcell(x, y0, w, y1, false);
        return;
    }
    // Only a group with more than one gene gets a colour of its own; single genes share palette
    // entry 15. Group 17 with four genes takes entry 17 % 15 = 2.
    const bool several = shown->groups && uint32_t(key) <= shown->groupcapacity && shown->groups[key].count > 1;
    tablecolourcell(grpalette[several ? key % 15 : 15], x, y0, x + w - 1, y1);
    const chipinfo* info = shown->infoof(uint32_t(key));
    if (info && info->name && info->name[0]) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        // A long name must not run into the next cell, so drawing is clipped to this cell's width
        // while the top and bottom of any clipping already set are kept. The earlier clipping is
        // put back afterwards; otherwise the cells painted next would be cut to this one.
        const bool clipped = hostcb.getgrclipping(&l, &t, &r, &b) != 0;
        hostcb.setgrclipping(x, clipped ? t : y0, x + w - 4, clipped ? b : y1);
        grhalotext(x + 2, y0 + 3, info->name, false);
        if (clipped)
            hostcb.setgrclipping(l, t, r, b);
        else
            hostcb.setgrclipping(0, 0, 0, 0);
    } else {
        std::snprintf(text, sizeof text, "%3d", key);
        // A number is centred, for example 14 pixels in for a cell 50 wide, and the maximum with 0
        // keeps it from starting left of a narrow cell.
        grhalotext(x + std::max(0, (w - 21) / 2), y0 + 3, text, false);
    }
}

// The key record of one row while sorting.
struct sortrecord {
    uint32_t key;
    int32_t gene;
    float distance;
    // Both texts are borrowed from the gene data and are never null, since searchgenetext gives an
    // empty string instead. comparetexts relies on that.
    const char* name;
    const char* description;
};

// Sorts records by column (1 name, 2 description, 3 key, 4 distance); equal
// keys fall back to the gene index.  False when the column leaves the order.
bool sortrecords(std::vector<sortrecord>& recs, int32_t column, bool keys) {
    // std::sort does not keep equal elements in their earlier order. Falling back on the gene
    // index makes the result the same whatever order the rows had before.
    auto tie = [](const sortrecord& a, const sortrecord& b) { return a.gene < b.gene; };
    switch (column) {
    case 1:
        std::sort(recs.begin(), recs.end(), [&](const sortrecord& a, const sortrecord& b) {
            const int32_t c = comparetexts(a.name, b.name);
            return c != 0 ? c < 0 : tie(a, b);
        });
        return true;
    case 2:
        std::sort(recs.begin(), recs.end(), [&](const sortrecord& a, const sortrecord& b) {
            const int32_t c = comparetexts(a.description, b.description);
            return c != 0 ? c < 0 : tie(a, b);
        });
        return true;
    case 3:
        // Without a solution or class source the column has no keys.
        if (!keys) return false;
        std::sort(recs.begin(), recs.end(), [&](const sortrecord& a, const sortrecord& b) {
            return a.key != b.key ? a.key < b.key : tie(a, b);
        });
        return true;
    case 4:
        // Ascending, so the closest genes come first.
        std::sort(recs.begin(), recs.end(), [&](const sortrecord& a, const sortrecord& b) {
            return a.distance != b.distance ? a.distance < b.distance : tie(a, b);
        });
        return true;
    // Column 0 holds the row number and has nothing to sort by, so the rows stay as they are.
    default: return false;
    }
}

// The key of gene g for sorting; false when there is none.
bool sortkey(Display3* source, int32_t g, uint32_t* key) {
    if (classmarkermode.load()) {
        if (!source) return false;
        *key = uint32_t(clustertabscm.geneclass(source, g));
        // A class of -1 becomes 4294967295 as an unsigned key, so genes without a class sort after
        // all others.
        return true;
    }
    // The unclassified flag is not needed here: such genes have a group number at or above
    // groupcapacity and therefore sort behind the classified ones.
    int32_t k = 0;
    bool unclassified = false;
    if (!searchclusterkey(nullptr, g, &k, &unclassified)) return false;
    *key = uint32_t(k);
    return true;
}

// A table without an owner has no source, which the callers handle as null.
Display3* findsourceof(const KvZMTabControlSearch* owner) { return owner ? owner->findsource : nullptr; }
Display3* simsourceof(const KvZMTabControlSearch* owner) { return owner ? owner->simsource : nullptr; }

}  // namespace

// The result is never null: a negative or too large index, an empty slot and a missing text all
// give an empty string. The pointer belongs to curmatrix and is not to be freed or kept beyond its
// data.
const char* searchgenetext(int32_t g, bool description) {
    if (g < 0 || size_t(g) >= curmatrix.objdata.size() || !curmatrix.objdata[size_t(g)]) return "";
    const objdatatype* rec = curmatrix.objdata[size_t(g)];
    const char* t = description ? rec->description : rec->name;
    return t ? t : "";
}

// Returns false when gene g has no key to offer: no source in class marker mode, or otherwise no
// displayed solution, no group array or an index out of range. In class marker mode the key is the
// class and may be negative while unclassified stays false, so callers must test the sign
// themselves.
bool searchclusterkey(Display3* source, int32_t g, int32_t* key, bool* unclassified) {
    *unclassified = false;
    if (classmarkermode.load()) {
        if (!source) return false;
        *key = clustertabscm.geneclass(source, g);
        return true;
    }
    chipindi* shown = displayedsolution();
    if (!shown || !shown->groupof || g < 0 || uint32_t(g) >= shown->nbrobj) return false;
    const uint32_t group = shown->groupof[g];
    *key = int32_t(group);
    *unclassified = group >= shown->groupcapacity;
    return true;
}

// ---- Find results ----------------------------------------------------------------------

KvZMSearchTableTab0::KvZMSearchTableTab0(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t capacity, KvZMTabControlSearch* o)
    : KvTable(columns, x, y, width, height), rows(size_t(std::max(capacity, 0)), 0), owner(o) {
    // The rows were sized by capacity, with a negative one taken as 0. How many are filled is told
    // by rowcount, which is why the methods below use the smaller of the two.
    static const char* const titles[4] = {"Num", "Name", "Description", "Cluster ID"};
    static const float widths[4] = {0.1f, 0.4f, 0.4f, 0.105f};
    setupcolumns(*this, titles, widths, 4);
    resort = 1;
}

void KvZMSearchTableTab0::ColumnHint(int32_t column, char* text) {
    // Columns without a hint leave an empty string, which PageMouseHint turns into no hint at all.
    text[0] = 0;
    if (column >= 0 && column <= 2)
        KvTable::ColumnHint(column, text);
    else if (column == 3)
        std::strcpy(text, "Group number and color\nwhen the search is finished.");
}

// Works on records that carry the key and texts, so each is looked up once per gene and not at
// each comparison. The rows change only after a successful sort.
void KvZMSearchTableTab0::SortByColumn(int32_t column, bool) {
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    if (n <= 0) return;
    Display3* source = findsourceof(owner);
    std::vector<sortrecord> recs(static_cast<size_t>(n));
    bool keys = true;
    for (int32_t r = 0; r < n; ++r) {
        const int32_t g = rows[size_t(r)];
        recs[size_t(r)] = {0, g, 0.0f, searchgenetext(g, false), searchgenetext(g, true)};
        // One gene without a key is enough to refuse the whole column. After the first failure the
        // remaining keys are not looked up and stay 0, which does no harm because sortrecords then
        // returns before using them.
        if (column == 3) keys = keys && sortkey(source, g, &recs[size_t(r)].key);
    }
    // This table has no distances. Its records all hold 0, so sorting by column 4 would only put
    // the rows in order of gene index.
    if (column == 4 || !sortrecords(recs, column, keys)) return;
    for (int32_t r = 0; r < n; ++r) rows[size_t(r)] = recs[size_t(r)].gene;
}

void KvZMSearchTableTab0::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // A row outside the stored ones becomes gene -1, for which the texts are empty.
    const int32_t g = row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : -1;
    char text[32];
    eachcell(*this, tablerowstyleof(row, selectedrow, rowflags), x0, y0, x1, y1, [&](int32_t c, float x, float w) {
        switch (c) {
        case 0:
            std::snprintf(text, sizeof text, "%2d", row + 1);
            numbertext(x, w, y0, text);
            break;
        case 1: grouttext(int32_t(x) + 3, y0, searchgenetext(g, false)); break;
        case 2: grouttext(int32_t(x) + 3, y0, searchgenetext(g, true)); break;
        case 3: clustercell(findsourceof(owner), g, x, w, y0, y1); break;
        default: break;
        }
    });
}

std::string KvZMSearchTableTab0::ResultsText() const {
    // The heading is written even when there are no rows, so CopyResults puts at least that line
    // on the clipboard.
    std::string out = "Num\tName\tDescription\tCluster\n";
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    for (int32_t r = 0; r < n; ++r) {
        const int32_t g = rows[size_t(r)];
        out += std::to_string(r + 1) + "\t" + flatcell(searchgenetext(g, false)) + "\t" + flatcell(searchgenetext(g, true)) + "\t" +
               clustertext(findsourceof(owner), g) + "\n";
    }
    return out;
}

std::string KvZMSearchTableTab0::GeneListText() const {
    // One name per line and no heading, so an empty result gives an empty string, which
    // CopyGeneList tests for.
    std::string out;
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    for (int32_t r = 0; r < n; ++r) out += flatcell(searchgenetext(rows[size_t(r)], false)) + "\n";
    return out;
}

void KvZMSearchTableTab0::CopyResults() const { hostcb.txt2clipboard(ResultsText().c_str()); }

void KvZMSearchTableTab0::CopyGeneList() const {
    // An empty result leaves the clipboard as it is.
    const std::string text = GeneListText();
    if (!text.empty()) hostcb.txt2clipboard(text.c_str());
}

// ---- Similarity results ------------------------------------------------------------------

KvZMSearchTableTab1::KvZMSearchTableTab1(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t capacity, KvZMTabControlSearch* o)
    : KvTable(columns, x, y, width, height), rows(size_t(std::max(capacity, 0))), owner(o) {
    // The fifth column, Distance, is what this table adds to the one for text searches; the first
    // four keep the same numbers, so both can share sortrecords.
    static const char* const titles[5] = {"Num", "Name", "Description", "Cluster ID", "Distance"};
    static const float widths[5] = {0.1f, 0.35f, 0.35f, 0.1f, 0.105f};
    setupcolumns(*this, titles, widths, 5);
}

void KvZMSearchTableTab1::ColumnHint(int32_t column, char* text) {
    text[0] = 0;
    if (column >= 0 && column <= 2)
        KvTable::ColumnHint(column, text);
    else if (column == 3)
        std::strcpy(text, "Group number and color\nwhen the search is finished.");
    else if (column == 4)
        std::strcpy(text, "Distance between this profile\nand the selected one.");
}

int32_t KvZMSearchTableTab1::GetSelectedRow() { return KvTable::GetSelectedRow(); }

void KvZMSearchTableTab1::SortByColumn(int32_t column, bool) {
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    // With only the gene of reference present there is nothing to order.
    if (n <= 1) return;
    Display3* source = simsourceof(owner);
    // Row 0 is the gene of reference and keeps its place.
    std::vector<sortrecord> recs(static_cast<size_t>(n - 1));
    bool keys = true;
    for (int32_t r = 1; r < n; ++r) {
        const entry& e = rows[size_t(r)];
        // Records start at row 1, so row r is stored at r - 1, and the loop that writes back uses
        // the same shift.
        recs[size_t(r - 1)] = {0, e.gene, e.distance, searchgenetext(e.gene, false), searchgenetext(e.gene, true)};
        if (column == 3) keys = keys && sortkey(source, e.gene, &recs[size_t(r - 1)].key);
    }
    if (!sortrecords(recs, column, keys)) return;
    // Gene and distance are written back together, so each distance stays with its gene.
    for (int32_t r = 1; r < n; ++r) rows[size_t(r)] = {recs[size_t(r - 1)].gene, recs[size_t(r - 1)].distance};
}

void KvZMSearchTableTab1::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const bool valid = row >= 0 && size_t(row) < rows.size();
    const int32_t g = valid ? rows[size_t(row)].gene : -1;
    char text[32];
    eachcell(*this, tablerowstyleof(row, selectedrow, rowflags), x0, y0, x1, y1, [&](int32_t c, float x, float w) {
        switch (c) {
        case 0:
            // The gene of reference is marked Org instead of a number, so the similar genes below
            // it count from 1.
            if (row == 0)
                std::snprintf(text, sizeof text, "Org");
            else
                std::snprintf(text, sizeof text, "%2d", row);
            numbertext(x, w, y0, text);
            break;
        case 1:
        case 2:
            grouttext(int32_t(x) + 3, y0, searchgenetext(g, c == 2));
            // A second drawing one pixel to the right makes the gene of reference look bold.
            if (row == 0) grouttext(int32_t(x) + 4, y0, searchgenetext(g, c == 2));
            break;
        case 3: clustercell(simsourceof(owner), g, x, w, y0, y1); break;
        case 4:
            // The distance is read straight from the rows, so unlike the texts it needs this range
            // test.
            if (valid) {
                std::snprintf(text, sizeof text, "%.3f", double(rows[size_t(row)].distance));
                numbertext(x, w, y0, text);
            }
            break;
        default: break;
        }
    });
}

std::string KvZMSearchTableTab1::ResultsText() const {
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    // An empty string tells CopyResults to leave the clipboard alone. It also protects the reading
    // of row 0 below.
    if (n <= 0) return std::string();
    // Taken from the table and not from the control's refgene, which the Internet page can change
    // without a new search. The heading therefore names the gene these rows belong to.
    const int32_t ref = rows[0].gene;
    std::string out = "Research similar to\t\t" + flatcell(searchgenetext(ref, false)) + "\t" + flatcell(searchgenetext(ref, true)) + "\n\n";
    out += "Num\tName\tDescription\tCluster\tDistance\n";
    char distance[64];
    for (int32_t r = 0; r < n; ++r) {
        const entry& e = rows[size_t(r)];
        std::snprintf(distance, sizeof distance, "%.3f", double(e.distance));
        // Numbers count from 1 with the gene of reference included.
        out += std::to_string(r + 1) + "\t" + flatcell(searchgenetext(e.gene, false)) + "\t" + flatcell(searchgenetext(e.gene, true)) +
               "\t" + clustertext(simsourceof(owner), e.gene) + "\t" + distance + "\n";
    }
    return out;
}

void KvZMSearchTableTab1::CopyResults() const {
    const std::string text = ResultsText();
    if (!text.empty()) hostcb.txt2clipboard(text.c_str());
}

void KvZMSearchTableTab1::ViewProfiles() const {
    const int32_t n = std::min(rowcount, int32_t(rows.size()));
    if (n <= 0) return;
    std::vector<uint32_t> genes;
    // The gene of reference goes in first, followed by the others in the order now shown in the
    // table.
    for (int32_t r = 0; r < n; ++r) genes.push_back(uint32_t(rows[size_t(r)].gene));
    char caption[400];
    std::snprintf(caption, sizeof caption, "Gene similar to %s.", searchgenetext(rows[0].gene, false));
    // This size holds only when there are no preferences to read one from.
    int32_t w = 600, h = 400;
    if (const ZMPreferences* prefs = currentpreferences()) {
        w = prefs->profinspx;
        h = prefs->profinspy;
    }
    // The inspector, the gene list and the caption are all local and are released when this method
    // ends, after Show has returned.
    auto inspector = std::make_unique<CurvesInspector>("View similar profiles", w, h, genes.data(), n, caption);
    inspector->selectedgene = 0;
    inspector->Show();
}
