/*
 * Keeps up to six gene groupings in the fixed array `schemes` and runs the pop-up strip that shows
 * and edits them. `curnbrofschemes` and `curselscheme` are the shared state: adding, deleting and
 * selecting change them and then resize the group table, while hints, painting and hit tests read
 * them. Slots from `curnbrofschemes` upward are unused, and a selection of -1 means no scheme. Hit
 * tests and painting take the window's measures afresh from `Geometry`, so a moved split counts at
 * the next event. The group table reads and renames groups through its pointer back to the owning
 * object.
 */
#include "engine/stats/color_scheme.h"

#include "engine/graphics/table_cells.h"

#include <algorithm>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/result_window_parts.h"

namespace {

int32_t answerplainlist() { return 1; }
colschemetoclip_fn colschemetoclipfn = answerplainlist;

// Colours of the strip.
constexpr uint32_t tabface = 0xC9BDB1;
constexpr uint32_t darkline = 0x555555;
constexpr uint32_t arrowgreen = 0x7F00;
constexpr uint32_t bodyframe = 0xB0B0B0;
constexpr uint32_t shadowgrey = 0xA0A0A0;

// Open strip: width, height of header row plus body, buttons.
constexpr int32_t stripwidth = 210;
constexpr int32_t headerrow = 20;
// Equals the table's offset of 44 plus its height of 156 in `placetable`; change them together.
constexpr int32_t bodybottom = 200;     // H + 200: bottom of the table
constexpr int32_t selectorbottom = 216; // H + 216: bottom of the selector boxes
constexpr int32_t buttontop = 24;       // buttons H + 24 .. H + 40
constexpr int32_t buttonheight = 16;

struct buttonplace {
    int32_t right;  // offset from W (right edge = W - right)
    int32_t width;
    const char* text;
};
// A button spans W - right - width to W - right. With W = 1000, "Open" covers 795 to 835 and
// "Copy" 840 to 880. `MouseHint` repeats these ranges as plain numbers, so a moved button needs
// both places changed.
constexpr buttonplace openbutton{165, 40, "Open"};
constexpr buttonplace pastebutton{75, 40, "Paste"};
constexpr buttonplace copybutton{120, 40, "Copy"};
constexpr buttonplace deletebutton{5, 60, "Delete"};

// Both bounds are excluded, so a point exactly on the border between two areas, such as y = H +
// 20, belongs to neither.
bool inside(int32_t v, int32_t lo, int32_t hi) { return lo < v && v < hi; }

}  // namespace

// Null puts the built-in answer back, so the pointer can be called without a check.
void setcolschemetoclip(colschemetoclip_fn f) { colschemetoclipfn = f ? f : answerplainlist; }

int32_t askcolschemetoclip() { return colschemetoclipfn(); }

uint32_t schemegroupcolour(int32_t g) {
    static const uint32_t colours[12] = {0x0080FF, 0xC04080, 0x007F00, 0xB0B000, 0x0000C0, 0xA00000,
                                         0x00A0A0, 0x800080, 0x00D000, 0x12F590, 0xF08045, 0xAD0051};
    // Negative groups take the first colour and the list repeats after twelve: group 13 gets entry
    // 1.
    return colours[static_cast<uint32_t>(g < 0 ? 0 : g) % 12];
}

// Comparator in the form qsort expects. It compares instead of subtracting, which could overflow,
// and pairs of the same group count as equal, so their relative order is not fixed.
int comparegroup(const void* a, const void* b) {
    const auto* x = static_cast<const genegrouppair*>(a);
    const auto* y = static_cast<const genegrouppair*>(b);
    if (x->group != y->group) return x->group < y->group ? -1 : 1;
    return 0;
}

// ---- group table -----------------------------------------------------------------

