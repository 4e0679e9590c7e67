// Data intake of the tree: leaves and row labels from the dataset, a
// class-marker result tab or a clustering, then the computation under the
// progress dialog.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/groupoide.h"
#include "engine/core/engine_flags.h"
#include "engine/core/fitness.h"
#include "engine/core/groupinstance.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/tree/exptree_window.h"
#include "engine/tree/tree_dialogs.h"
#include "engine/tree/tree_intake_sources.h"

// Turns matrix rows, result-tab markers or clusters into leaf nodes, and hands them over for
// merging. The three loaders share one sequence on the window's state: clear the old tree, set
// genecount and measurecount, allocate, fill one leaf per measure, label the rows, set nodecount,
// then call BuildTree. UseAllData only selects rows and columns and passes them to one of the
// other loaders. Gene values come from the global curmatrix, while class labels and result tabs
// come through the hooks table. A profile cell without a value stays at 1e30f, which the distance
// code skips as missing.
treeintakehookstable treeintakehooks;

namespace {

// The part of an experiment name after its last '|' when that part is not
// empty, else the whole name.
std::string leafname(const std::string& experiment) {
    // With several bars the last one counts, so "a|b|c" gives "c". The size check keeps "a|" whole
    // instead of returning an empty name.
    const size_t bar = experiment.rfind('|');
    if (bar != std::string::npos && bar + 1 < experiment.size()) return experiment.substr(bar + 1);
    return experiment;
}

// A null pointer stays distinguishable from an empty string: the first gives nullopt, the second
// an engaged empty value.
std::optional<std::string> text(const char* t) {
    if (!t) return std::nullopt;
    return std::string(t);
}

// The smaller of the two counts is taken so that each index below the result is valid in objdata.
// If curinstance is null or not a groupinstance, the cast yields null and the count is 0.
uint32_t geneobjects() {
    const groupinstance* inst = dynamic_cast<const groupinstance*>(curinstance);
    return inst ? std::min<uint32_t>(inst->nbrobj, static_cast<uint32_t>(curmatrix.objdata.size())) : 0;
}

// Null can mean an index out of range or a null entry in objdata, so callers test the pointer
// before reading through it.
const objdatatype* gene(int32_t g) {
    if (g < 0 || static_cast<size_t>(g) >= curmatrix.objdata.size()) return nullptr;
    return curmatrix.objdata[static_cast<size_t>(g)];
}

}  // namespace

bool ExpTreeWindow::AskMeasure() {
    ChooseTreeParam dialog("Choose distance measure", 250, 120, this);
    const int32_t code = dialog.Show();
    const int32_t chosen = dialog.SelectedMeasure();
    // A negative selection leaves the present distancemeasure in place.
    if (chosen >= 0) distancemeasure = static_cast<uint8_t>(chosen);
    return code == 1;
}

