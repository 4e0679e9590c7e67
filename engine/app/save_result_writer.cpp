/*
 * Turns a clustering result and the loaded matrix into export texts, built wholly in memory and
 * returned as strings. The writers walk the groups by position, and each group's `run` supplies
 * gene indices that are resolved through `curmatrix`. Genes outside every cluster come from the
 * phantom group, which each writer treats in its own way. Without a grouping the classification
 * and table texts are empty, while the dataset text still has its header line.
 */
#include "engine/app/save_result_writer.h"

#include <charconv>
#include <cstdio>

#include "engine/app/gene_texts.h"
#include "engine/clustering/chipindi.h"
#include "engine/core/text_cells.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/cluster_statistics.h"

namespace {

// Returns a reference, so the fallback must be static to outlive the call. An experiment without a
// name still gets its column, with an empty name.
const std::string& experimentname(uint32_t j) {
    static const std::string none;
    return j < curmatrix.expnames.size() ? curmatrix.expnames[j] : none;
}

// The fixed and general forms of printf ("%.<p>f", "%.<p>g") in the C
// locale, without printf's cost per value (a table holds millions).
void appendfixed(std::string& s, double v, int precision) {
    // The longest finite double has 309 digits before the point, so 400 bytes leave ample room for
    // the sign and the few decimals asked for here. If the conversion fails, the range is empty
    // and nothing is appended.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    s.append(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

void appendvalue(std::string& s, float v) {
    if (ismissing(v)) {
        s += "NA";
        return;
    }
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    s.append(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

// Null stands for both a missing record and an empty name, so each caller can choose its own
// substitute.
const char* clustername(const chipindi* c, uint32_t position) {
    const chipinfo* ci = c->infoat(position);
    return ci && ci->name && ci->name[0] ? ci->name : nullptr;
}

bool clusterselected(const chipindi* c, uint32_t position) {
    const chipinfo* ci = c->infoat(position);
    return ci && ci->visible;
}

// The writers must pass this test before they touch groups or the phantom; it also accepts a null
// clustering.
bool hasgrouping(const chipindi* c) { return c && c->grouporder && c->groups; }

}  // namespace

// Prefers six decimals, but only if they read back as the same float. 0.5 gives "0.500000"; 1e-7
// would give "0.000000", which reads back as 0, so it becomes "1.00000001e-07". Nine significant
// digits are enough to restore any finite float.
std::string datasetvaluetext(float v) {
    if (ismissing(v)) return "NA";
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    if (r.ec == std::errc()) {
        float back = 0.0f;
        const auto p = std::from_chars(buffer, r.ptr, back);
        if (p.ec == std::errc() && back == v) return std::string(buffer, r.ptr);
    }
    r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9);
    return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

std::string genespringclassificationtext(const chipindi* c) {
    std::string s;
    if (!hasgrouping(c)) return s;
    char label[24];
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const group* g = c->groupat(p);
        const char* name = clustername(c, p);
        // An unnamed cluster is labelled by its zero-based position, so position 3 becomes "ZM
        // 03". Unclassified genes get no line in this format.
        std::snprintf(label, sizeof label, "ZM %02u", p);
        const std::string cell = name ? flatcell(name) : std::string(label);
        for (uint32_t k = 0; k < g->count; ++k) {
            s += flatcell(genename(g->run[k]));
            s += '\t';
            s += cell;
            s += '\n';
        }
    }
    return s;
}

std::string schemeclassificationtext(const chipindi* c) {
    std::string s;
    if (!hasgrouping(c)) return s;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const group* g = c->groupat(p);
        const char* name = clustername(c, p);
        // The part after the gene name is the same for a whole group, so it is built once.
        // Position 2 named "A" gives the fields 2, 1.0, 0 and A; without a name the last field is
        // left out.
        const std::string tail = "\t" + std::to_string(p) + "\t1.0\t0" + (name ? "\t" + flatcell(name) : "") + "\n";
        for (uint32_t k = 0; k < g->count; ++k) s += flatcell(genename(g->run[k])) + tail;
    }
    const group* ph = c->phantom();
    // Unclassified genes take the number after the last cluster: with 5 clusters numbered 0 to 4
    // they get 5, and their fourth field is 1 instead of 0.
    const std::string tail = "\t" + std::to_string(c->groupcount) + "\t1.0\t1\tUnclassified\n";
    for (uint32_t k = 0; k < ph->count; ++k) s += flatcell(genename(ph->run[k])) + tail;
    return s;
}

std::string resulttabletext(chipindi* c, const resulttableoptions& o) {
    std::string s;
    if (!hasgrouping(c)) return s;
    const char sep = o.comma ? ',' : '\t';
    const uint32_t m = curmatrix.nbrmeasures;
    auto textcell = [&](const char* text) { return o.comma ? csvcell(text) : flatcell(text); };
    // Each cell appends a separator after itself, so a line ends with one too many. Exactly one is
    // removed, which keeps an empty last cell: name, tab, tab becomes name, tab.
    auto endline = [&] {
        if (!s.empty() && s.back() == sep) s.pop_back();
        s += '\n';
    };

    s += "Name";
    s += sep;
    s += "Description";
    s += sep;
    if (o.clustercolumns)
        for (const char* h : {"Cluster", "InDistance", "OutDistance", "Fit(%)", "Selected"}) (s += h) += sep;
    // The used block precedes the raw one. The value loop in `geneline` must keep the same order
    // and conditions, or the values no longer stand under their headings.
    for (int pass = 0; pass < 2; ++pass) {
        if (!(pass == 0 ? o.used : o.raw)) continue;
        for (uint32_t j = 0; j < m; ++j) {
            s += textcell(experimentname(j).c_str());
            s += pass == 0 ? "(Used)" : "(Raw)";
            s += sep;
        }
    }
    endline();

    chipobjectinfo info;
    // The position is a signed 64-bit number so that -1 can mark an unclassified gene without
    // colliding with any 32-bit cluster position.
    auto geneline = [&](uint32_t gene, int64_t position) {
        s += textcell(genename(gene));
        s += sep;
        s += textcell(genedescription(gene));
        s += sep;
        if (o.clustercolumns) {
            // For -1 this wraps to 4294967295, so `p` may be used only after the sign of
            // `position` has been checked, as both uses below do.
            const uint32_t p = static_cast<uint32_t>(position);
            if (position < 0) {
                s += "Unclassified";
            } else if (const char* name = clustername(c, p)) {
                s += textcell(name);
            } else {
                s += std::to_string(p);
            }
            s += sep;
            c->getobjectinfo(&info, gene);
            // A gene with no other cluster to compare with has no distance:
            // "NA" rather than the 31 digits of the missing value.
            for (float v : {info.in, info.out}) {
                if (ismissing(v))
                    s += "NA";
                else
                    appendfixed(s, v, 4);
                s += sep;
            }
            // The fit is shown only when both distances exist; a fit of 0.8731 is written as
            // "87.3100".
            if (ismissing(info.in) || ismissing(info.out))
                s += "NA";
            else
                appendfixed(s, static_cast<double>(info.fit) * 100.0, 4);
            s += sep;
            s += position >= 0 && clusterselected(c, p) ? '1' : '0';
            s += sep;
        }
        const objdatatype* g = generecord(gene);
        for (int pass = 0; pass < 2; ++pass) {
            if (!(pass == 0 ? o.used : o.raw)) continue;
            // Without a record or without the requested array, every cell of the block becomes
            // "NA", so the line keeps its full number of columns. Missing raw values are not
            // replaced by the used ones.
            const float* values = g ? (pass == 0 ? g->data : g->origdata) : nullptr;
            for (uint32_t j = 0; j < m; ++j) {
                appendvalue(s, values ? values[j] : kv_missing);
                s += sep;
            }
        }
        endline();
    };
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const group* g = c->groupat(p);
        for (uint32_t k = 0; k < g->count; ++k) geneline(g->run[k], p);
    }
    const group* ph = c->phantom();
    for (uint32_t k = 0; k < ph->count; ++k) geneline(ph->run[k], -1);
    return s;
}