KvZMColorTable::KvZMColorTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height,
                               ColorScheme* owner)
    : KvTable(columns, x, y, width, height), scheme(owner) {
    static const char* const titles[3] = {"Color", "Size", "Cluster"};
    static const float widths[3] = {0.2f, 0.2f, 0.6f};
    // The second bound keeps a table with more than three columns from reading past the two
    // arrays. The widths are fractions of the row and add up to 1.
    for (int32_t c = 0; c < columns && c < 3; ++c) {
        SetColumnTitle(c, titles[c]);
        columnwidths[static_cast<size_t>(c)] = widths[c];
    }
    selectionmode = 0;
    SetVeilWhenEmpty(true);
}

// Renames the group in place in the current scheme. The result is 1 for a click on a group's row
// even when the user cancels or leaves the name empty, in which case the old name stays; 0 means
// no group was hit.
int32_t KvZMColorTable::DoubleClick(int32_t, int32_t y) {
    if (!scheme || scheme->curselscheme < 0) return 0;
    colorschemetype& s = scheme->schemes[static_cast<size_t>(scheme->curselscheme)];
    const int32_t row = RowAt(y);
    if (row < 0 || row > s.highest || static_cast<size_t>(row) >= s.names.size()) return 0;
    char answer[256];
    // The old name is the preset of the dialog, cut to 255 characters if it is longer.
    std::snprintf(answer, sizeof answer, "%s", s.names[static_cast<size_t>(row)].c_str());
    if (hostcb.gettext("Choose color group name", answer) && answer[0]) {
        s.names[static_cast<size_t>(row)] = answer;
        projectmodified = 1;
    }
    return 1;
}

void KvZMColorTable::DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (!scheme || scheme->curselscheme < 0) return;
    const colorschemetype& s = scheme->schemes[static_cast<size_t>(scheme->curselscheme)];
    const tablerowstyle style = tablerowstyleof(row, selectedrow, rowflags);
    const float span = static_cast<float>(x1 - x0 - 1);
    float pos = static_cast<float>(x0);
    char text[32];
    for (int32_t c = 0; c < columncount; ++c) {
        const float w = span * columnwidths[static_cast<size_t>(c)];
        // The position is summed as a float and truncated only here, so rounding errors do not add
        // up and each cell starts where the last one ended. For x0 = 390 and x1 = 600 the span is
        // 209, which puts the first edges at 390, 431 and 473.
        const int32_t x = static_cast<int32_t>(pos), xe = static_cast<int32_t>(pos + w);
        tablecellbackground(style, x, y0, xe, y1);
        grsetcolor(style.text);
        if (c == 0) {
            // The palette index wraps, so row 16 has the same colour as row 0; the number printed
            // on the cell tells them apart.
            tablecolourcell(grpalette[row % 16], x, y0, xe, y1);
            std::snprintf(text, sizeof text, "%3d", row + 1);
            grhalotext(x + std::max(0, (xe - x - 21) >> 1), y0 + 3, text, true);
        } else if (c == 1 && row >= 0 && static_cast<size_t>(row) < s.sizes.size()) {
            std::snprintf(text, sizeof text, "%d", s.sizes[static_cast<size_t>(row)]);
            grouttext(x + 3, y0, text);
        } else if (c == 2 && row >= 0 && row <= s.highest && static_cast<size_t>(row) < s.names.size()) {
            // Drawn twice, one pixel apart: the group's name stands out.
            grouttext(x + 4, y0, s.names[static_cast<size_t>(row)].c_str());
            grouttext(x + 3, y0, s.names[static_cast<size_t>(row)].c_str());
        }
        pos += w;
    }
}

// ---- the scheme object -------------------------------------------------------------

ColorScheme::ColorScheme(chipinstance* i, population* p)
    : inst(i), pop(p), objcount(i ? i->nbrobj : 0) {
    table = std::make_unique<KvZMColorTable>(3, 394, 100, 202, 156, this);
    table->SetBounds(390, 102, 210, 156);
    table->SetRowCount(0);
}

ColorScheme::~ColorScheme() = default;

ColorScheme::geometry ColorScheme::Geometry() const {
    return {resultlayout.drawwidth, resultheaderheight(), resultlayout.splitx, resultlayout.splity, chipview.mode2d};
}