bool ExpTreeWindow::SetExperimentData(int32_t genes, int32_t measures, const int32_t* geneindex,
                                      const int32_t* expnumber, bool ask) {
    // The question comes before ClearTree, so cancelling leaves the existing tree untouched.
    if (ask && !AskMeasure()) return false;
    ClearTree();
    txtprintf(0x7F0000, "Received genes %d measures %d\n", genes, measures);
    genecount = genes;
    measurecount = measures;
    nodecount = 0;
    try {
        // The counts are already set here, and the code below indexes nodes, genenames and
        // genedescriptions up to them without further checks. Running out of memory here or in the
        // profile fill drops the half-made tree and reports the failure.
        AllocateTree();
        for (int32_t i = 0; i < measures; ++i) nodes[size_t(i)]->profile.assign(size_t(genes), 1e30f);
    } catch (const std::bad_alloc&) {
        ClearTree();
        showmsg(-1, "Out of core in ComputeTree");
        return false;
    }
    const bool classmarker = classmarkermode.load() != 0;
    treeclassmarkertab tab;
    // The two hooks exclude each other: the tab is asked for only in class-marker mode, the
    // experiment classes only outside it. When the hook in question returns false, the leaves go
    // without that class information.
    const bool hastab = classmarker && treeintakehooks.classmarkertab(tab);
    treeexperimentclasses classes;
    const bool hasclasses = !classmarker && treeintakehooks.experimentclasses(classes);
    for (int32_t i = 0; i < measures; ++i) {
        ExpTreeNode& leaf = *nodes[size_t(i)];
        const int32_t e = expnumber[i];
        leaf.leaf = 1;
        leaf.index = static_cast<uint32_t>(i);
        if (e >= 0 && size_t(e) < curmatrix.expnames.size()) leaf.name = leafname(curmatrix.expnames[size_t(e)]);
        if (!classmarker) {
            // A negative e becomes a huge size_t, so it fails the bound check and gets "No class"
            // just as an index past the labels does.
            leaf.classname = hasclasses && size_t(e) < classes.labels.size() ? classes.labels[size_t(e)] : "No class";
        }
        for (int32_t g = 0; g < genes; ++g) {
            const objdatatype* o = gene(geneindex[g]);
            // Class-marker mode reads markerview, the normal mode data. If the object or the
            // chosen array is null, the row keeps 1e30f for this leaf.
            const float* values = o ? (classmarker ? o->markerview : o->data) : nullptr;
            if (values && e >= 0 && uint32_t(e) < curmatrix.nbrmeasures) leaf.profile[size_t(g)] = values[e];
        }
    }
    if (hastab && !tab.resulttab) {
        auto leafofsample = [&](int32_t s) -> ExpTreeNode* {
            for (int32_t i = 0; i < measures; ++i)
                if (expnumber[i] == s) return nodes[size_t(i)].get();
            return nullptr;
        };
        // The first pass colours leaves by the class's position in the tab, the second recolours
        // those whose class belongs to a group. The order matters, because the group colour has to
        // overwrite the class colour. For example, class 2 gets grpalette[2], but if it is in
        // group 1 its leaves end with grpalette[9].
        for (size_t c = 0; c < tab.classes.size(); ++c) {
            const auto& k = tab.classes[c];
            if (!k.enabled) continue;
            for (int32_t s = k.first; s < k.end; ++s)
                if (ExpTreeNode* leaf = leafofsample(s)) {
                    leaf->colour = grpalette[c % 15];
                    leaf->classname = k.name;
                }
        }
        for (int32_t g = 1; g <= tab.groupcount; ++g)
            for (const auto& k : tab.classes) {
                if (!k.enabled || k.classgroup != g) continue;
                for (int32_t s = k.first; s < k.end; ++s)
                    if (ExpTreeNode* leaf = leafofsample(s)) {
                        leaf->classgroup = g;
                        leaf->colour = grpalette[(g + 8) % 15];
                    }
            }
    } else if (!classmarker) {
        static const uint32_t cycle[3] = {255, 0xFF0000, 0x7F00};
        const bool marks = hasclasses && std::any_of(classes.groupstart.begin(), classes.groupstart.end(),
                                                     [](uint8_t m) { return m != 0; });
        uint32_t colour = 255;
        int32_t counter = 0;
        for (int32_t i = 0; i < measures; ++i) {
            // The counter is raised before the lookup, so leaves ahead of the first mark have 255,
            // the first mark switches to cycle[1], the second to cycle[2] and the third back to
            // cycle[0]. With classes but no marks at all, each leaf gets 0x7F00.
            if (marks && size_t(i) < classes.groupstart.size() && classes.groupstart[size_t(i)]) {
                ++counter;
                colour = cycle[counter % 3];
            }
            nodes[size_t(i)]->colour = !hasclasses ? 0xB0B0B0 : marks ? colour : 0x7F00;
        }
    }
    for (int32_t g = 0; g < genes; ++g)
        if (const objdatatype* o = gene(geneindex[g])) {
            genenames[size_t(g)] = text(o->name);
            genedescriptions[size_t(g)] = text(o->description);
        }
    // Merging depends on this count: startmerge looks for unmerged nodes below it, and
    // MergeClosestPair puts the new node at that position. With 5 leaves in nodes 0 to 4, the
    // first merged node goes into node 5.
    nodecount = measures;
    BuildTree(true);
    if (width > 0) Draw(false);
    return true;
}

bool ExpTreeWindow::UseAllData(bool ask) {
    if (ask && !AskMeasure()) return false;
    bool built = true;
    if (classmarkermode.load() == 0) {
        const int32_t genes = static_cast<int32_t>(geneobjects());
        const int32_t measures = static_cast<int32_t>(curmatrix.nbrmeasures);
        std::vector<int32_t> g(static_cast<size_t>(genes)), e(static_cast<size_t>(measures));
        for (int32_t i = 0; i < genes; ++i) g[size_t(i)] = i;
        for (int32_t i = 0; i < measures; ++i) e[size_t(i)] = i;
        // The measure has already been asked for when wanted, so the loaders are called with ask
        // false to avoid a second dialog.
        built = SetExperimentData(genes, measures, g.data(), e.data(), false);
    } else {
        treeclassmarkertab tab;
        if (treeintakehooks.classmarkertab(tab) && tab.resulttab) {
            built = TakeResultTabData(false);
        } else {
            std::vector<int32_t> e, g;
            for (const auto& k : tab.classes)
                if (k.enabled)
                    for (int32_t s = k.first; s < k.end; ++s)
                        if (size_t(s) < tab.sampleenabled.size() && tab.sampleenabled[size_t(s)]) e.push_back(s);
            txtprintf(0x17F0000, "Real nbr of measures %d\n", static_cast<int32_t>(e.size()));
            const uint32_t n = geneobjects();
            // Only genes with filterstatus 0 take part here, unlike the branch above, which passes
            // each gene index.
            for (uint32_t i = 0; i < n; ++i)
                if (const objdatatype* o = gene(int32_t(i)); o && o->filterstatus == 0) g.push_back(int32_t(i));
            built = SetExperimentData(int32_t(g.size()), int32_t(e.size()), g.data(), e.data(), false);
        }
    }
    // The redraw happens whether or not the loader succeeded, since a failed load may already have
    // cleared the tree.
    getall->Draw();
    hostcb.repaint();
    return built;
}

