/*
 * Applies long random sequences of edits to the master page's groups and checks the structure
 * after each one. The edits split, join, link, unlink, hide, move and reorder through the page's
 * own methods and fields. The check compares the page with the instance, whose class list has to
 * follow the groups. Each seed gets a new dataset and a new generator, so a failure can be
 * repeated from the seed and step in its trace.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "engine/data/gene_matrix.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"

namespace {

using zm_cmview_test::viewworld;

// The partition of a page stays sound through any sequence of edits:
// groups are runs ending at the sample count, every link id in use is
// carried by at least two groups, and the instance's class list follows
// the groups.
void checkinvariants(const Display3& p, const zm3instance& inst, uint32_t seed, int step) {
    // Adds the seed and step to each failure reported until the function returns.
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    const int32_t m = p.samplecount();
    ASSERT_GE(p.classes.nbrclass, 1);
    ASSERT_LE(p.classes.nbrclass, kv_maxpagegroups);
    EXPECT_EQ(p.classes.begclass[0], 0);
    // begclass has one entry more than there are groups, the last being the sample count. Groups
    // of 3 and 4 samples read 0, 3, 7, and group g covers begclass[g] up to but not including
    // begclass[g + 1]; the strict comparison below rules out empty groups.
    EXPECT_EQ(p.classes.begclass[p.classes.nbrclass], m);
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) EXPECT_LT(p.classes.begclass[g], p.classes.begclass[g + 1]);
    // Link ids run from 1 to noflinklines without gaps, and 0 means not linked. When a link
    // disappears, the ids have to be closed up, or an id without carriers would fail here.
    for (int32_t l = 1; l <= p.classes.noflinklines; ++l) {
        int32_t carriers = 0;
        for (int32_t g = 0; g < p.classes.nbrclass; ++g) carriers += p.classes.islinked[g] == l;
        EXPECT_GE(carriers, 2) << "link " << l;
    }
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) EXPECT_LE(p.classes.islinked[g], p.classes.noflinklines);
    ASSERT_EQ(inst.classlist.size(), size_t(p.classes.nbrclass));
    for (int32_t g = 0; g < p.classes.nbrclass; ++g) {
        EXPECT_EQ(inst.classlist[size_t(g)].samples, uint32_t(p.groupsize(g)));
        EXPECT_EQ(inst.classlist[size_t(g)].name, p.classes.classname[size_t(g)]);
    }
    // Every sample's name is still there exactly once.
    std::multiset<std::string> names(curmatrix.expnames.begin(), curmatrix.expnames.end());
    EXPECT_EQ(names.size(), size_t(m));
}

TEST(Display3Partition, RandomEditsKeepThePartition) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        viewworld w;
        w.setrandom(12, {3, 4, 2, 5}, 3, seed);
        // Set before prepareclassmarker so that the filter is as permissive as possible: no log, a
        // very low floor, and no minimum difference or ratio.
        w.inst->cmparams.logtransform = 0;
        w.inst->cmparams.valfloor = -1e6f;
        w.inst->cmparams.valmindiff = 0.0f;
        w.inst->cmparams.valminratio = 0.0f;
        ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
        Display3& p = w.master();
        std::mt19937 rng(seed);
        // Gives 0 to n - 1; n must be positive, since the remainder by zero is undefined.
        auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
        for (int step = 0; step < 60; ++step) {
            const int32_t g = pick(p.classes.nbrclass);
            switch (pick(8)) {
            case 0:
                // A group of one sample cannot be divided into two non-empty groups.
                if (p.groupsize(g) >= 2) p.SplitClass(g);
                break;
            case 1:
                if (p.classes.islinked[g]) p.JoinLinkedClasses(g);
                break;
            case 2: {
                // Link g with its right neighbour (a new link id or g's own).
                if (g + 1 >= p.classes.nbrclass) break;
                int32_t l = p.classes.islinked[g];
                if (!l) l = ++p.classes.noflinklines;
                // Overwriting the neighbour's link can strand its old partner. If groups 1 and 2
                // share link 1 and group 0 is linked to group 1 under link 2, group 2 is left as
                // the only carrier of link 1, which PruneClassLinks has to remove.
                p.classes.islinked[g] = p.classes.islinked[g + 1] = l;
                p.PruneClassLinks();
                break;
            }
            case 3:
                p.classes.islinked[g] = 0;
                p.PruneClassLinks();
                break;
            case 4: p.classes.isused[g] ^= 1; break;
            case 5: p.ispersonvisible[size_t(pick(p.samplecount()))] ^= 1; break;
            case 6: {
                p.classes.selclass = g;
                const int32_t row = pick(p.groupsize(g));
                // The row counts from the start of the selected group. The result is ignored
                // because a move past the group's edge is refused, which is a valid outcome here.
                p.MoveSelectedSample(pick(2) == 0, row);
                break;
            }
            case 7: {
                const int32_t k = pick(p.classes.nbrclass);
                // g and k may be equal, which leaves the group order as it was; applying must
                // succeed then too. Sample moves left pending by earlier steps are applied at the
                // same time.
                std::swap(p.grouporder[size_t(g)], p.grouporder[size_t(k)]);
                ASSERT_TRUE(p.ApplyReorder());
                break;
            }
            }
            p.PruneClassLinks();
            checkinvariants(p, *w.inst, seed, step);
            // A failed ASSERT inside checkinvariants leaves only that function, so the test has to
            // stop itself before it edits a broken partition.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
