// The search tab of window 8 (`KvZMTabControlSearch`): its construction and
// binding, the text, clipboard-list and similarity searches, and the
// selection of a found gene.  Its pages and events: search_tab_pages.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/app/gene_texts.h"
#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/search_tables.h"
#include "engine/clusterview/view_selection.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/annotation_db.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/edit_field.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/profile_distance.h"
#include "engine/graphics/dialog_toolkit.h"

namespace {

// ASCII letters A to Z folded to lower case; other bytes unchanged.
std::string fold(const char* text) {
    // A null text folds to an empty string.
    std::string s(text ? text : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

}  // namespace

// The gene texts a search compares, folded once per search when the case
// is ignored.  A search of many items (a clipboard list) under "Is
// exactly" or "Begins with" also orders the gene numbers by text, so that
// each item finds its genes by binary search instead of a scan; the hits
// are the scan's, in gene order.
struct searchtexts {
    // Both vectors are indexed by gene number.
    std::vector<std::string> names, descriptions;
    bool folded = false;
    // Set even when one of the orders was left empty, so the name and description boxes must not
    // change between indextexts and the searches that use it.
    bool indexed = false;
    std::vector<uint32_t> namesorted, descriptionsorted;  // empty when the box is off
};

namespace {

searchtexts maketexts(uint32_t genes, bool foldcase) {
    searchtexts t;
    t.folded = foldcase;
    t.names.resize(genes);
    t.descriptions.resize(genes);
    for (uint32_t g = 0; g < genes; ++g) {
        const objdatatype* rec = generecord(g);
        // A missing record, name or description becomes an empty text instead of being left out,
        // so positions keep matching gene numbers.
        const char* n = rec && rec->name ? rec->name : "";
        const char* d = rec && rec->description ? rec->description : "";
        t.names[g] = foldcase ? fold(n) : std::string(n);
        t.descriptions[g] = foldcase ? fold(d) : std::string(d);
    }
    return t;
}

void indextexts(searchtexts& t, bool names, bool descriptions) {
    auto index = [](const std::vector<std::string>& texts, std::vector<uint32_t>& sorted) {
        sorted.resize(texts.size());
        for (uint32_t g = 0; g < texts.size(); ++g) sorted[g] = g;
        // Equal texts are ordered by gene number, which makes the order complete and the result
        // repeatable.
        std::sort(sorted.begin(), sorted.end(),
                  [&](uint32_t a, uint32_t b) { return texts[a] != texts[b] ? texts[a] < texts[b] : a < b; });
    };
    if (names) index(t.names, t.namesorted);
    if (descriptions) index(t.descriptions, t.descriptionsorted);
    t.indexed = true;
}

// The genes whose text equals p (exact) or begins with it, from the
// ordered gene numbers.
void indexhits(const std::vector<std::string>& texts, const std::vector<uint32_t>& sorted, const std::string& p,
               bool exact, std::vector<uint32_t>& out) {
    // Finds the first text not less than p. All texts beginning with p follow it as one run: for
    // "ab" among "a", "ab", "abc" and "b", the run is "ab", "abc".
    auto it = std::lower_bound(sorted.begin(), sorted.end(), p,
                               [&](uint32_t g, const std::string& key) { return texts[g] < key; });
    for (; it != sorted.end() && texts[*it].compare(0, p.size(), p) == 0; ++it) {
        // Texts equal to p sort before longer ones that begin with it, so the first longer text
        // ends the exact hits.
        if (exact && texts[*it].size() != p.size()) break;
        out.push_back(*it);
    }
}

}  // namespace

KvZMTabControlSearch::KvZMTabControlSearch(uint8_t window, int32_t pagecount, int32_t x, int32_t y, int32_t w,
                                           int32_t h)
    : KvTabControl(window, pagecount, x, y, w, h), width(w), height(h) {
    SetTabName(0, "      Find");
    if (pagecount > 2) {
        SetTabName(1, "Internet");
        SetTabName(2, "Similarity");
    }
    searchfield = std::make_unique<KvEditFieldJust>(80, 30, w - 88, 20, "Type a search string");
    namebox = std::make_unique<KvCheckBox>(325, 54, 16, 16, true, "Check this to search in name", "In Name");
    descbox = std::make_unique<KvCheckBox>(395, 54, 16, 16, true, "Check this to search in description",
                                           "In Description");
    casebox = std::make_unique<KvCheckBox>(495, 54, 16, 16, false, "Activate or desactivate case", "Case sensitive");
    wwwbutton = newbutton(5, 99, 80, "Launch internet search", "Search WWW");
    wwwbutton->style = 2;
    addbutton = newbutton(95, 99, 50, "Add an Internet query", "Add");
    delbutton = newbutton(155, 99, 50, "Delete an Internet query", "Del");
    // Tab 2, the similarity search, drops out in class marker mode. The count is cut only after
    // all the names are set.
    if (classmarkermode.load() && tabcount > 2) tabcount = 2;
}

KvZMTabControlSearch::~KvZMTabControlSearch() {
    // Both are plain pointers to pages obtained from clustertabscm; they are cleared, not deleted.
    findsource = nullptr;
    simsource = nullptr;
}

void KvZMTabControlSearch::Bind(chipinstance* i, population* p) {
    inst = i;
    pop = p;
    // Without an instance the tables are built for 0 genes, and the searches then find nothing.
    const int32_t genes = i ? int32_t(i->nbrobj) : 0;
    // Built for one row per gene and then set to show none. The searches treat the size of rows as
    // the capacity and set the row count to the part they filled.
    findtable = std::make_unique<KvZMSearchTableTab0>(4, 0, 100, width, height - 100, genes, this);
    findtable->SetRowCount(0);
    simtable = std::make_unique<KvZMSearchTableTab1>(5, 0, 100, width, height - 100, genes, this);
    simtable->SetRowCount(0);
    querytable = std::make_unique<KvZMSearchTableWWW>(3, 0, 124, width, height - 124);
    querytable->SetSortable(false);
    querytable->SetRowCount(0);
    if (KvAnnotDB* db = chipprepared.annotdb.get()) {
        // The table holds a plain pointer to the database in chipprepared, so Bind must run again
        // if that database is replaced.
        querytable->db = db;
        querytable->SetRowCount(db->QueryCount());
        if (db->QueryCount() > 0) querytable->SelectRow(0);
    }
    // Lowers the number of similar genes to what exists: 100 becomes 50 when 50 genes are bound.
    // Binding a larger set later does not raise it again.
    simcount = std::min(simcount, genes);
}

bool KvZMTabControlSearch::MatchesRule(const char* pattern, const char* text, int32_t rule) {
    const size_t p = std::strlen(pattern), t = std::strlen(text);
    // Rule 0 is begins with, 1 contains and 2 is exactly; any other value matches nothing. An
    // empty pattern matches every text under rules 0 and 1, but only empty texts under rule 2. The
    // length tests come first so that memcmp stays within the text.
    switch (rule) {
    case 0: return t >= p && std::memcmp(text, pattern, p) == 0;
    case 1: return std::strstr(text, pattern) != nullptr;
    case 2: return p == t && std::memcmp(text, pattern, p) == 0;
    default: return false;
    }
}

bool KvZMTabControlSearch::SearchText(const char* pattern, uint8_t* marks) {
    // No order is built here, since one scan for a single pattern costs less than a sort. The
    // texts are gathered anew on each call, so a change of the case box takes effect at the next
    // search.
    const searchtexts texts = maketexts(inst ? inst->nbrobj : 0, !casebox->checked);
    searchwith(texts, pattern, marks);
    return true;
}

void KvZMTabControlSearch::searchwith(const searchtexts& texts, const char* pattern, uint8_t* marks) {
    if (!findtable) return;
    // The pattern is folded exactly when the texts were; otherwise an upper-case letter in it
    // could not match.
    const std::string p = texts.folded ? fold(pattern) : std::string(pattern ? pattern : "");
    // With marks, hits are appended to the rows of earlier calls, and a gene already marked is not
    // listed twice. Without marks the table is filled again from row 0.
    int32_t count = marks ? findtable->rowcount : 0;
    const uint32_t genes = uint32_t(std::min(texts.names.size(), findtable->rows.size()));
    auto take = [&](uint32_t g) {
        if (marks && marks[g]) return;
        if (marks) marks[g] = 1;
        // A hit beyond the table's capacity is dropped.
        if (size_t(count) < findtable->rows.size()) findtable->rows[size_t(count++)] = int32_t(g);
    };
    // A text containing the pattern in its middle can sort anywhere, so rule 1 has to scan even
    // when an order exists.
    if (texts.indexed && (rule == 0 || rule == 2)) {
        std::vector<uint32_t> hits;
        if (namebox->checked) indexhits(texts.names, texts.namesorted, p, rule == 2, hits);
        if (descbox->checked) indexhits(texts.descriptions, texts.descriptionsorted, p, rule == 2, hits);
        // The hits arrive in text order, and a gene can match by both name and description. Name
        // hits 7, 2 and description hit 2 become 2, 7, as the scan would give.
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        for (uint32_t g : hits)
            if (g < genes) take(g);
    } else {
        for (uint32_t g = 0; g < genes; ++g) {
            if (marks && marks[g]) continue;
            if ((namebox->checked && MatchesRule(p.c_str(), texts.names[g].c_str(), rule)) ||
                (descbox->checked && MatchesRule(p.c_str(), texts.descriptions[g].c_str(), rule)))
                take(g);
        }
    }
    findtable->SetRowCount(count);
}

bool KvZMTabControlSearch::SearchFromClipboard() {
    // One byte more than the host is told about, so the terminator written below always has room
    // and strlen stops inside the buffer.
    std::vector<char> buffer(clipboardsize + 1, 0);
    const int32_t got = hostcb.clipboard2txt(buffer.data(), clipboardsize);
    buffer[clipboardsize] = 0;
    // A text that fills the buffer may have been cut: it is refused rather
    // than searched in part.
    if (got == 0 || std::strlen(buffer.data()) >= size_t(clipboardsize - 1)) {
        showmsg(-1, "Too many or no data in clipboard.");
        return false;
    }
    std::vector<std::string> items;
    const char* c = buffer.data();
    // A run of separators counts as one, so empty cells and blank lines give no item: "A", two
    // tabs, "B" and a line end give A and B. Spaces stay part of an item.
    while (*c) {
        while (*c == '\t' || *c == '\r' || *c == '\n') ++c;
        const char* start = c;
        while (*c && *c != '\t' && *c != '\r' && *c != '\n') ++c;
        if (c > start) items.emplace_back(start, size_t(c - start));
    }
    const int32_t total = int32_t(items.size());
    const uint32_t genes = inst ? inst->nbrobj : 0;
    std::vector<uint8_t> marks(genes, 0);
    // searchwith continues from the current row count when it gets marks, so the count has to
    // start at 0.
    if (findtable) findtable->SetRowCount(0);
    searchtexts texts = maketexts(genes, !casebox->checked);
    if (rule == 0 || rule == 2) indextexts(texts, namebox->checked, descbox->checked);
    // A clipboard holding only separators gives no items: the loop, and with it the division by
    // total, is skipped, and the summary reports 0 items.
    for (int32_t k = 0; k < total; ++k) {
        // The first item and every hundredth after it check for a stop and redraw the progress
        // bar. A stop returns false and leaves the hits found so far in the table.
        if (k % 100 == 0) {
            if (abortflag.load() || fastabortflag.load()) return false;
            Redraw();
            grsetcolor(0x000000);
            grsetfill(grfillsolid, 0xE0E0E0);
            grrectangle(150, 75, 220, 93);
            grbevel(150, 75, 220, 93);
            grsetcolor(0x7F0000);
            grsetfill(grfillsolid, 0xFF0000);
            // The bar's right edge runs from 152 towards 222: at item 200 of 400 it stands at 187.
            grgradientbands(150, 75, 152 + int32_t(70.0 * k / total), 93);
            hostcb.repaint();
        }
        searchwith(texts, items[size_t(k)].c_str(), marks.data());
    }
    char text[128];
    std::snprintf(text, sizeof text, "Clipboard search results [%d items sought]", total);
    searchfield->SetText(text);
    searchfield->SelectAll();
    Redraw();
    hostcb.repaint();
    return true;
}

bool KvZMTabControlSearch::SearchSimilar() {
    // A negative refgene means that no reference gene has been chosen.
    if (refgene < 0 || !simtable) return false;
    const uint32_t genes = uint32_t(std::min<size_t>(inst ? inst->nbrobj : 0, simtable->rows.size()));
    const objdatatype* ref = generecord(uint32_t(refgene));
    std::vector<KvZMSearchTableTab1::entry> entries(genes);
    for (uint32_t g = 0; g < genes; ++g) {
        const objdatatype* rec = generecord(g);
        // This large value sends genes without data behind the measured ones. If the reference
        // itself has no data, every gene keeps it and the list falls back to gene order.
        float d = 1e30f;
        if (rec && rec->data && ref && ref->data) profiledistance(&d, rec->data, ref->data);
        entries[g] = {int32_t(g), d};
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.gene < b.gene;
    });
    // The whole ranking is stored, although only the first simcount rows are shown. It fits
    // because genes was limited to the size of rows.
    std::copy(entries.begin(), entries.end(), simtable->rows.begin());
    simtable->SetRowCount(std::min(simcount, int32_t(genes)));
    return true;
}

void KvZMTabControlSearch::RecordSource(bool similarity) {
    // The page a search came from is recorded only in class marker mode; otherwise the earlier
    // values stay.
    if (!classmarkermode.load()) return;
    std::string title;
    Display3* page = clustertabscm.currentpage(&title);
    if (similarity) {
        simsource = page;
        simsourcename = title.substr(0, 255);
    } else {
        findsource = page;
        findsourcename = title.substr(0, 255);
    }
}

void KvZMTabControlSearch::SelectResultGene(int32_t gene) {
    // In this mode the class marker tabs handle the selection, and the displayed clustering is not
    // touched.
    if (classmarkermode.load()) {
        clustertabscm.selectgene(gene);
        hostcb.repaint();
        grselectdevice(8);
        return;
    }
    chipindi* shown = displayedsolution();
    if (!shown) return;
    // The selection is set before the clustering is displayed again, so that the new drawing can
    // show it.
    selectgene(shown, gene);
    chipgraphdisplay(shown);
    hostcb.repaint();
    // Points drawing back at window 8, since displaying the clustering may have left another
    // device selected.
    grselectdevice(8);
}

void KvZMTabControlSearch::Redraw() {
    redrawpending = 1;
    Draw(false);
}