std::string selecteddatasettext(const chipindi* c, bool includeunclassified, uint32_t* genes) {
    std::string s = "Name,Description";
    const uint32_t m = curmatrix.nbrmeasures;
    // Separators go before the cells here, so unlike in the result table no trailing one has to be
    // removed.
    for (uint32_t j = 0; j < m; ++j) s += "," + csvcell(experimentname(j));
    s += '\n';
    uint32_t written = 0;
    auto geneline = [&](uint32_t gene) {
        s += csvcell(genename(gene));
        s += ',';
        s += csvcell(genedescription(gene));
        const objdatatype* g = generecord(gene);
        for (uint32_t j = 0; j < m; ++j) {
            s += ',';
            // Writes the values as read, not the prepared ones, in a form that restores the same
            // float when loaded again.
            s += datasetvaluetext(g && g->origdata ? g->origdata[j] : kv_missing);
        }
        s += '\n';
        ++written;
    };
    if (hasgrouping(c)) {
        for (uint32_t p = 0; p < c->groupcount; ++p) {
            // Only clusters flagged visible are exported; one without a record counts as not
            // selected.
            if (!clusterselected(c, p)) continue;
            const group* g = c->groupat(p);
            for (uint32_t k = 0; k < g->count; ++k) geneline(g->run[k]);
        }
        if (includeunclassified) {
            const group* ph = c->phantom();
            for (uint32_t k = 0; k < ph->count; ++k) geneline(ph->run[k]);
        }
    }
    // The count covers gene lines without the header, and is 0 when there is no grouping.
    if (genes) *genes = written;
    return s;
}
