// The comparison's model: columns, links, colours and the vertical layout.
#include "engine/clusterview/graph_comperator.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/clustering/chipindi.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/dialog_toolkit.h"

namespace {

// Bit 24, just above a 24-bit colour. MatchColors uses the bare value for "no colour yet" and the
// bit on top of a colour for "random colour", then strips it from every displayed cluster.
constexpr uint32_t unmatched = 0x1000000;
constexpr const char* busymessage =
    "The algorithm is currently running,\nit must be stopped before activating\nthis command.";

double fitnessvalueof(chipindi* s) {
    const auto* f = s ? dynamic_cast<const Dfitness*>(s->fitness) : nullptr;
    return f ? f->value : GraphComperator::unknownquality;
}

// The layout step between clusters of a respaced column.
int32_t respacedy(int32_t k, int32_t clusters, int32_t height) {
    // With height 624 and 6 clusters the step is 500 / 5 = 100, so the places run 94, 194, ...
    // 594. A single cluster has k = 0 and sits at 94; the separate case avoids a division by zero.
    const double step = clusters < 2 ? double(height - 124) : double(height - 124) / double(clusters - 1);
    return static_cast<int32_t>(94 + k * step + 0.5);
}

}  // namespace

std::string GraphComperator::lastschemename;

// A cluster outside the column is labelled "Size 0" instead of failing, and snprintf cuts a very
// long name to fit the buffer.
std::string classstr::label(int32_t cluster) const {
    char text[300];
    const int32_t size = cluster >= 0 && cluster < int32_t(clusters.size()) ? clusters[size_t(cluster)].size : 0;
    const std::string* n =
        cluster >= 0 && size_t(cluster) < clusternames.size() ? &clusternames[size_t(cluster)] : nullptr;
    if (n && !n->empty())
        std::snprintf(text, sizeof text, "%s (size %d)", n->c_str(), size);
    else
        std::snprintf(text, sizeof text, "Size %d", size);
    return text;
}

GraphComperator::GraphComperator(uint32_t genes, int32_t w, int32_t h) : genecount(genes), width(w), height(h) {
    table = std::make_unique<KvZMCompTable>(this, 0, 64, width + 1, height - 64, genes);
    slider = std::make_unique<KvSlider>(640, 24, 200, 16, 0.0f, 100.0f, 0.0f, nullptr);
    outlierbox = std::make_unique<KvCheckBox>(535, 23, 16, 16, false, "Show / Hide outliers", "Show Outliers");
    struct buttonspec {
        const char* label;
        const char* hint;
        int32_t x, y, w;
    };
    // buttons[b] is made from specs[b], so the order of these entries fixes each button's index.
    // Inserting or moving one shifts the index of those after it.
    static constexpr buttonspec specs[buttoncount] = {
        {"Add current", "Add current best classification", 5, 5, 80},
        {"Update current", "Replace selected classification\nby the current best", 90, 5, 80},
        {"Open Scheme",
         "Load one or more classification(s) from disk.\nThis must be a Zelmarinth Classification\nfile ('zmc' "
         "extension) or a GeneSpring Classification\n('xml' extension)",
         5, 25, 80},
        {"Save Scheme",
         "Save selected classification to disk.\nThis will be a Zelmarinth Classification\nfile ('zmc' extension)",
         5, 45, 80},
        {"Paste", "Paste scheme into clipboard", 90, 25, 80},
        {"Copy", "Copy scheme into clipboard", 90, 45, 80},
        {"Remove All", "Remove all classifications", 190, 5, 90},
        {"Remove Selected", "Remove selected classification", 190, 25, 90},
        {"Spread All Vert.", "All Even vertical spacing (A)", 300, 5, 90},
        {"Spread Vertically", "Even vertical spacing", 300, 25, 90},
        {"Match Colors", "Match cluster colors\nto current best classification", 300, 45, 90},
        {"Graphics", "Switch to graphical mode", 470, 5, 70},
        {"SpreadSheet", "Switch to spreadsheet mode", 570, 5, 70},
    };
    for (int32_t b = 0; b < buttoncount; ++b)
        buttons[size_t(b)] = newbutton(specs[b].x, specs[b].y, specs[b].w, specs[b].hint, specs[b].label);
    SetupTableColumns();
}

GraphComperator::~GraphComperator() = default;

// A slot is where a column's data is stored; a position is its place from left to right, and order
// maps position to slot. The result -1 means the slot is not displayed, which is also how
// AddClassification recognises a free one.
int32_t GraphComperator::PositionOf(int32_t slot) const {
    for (int32_t p = 0; p < displayed; ++p)
        if (order[size_t(p)] == slot) return p;
    return -1;
}

// ---- adding and removing -------------------------------------------------------------