// Checks the whole input before anything is changed, builds the scheme in a local object and moves
// it into the next slot at the end. Because every group from 0 to the highest gets a size and a
// name, other methods can index both by group number without a further check.
bool ColorScheme::AddScheme(const int32_t* groups, const char* name, const std::vector<std::string>* groupnames,
                            bool binary) {
    if (curnbrofschemes >= kv_maxschemes || (!groups && objcount > 0)) return false;
    // The upper limit also bounds the two per-group arrays below, whose length follows the highest
    // number and not the number of genes.
    for (uint32_t g = 0; g < objcount; ++g)
        if (groups[g] < -1 || groups[g] >= kv_maxschemegroups) return false;

    colorschemetype s;
    s.groups.assign(groups, groups + objcount);
    int32_t highest = 0;
    bool unassigned = false;
    for (int32_t v : s.groups) {
        highest = std::max(highest, v);
        unassigned = unassigned || v == -1;
    }
    // Ungrouped genes are moved behind the highest real group. {0, -1, 1, -1} becomes {0, 2, 1, 2}
    // with sizes 1, 1 and 2. If all genes are ungrouped, the highest number goes from 0 to 1, so
    // group 0 exists but is empty.
    if (unassigned) {
        // Genes without a group form an extra last group.
        ++highest;
        for (int32_t& v : s.groups)
            if (v == -1) v = highest;
    }
    s.highest = highest;
    s.sizes.assign(static_cast<size_t>(highest) + 1, 0);
    for (int32_t v : s.groups) ++s.sizes[static_cast<size_t>(v)];
    s.name = name ? name : "";
    if (s.name.size() > kv_schemenamemax) s.name.resize(kv_schemenamemax);
    s.binary = binary ? 1 : 0;
    s.names.resize(static_cast<size_t>(highest) + 1);
    for (int32_t g = 0; g <= highest; ++g) {
        std::string& n = s.names[static_cast<size_t>(g)];
        if (groupnames) {
            // A list shorter than the number of groups is allowed; this is how the extra last
            // group becomes "Unclassified" when the caller names only the real ones.
            const bool given = static_cast<size_t>(g) < groupnames->size() && !(*groupnames)[static_cast<size_t>(g)].empty();
            n = given ? (*groupnames)[static_cast<size_t>(g)] : "Unclassified";
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "Cluster %u", static_cast<uint32_t>(g) + 1);
            n = text;
        }
    }

    schemes[static_cast<size_t>(curnbrofschemes)] = std::move(s);
    curselscheme = curnbrofschemes;
    ++curnbrofschemes;
    updatetable();
    // Both branches mark the project as modified; only `schemechanged` also refreshes the
    // closest-clusters window.
    if (redrawonadd) schemechanged(resultwindow.displayedindividual());
    else projectmodified = 1;
    return true;
}

void ColorScheme::DeleteCurrent() {
    if (curselscheme < 0 || curselscheme >= curnbrofschemes) return;
    // Closes the gap so that the used slots stay contiguous. The selected index does not move, so
    // it now means the following scheme; only when the last slot was deleted does it step back,
    // from 2 to 1 or, for a sole scheme, from 0 to -1.
    for (int32_t s = curselscheme; s + 1 < curnbrofschemes; ++s)
        schemes[static_cast<size_t>(s)] = std::move(schemes[static_cast<size_t>(s) + 1]);
    // The last slot is a leftover of the move, or the deleted scheme itself, and is reset to
    // release its contents.
    schemes[static_cast<size_t>(curnbrofschemes) - 1] = colorschemetype{};
    --curnbrofschemes;
    if (curselscheme >= curnbrofschemes) curselscheme = curnbrofschemes - 1;
    updatetable();
    projectmodified = 1;
}

bool ColorScheme::Select(int32_t s) {
    if (s < -1 || s >= curnbrofschemes) return false;
    curselscheme = s;
    updatetable();
    return true;
}

