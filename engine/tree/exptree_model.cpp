// The experiment tree model: allocation, computation, leaf ordering and
// layout.  The pair search itself is in exptree_merge.cpp.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/tree/exptree_merge.h"
#include "engine/tree/exptree_underway.h"
#include "engine/tree/exptree_window.h"

// Ticks of a sixtieth of a second. Multiplying before dividing keeps short times: 50 ms gives 3
// ticks, where dividing first would give 0. The steady clock never runs backwards, so differences
// between two calls are not negative.
int64_t treeticks() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int64_t>(ms) * 60 / 1000;
}

float ExpTreeNode::childheight() const {
    if (!children[0] || !children[1]) return 0.0f;
    return std::max(children[0]->height, children[1]->height);
}

// `measurecount` and `genecount` must be set before the call. Joining n leaves pairwise takes n -
// 1 merges, so 4 leaves use 7 of the 8 slots. Each node is allocated on its own, so reordering the
// slots later leaves the child pointers valid.
void ExpTreeWindow::AllocateTree() {
    capacity = 2 * measurecount;
    nodes.clear();
    nodes.reserve(static_cast<size_t>(capacity));
    for (int32_t i = 0; i < capacity; ++i) nodes.push_back(std::make_unique<ExpTreeNode>());
    genenames.assign(static_cast<size_t>(genecount), std::nullopt);
    genedescriptions.assign(static_cast<size_t>(genecount), std::nullopt);
}

void ExpTreeWindow::ClearTree() {
    nodes.clear();
    nodes.shrink_to_fit();
    genenames.clear();
    genedescriptions.clear();
    nodecount = capacity = measurecount = genecount = 0;
    rootsremaining = 0;
}

// `underway` only borrows the dialog, so it is cleared before `dialog` goes out of scope.
// `computing` is raised just for the duration of Show, and ProgressTick does nothing while it is
// 0.
void ExpTreeWindow::BuildTree(bool withdialog) {
    abortflag = 0;
    if (!withdialog) {
        ComputeTree();
        return;
    }
    fishselected = fishroot = -1;
    auto dialog = std::make_unique<ExpTreeUnderway>("Computing tree", 200, 100, this);
    underway = dialog.get();
    computing = 1;
    dialog->Show();
    computing = 0;
    underway = nullptr;
}

void ExpTreeWindow::ProgressTick() {
    if (!computing) return;
    const int64_t now = treeticks();
    // At most about two updates a second. The stamp is renewed before drawing and message
    // handling, so a call that re-enters from there returns at once.
    if (now - progressstamp <= 30) return;
    progressstamp = now;
    if (underway) underway->DrawProgressNow();
    hostcb.processwinmsgs();
}

void ExpTreeWindow::ComputeTree() {
    const int64_t start = treeticks();
    progressstamp = start;
    cachein = cacheout = 0;
    rootsremaining = 0;
    // A stamp of 0 marks a node not yet merged; `mergecounter` therefore starts at 1, leaving 0
    // free for that meaning.
    for (int32_t i = 0; i < nodecount; ++i)
        if (nodes[static_cast<size_t>(i)]->mergestamp == 0) ++rootsremaining;
    mergecounter = 1;
    txtprintf(0x7F0000, "Computing tree\n");
    txtprintf(0x7F0000, "Number of nodes %d\n", nodecount);
    // The distances between the live nodes, computed once each; a tree too
    // large for memory ends here with an empty tree.
    if (!abortflag && rootsremaining > 1 && !startmerge(*this)) {
        showmsg(-1, "Out of core in ComputeTree");
        abortflag = 1;
    }
    // Ends when one root is left or the abort flag is set, so each successful merge has to bring
    // `rootsremaining` down.
    while (!abortflag && rootsremaining > 1) {
        if (!MergeClosestPair()) {
            txtprintf(0x10000FF, "Unable to find new node\n");
            showmsg(-1, "Error while computing tree\n");
            abortflag = 1;
        }
    }
    lastcomputeticks = treeticks() - start;
    txtprintf(0x7F7F00, "Tree computed [%.1f secs] cache in %d cache out %d.\n", lastcomputeticks / 60.0, cachein,
              cacheout);
    // Frees the pair search's state, distance triangle included, before the layout and on an
    // aborted run too.
    merge.reset();
    if (abortflag) return;
    const int64_t ordered = treeticks();
    LayoutTree(true);
    txtprintf(0x7F7F00, "Tree ordered  [%.1f secs].\n", (treeticks() - ordered) / 60.0);
    ApplySettings();
    // Must follow LayoutTree, which moves leaves between slots.
    for (int32_t i = 0; i < nodecount; ++i) nodes[static_cast<size_t>(i)]->position = i;
}