int32_t GraphComperator::AddClassification(const uint32_t* values, uint32_t unclassified, uint32_t genes,
                                           bool diskbased, const char* namesource, bool respace, int32_t slot,
                                           chipindi* source, double quality, const int32_t* ypositions) {
    if (source && source->groupcount == 0) {
        showmsg(-1, "Can't show an empty solution.");
        return -1;
    }
    if (!values) return -1;
    genes = std::min(genes, genecount);
    // The records sorted by value (unsigned), then gene; the clusters are
    // the runs of equal values.  Counted before anything changes, so that a
    // refused classification leaves the comparison as it was.
    std::vector<comparegene> records(genes);
    // Values {7, 3, 7, 3} sort to genes 1, 3, 0, 2 and give two runs: genes 1 and 3 become cluster
    // 0, genes 0 and 2 cluster 1. The fit 1e30 stands for "not evaluated" until EvaluateColumn
    // replaces it.
    for (uint32_t i = 0; i < genes; ++i)
        records[i] = {int32_t(i), int32_t(values[i]), 1e30f, uint8_t(values[i] == unclassified ? 1 : 0)};
    // The unsigned comparison puts a value such as 0xFFFFFFFF last, where a signed one would put
    // it first. The gene as second key makes the order within a cluster ascending and repeatable.
    std::sort(records.begin(), records.end(), [](const comparegene& a, const comparegene& b) {
        return uint32_t(a.cluster) != uint32_t(b.cluster) ? uint32_t(a.cluster) < uint32_t(b.cluster)
                                                          : a.gene < b.gene;
    });
    uint32_t runs = 0;
    for (uint32_t k = 0; k < genes; ++k)
        if (k == 0 || records[k].cluster != records[k - 1].cluster) ++runs;
    if (runs > uint32_t(classstr::maxclusters)) {
        showmsg(-1, "Too many clusters in classification (%u, at most 255).", runs);
        return -1;
    }

    layoutvalid = 0;
    // A slot in range means the column stored there is replaced and keeps its position; any other
    // value adds a new column.
    const bool adding = slot == noslot || slot < 0 || slot >= maxcolumns;
    if (adding) {
        if (displayed >= maxcolumns) {
            showmsg(-1, "Too many classifications. Please remove one first.");
            return -1;
        }
        // Fewer than maxcolumns slots are displayed here, so the search for the lowest free one
        // must end within the array.
        slot = 0;
        while (PositionOf(slot) >= 0) ++slot;
    }
    selectedslot = uint8_t(slot);

    classstr& c = slots[size_t(slot)];
    c = classstr{};
    c.diskbased = diskbased ? 1 : 0;
    c.genecount = genes;
    // Keeps what follows the last backslash or colon, so "C:\data\run1.zmc" becomes "run1.zmc". A
    // name with neither is taken whole.
    const char* name = namesource ? namesource : "";
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    c.name = name;
    c.quality = source ? fitnessvalueof(source) : quality;

    c.genes = std::move(records);
    c.positions.assign(genes, 0);
    c.clusters.reserve(runs);
    // The inverse of the sorted list: positions[gene] is the gene's index in c.genes. It relies on
    // the records covering genes 0 to genes - 1 once each, and must be rebuilt if c.genes is ever
    // reordered.
    for (uint32_t k = 0; k < genes; ++k) c.positions[size_t(c.genes[k].gene)] = k;
    // Runs of equal values, in ascending order, become clusters 0, 1, ...
    for (uint32_t k = 0; k < genes;) {
        // The value is saved before the inner loop overwrites the cluster fields with the new
        // index. Records from e onwards still hold their original values, so the comparison never
        // meets a rewritten one.
        const uint32_t value = uint32_t(c.genes[k].cluster);
        comparecluster cl;
        cl.first = int32_t(k);
        cl.outlier = c.genes[k].outlier;
        uint32_t e = k;
        while (e < genes && uint32_t(c.genes[e].cluster) == value) {
            c.genes[e].cluster = int32_t(c.clusters.size());
            ++e;
        }
        cl.size = int32_t(e - k);
        c.clusters.push_back(std::move(cl));
        k = e;
    }
    c.clustercount = uint16_t(c.clusters.size());
    c.clusternames.assign(c.clusters.size(), std::string());
    for (const comparegene& r : c.genes) c.hasoutliers |= r.outlier;

    if (adding) {
        // Columns are placed by ascending number of clusters, outlier clusters not counted. A new
        // column with 5 goes behind existing ones with 3 and 5 and before one with 8, thus at
        // position 2; equals keep their order of arrival.
        auto realcount = [](const classstr& s) {
            int32_t n = s.clustercount;
            for (const comparecluster& cl : s.clusters) n -= cl.outlier;
            return n;
        };
        const int32_t mine = realcount(c);
        int32_t at = 0;
        while (at < displayed && realcount(At(at)) <= mine) ++at;
        // Shifts from the right end so that no entry is overwritten before it has been moved.
        for (int32_t p = displayed; p > at; --p) order[size_t(p)] = order[size_t(p) - 1];
        order[size_t(at)] = uint8_t(slot);
        ++displayed;
    }
    LayoutColumns(respace);
    layoutvalid = 1;
    SetupTableColumns();
    // Evaluation needs the clusters built above and replaces c.quality and the fits. If it is
    // refused, the quality read from the source's fitness stays.
    if (source) EvaluateColumn(slot, source, false);
    // Given places override the ones LayoutColumns has just set, so they must come after it. The
    // array needs one entry per cluster, in ascending order of the classification values.
    if (ypositions)
        for (size_t k = 0; k < c.clusters.size(); ++k) c.clusters[k].y = int16_t(ypositions[k]);
    // Besides x, this stores columnwidth, which LayoutColumns works out for itself but does not
    // keep.
    LayoutColumnX();
    return slot;
}