// Must run after each change of the count or the selection, since the table would otherwise keep
// the row count of the former scheme. Groups without genes get a row too.
void ColorScheme::updatetable() {
    if (!table) return;
    const bool current = curselscheme >= 0 && curselscheme < curnbrofschemes;
    table->SetRowCount(current ? schemes[static_cast<size_t>(curselscheme)].highest + 1 : 0);
}

void ColorScheme::schemechanged(individual* best) {
    projectmodified = 1;
    resultview.closestrefresh = 1;
    // The flags above are set even without an individual; only the immediate refresh needs one.
    if (!best) return;
    resultwindow.refreshclosestclusters(best);
    grselectdevice(0);
}

bool ColorScheme::IsActive() const { return enabled && curnbrofschemes > 0 && curselscheme >= 0; }

bool ColorScheme::IsBinary() const {
    return curselscheme >= 0 && curselscheme < curnbrofschemes && schemes[static_cast<size_t>(curselscheme)].binary;
}

// The pointer refers to the scheme's own vector, so it must not be kept across a deletion, which
// moves or frees the arrays.
const int32_t* ColorScheme::GroupArray(int32_t i) const {
    if (i < 0 || i >= curnbrofschemes) return nullptr;
    return schemes[static_cast<size_t>(i)].groups.data();
}

const int32_t* ColorScheme::CurrentGroupArray() const { return GroupArray(curselscheme); }

std::string ColorScheme::HintText(uint32_t gene) const {
    if (!IsActive() || curselscheme >= curnbrofschemes) return {};
    const colorschemetype& s = schemes[static_cast<size_t>(curselscheme)];
    if (gene >= s.groups.size()) return {};
    return "\n Coloring scheme : " + s.name + "\n Cluster name : " +
           s.names[static_cast<size_t>(s.groups[gene])];
}

std::string ColorScheme::DisplayName(bool shortname) const {
    if (curselscheme < 0 || curselscheme >= curnbrofschemes) return "No color scheme selected";
    const std::string& n = schemes[static_cast<size_t>(curselscheme)].name;
    if (!shortname) return n;
    const size_t slash = n.rfind('/');
    // "lists/kinases" is shortened to "kinases"; a name without a slash is returned whole.
    return slash == std::string::npos ? n : n.substr(slash + 1);
}

// ---- the strip -------------------------------------------------------------------

void ColorScheme::relayout() {
    resultwindow.placegenelist();
}

// Called before events and painting use the table, because its place follows the window's width
// and header height, which may have changed since the last call.
void ColorScheme::placetable() {
    if (!table) return;
    const geometry g = Geometry();
    table->SetBounds(g.W - stripwidth, g.H + 44, stripwidth, 156);
}

// The strip fits when its left edge lies at least 10 pixels right of the split S, or when M is not
// 0. If it does not fit, S moves to W - 220, which meets that condition exactly. Closing leaves
// the splits where they are and so reports no change.
bool ColorScheme::SetStripEnabled(bool on) {
    if (!on) {
        stripenabled = 0;
        return false;
    }
    stripenabled = 1;
    const geometry g = Geometry();
    const bool fits = g.W - stripwidth >= g.S + 10 || g.M != 0;
    bool changed = false;
    // With W = 1000, H = 40, S = 900 and T = 200, the strip's edge 790 is below 910 and T is below
    // 280, so S becomes 780 and T becomes 280. If only one of the two is short, a later branch
    // moves that one alone.
    if (!fits && g.T < g.H + 180 + 60) {
        resultlayout.splitx = static_cast<int16_t>(g.W - 220);
        resultlayout.splity = static_cast<int16_t>(g.H + 240);
        changed = true;
    } else if (fits) {
        if (g.T < g.H + 240 && g.M == 0) {
            resultlayout.splity = static_cast<int16_t>(g.H + 240);
            changed = true;
        }
    } else {
        resultlayout.splitx = static_cast<int16_t>(g.W - 220);
        changed = true;
    }
    if (changed) relayout();
    placetable();
    return changed;
}

