// ExpTreeWindow: the experiment tree and graphics window 5 that shows it.
//
// The tree is an agglomerative clustering of profiles ("measures": the
// experiments, samples, cluster means or genes handed in by the intake
// operations) over rows ("genes").  `ComputeTree` merges the closest pair
// of unmerged nodes until one root is left, then orders the leaves and lays
// the nodes out for the tree pane.  Distances: 0 Euclidean (root mean
// square over the rows present in both), 1 Pearson, 2 correlation (both
// one minus a correlation coefficient).  Node slots: 0 .. measures - 1 hold
// the leaves (in display order after ordering), the internal nodes follow
// in creation order; capacity is 2 x measures.
//
// The merge order is exactly that of a full scan per merge (the pair with
// the smallest float-rounded distance, a tie going to the later pair of the
// (i, j) scan), found with each live node's nearest later node instead
// (exptree_merge.cpp), so 4,000 leaves take a second, not a minute.
//
// The window: a control band (buttons, seven sliders, five check boxes),
// the tree, heat-map and name panes between two split bars, and a status
// line (exptree_window.cpp, exptree_panes.cpp).  Its events arrive from the
// graphics-window operations of the clustering individual for window 5.
//
// Ownership: data preparation owns the window (as its `ExpTreeHolder`);
// the window owns its nodes, texts, panes and controls.  Threads: the
// host's GUI thread only; the computation re-enters the host's message
// pump, whose handlers may only set `abortflag`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clusterview/view_parts.h"
#include "engine/tree/exptree_node.h"

class KvButton;
class KvCheckBox;
class KvSlider;
class KvView;
class ExpTreeUnderway;
class groupoide;
struct treemergestate;

// Ticks of 1/60 s since an arbitrary start (steady clock).
int64_t treeticks();

class ExpTreeWindow : public ExpTreeHolder {
public:
    explicit ExpTreeWindow(int32_t window);
    ~ExpTreeWindow() override;

    // ---- tree model (exptree_model.cpp) ----
    void AllocateTree();
    void ClearTree();
    // withdialog: under the progress dialog "Computing tree"; else directly.
    void BuildTree(bool withdialog);
    void ComputeTree();
    // One agglomeration step; false when no pair can be formed.
    bool MergeClosestPair();
    // Distance of two live nodes by the current measure (double; the merge
    // compares it rounded to float).
    double NodeDistance(const ExpTreeNode& a, const ExpTreeNode& b);
    static void MergeProfiles(const ExpTreeNode& a, const ExpTreeNode& b, ExpTreeNode& n, int32_t genes);
    void OrderLeaves(ExpTreeNode* node, int32_t start, int32_t end);
    void LayoutTree(bool order);
    void ProgressTick();

    // ---- tree file (exptree_file.cpp) ----
    // 0 written, 1 not opened / write failed, 2 cancelled, 3 no tree.
    int32_t SaveTree(FILE* file) override;
    // 0 loaded, 1 cancelled, 2 not opened, 3 no tree read.
    int32_t LoadTree(FILE* file) override;
    bool ReadGeneLabels(FILE* file);
    bool HasTree() const override { return nodecount > 0 && genecount > 0; }
    // The file body of the three sections (the writer behind SaveTree).
    bool WriteTreeSections(FILE* file);

    // ---- data intake (exptree_intake.cpp) ----
    bool SetExperimentData(int32_t genes, int32_t measures, const int32_t* geneindex, const int32_t* expnumber,
                           bool ask);
    bool UseAllData(bool ask);
    bool TakeResultTabData(bool ask);
    // indi: the clustering individual (its groups in display order).
    bool SetClusterData(groupoide* indi, bool ask, bool fulldata);
    // The measure dialog; false when cancelled (the measure chosen is kept).
    bool AskMeasure();

    // ---- window (exptree_window.cpp) ----
    void Draw(bool fast);
    void Resize(int32_t width, int32_t height, bool fast, bool redraw);
    const char* MouseDown(int32_t x, int32_t y);
    const char* MouseHint(int32_t x, int32_t y);
    bool MouseOk4Drag(int32_t x, int32_t y);
    bool MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    bool MouseWheel(int32_t x, int32_t y, int32_t delta);
    void ApplySettings();
    int32_t ConstrainPanes();
    void PlaceControls();
    void SavePreferences();
    void DrawControls();
    void DrawStatusLine();
    void DrawSplitBar(int32_t y);
    // The information text of the node at tree-pane point (x, y), or null.
    const char* NodeInfoAt(int32_t x, int32_t y);
    // The bitmap of the checked sections (ChoosePublishTree::Export).
    void SetPaneFrames(bool white);

    // ---- tree state ----
    std::vector<std::unique_ptr<ExpTreeNode>> nodes;  // capacity entries
    int32_t nodecount = 0, capacity = 0, genecount = 0, measurecount = 0;
    int32_t rootsremaining = 0, mergecounter = 0;
    uint8_t distancemeasure = 0;  // 0 Euclidean, 1 Pearson, 2 Correlation
    int32_t cachein = 0, cacheout = 0;
    uint8_t abortflag = 0, computing = 0;
    int64_t progressstamp = 0, lastcomputeticks = 0;
    std::vector<std::optional<std::string>> genenames, genedescriptions;
    // Layout inputs: leaf column width W, tree height T.
    int32_t leafwidth = 24;
    float treeheight = 200.0f;

    // ---- window state ----
    int32_t windownumber;
    int32_t width = 0, height = 0;
    int32_t treepaneheight = 200, namepaneheight = 200;
    // The height of the name pane's content (its bands of names) the pane
    // was last made tall enough for; 0 before the window had a size.
    int32_t fittednames = 0;
    int32_t cellheight = 8;
    uint8_t showgrid = 1;
    int32_t expbandheight = 200, classbandheight = 100, namecolwidth = 100, desccolwidth = 200;
    ExpTreeUnderway* underway = nullptr;
    std::unique_ptr<KvView> treepane, heatpane, namepane;
    std::unique_ptr<KvButton> getall, savetree, loadtree, publish, fisheye;
    std::unique_ptr<KvSlider> sliders[7];  // Heat X, Heat Y, Tree H., Height exp, Height class, Width name, Width desc
    std::unique_ptr<KvCheckBox> boxes[5];  // Class Names, Experiments, Show grid, Gene Names, Gene Descriptions
    uint8_t showexperiments = 1, showclasses = 1, showgenenames = 1, showgenedescs = 1;
    int32_t dragkind = 0;
    int32_t column[3] = {200, 450, 700};
    int32_t fishselected = -1, fishroot = -1;
    std::string nodeinfo;  // the last click's node text

    // The live ("roots remaining") nodes' nearest-later-node state; alive
    // during one computation (exptree_merge.cpp).
    std::unique_ptr<treemergestate> merge;

private:
    void buildcontrols();
};

// Slider and box order in `sliders` and `boxes`.
enum : int32_t { ts_heatx, ts_heaty, ts_treeh, ts_expheight, ts_classheight, ts_namewidth, ts_descwidth };
enum : int32_t { tb_classnames, tb_experiments, tb_grid, tb_genenames, tb_genedescs };

// The tree window of the loaded data, or null.
ExpTreeWindow* currentexptree();