void GraphComperator::SetClusterName(int32_t slot, int32_t cluster, const char* text) {
    if (slot < 0 || slot >= maxcolumns || cluster < 0) return;
    classstr& c = slots[size_t(slot)];
    if (size_t(cluster) >= c.clusternames.size()) return;
    c.clusternames[size_t(cluster)] = text ? text : "";
}

// Each named group is matched through its first gene: the cluster holding that gene in the column
// gets the name. This fits a column built from the same solution; if two groups lead to one
// cluster, the later name wins.
void GraphComperator::CopyClusterNames(chipindi* solution, int32_t slot) {
    if (!solution || slot < 0 || slot >= maxcolumns) return;
    const classstr& c = slots[size_t(slot)];
    for (uint32_t p = 0; p < solution->groupcount; ++p) {
        const group* g = solution->groupat(p);
        const chipinfo* info = g ? solution->infoof(g->number) : nullptr;
        if (!info || !info->name || !g->run || g->count == 0) continue;
        const int32_t cluster = c.clusterof(g->run[0]);
        if (cluster >= 0) SetClusterName(slot, cluster, info->name);
    }
}

void GraphComperator::RemoveSelected() {
    const int32_t p = PositionOf(selectedslot);
    if (p < 0) return;
    // Closes the gap in the order and leaves the slot's data in place. The slot counts as free as
    // soon as the order no longer lists it.
    for (int32_t q = p; q + 1 < displayed; ++q) order[size_t(q)] = order[size_t(q) + 1];
    --displayed;
    selectedslot = noslot;
    selectedcluster = -1;
    LayoutColumnX();
    // The columns on either side of the gap are now neighbours, so their links and colours must be
    // worked out anew. Passing false keeps the vertical places, apart from clamping.
    LayoutColumns(false);
    SetupTableColumns();
}

void GraphComperator::RemoveAll() {
    // Slots are reached through the first `displayed` entries of the order, so a count of 0 frees
    // them all without touching their data.
    displayed = 0;
    selectedslot = noslot;
    selectedcluster = -1;
    SetupTableColumns();
}

// ---- shared genes ---------------------------------------------------------------------

int32_t GraphComperator::CommonCount(int32_t slota, int32_t a, int32_t slotb, int32_t b, bool filtered) const {
    // Walks the genes of cluster a and looks each up in column B. The slots are not checked here,
    // so the caller must pass valid ones; a cluster index a outside the column gives 0.
    const classstr& A = slots[size_t(slota)];
    const classstr& B = slots[size_t(slotb)];
    if (a < 0 || a >= int32_t(A.clusters.size())) return 0;
    const comparecluster& ca = A.clusters[size_t(a)];
    int32_t n = 0;
    for (int32_t k = ca.first; k < ca.first + ca.size; ++k) {
        const comparegene& r = A.genes[size_t(k)];
        if (B.clusterof(uint32_t(r.gene)) != b) continue;
        // The filter is in percent: with lowfitfilter 20 a fit of 0.25 passes and 0.15 does not.
        // Genes not yet evaluated (1e30) pass as well. The fit is column A's, so swapping the two
        // columns can change a filtered count.
        if (filtered && !(r.fit >= 1e29f || r.fit * 100.0f > lowfitfilter)) continue;
        ++n;
    }
    return n;
}

int32_t GraphComperator::CommonMember(int32_t slota, int32_t a, int32_t slotb, int32_t b, int32_t k,
                                      int32_t* place) const {
    // k counts from 0 over the shared genes in column A's order, without the fit filter, so it
    // must be below the unfiltered CommonCount. With k = 2 the third shared gene is returned, and
    // place receives its index in column B's gene list.
    const classstr& A = slots[size_t(slota)];
    const classstr& B = slots[size_t(slotb)];
    if (a >= 0 && a < int32_t(A.clusters.size())) {
        const comparecluster& ca = A.clusters[size_t(a)];
        for (int32_t i = ca.first; i < ca.first + ca.size; ++i) {
            const uint32_t g = uint32_t(A.genes[size_t(i)].gene);
            if (B.clusterof(g) != b) continue;
            if (k-- == 0) {
                if (place) *place = int32_t(B.positions[g]);
                return int32_t(g);
            }
        }
    }
    txtprintf(0, "Error, common not found\n");
    return -1;
}

// ---- horizontal layout, links and colours ---------------------------------------------------