int32_t ColorScheme::HitArea(int32_t x, int32_t y) const {
    const geometry g = Geometry();
    const bool current = curselscheme >= 0;
    if (!stripenabled) {
        if (!inside(y, g.H, g.H + headerrow)) return 0;
        // The small tab is tested first because the wider one contains it.
        if (inside(x, g.W - 20, g.W)) return 1;
        if (current && inside(x, g.W - 170, g.W)) return 2;
        return 0;
    }
    if (!inside(x, g.W - stripwidth, g.W)) return 0;
    if (inside(y, g.H, g.H + headerrow)) return current ? 5 : 3;
    if (inside(y, g.H + headerrow, g.H + bodybottom)) return current ? 6 : 4;
    return 0;
}

// Areas are tried in a fixed order: the closed tab, the header row, the buttons, the table, the
// selector boxes. The first that accepts the click ends the search.
int32_t ColorScheme::MouseDown(int32_t x, int32_t y, individual* best) {
    dragging = 0;
    const geometry g = Geometry();
    const bool current = curselscheme >= 0 && curselscheme < curnbrofschemes;
    if (!stripenabled) {
        int32_t d = current ? 170 : 20;
        // Keeps the tab's left edge at S + 5 or further right: with W = 1000 and S = 900 it is 95
        // wide instead of 170. `Draw` computes the same width, and the two must agree for the
        // clickable area to match the painted one.
        if (current && g.M == 0 && g.W - g.S - 5 < d) d = g.W - g.S - 5;
        if (inside(x, g.W - d, g.W) && inside(y, g.H, g.H + headerrow)) return SetStripEnabled(true) ? 2 : 1;
        return 0;
    }
    if (inside(x, g.W - stripwidth, g.W) && inside(y, g.H, g.H + headerrow)) {
        SetStripEnabled(false);
        return 1;
    }
    placetable();
    auto pressed = [&](const buttonplace& b) {
        // The rectangle is tested first, so `grbuttonpress` runs only for a click on that button.
        // Its position must match the one `Draw` paints at.
        return inside(x, g.W - b.right - b.width, g.W - b.right) && inside(y, g.H + buttontop, g.H + buttontop + buttonheight) &&
               grbuttonpress(g.W - b.right, g.H + buttontop + 5, b.width, x, y, b.text, buttonheight, 0);
    };
    if (current && pressed(copybutton)) {
        CopyToClipboard(curselscheme);
        return 1;
    }
    if (curnbrofschemes < kv_maxschemes && pressed(pastebutton)) {
        PasteFromClipboard();
        return 1;
    }
    if (curnbrofschemes < kv_maxschemes && pressed(openbutton)) {
        OpenSchemeFiles();
        return 1;
    }
    // Unlike the other buttons, this one takes the click even when no scheme is selected, and then
    // does nothing.
    if (pressed(deletebutton)) {
        if (current) {
            DeleteCurrent();
            Draw();
            hostcb.repaint();
        }
        return 1;
    }
    int32_t row = -1;
    if (table && table->MouseDown(x, y, &row) != kvtablemissed) return 1;
    if (inside(y, g.H + bodybottom, g.H + selectorbottom)) {
        for (int32_t i = 0; i <= curnbrofschemes; ++i) {
            // Box 0 stands for no scheme and box i for scheme i - 1, hence the `<=` in the loop.
            // Boxes are 16 wide and 30 apart; with six schemes the last one ends at W - 9, still
            // inside the strip.
            const int32_t left = g.W - 205 + 30 * i;
            if (x >= left && x < left + 16) {
                Select(i - 1);
                schemechanged(best);
                return 1;
            }
        }
    }
    // A click on an unused spot of the open strip still counts as handled.
    return inside(x, g.W - stripwidth, g.W) && y > g.H && y < g.H + selectorbottom ? 1 : 0;
}