// The mean is unweighted, whatever number of leaves stands behind each side: merging 2 and 4 gives
// 3, and merging that with 9 gives 6, not 5. A gene missing on one side takes the other's value.
// `n` must be neither `a` nor `b`, since its profile is overwritten before they are read.
void ExpTreeWindow::MergeProfiles(const ExpTreeNode& a, const ExpTreeNode& b, ExpTreeNode& n, int32_t genes) {
    n.profile.assign(static_cast<size_t>(genes), 1e30f);
    for (int32_t g = 0; g < genes; ++g) {
        const float p = a.profile[static_cast<size_t>(g)], q = b.profile[static_cast<size_t>(g)];
        const bool hp = p != 1e30f, hq = q != 1e30f;
        n.profile[static_cast<size_t>(g)] = hp && hq ? (p + q) * 0.5f : hp ? p : hq ? q : 1e30f;
    }
}

double ExpTreeWindow::NodeDistance(const ExpTreeNode& a, const ExpTreeNode& b) {
    ++cacheout;
    return profiledistance(distancemeasure, a.profile.data(), b.profile.data(), genecount);
}

namespace {

// Clears the marks of every leaf under `node`.
void unmarkleaves(ExpTreeNode* node) {
    // An explicit stack, because a chain-like tree can be nearly as deep as it has leaves.
    std::vector<ExpTreeNode*> stack{node};
    while (!stack.empty()) {
        ExpTreeNode* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        if (n->isleaf()) {
            n->mark = 0;
        } else {
            stack.push_back(n->children[0]);
            stack.push_back(n->children[1]);
        }
    }
}

float meanindex(const std::vector<std::unique_ptr<ExpTreeNode>>& nodes, int32_t from, int32_t to) {
    if (to <= from) return 0.0f;
    double sum = 0.0;
    for (int32_t s = from; s < to; ++s) sum += nodes[static_cast<size_t>(s)]->index;
    return static_cast<float>(sum / (to - from));
}

}  // namespace

// Works from the root down, giving each subtree a contiguous range of slots, the child with the
// smaller mean `index` first. The range passed in must hold exactly the leaves under `root`.
void ExpTreeWindow::OrderLeaves(ExpTreeNode* root, int32_t rootstart, int32_t rootend) {
    struct job {
        ExpTreeNode* node;
        int32_t start, end;
    };
    std::vector<job> jobs{{root, rootstart, rootend}};
    while (!jobs.empty()) {
        const job j = jobs.back();
        jobs.pop_back();
        if (!j.node || j.node->isleaf() || j.end - j.start < 2) continue;
        for (int pass = 0; pass < 2; ++pass) {
            for (int32_t s = j.start; s < j.end; ++s) nodes[static_cast<size_t>(s)]->mark = 1;
            unmarkleaves(j.node->children[1]);
            // The marked (left child's) leaves first; the comparison of the
            // sort never reports equality, so a stable partition is its
            // deterministic form.
            std::stable_partition(nodes.begin() + j.start, nodes.begin() + j.end,
                                  [](const std::unique_ptr<ExpTreeNode>& n) { return n->mark != 0; });
            int32_t split = j.start;
            while (split < j.end && nodes[static_cast<size_t>(split)]->mark) ++split;
            const float meanl = meanindex(nodes, j.start, split), meanr = meanindex(nodes, split, j.end);
            // With means 5 on the left and 2 on the right the children are swapped and the second
            // pass partitions again. That pass accepts any order, so rounding cannot cause endless
            // swapping; equal means keep the order they have.
            if (pass == 0 && meanl > meanr) {
                std::swap(j.node->children[0], j.node->children[1]);
                continue;
            }
            jobs.push_back({j.node->children[1], split, j.end});
            jobs.push_back({j.node->children[0], j.start, split});
            break;
        }
    }
}