void GraphComperator::LayoutColumnX() {
    // With width 1000 and 4 columns each gets 250, so columnwidth is 125 and the step (1000 - 125
    // - 40) / 3 = 278: the columns start at 20, 298, 576 and 854. The width stops growing at 140,
    // and the conditions on n avoid dividing by zero.
    const int32_t n = displayed;
    const int32_t w = n ? width / n : 100;
    columnwidth = w > 281 ? 140 : w / 2;
    const int32_t s = n > 1 ? (width - columnwidth - 40) / (n - 1) : 0;
    for (int32_t i = 0; i < n; ++i)
        for (comparecluster& cl : At(i).clusters) cl.x = int16_t(20 + i * s);
}

void GraphComperator::LayoutColumns(bool respace) {
    // Works from left to right, since each column takes its colours from the one before. Links are
    // stored in the left column of each pair, so they must be rebuilt whenever the order or
    // content of the columns changes; the cost and colour methods read them as they are.
    const int32_t n = displayed;
    const int32_t w = n ? width / n : 100;
    const int32_t cw = w > 281 ? 140 : w / 2;
    const int32_t s = n > 1 ? (width - cw - 40) / (n - 1) : 0;
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < n; ++i) {
        classstr& c = At(i);
        const int32_t k = int32_t(c.clusters.size());
        for (int32_t j = 0; j < k; ++j) {
            comparecluster& cl = c.clusters[size_t(j)];
            cl.x = int16_t(20 + i * s);
            if (respace)
                cl.y = int16_t(respacedy(j, k, height));
            else
                cl.y = int16_t(std::clamp<int32_t>(cl.y, 0, 1000));
        }
        if (i == 0) {
            for (int32_t j = 0; j < k; ++j) c.clusters[size_t(j)].colour = grpalette[j % 16];
            continue;
        }
        classstr& prev = At(i - 1);
        // Marks a cluster that has inherited no colour yet; those still marked after the loop over
        // the previous column get one from the palette.
        for (comparecluster& cl : c.clusters) cl.colour = 0xFFFFFFFFu;
        // Per cluster of the previous column, its overlap with every cluster
        // here through the per-gene lookup.
        for (comparecluster& pc : prev.clusters) {
            counts.assign(size_t(k), 0);
            for (int32_t r = pc.first; r < pc.first + pc.size; ++r) {
                // A negative result means the gene has no cluster in this column, as can happen
                // when a column covers fewer genes; it then adds to no link.
                const int32_t t = c.clusterof(uint32_t(prev.genes[size_t(r)].gene));
                if (t >= 0) ++counts[size_t(t)];
            }
            pc.linktargets.clear();
            pc.linkcounts.clear();
            int32_t best = -1;
            // Targets are stored in ascending order, and the first of equal counts is the best.
            // Counts {0, 4, 4} give links to clusters 1 and 2, and cluster 1 takes the colour.
            for (int32_t t = 0; t < k; ++t) {
                if (counts[size_t(t)] <= 0) continue;
                pc.linktargets.push_back(t);
                pc.linkcounts.push_back(counts[size_t(t)]);
                if (best < 0 || counts[size_t(t)] > counts[size_t(best)]) best = t;
            }
            // Several clusters may share the same strongest target; the last of them sets its
            // colour.
            if (best >= 0) c.clusters[size_t(best)].colour = pc.colour;
        }
        // New colours start behind the previous column's cluster count: after a column of 5
        // clusters the first uncoloured one gets entry 5. This makes it less likely that an
        // unrelated cluster looks inherited.
        int32_t j = int32_t(prev.clusters.size());
        for (comparecluster& cl : c.clusters)
            if (cl.colour == 0xFFFFFFFFu) cl.colour = grpalette[(j++) % 16];
    }
    // The last column links to nothing.
    if (n > 0)
        for (comparecluster& cl : At(n - 1).clusters) {
            cl.linktargets.clear();
            cl.linkcounts.clear();
        }
}

// ---- vertical layout ----------------------------------------------------------------------

int64_t GraphComperator::LinkCost(int32_t p) const {
    // Sums the vertical distances along the links from this column to the next, leaving out
    // outlier clusters. The last column has no next one and costs 0.
    if (p < 0 || p + 1 >= displayed) return 0;
    const classstr& c = At(p);
    const classstr& next = At(p + 1);
    int64_t cost = 0;
    for (const comparecluster& cl : c.clusters) {
        if (cl.outlier) continue;
        for (int32_t l = 0; l < cl.linkcount(); ++l) {
            const comparecluster& t = next.clusters[size_t(cl.linktargets[size_t(l)])];
            if (t.outlier) continue;
            const int64_t d = std::abs(int32_t(cl.y) - int32_t(t.y));
            // Links of three or more genes weigh five times as much: places 100 and 140 cost 200
            // when joined by 3 genes, but 40 when joined by 2. ImproveColumnOrder repeats this
            // weighting, so the two must change together.
            cost += cl.linkcounts[size_t(l)] > 2 ? d * 5 : d;
        }
    }
    return cost;
}

int64_t GraphComperator::TotalCost() const {
    int64_t cost = 0;
    for (int32_t p = 0; p + 1 < displayed; ++p) cost += LinkCost(p);
    return cost;
}