bool ExpTreeWindow::TakeResultTabData(bool ask) {
    if (ask && !AskMeasure()) return false;
    treeclassmarkertab tab;
    // Leaving before ClearTree keeps the present tree when there is no result tab to read.
    if (!treeintakehooks.classmarkertab(tab) || !tab.resulttab) return false;
    ClearTree();
    txtprintf(0x17F0000, "Getting data from %d\n", tab.resultnumber);
    std::vector<int32_t> samples;
    for (const auto& k : tab.classes)
        if (k.enabled)
            for (int32_t s = k.first; s < k.end; ++s)
                if (size_t(s) < tab.sampleenabled.size() && tab.sampleenabled[size_t(s)]) samples.push_back(s);
    txtprintf(0x17F0000, "Real nbr of measures %d\n", static_cast<int32_t>(samples.size()));
    txtprintf(0x17F0000, "Nbrclassifs %d\n", static_cast<int32_t>(tab.markerlists.size()));
    std::vector<int32_t> rows;
    for (const auto& list : tab.markerlists)
        for (const auto& range : list)
            for (int32_t m = range.first; m <= range.second; ++m)
                if (m >= 0 && size_t(m) < tab.markers.size()) rows.push_back(m);
    txtprintf(0x17F0000, "realnbrmeasures %d\n", static_cast<int32_t>(samples.size()));
    txtprintf(0x17F0000, "realnbrgenes %d\n", static_cast<int32_t>(rows.size()));
    genecount = static_cast<int32_t>(rows.size());
    measurecount = static_cast<int32_t>(samples.size());
    AllocateTree();
    auto classofsample = [&](int32_t s) -> int32_t {
        for (size_t c = 0; c < tab.classes.size(); ++c)
            if (s >= tab.classes[c].first && s < tab.classes[c].end) return int32_t(c);
        return -1;
    };
    for (int32_t i = 0; i < measurecount; ++i) {
        ExpTreeNode& leaf = *nodes[size_t(i)];
        const int32_t s = samples[size_t(i)];
        leaf.leaf = 1;
        leaf.index = uint32_t(i);
        leaf.profile.assign(size_t(genecount), 1e30f);
        if (size_t(s) < tab.samplenames.size()) leaf.name = leafname(tab.samplenames[size_t(s)]);
        for (int32_t r = 0; r < genecount; ++r) {
            const auto& mk = tab.markers[size_t(rows[size_t(r)])];
            // A multiclass marker counts only for samples whose class is in the same group as one
            // of the marker's two classes; other samples keep 1e30f in that row. The fallbacks -1
            // and -2 differ so that a sample without a class does not match a marker class that is
            // out of range.
            if (mk.multiclass) {
                const int32_t cs = classofsample(s);
                const int32_t group = cs >= 0 ? tab.classes[size_t(cs)].classgroup : -1;
                auto groupof = [&](int32_t c) {
                    return c >= 0 && size_t(c) < tab.classes.size() ? tab.classes[size_t(c)].classgroup : -2;
                };
                if (group != groupof(mk.cls) && group != groupof(mk.addcls)) continue;
            }
            if (size_t(s) < mk.values.size()) leaf.profile[size_t(r)] = mk.values[size_t(s)];
        }
        int32_t c = classofsample(s);
        if (c < 0) {
            txtprintf(0x10000FF, "Table internal error (0)\n");
            c = 0;
        }
        if (size_t(c) < tab.classes.size()) {
            // The cast to unsigned before the remainder keeps the index within 0 to 14 even for a
            // negative colour: -1 becomes 4294967295, which gives 0.
            leaf.colour = grpalette[uint32_t(tab.classes[size_t(c)].colour) % 15];
            leaf.classname = tab.classes[size_t(c)].name;
        }
    }
    for (int32_t g = 1; g <= tab.groupcount; ++g)
        for (int32_t i = 0; i < measurecount; ++i) {
            const int32_t c = classofsample(samples[size_t(i)]);
            if (c >= 0 && tab.classes[size_t(c)].enabled && tab.classes[size_t(c)].classgroup == g)
                nodes[size_t(i)]->classgroup = g;
        }
    for (int32_t r = 0; r < genecount; ++r)
        if (const objdatatype* o = gene(tab.markers[size_t(rows[size_t(r)])].gene)) {
            genenames[size_t(r)] = text(o->name);
            genedescriptions[size_t(r)] = text(o->description);
        }
    nodecount = measurecount;
    BuildTree(true);
    if (width > 0) Draw(false);
    return true;
}

