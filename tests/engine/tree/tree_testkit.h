// Helpers of the tree tests: a tree filled with given leaf profiles, and a
// naive oracle of the merge order (a full scan per merge with the distances
// written out as the model describes them).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/tree/exptree_window.h"

namespace zm_tree_test {

constexpr float miss = 1e30f;

// leaves[i] is leaf i's profile (all of the same length).
inline std::unique_ptr<ExpTreeWindow> maketree(const std::vector<std::vector<float>>& leaves, uint8_t measure) {
    auto t = std::make_unique<ExpTreeWindow>(5);
    t->distancemeasure = measure;
    t->measurecount = static_cast<int32_t>(leaves.size());
    t->genecount = leaves.empty() ? 0 : static_cast<int32_t>(leaves[0].size());
    t->AllocateTree();
    for (size_t i = 0; i < leaves.size(); ++i) {
        ExpTreeNode& n = *t->nodes[i];
        n.leaf = 1;
        n.index = static_cast<uint32_t>(i);
        n.profile = leaves[i];
    }
    t->nodecount = t->measurecount;
    return t;
}

// One merge: the creation indices of the two nodes and the new height.
struct mergerow {
    std::set<uint32_t> pair;
    float height;
    bool operator==(const mergerow& o) const { return pair == o.pair && height == o.height; }
};

inline std::vector<mergerow> merges(const ExpTreeWindow& t) {
    std::vector<mergerow> out;
    for (int32_t s = t.measurecount; s < t.nodecount; ++s) {
        const ExpTreeNode& n = *t.nodes[size_t(s)];
        out.push_back({{n.children[0]->index, n.children[1]->index}, n.height});
    }
    return out;
}

// The distance as the model text gives it.
inline double oracledistance(uint8_t m, const std::vector<float>& a, const std::vector<float>& b) {
    const int32_t g = static_cast<int32_t>(a.size());
    if (m == 0) {
        float s = 0;
        int32_t n = 0;
        for (int32_t i = 0; i < g; ++i)
            if (a[size_t(i)] != miss && b[size_t(i)] != miss) {
                s += (a[size_t(i)] - b[size_t(i)]) * (a[size_t(i)] - b[size_t(i)]);
                n += 1;
            }
        return n == 0 ? 1e30 : std::sqrt(double(s / float(n)));
    }
    float sa = 0, sb = 0;
    int32_t na = 0, nb = 0;
    for (int32_t i = 0; i < g; ++i) {
        if (a[size_t(i)] != miss) sa += a[size_t(i)], ++na;
        if (b[size_t(i)] != miss) sb += b[size_t(i)], ++nb;
    }
    const float ma = na ? sa / float(na) : 0.0f, mb = nb ? sb / float(nb) : 0.0f;
    float cov = 0, va = 0, vb = 0;
    for (int32_t i = 0; i < g; ++i) {
        const bool pa = a[size_t(i)] != miss, pb = b[size_t(i)] != miss;
        if (pa && pb) cov += (a[size_t(i)] - ma) * (b[size_t(i)] - mb);
        if (pa) va += (a[size_t(i)] - ma) * (a[size_t(i)] - ma);
        if (pb) vb += (b[size_t(i)] - mb) * (b[size_t(i)] - mb);
    }
    if (m == 1) {
        const float p = va * vb;
        if (!(p > 0)) return 1e30;
        return 1.0 - cov / std::sqrt(double(p));
    }
    const float covg = cov / float(g);
    const float p = float(std::sqrt(double(va / float(g)))) * float(std::sqrt(double(vb / float(g))));
    if (!(p > 0)) return 1e30;
    return 1.0 - covg / double(p);
}

// The full scan of every merge; the rows in creation order.
inline std::vector<mergerow> oraclemerges(std::vector<std::vector<float>> profiles, uint8_t m) {
    const size_t leaves = profiles.size();
    std::vector<float> height(leaves, 0.0f);
    std::vector<uint8_t> merged(leaves, 0);
    std::vector<mergerow> out;
    size_t roots = leaves;
    while (roots > 1) {
        float best = 1e30f;
        int64_t a = -1, b = -1;
        for (size_t i = 0; i < profiles.size(); ++i) {
            if (merged[i]) continue;
            for (size_t j = i + 1; j < profiles.size(); ++j) {
                if (merged[j]) continue;
                const float d = float(oracledistance(m, profiles[i], profiles[j]));
                if (d <= best) best = d, a = int64_t(i), b = int64_t(j);
            }
        }
        if (a < 0) break;
        std::vector<float> p(profiles[0].size());
        for (size_t g = 0; g < p.size(); ++g) {
            const float x = profiles[size_t(a)][g], y = profiles[size_t(b)][g];
            p[g] = x != miss && y != miss ? (x + y) * 0.5f : x != miss ? x : y;
        }
        merged[size_t(a)] = merged[size_t(b)] = 1;
        out.push_back({{uint32_t(a), uint32_t(b)}, std::max(height[size_t(a)], height[size_t(b)]) + best});
        profiles.push_back(p);
        height.push_back(out.back().height);
        merged.push_back(0);
        --roots;
    }
    return out;
}

}  // namespace zm_tree_test