namespace {

// The link cost of one cluster of the reordered column as a function of its
// own place: the weighted distances to its neighbours' places, which stay
// put while the column is reordered.  Neighbours sorted by place with
// prefix sums, so that one value costs a binary search.
struct placecost {
    std::vector<int32_t> at;      // neighbour places, ascending
    std::vector<int64_t> weight;  // prefix sums of the weights
    std::vector<int64_t> moment;  // prefix sums of weight x place
    // Sorts nb in place. Neighbours at 10 with weight 1 and at 30 with weight 5 give weight {0, 1,
    // 6} and moment {0, 10, 160}.
    void build(std::vector<std::pair<int32_t, int32_t>>& nb) {
        std::sort(nb.begin(), nb.end());
        at.resize(nb.size());
        weight.assign(nb.size() + 1, 0);
        moment.assign(nb.size() + 1, 0);
        for (size_t i = 0; i < nb.size(); ++i) {
            at[i] = nb[i].first;
            weight[i + 1] = weight[i] + nb[i].second;
            moment[i + 1] = moment[i] + int64_t(nb[i].second) * nb[i].first;
        }
    }
    int64_t operator()(int32_t y) const {
        // Splits the neighbours at y so that no absolute value is needed. For the example in build
        // and y = 20, the lower part is 20 * 1 - 10 = 10 and the upper 150 - 20 * 5 = 50, together
        // 60. A neighbour exactly at y adds 0 on either side.
        const size_t below = size_t(std::upper_bound(at.begin(), at.end(), y) - at.begin());
        const size_t n = at.size();
        return (int64_t(y) * weight[below] - moment[below]) +
               ((moment[n] - moment[below]) - int64_t(y) * (weight[n] - weight[below]));
    }
};

}  // namespace

