// One node of the experiment tree: a leaf (an experiment, a sample, a
// cluster's mean profile or a gene) or the merge of two nodes.
//
// Shape: `profile` holds one float per row of the tree's heat map (the
// tree's gene count), 1e30 for a missing value; internal nodes read from a
// tree file have no values (all missing).  Heights are cumulative: a
// node's height is the larger child height plus its merge distance.
//
// Ownership: the tree window's node array owns every node; children and
// parent are borrowed pointers into that array.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ExpTreeNode {
    ExpTreeNode* children[2] = {nullptr, nullptr};  // left, right; both null for a leaf
    ExpTreeNode* parent = nullptr;  // null for the root and for nodes not yet merged
    // Creation index: leaves 0 .. measures - 1 in input order, internal
    // nodes the node count at their creation.
    uint32_t index = 0;
    std::vector<float> profile;
    uint8_t leaf = 0;
    int32_t mergestamp = 0;  // 0 while unmerged, else the merge counter of its merge
    float height = 0.0f;
    int32_t x = -1, y = -1;  // tree pane position, -1 not placed
    uint8_t mark = 0;        // work flag of the leaf ordering
    std::optional<std::string> name;       // experiment, gene or cluster-size text
    std::optional<std::string> classname;  // class, cluster or classification label
    uint32_t colour = 0xB0B0B0;
    int32_t classgroup = 0;  // 0 none, else the class group of the leaf
    int32_t position = 0;    // slot in the node array after ordering (the file's slot)

    bool isleaf() const { return children[0] == nullptr; }
    // The larger of the two child heights (0 for a leaf).
    float childheight() const;
};