int32_t ColorScheme::MouseOk4Drag(int32_t x, int32_t y) {
    const geometry g = Geometry();
    if (!stripenabled || !inside(x, g.W - stripwidth, g.W) || !inside(y, g.H, g.H + selectorbottom)) return 1;
    placetable();
    if (table && table->MouseOk4Drag(x, y)) {
        // Set only when the table accepts the point. `MouseDrag` reports this flag until
        // `MouseDrop` or the next `MouseDown` clears it.
        dragging = 1;
        return 0;
    }
    return 2;
}

bool ColorScheme::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (table) table->MouseDrag(x0, y0, x, y);
    return dragging != 0;
}

void ColorScheme::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    if (table) table->MouseDrop(x0, y0, x, y);
    dragging = 0;
}

int32_t ColorScheme::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    if (!stripenabled || !table) return 0;
    // The hit test below works on the table's bounds, so they have to be current first.
    placetable();
    if (!table->HitTest(x, y)) return 0;
    table->MouseWheel(delta);
    return 1;
}

void ColorScheme::MouseHint(int32_t x, int32_t y, std::string& text) {
    text.clear();
    const geometry g = Geometry();
    if (g.M >= 3 || !inside(x, g.W - stripwidth, g.W)) return;
    // This spot is tested before the strip's state, so the hint appears whether the strip is open
    // or closed. Its y range is in fixed window pixels and does not follow H.
    if (inside(x, g.W - 12 - g.H, g.W - 10) && y >= 40 && y < 55) {
        text = "Activate/deactivate\ncolor scheme";
        return;
    }
    const bool ontab = inside(x, g.W - 20, g.W) && inside(y, g.H, g.H + headerrow);
    if (!stripenabled) {
        if (ontab) text = "Show color scheme pop up";
        return;
    }
    if (ontab) {
        text = "Hide color scheme pop up";
        return;
    }
    if (inside(y, g.H + buttontop, g.H + buttontop + buttonheight)) {
        if (inside(x, g.W - 205, g.W - 165))
            text = "Open a coloring scheme\n*.zmc extension";
        else if (inside(x, g.W - 115, g.W - 75))
            text = "Create a coloring scheme\nfrom a gene list in clipboard";
        else if (inside(x, g.W - 160, g.W - 120))
            text = "Copy coloring scheme into clipboard";
        else if (inside(x, g.W - 65, g.W - 5))
            text = "Remove currently selected\ncoloring scheme";
        // Between two buttons the text is still empty and the search goes on.
        if (!text.empty()) return;
    }
    if (inside(y, g.H + bodybottom, g.H + selectorbottom)) {
        for (int32_t i = 0; i <= curnbrofschemes; ++i) {
            const int32_t left = g.W - 205 + 30 * i;
            if (x >= left && x < left + 16) {
                text = i == 0 ? "Use no coloring scheme"
                              : "Select this coloring scheme\n" + schemes[static_cast<size_t>(i) - 1].name;
                return;
            }
        }
    }
    if (table) {
        placetable();
        // Starts empty, so if no header hint is written the general hint on the scheme below takes
        // over.
        char hint[KvTable::titlesize + 16] = "";
        table->HeaderHint(x, y, hint);
        text = hint;
    }
    if (text.empty() && curselscheme >= 0 && curselscheme < curnbrofschemes)
        text = schemes[static_cast<size_t>(curselscheme)].name + ".\nDouble click on a group name to edit it";
}

