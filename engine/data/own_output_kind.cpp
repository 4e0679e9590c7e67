/*
 * Tells the program's own outputs apart by a file's first line and words the refusal for a dataset
 * reader. ownoutputkind strips the line ends, then tries fixed texts and the result header before
 * the looser tests that count tab-separated cells; the first match wins. notadatasetreason builds
 * its sentence around the phrase from ownoutputname and, for some kinds, adds a hint on what to do
 * instead.
 */
#include "engine/data/own_output_kind.h"

#include <vector>

namespace {

// The pieces are views into the caller's text and are valid only while it lives. Empty cells are
// kept, so "a", tab, tab, "b" gives three pieces and an empty line gives one empty piece.
std::vector<std::string_view> splitat(std::string_view line, char sep) {
    std::vector<std::string_view> out;
    for (;;) {
        const size_t at = line.find(sep);
        out.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return out;
        line.remove_prefix(at + 1);
    }
}

// An empty cell must be refused explicitly, because the loop would find no wrong character in it.
bool alldigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// substr stops at the end of s, so a line shorter than head compares unequal instead of being read
// past its end.
bool startswith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The result table's header: Name, Description, then the five cluster
// columns, in tab or comma mode.
bool resulttextheader(std::string_view line) {
    for (char sep : {'\t', ','}) {
        const std::vector<std::string_view> f = splitat(line, sep);
        static constexpr std::string_view head[] = {"Name",        "Description", "Cluster", "InDistance",
                                                    "OutDistance", "Fit(%)",      "Selected"};
        // Fewer than seven cells would make f[i] below run past the end; further columns after
        // Selected are allowed.
        if (f.size() < std::size(head)) continue;
        bool same = true;
        for (size_t i = 0; i < std::size(head) && same; ++i) same = f[i] == head[i];
        if (same) return true;
    }
    return false;
}

}  // namespace

ownoutput ownoutputkind(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // This must precede the cell counts: such a line holding exactly one tab and no comma would
    // otherwise pass as a gene and its class.
    if (startswith(line, "GROUP by Zelmarinth")) return ownoutput::resulttable;
    if (resulttextheader(line)) return ownoutput::resulttext;
    if (line == "<ExperimentTree>") return ownoutput::experimenttree;
    if (line == "<ProjectNotes>" || line == "<FileParam>") return ownoutput::project;
    const std::vector<std::string_view> f = splitat(line, '\t');
    // The size test comes first because it guards f[1] to f[3]. For example, the cells "geneA",
    // "3", "1.0", "0" match; a fifth cell may hold anything.
    if ((f.size() == 4 || f.size() == 5) && alldigits(f[1]) && f[2] == "1.0" && (f[3] == "0" || f[3] == "1"))
        return ownoutput::coloringscheme;
    // Two tab-separated cells: a gene and its class.  A dataset has at least
    // a name, a description and one experiment.
    if (f.size() == 2 && !f[0].empty() && !f[1].empty() && line.find(',') == std::string_view::npos)
        return ownoutput::genespringlist;
    return ownoutput::none;
}

const char* ownoutputname(ownoutput k) {
    switch (k) {
        case ownoutput::resulttable:
            return "a clustering result that Zelmarinth saved (its first line begins \"GROUP by Zelmarinth\")";
        case ownoutput::resulttext:
            return "a clustering result table that Zelmarinth saved (its columns Cluster, InDistance, OutDistance, "
                   "Fit(%) and Selected are results, not experiments)";
        case ownoutput::coloringscheme: return "a coloring scheme (.zmc) that Zelmarinth saved";
        case ownoutput::genespringlist:
            return "a classification list for GeneSpring (a gene and its class on each line, as \"Save GSC\" "
                   "writes it)";
        case ownoutput::experimenttree: return "an experiment tree (.zmt) that Zelmarinth saved";
        case ownoutput::project: return "a Zelmarinth project";
        case ownoutput::none: break;
    }
    // Also reached by a value outside the enumeration, so the result is never null.
    return "";
}

std::string notadatasetreason(ownoutput k, const char* path) {
    if (k == ownoutput::none) return {};
    // A null path becomes empty text, since a std::string must not be built from null.
    std::string text = std::string(path ? path : "") + " is " + ownoutputname(k) + ", not a dataset.";
    switch (k) {
        case ownoutput::resulttext: text += " A dataset of the clusters is saved with \"Save CSV\"."; break;
        case ownoutput::coloringscheme:
            text += " Open it with \"Open Scheme\" in the classification comparison window.";
            break;
        case ownoutput::experimenttree: text += " Open it from the experiment tree window."; break;
        case ownoutput::project:
            text += " A clustering project opens under a name ending in .zmg, a class-marker project under one "
                    "ending in .zmp.";
            break;
        default: break;
    }
    return text;
}