bool GraphComperator::ImproveColumnOrder(int32_t p, bool right) {
    // With right set, column p + 1 is reordered against its left neighbour alone; otherwise column
    // p is reordered against both. One pass tries each pair of clusters, first as a swap, then as
    // a rotation, and returns whether anything was kept. Kept changes strictly lower a cost that
    // cannot go below 0, so callers may repeat the call until it returns false.
    const int32_t q = right ? p + 1 : p;
    if (q < 0 || q >= displayed) return false;
    classstr& c = At(q);
    const int32_t k = int32_t(c.clusters.size());
    // Only the links into the reordered column (and, for the total cost,
    // out of it) change with its order, and each such link's term depends
    // on one of its clusters' places: a trial's change of cost is the sum of
    // the changes of the clusters it moves.  The decisions are those on the
    // whole cost, which falls exactly when that sum is negative.
    std::vector<placecost> costof(static_cast<size_t>(k));
    {
        std::vector<std::vector<std::pair<int32_t, int32_t>>> nb(static_cast<size_t>(k));
        if (q > 0)
            for (const comparecluster& src : At(q - 1).clusters) {
                // Outlier clusters get no neighbours, as in LinkCost. Their own cost is 0 at every
                // place, so they can be moved freely to make room for others.
                if (src.outlier) continue;
                for (int32_t l = 0; l < src.linkcount(); ++l) {
                    const int32_t t = src.linktargets[size_t(l)];
                    if (c.clusters[size_t(t)].outlier) continue;
                    nb[size_t(t)].emplace_back(src.y, src.linkcounts[size_t(l)] > 2 ? 5 : 1);
                }
            }
        if (!right && q + 1 < displayed) {
            const classstr& next = At(q + 1);
            for (int32_t m = 0; m < k; ++m) {
                const comparecluster& cl = c.clusters[size_t(m)];
                if (cl.outlier) continue;
                for (int32_t l = 0; l < cl.linkcount(); ++l) {
                    const comparecluster& t = next.clusters[size_t(cl.linktargets[size_t(l)])];
                    if (!t.outlier) nb[size_t(m)].emplace_back(t.y, cl.linkcounts[size_t(l)] > 2 ? 5 : 1);
                }
            }
        }
        for (int32_t m = 0; m < k; ++m) costof[size_t(m)].build(nb[size_t(m)]);
    }
    auto y = [&](int32_t m) -> int16_t& { return c.clusters[size_t(m)].y; };
    // The clusters by place (ties by index) and the places; the set of
    // places never changes here, only who holds them.  So every cluster's
    // cost at every place is known beforehand, and the change of a rotation
    // (each cluster of a run of places moving one place up or down) is a
    // difference of prefix sums over the places.
    const size_t K = static_cast<size_t>(k);
    std::vector<int32_t> byy(K), pos(K);
    std::iota(byy.begin(), byy.end(), 0);
    std::sort(byy.begin(), byy.end(), [&](int32_t a, int32_t b) { return y(a) != y(b) ? y(a) < y(b) : a < b; });
    std::vector<int16_t> places(K);
    for (size_t m = 0; m < K; ++m) places[m] = y(byy[m]);
    std::vector<size_t> firstof(K), pastof(K);  // the run of places equal to place m
    // Equal places form one run: places {10, 10, 20} give firstof {0, 0, 2} and pastof {2, 2, 3}.
    // A rotation starts and ends at run borders, because moving within a run changes nothing.
    for (size_t m = 0; m < K; ++m) firstof[m] = m > 0 && places[m] == places[m - 1] ? firstof[m - 1] : m;
    for (size_t m = K; m-- > 0;) pastof[m] = m + 1 < K && places[m] == places[m + 1] ? pastof[m + 1] : m + 1;
    // One table per call, K * K entries of 8 bytes: with the limit of 255 clusters that is about
    // 520 kB.
    std::vector<int64_t> at(K * K);  // at[c * K + m]: cluster c's cost at place m
    for (size_t cl = 0; cl < K; ++cl)
        for (size_t m = 0; m < K; ++m) at[cl * K + m] = costof[cl](places[m]);
    std::vector<int64_t> up(K + 1, 0), down(K + 1, 0);
    // Brings byy, pos, up and down in line with the current places, and so must run after every
    // change of y. up[m + 1] - up[m] is the change of cost when the cluster at place m moves to
    // place m + 1, down the same for m - 1; the end places, which have nowhere to go, add 0.
    auto arrange = [&]() {
        std::sort(byy.begin(), byy.end(), [&](int32_t a, int32_t b) { return y(a) != y(b) ? y(a) < y(b) : a < b; });
        for (size_t m = 0; m < K; ++m) {
            const size_t cl = size_t(byy[m]);
            pos[cl] = int32_t(m);
            up[m + 1] = up[m] + (m + 1 < K ? at[cl * K + m + 1] - at[cl * K + m] : 0);
            down[m + 1] = down[m] + (m > 0 ? at[cl * K + m - 1] - at[cl * K + m] : 0);
        }
    };
    arrange();
    bool kept = false;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = i + 1; j < k; ++j) {
            const size_t pi = size_t(pos[size_t(i)]), pj = size_t(pos[size_t(j)]);
            const int64_t* ai = &at[size_t(i) * K];
            const int64_t* aj = &at[size_t(j) * K];
            // Cost of i at j's place plus j at i's place, less what both cost now. Other clusters
            // do not matter, since their own places stay the same.
            if (ai[pj] + aj[pi] - ai[pi] - aj[pj] < 0) {
                std::swap(y(i), y(j));
                arrange();
                kept = true;
                // pi and pj are out of date after the swap, so the rotation is not tried with
                // them.
                continue;
            }
            // The rotation between the two places: the clusters between
            // move one place towards i's, and j takes i's place.
            const int16_t yi = places[pi], yj = places[pj];
            int64_t delta = aj[pi] - aj[pj];
            size_t from, to;
            // Example with places 10, 20, 30 held by i, b, j: j goes to 10, i to 20 and b to 30.
            // With i below j in the list of places the clusters take the next place, otherwise the
            // previous one. For equal places the range is empty and delta is 0, so nothing
            // happens.
            if (yi < yj) {
                from = firstof[pi];
                to = firstof[pj];
                delta += up[to] - up[from];
            } else {
                from = pastof[pj];
                to = pastof[pi];
                delta += down[to] - down[from];
            }
            if (delta >= 0) continue;
            // The new values come from the fixed copy in places, so writing one cluster's y cannot
            // disturb the next read.
            for (size_t m = from; m < to; ++m) y(byy[m]) = yi < yj ? places[m + 1] : places[m - 1];
            y(j) = yi;
            arrange();
            kept = true;
        }
    return kept;
}

void GraphComperator::ArrangeRight(int32_t slot, bool incorporate) {
    const int32_t p = PositionOf(slot);
    if (p < 0) return;
    // When incorporating, each column to the right is settled against its left neighbour before it
    // serves as the reference for the next. Otherwise the columns to the right are improved
    // against both neighbours, in passes, until one changes nothing. The column in slot itself
    // stays put either way.
    if (incorporate) {
        for (int32_t q = p; q + 1 < displayed; ++q)
            while (ImproveColumnOrder(q, true)) redrawpending = 1;
    } else {
        bool any = true;
        while (any) {
            any = false;
            for (int32_t q = p + 1; q < displayed; ++q) any |= ImproveColumnOrder(q, false);
            if (any) redrawpending = 1;
        }
    }
    // The flag may already be set by an earlier step such as SpreadColumn, in which case the
    // redraw happens even if no order was improved.
    if (redrawpending) Redraw();
}

void GraphComperator::SpreadColumn(int32_t slot) {
    if (slot < 0 || slot >= maxcolumns) return;
    classstr& c = slots[size_t(slot)];
    const int32_t m = int32_t(c.clusters.size());
    if (m == 0) return;
    std::vector<int32_t> byy(static_cast<size_t>(m));
    std::iota(byy.begin(), byy.end(), 0);
    // Clusters keep their order from top to bottom, and ones at the same place keep their index
    // order.
    std::stable_sort(byy.begin(), byy.end(),
                     [&](int32_t a, int32_t b) { return c.clusters[size_t(a)].y < c.clusters[size_t(b)].y; });
    // Divides 0 to 1000 into m equal bands and puts each cluster 20 above the middle of its band.
    // With 4 clusters the band is 250 high and the places are 105, 355, 605 and 855.
    const double g = 1000.0 / m;
    for (int32_t k = 0; k < m; ++k)
        c.clusters[size_t(byy[size_t(k)])].y = int16_t(int32_t(double(int32_t(k * g + 0.5)) + g / 2 - 20));
    redrawpending = 1;
}

