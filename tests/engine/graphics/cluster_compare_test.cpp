/*
 * Sorts small arrays with the engine's quicksort and the two cluster comparators, then checks the
 * resulting order. Both comparators are also called directly on equal elements, where they return
 * 1 whichever argument comes first.
 */
#include "engine/graphics/cluster_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/quicksort.h"

namespace {

struct member {
    uint32_t object, cluster;
    float fit;
    uint8_t outlier;
};

TEST(ClusterCompare, MembersSortByClusterThenObject) {
    std::vector<member> m = {{5, 2, 0, 0}, {3, 1, 0, 0}, {4, 2, 0, 0}, {1, 0xFFFFFFFFu, 0, 1},
                             {1, 2, 0, 0}, {9, 0, 0, 0}};
    quicksort(m.data(), m.size(), sizeof(member), cmpclustermember);
    // Clusters compare as unsigned numbers, so the outlier's 0xFFFFFFFF comes last and not before
    // 0.
    const uint32_t order[][2] = {{9, 0}, {3, 1}, {1, 2}, {4, 2}, {5, 2}, {1, 0xFFFFFFFFu}};
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].object, order[i][0]) << i;
        EXPECT_EQ(m[i].cluster, order[i][1]) << i;
    }
    member a{3, 1, 0, 0}, b{3, 1, 0.5f, 1};
    EXPECT_EQ(cmpclustermember(&a, &b), 1) << "equal in both keys";
    EXPECT_EQ(cmpclustermember(&b, &a), 1);
}

TEST(ClusterCompare, SlotsSortByPosition) {
    classcluster c[4] = {};
    c[0].y = 300;
    c[1].y = -20;
    c[2].y = 120;
    c[3].y = 120;
    // The array holds pointers, so the comparator receives the address of a pointer.
    std::vector<classcluster*> slots = {&c[0], &c[1], &c[2], &c[3]};
    quicksort(slots.data(), slots.size(), sizeof(classcluster*), cmpclusterslot);
    EXPECT_EQ(slots[0], &c[1]);
    // Only the position is checked, because the order of two equal slots is left open.
    EXPECT_EQ(slots[1]->y, 120);
    EXPECT_EQ(slots[2]->y, 120);
    EXPECT_EQ(slots[3], &c[0]);
    classcluster* p = &c[2];
    classcluster* q = &c[3];
    EXPECT_EQ(cmpclusterslot(&p, &q), 1) << "equal positions";
    EXPECT_EQ(cmpclusterslot(&q, &p), 1);
}

}  // namespace