void ExpTreeWindow::LayoutTree(bool order) {
    if (nodecount <= 0) return;
    // The root is taken to be the last slot and the leaves the first `measurecount` slots.
    if (order) OrderLeaves(nodes[static_cast<size_t>(nodecount - 1)].get(), 0, measurecount);
    float maxh = 0.0f;
    for (int32_t i = 0; i < nodecount; ++i) {
        ExpTreeNode& n = *nodes[static_cast<size_t>(i)];
        if (std::isfinite(n.height)) maxh = std::max(maxh, n.height);
        // -1 means not placed yet. With a `leafwidth` of 8 the leaves get x = 14, 22, 30.
        n.x = n.y = -1;
        if (i < measurecount) n.x = i * leafwidth + (leafwidth >> 1) + 10;
    }
    // With every height 0 the first slot is drawn at the top and the rest at
    // the bottom; its stored height stays 0, so a saved tree keeps its data.
    const ExpTreeNode* lifted = nullptr;
    if (maxh == 0.0f) {
        lifted = nodes[0].get();
        maxh = 1.0f;
    }
    // One pass is enough when children sit in lower slots than their parents; otherwise further
    // passes follow. The limit ends the loop when an inner node lacks its second child and can
    // never be placed.
    for (int pass = 0; pass < 1000; ++pass) {
        bool unplaced = false;
        for (int32_t i = 0; i < nodecount; ++i) {
            ExpTreeNode& n = *nodes[static_cast<size_t>(i)];
            if (n.isleaf() || n.x != -1) continue;
            ExpTreeNode* l = n.children[0];
            ExpTreeNode* r = n.children[1];
            if (!r || l->x == -1 || r->x == -1) {
                unplaced = true;
                continue;
            }
            n.x = (l->x + r->x) >> 1;
            if (!order) continue;
            // Classes climb from the leaves as nodes are placed. In group 0 both children need the
            // same name; in another group the shared group is enough and the left child's name is
            // taken. A node that already has a name keeps it.
            if (!n.classname && l->classname && r->classname && l->classgroup == 0 && r->classgroup == 0 &&
                *l->classname == *r->classname) {
                n.classname = l->classname;
                n.colour = l->colour;
            }
            if (!n.classname && l->classname && r->classname && l->classgroup != 0 &&
                l->classgroup == r->classgroup) {
                n.classname = l->classname;
                n.colour = l->colour;
                n.classgroup = l->classgroup;
            }
        }
        if (!unplaced) break;
    }
    // Rows from 20 (the highest node) to treeheight - 3 (height 0); a height
    // outside 0 .. maxh (negative, or not a number) is drawn at the nearer
    // end, so the conversion to a pixel row always has a value it can hold.
    for (int32_t i = 0; i < nodecount; ++i) {
        ExpTreeNode& n = *nodes[static_cast<size_t>(i)];
        const double h = &n == lifted ? 1.0 : double(n.height);
        double depth = (double(maxh) - h) / double(maxh);
        // NaN is tested first because clamp would pass it through. With `treeheight` 200 and
        // `maxh` 2, height 0.5 gives depth 0.75 and row 152.
        depth = std::isnan(depth) ? 1.0 : std::clamp(depth, 0.0, 1.0);
        n.y = static_cast<int32_t>(depth * (treeheight - 20.0 - 3.0) + 20.0);
    }
}