void GraphComperator::SpreadAll() {
    for (int32_t p = 0; p < displayed; ++p) SpreadColumn(order[size_t(p)]);
    // Even places alone can leave links crossing, so the columns are then reordered from left to
    // right with the first one as the fixed reference.
    if (displayed) ArrangeRight(order[0], true);
}

void GraphComperator::AlignPathRight(int32_t slot, int32_t cluster) {
    const int32_t p = PositionOf(slot);
    if (p < 0 || cluster < 0 || cluster >= int32_t(slots[size_t(slot)].clusters.size())) return;
    const comparecluster& c = slots[size_t(slot)].clusters[size_t(cluster)];
    for (int32_t q = p + 1; q < displayed; ++q) {
        classstr& col = At(q);
        // A cluster is lined up if it holds more than half of the chosen cluster's genes: of 7 at
        // least 4, since 7 / 2 is 3. At most one cluster per column can reach that; a column
        // without one is left as it is.
        for (int32_t t = 0; t < int32_t(col.clusters.size()); ++t)
            if (CommonCount(slot, cluster, order[size_t(q)], t, false) > c.size / 2)
                col.clusters[size_t(t)].y = c.y;
    }
    Redraw();
}

void GraphComperator::FullLayout() {
    // Sets the starting places and also counts the links, which the search for paths below depends
    // on.
    LayoutColumns(true);
    if (displayed >= 2) {
        int32_t found = 0;
        for (int32_t start = 0; start < int32_t(At(0).clusters.size()); ++start) {
            // path[p] is the cluster in column p. Starting in the first column it follows single
            // links, and a cluster whose genes split over several targets, or that has no target,
            // ends the attempt.
            std::vector<int32_t> path{start};
            bool complete = true;
            for (int32_t p = 0; p + 1 < displayed && complete; ++p) {
                const comparecluster& cl = At(p).clusters[size_t(path.back())];
                if (cl.linkcount() != 1)
                    complete = false;
                else
                    path.push_back(cl.linktargets[0]);
            }
            if (!complete) continue;
            for (int32_t p = 0; p < displayed; ++p) {
                classstr& col = At(p);
                // found is the number of paths placed so far and thus the rank this one should
                // get. A column with too few clusters for that rank is skipped.
                if (found >= int32_t(col.clusters.size())) continue;
                std::vector<int32_t> byy(col.clusters.size());
                std::iota(byy.begin(), byy.end(), 0);
                std::stable_sort(byy.begin(), byy.end(), [&](int32_t a, int32_t b) {
                    return col.clusters[size_t(a)].y < col.clusters[size_t(b)].y;
                });
                // Exchanges places with the cluster that now holds the wanted rank, so the set of
                // places stays the same. Earlier exchanges alter the ranking, hence the new sort
                // for each path.
                std::swap(col.clusters[size_t(path[size_t(p)])].y, col.clusters[size_t(byy[size_t(found)])].y);
            }
            ++found;
        }
        // Repeats over all columns, the first included, until a full pass improves nothing. This
        // can move the paths placed above again where that lowers the total cost.
        bool any = true;
        while (any) {
            any = false;
            for (int32_t q = 0; q < displayed; ++q) any |= ImproveColumnOrder(q, false);
        }
    }
    layoutvalid = 1;
}

// ---- colours -------------------------------------------------------------------------------