// Paints back to front, each step covering part of the one before, so the order of the calls
// matters. The closed tab is drawn alone and returns early.
void ColorScheme::Draw() {
    if (!enabled) return;
    const geometry g = Geometry();
    const bool current = curselscheme >= 0 && curselscheme < curnbrofschemes;
    const std::string shortname = DisplayName(true);
    if (!stripenabled) {
        int32_t d = current ? 170 : 20;
        if (current && g.M == 0 && g.W - g.S - 5 < d) d = g.W - g.S - 5;
        grsetcolor(darkline);
        grsetfill(grfillsolid, tabface);
        grrectangle(g.W - d, g.H, g.W, g.H + headerrow);
        grbevel(g.W - d, g.H, g.W, g.H + headerrow);
        // Without a scheme the tab is only 20 pixels wide and has no room for text.
        if (current) grhalotext(g.W - d + 4, g.H + 6, shortname.c_str(), true);
        grfantrianglev(g.W - 10, g.H + 14, g.W - 10, g.H + 7, 9, arrowgreen);
        return;
    }
    // Shadow, body, header row.
    grsetcolor(shadowgrey);
    grsetfill(grfillsolid, shadowgrey);
    // The body painted next covers all but the lowest 3 pixels of this rectangle.
    grrectangle(g.W - stripwidth + 3, g.H + 3, g.W, g.H + bodybottom + 3);
    grsetcolor(bodyframe);
    grsetfill(grfillsolid, 0xFFFFFF);
    grrectangle(g.W - stripwidth, g.H, g.W, g.H + bodybottom);
    grsetcolor(darkline);
    grsetfill(grfillsolid, tabface);
    grrectangle(g.W - stripwidth, g.H, g.W, g.H + headerrow);
    grgradientbar(g.W - stripwidth + 1, g.H + 1, g.W - 1, g.H + headerrow - 1, true);
    grbevel(g.W - stripwidth, g.H, g.W, g.H + headerrow);
    grhalotext(g.W - stripwidth + 4, g.H + 6, shortname.c_str(), true);
    // The two y values run in the opposite direction to those of the closed tab, which turns the
    // arrow over.
    grfantrianglev(g.W - 10, g.H + 6, g.W - 10, g.H + 13, 9, arrowgreen);
    // Buttons on their panel.
    grgradientpanel(g.W - stripwidth, g.H + headerrow, g.W, g.H + 44);
    // Open and Paste are greyed when no slot is free, the same condition under which `MouseDown`
    // ignores them.
    const bool full = curnbrofschemes >= kv_maxschemes;
    const int32_t by = g.H + buttontop + 5;
    grbuttonface(g.W - openbutton.right, by, openbutton.width, openbutton.text, full ? grbuttondisabled : grbuttonnormal,
                 buttonheight, 0, 0);
    grbuttonface(g.W - pastebutton.right, by, pastebutton.width, pastebutton.text,
                 full ? grbuttondisabled : grbuttonnormal, buttonheight, 0, 0);
    grbuttonface(g.W - copybutton.right, by, copybutton.width, copybutton.text,
                 current ? grbuttonnormal : grbuttondisabled, buttonheight, 0, 0);
    grbuttonface(g.W - deletebutton.right, by, deletebutton.width, deletebutton.text,
                 current ? grbuttonnormal : grbuttondisabled, buttonheight, 0, 0);
    // Group table.
    if (table) {
        placetable();
        table->Draw();
    }
    // Selector boxes: "N" for no scheme, then one per scheme.
    for (int32_t i = 0; i <= curnbrofschemes; ++i) {
        const int32_t left = g.W - 205 + 30 * i;
        const bool chosen = i - 1 == curselscheme;
        const uint32_t face = chosen ? 0xB0B0B0 : 0x606060;
        grsetcolor(darkline);
        grsetfill(grfillsolid, face);
        grrectangle(left, g.H + bodybottom, left + 16, g.H + selectorbottom);
        char label[4];
        // For box 0 the format has no placeholder and the extra argument is ignored, which the C
        // standard permits.
        std::snprintf(label, sizeof label, i == 0 ? "N" : "%d", i);
        if (chosen) {
            grhalotext(left + 4, g.H + bodybottom + 4, label, true);
        } else {
            grsetcolor(0xFFFFFF);
            grouttext(left + 4, g.H + bodybottom + 1, label);
        }
    }
    grsetcolor(darkline);
    // Drawn last so that the line stays visible over the top edges of the boxes, which start at
    // the same height.
    grline(g.W - stripwidth, g.H + bodybottom, g.W, g.H + bodybottom);
}