bool ExpTreeWindow::SetClusterData(groupoide* indi, bool ask, bool fulldata) {
    if (!indi || indi->groupcount < 2) {
        showmsg(-1, "Sorry, there must be at least two clusters.");
        return false;
    }
    if (ask && !AskMeasure()) return false;
    // Outliers can be included only with the full data set, so the second question depends on a
    // yes to the first.
    bool full = false, outliers = false;
    if (fulldata && askyesno(-1, "Do you want to use full data set ?")) {
        full = true;
        outliers = askyesno(-1, "Include outliers ?");
    }
    txtprintf(0x17F7F00, "Generating clustering tree...");
    const int32_t experiments = static_cast<int32_t>(curmatrix.nbrmeasures);
    const int32_t clusters = static_cast<int32_t>(indi->groupcount);
    ClearTree();
    auto clustername = [](const group* g) {
        char t[32];
        std::snprintf(t, sizeof t, "ID %u", g->number);
        return std::string(t);
    };
    // The group pointers are borrowed from indi and are read again while the leaves are filled. A
    // gene of -1 sends the leaf to the averaging code below.
    struct leafsource {
        const group* grp;
        int32_t gene;  // -1 for the cluster mean
        bool outlier;
    };
    std::vector<leafsource> leaves;
    for (int32_t c = 0; c < clusters; ++c) {
        const group* g = indi->groupat(uint32_t(c));
        if (!full) {
            leaves.push_back({g, -1, false});
            continue;
        }
        for (uint32_t k = 0; k < g->count; ++k) leaves.push_back({g, int32_t(g->run[k]), false});
    }
    if (full && outliers) {
        const group* p = indi->phantom();
        for (uint32_t k = 0; k < p->count && p->run; ++k) leaves.push_back({p, int32_t(p->run[k]), true});
    }
    if (full)
        txtprintf(0x7F0000, "Received genes %d measures %d\n", experiments, static_cast<int32_t>(leaves.size()));
    else
        txtprintf(0x7F0000, "Received average profiles %d measures %d\n", experiments, clusters);
    // The axes are swapped compared with the other loaders' naming: experiments are the rows and
    // clusters or genes are the leaves. Three clusters over 12 experiments give 3 leaves with 12
    // values each.
    genecount = experiments;
    measurecount = static_cast<int32_t>(leaves.size());
    AllocateTree();
    for (int32_t i = 0; i < measurecount; ++i) {
        ExpTreeNode& leaf = *nodes[size_t(i)];
        const leafsource& src = leaves[size_t(i)];
        leaf.leaf = 1;
        leaf.index = uint32_t(i);
        leaf.profile.assign(size_t(experiments), 1e30f);
        leaf.classname = src.outlier ? std::string("Unclassified") : clustername(src.grp);
        // The palette repeats after 15 entries, so clusters numbered 1 and 16 share a colour.
        leaf.colour = src.outlier ? 255 : grpalette[src.grp->number % 15];
        if (src.gene >= 0) {
            const objdatatype* o = gene(src.gene);
            if (o && o->name) leaf.name = std::string(o->name);
            if (o && o->data)
                for (int32_t e = 0; e < experiments; ++e) leaf.profile[size_t(e)] = o->data[e];
            continue;
        }
        char size[32];
        std::snprintf(size, sizeof size, "Size %u", src.grp->count);
        leaf.name = std::string(size);
        // The cluster's mean profile over its members' present values.
        for (int32_t e = 0; e < experiments; ++e) {
            double sum = 0;
            uint32_t n = 0;
            for (uint32_t k = 0; k < src.grp->count; ++k) {
                const objdatatype* o = gene(int32_t(src.grp->run[k]));
                // Missing values are left out of both the sum and the count: 2, missing and 4
                // average to 3. If no member has a value, n stays 0 and the cell remains 1e30f,
                // which also avoids a division by zero.
                if (o && o->data && o->data[e] != 1e30f) {
                    sum += o->data[e];
                    ++n;
                }
            }
            if (n) leaf.profile[size_t(e)] = static_cast<float>(sum / n);
        }
    }
    // The row labels are experiment names here because each profile runs over the experiments. The
    // second bound guards against a name list shorter than nbrmeasures.
    for (int32_t e = 0; e < experiments && size_t(e) < curmatrix.expnames.size(); ++e)
        genenames[size_t(e)] = curmatrix.expnames[size_t(e)];
    nodecount = measurecount;
    BuildTree(true);
    if (width > 0) Draw(false);
    return true;
}