void GraphComperator::MatchColors(chipindi* solution) {
    // Old colours are dropped only when there is a solution to match against. The groups then
    // choose in the solution's order, so an earlier group can take a cluster that shares more
    // genes with a later one.
    if (solution) {
        for (int32_t p = 0; p < displayed; ++p) {
            classstr& c = At(p);
            for (comparecluster& cl : c.clusters) cl.colour = unmatched;
            std::vector<uint8_t> matched(c.clusters.size(), 0);
            std::vector<int32_t> counts(c.clusters.size());
            for (uint32_t gp = 0; gp < solution->groupcount; ++gp) {
                const group* g = solution->groupat(gp);
                if (!g || !g->run) continue;
                std::fill(counts.begin(), counts.end(), 0);
                for (uint32_t m = 0; m < g->count; ++m) {
                    const int32_t t = c.clusterof(g->run[m]);
                    if (t >= 0) ++counts[size_t(t)];
                }
                int32_t best = -1;
                // A cluster already taken is passed over: with counts {5, 9} and cluster 1 taken,
                // the group gets cluster 0. Even a group sharing no gene takes a free cluster;
                // best stays -1 only when all are taken, and then further groups have nothing to
                // choose.
                for (size_t t = 0; t < counts.size(); ++t)
                    if (!matched[t] && (best < 0 || counts[t] > counts[size_t(best)])) best = int32_t(t);
                if (best < 0) break;
                matched[size_t(best)] = 1;
                // The colour depends on the group's number alone, so a group looks the same in
                // each column. The gene table picks its colours by the same remainder.
                c.clusters[size_t(best)].colour = grpalette[g->number % 15];
            }
        }
    }
    // Unmatched clusters: random colours in the last column, carried
    // leftwards along the strongest links to clusters still unmatched.
    auto randomcolour = []() { return ((randomraw() * randomraw()) & 0xFFFFFFu) | unmatched; };
    if (displayed) {
        for (comparecluster& cl : At(displayed - 1).clusters)
            if (cl.colour == unmatched) cl.colour = randomcolour();
        // Runs from right to left because a cluster takes its colour from the next column, which
        // must be finished first. It uses the links stored by LayoutColumns.
        for (int32_t p = displayed - 2; p >= 0; --p) {
            const classstr& next = At(p + 1);
            for (comparecluster& cl : At(p).clusters) {
                if (cl.colour != unmatched) continue;
                int32_t best = -1;
                for (int32_t l = 0; l < cl.linkcount(); ++l) {
                    // Passes on random colours but not matched ones, since a matched colour stands
                    // for a group of the solution that this cluster was not paired with.
                    if (!(next.clusters[size_t(cl.linktargets[size_t(l)])].colour & unmatched)) continue;
                    if (best < 0 || cl.linkcounts[size_t(l)] > cl.linkcounts[size_t(best)]) best = l;
                }
                cl.colour = best >= 0 ? next.clusters[size_t(cl.linktargets[size_t(best)])].colour : randomcolour();
            }
        }
    }
    for (int32_t p = 0; p < displayed; ++p)
        for (comparecluster& cl : At(p).clusters) cl.colour &= ~unmatched;
    redrawpending = 1;
}

// ---- evaluation -----------------------------------------------------------------------------

void GraphComperator::EvaluateColumn(int32_t slot, chipindi* solution, bool verbose) {
    // The evaluation works on an individual of the population, so it is refused while the
    // algorithm is running.
    if (hostcb.ggastate() != 0) {
        showmsg(-1, "%s", busymessage);
        return;
    }
    if (!solution || !solution->pop || solution->pop->indi.empty() || slot < 0 || slot >= maxcolumns) return;
    // The classification is set on the population's first individual. Unless that is the solution
    // itself, it first takes over the solution's thread data.
    auto* member = dynamic_cast<chipindi*>(solution->pop->indi[0]);
    if (!member) return;
    classstr& c = slots[size_t(slot)];
    if (member != solution) member->copythreaddata(solution);
    // Turns the column's list, sorted by cluster, into arrays indexed by gene, the form
    // setclassification is given.
    std::vector<uint32_t> classof(genecount, 0);
    std::vector<uint8_t> unclassified(genecount, 0);
    std::vector<const char*> names(c.clusters.size(), nullptr);
    for (const comparegene& r : c.genes) {
        if (uint32_t(r.gene) >= genecount) continue;
        classof[size_t(r.gene)] = uint32_t(r.cluster);
        unclassified[size_t(r.gene)] = r.outlier;
    }
    // The names are borrowed from the column's strings, and a cluster without one passes null. The
    // strings must not change until setclassification returns.
    for (size_t k = 0; k < names.size(); ++k)
        if (!c.clusternames[k].empty()) names[k] = c.clusternames[k].c_str();
    chipclassification cls;
    cls.nbrobj = genecount;
    cls.classof = classof.data();
    cls.unclassified = unclassified.data();
    cls.classcount = c.clustercount;
    cls.hasunclassifiedclass = c.hasoutliers;
    cls.names = names.data();
    // On refusal the column keeps the quality and fits it had.
    if (!member->setclassification(&cls)) {
        showmsg(-1, "Can't evaluate '%s',\ntoo many clusters in classification.", c.name.c_str());
        return;
    }
    // Comes before the loop that reads the fits, so that the statistics per gene belong to the
    // grouping just set.
    member->refreshobjectstats();
    if (verbose) {
        txtprintf(0x7F007F, "'%s' evaluates %f:\n", c.name.c_str(), fitnessvalueof(member));
        member->printmodel();
    }
    chipobjectinfo info;
    // These fits replace the 1e30 from AddClassification; from here on the filter in CommonCount
    // can reject genes of this column.
    for (comparegene& r : c.genes) {
        member->getobjectinfo(&info, uint32_t(r.gene));
        r.fit = info.fit;
    }
    c.quality = fitnessvalueof(member);
    if (verbose)
        showmsg(-1, "Selected classification evaluates %f.\nDetails are available in the text window.", c.quality);
}

// ---- made and freed for the result window's parts ----------------------------------------

GraphComperator* newgraphcomperator(uint32_t genes) { return new GraphComperator(genes); }
// Counterpart of newgraphcomperator: the object comes from new, so it is released with delete,
// here where the class is complete.
void graphcomperatorfree::operator()(GraphComperator* c) const noexcept { delete c; }
