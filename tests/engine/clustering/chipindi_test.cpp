// The clustering individual: its criterion, listings, copies, the
// grouping of classifications and the initialisations.
#include "tests/support/chipindi_testkit.h"

namespace zm_chip_test {
namespace {

// One experiment; every value is moved by 1 (a profile of 0 alone would be
// rejected as flat), which leaves the distances as they are.
std::vector<std::vector<float>> line1d(const std::vector<float>& values) {
    std::vector<std::vector<float>> p;
    for (float v : values) p.push_back({v + 1.0f});
    return p;
}

TEST(Chipindi, CriterionEqualsAnIndependentComputationWithMissingValues) {
    chipworld w(2);
    std::mt19937 rng(3);
    std::normal_distribution<float> value(0.0f, 2.0f);
    // About one value in six becomes NAN, but never in column 0, so each profile keeps at least
    // one real value.
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<std::vector<float>> p(40, std::vector<float>(5));
    for (auto& row : p)
        for (size_t j = 0; j < row.size(); ++j) row[j] = (j > 0 && pick(rng) == 0) ? NAN : value(rng);
    ASSERT_TRUE(w.loadprofiles(p, 4));
    std::vector<int32_t> classes(40);
    for (int32_t& c : classes) c = pick(rng) % 4;
    classes[5] = -1;  // unassigned genes add nothing
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, classes));
    expectconsistent(c);
    const double ref = referencecriterion(c);
    // A reference near zero would make the relative tolerances below meaningless, so the data must
    // give a criterion above 1.
    EXPECT_GT(ref, 1.0);
    EXPECT_NEAR(valueof(c), ref, 1e-4 * ref);
    EXPECT_NEAR(c->criterionvalue(), ref, 1e-4 * ref);
}

TEST(Chipindi, GroupsOfOneMemberEvaluateToZero) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 3, 7, 9}), 2));
    chipindi* c = w.member(0);
    // Four groups are made although the data were loaded for 2 clusters. Each gene is then its own
    // centre, at distance 0.
    ASSERT_TRUE(chipworld::setgroups(c, {0, 1, 2, 3}));
    EXPECT_EQ(c->groupcount, 4u);
    EXPECT_EQ(valueof(c), 0.0);
}

TEST(Chipindi, PrintvalueListsTheTenLargestSizesThenTheSmallestOnes) {
    chipworld w(2);
    // Twelve groups of 10, 9, ..., 2, 1, 1, 1 genes.
    std::vector<float> values;
    std::vector<int32_t> classes;
    const int sizes[12] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1};
    // Sizes 10 down to 2 give 54 genes and the three single ones make 57. Values are 1 apart
    // inside a group, and groups start 100 apart.
    for (int g = 0; g < 12; ++g)
        for (int k = 0; k < sizes[g]; ++k) {
            values.push_back(float(100 * g + k));
            classes.push_back(g);
        }
    ASSERT_TRUE(w.loadprofiles(line1d(values), 12));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, classes));
    // The value is set by hand, so the texts checked below do not depend on the criterion of these
    // groups.
    c->setfitnessvalue(12.5);
    w.host.clear();
    c->printvalue(1);
    c->printvalue(0);
    c->imported = 1;
    c->printvalue(-1);
    // Three calls give four entries, because the imported flag adds a text of its own after the
    // last value.
    ASSERT_EQ(w.host.console.size(), 4u);
    // 9/12 counts the nine groups of two or more genes among the twelve. The ten sizes listed end
    // with a 1, and 3x1 counts the groups of that smallest size, including the one already listed.
    EXPECT_EQ(w.host.console[0], (std::pair<uint32_t, std::string>(0x1000000, "12.500000 (9/12: 10 9 8 7 6 5 4 3 2 1...3x1)")));
    EXPECT_EQ(w.host.console[1], (std::pair<uint32_t, std::string>(0, "12.500000 (9/12)")));
    EXPECT_EQ(w.host.console[2], (std::pair<uint32_t, std::string>(0, "12.500000 (9/12: 10 9 8 7 6 5 4 3 2 1...3x1)")));
    EXPECT_EQ(w.host.console[3], (std::pair<uint32_t, std::string>(0x1000000, " (Foreign)")));
}

TEST(Chipindi, PrintvalueWithFewGroupsListsEverySize) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 10, 11, 20}), 3));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1, 2}));
    c->setfitnessvalue(3.0);
    w.host.clear();
    c->printvalue(1);
    ASSERT_EQ(w.host.console.size(), 1u);
    // Three groups leave nothing to shorten, so no "..." part follows the sizes. Two of the three
    // hold more than one gene.
    EXPECT_EQ(w.host.console[0].second, "3.000000 (2/3: 3 2 1)");
}

TEST(Chipindi, ClassificationMakesItsGroupsNamedAfterTheClasses) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 5, 6, 9, 20}), 2));
    chipindi* c = w.member(0);
    // Class 1 has no name, and its group must then keep a null name, not an empty string.
    const char* names[3] = {"low", nullptr, "high"};
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 2, 2, -1, 1}, names, 3));
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 2, 2, -1, 1}));
    // Gene 4, given class -1, is held by the phantom group.
    EXPECT_EQ(c->phantom()->count, 1u);
    int named = 0;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const chipinfo* ci = c->infoat(p);
        // Group numbers are not assumed to follow class numbers, so a group is recognised by its
        // first gene: 0 or 1 means class 0, 2 or 3 means class 2, and 5 is the unnamed class 1.
        const uint32_t first = c->grouporder[p].grp->run[0];
        const char* want = first <= 1 ? "low" : (first <= 3 ? "high" : nullptr);
        EXPECT_STREQ(ci->name, want) << first;
        named += ci->name != nullptr;
    }
    EXPECT_EQ(named, 2);
    // Setting up a restart from it stages the class count on the instance.
    chipclassification cl;
    EXPECT_EQ(c->setparam(&cl, 0), 0);
    cl.classcount = 4;
    // One of the four classes stands for the unclassified genes and is no cluster, which leaves 4
    // - 1 = 3 requested groups.
    cl.hasunclassifiedclass = 1;
    EXPECT_EQ(c->setparam(&cl, 0), 3);
    EXPECT_EQ(w.inst->requestedgroups, 3);
    // With 1 as second argument the pointer is not an address: it carries the group count itself,
    // here 5.
    EXPECT_EQ(c->setparam(reinterpret_cast<void*>(intptr_t(5)), 1), 5);
    EXPECT_EQ(c->setparam(&cl, 2), 0);
    // The count applied is the 5 staged before; the call with 2 in between returned 0 and did not
    // disturb it. Applying it writes the run settings and puts requestedgroups back to -1.
    EXPECT_EQ(c->applyparam(nullptr, 1), 1);
    EXPECT_EQ(runsettings.nbrclusters, 5u);
    EXPECT_EQ(w.inst->requestedgroups, -1);
}

TEST(Chipindi, BestCopyIsNumberedByDecreasingSizeWithItsNearestRecords) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 10, 11, 12, 13, 14, 30, 31, 32}), 3));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1, 1, 1, 1, 2, 2, 2}));
    // The nearest records have to be made before the copy, which carries them over. Gene 7 is 18
    // from the centre 12 of the five genes, against 29.5 from the centre 0.5 of genes 0 and 1.
    c->nearestgroups();
    // Gene 7 (30) is nearest to the group of 10..14.
    ASSERT_EQ(c->outgid[7].group, int32_t(c->groupof[2]));
    w.master->copyasbest(c);
    EXPECT_TRUE(samepartition(partition(w.master), partition(c)));
    EXPECT_EQ(w.master->groupof[2], 0u);  // five members
    EXPECT_EQ(w.master->groupof[7], 1u);  // three
    EXPECT_EQ(w.master->groupof[0], 2u);  // two
    // The group in a nearest record is a number too, so it has to follow the renumbering: the
    // group of five is now 0, while the distance stays exactly the same.
    EXPECT_EQ(w.master->outgid[7].group, 0);
    EXPECT_EQ(double(w.master->outgid[7].distance), double(c->outgid[7].distance));
    EXPECT_EQ(valueof(w.master), valueof(c));
    EXPECT_EQ(w.master->changed, c->changed);
}

TEST(Chipindi, ACopyTakesEveryGenesScoresWhateverItsGroup) {
    // Grouped, unassigned and alone in a group: the scores of each gene
    // come with the copy; a single group's statistics copied alone bring
    // only their members' scores.
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 10, 11, 12, 30, 31, 50}), 3));
    chipindi* a = w.member(0);
    chipindi* b = w.member(1);
    ASSERT_TRUE(chipworld::setgroups(a, {0, 0, 1, 1, -1, 2, 2, 3}));
    ASSERT_TRUE(chipworld::setgroups(b, {1, 1, 1, 0, 0, 0, -1, -1}));
    // Each gene gets a score of its own in a and a negative one in b, so a score that was not
    // copied shows up.
    for (uint32_t o = 0; o < 8; ++o) {
        a->objworth[o] = 1.0 + o;
        a->nonborobjworth[o] = 0.5 * o;
        b->objworth[o] = -1.0;
        b->nonborobjworth[o] = -2.0;
    }
    b->copyfrom(a);
    for (uint32_t o = 0; o < 8; ++o) {
        EXPECT_EQ(b->objworth[o], 1.0 + o) << "gene " << o;
        EXPECT_EQ(b->nonborobjworth[o], 0.5 * o) << "gene " << o;
    }
    EXPECT_TRUE(samepartition(partition(b), partition(a)));

    // After copyfrom, b has the groups of a, so the first place in grouporder stands for the same
    // genes in both. The -1 marks show which scores the copy of one group touches.
    for (uint32_t o = 0; o < 8; ++o) b->objworth[o] = -1.0;
    b->grouporder[0].info->copyfrom(a->grouporder[0].info);
    const group* g = b->grouporder[0].grp;
    for (uint32_t o = 0; o < 8; ++o) {
        const bool member = std::find(g->run, g->run + g->count, o) != g->run + g->count;
        EXPECT_EQ(b->objworth[o], member ? 1.0 + o : -1.0) << "gene " << o;
    }
}

TEST(Chipindi, NearestGroupsAndGeneInfo) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 2, 10, 12, 20, 22, 40}), 3));
    chipindi* c = w.member(0);
    ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 1, 1, 2, 2, 3}));
    c->nearestgroups();
    // Gene 1 (2): own centre 1, others at 11 and 21 - the first is nearer.
    EXPECT_EQ(c->outgid[1].group, int32_t(c->groupof[2]));
    // Gene 1 is |2 - 11| = 9 from that centre; the shift by 1 in line1d cancels out.
    EXPECT_DOUBLE_EQ(c->outgid[1].distance, 9.0);
    // A single-member group is neither a candidate nor gets a record.
    EXPECT_EQ(c->outgid[6].group, -1);
    chipobjectinfo info;
    // Gene 3 (12) is 1 from its own centre 11, 9 from the centre 21 and 11 from the centre 1, so
    // its nearest other group is that of gene 4.
    c->getobjectinfo(&info, 3);
    EXPECT_STREQ(info.name, "G3");
    EXPECT_STREQ(info.description, "d3");
    EXPECT_FLOAT_EQ(info.in, 1.0f);
    EXPECT_FLOAT_EQ(info.out, 9.0f);  // the centre 21
    EXPECT_EQ(info.nearest, int32_t(c->groupof[4]));
    // The expected fit equals (out - in) / (out + in) = (9 - 1) / (9 + 1) = 0.8.
    EXPECT_FLOAT_EQ(info.fit, 8.0f / 10.0f);
}

TEST(Chipindi, NextLoadModeGroupsConsecutiveGenesWithEqualLeadingNumbers) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 2, 3, 4, 5}), 2, true, {"1a", "1b", "2a", "x", "y", "2b"}));
    chipindi* c = w.member(0);
    nextloadgroupmode = 1;
    ASSERT_TRUE(c->initialize(0));
    // 1, 1 | 2 | 0, 0 (not numeric) | 2: a new key opens a new group.
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 1, 2, 2, 3}));
    // The mode serves one initialisation and is then cleared, so the next one does not group by
    // names again.
    EXPECT_EQ(nextloadgroupmode, 0);
    EXPECT_EQ(c->changed, 0);
    // In each pair both genes lie 0.5 from their centre, which gives 2 * 0.25 = 0.5; the two
    // single genes add 0.
    EXPECT_NEAR(valueof(c), 0.5 + 0.5, 1e-6);
}

TEST(Chipindi, ImportedClassificationWithUnclassifiedItemsIsRefusedInLinkMode3) {
    chipworld w(2);
    ASSERT_TRUE(w.loadprofiles(line1d({0, 1, 10, 11, 20, 21}), 3));
    chipindi* c = w.member(0);
    curmatrix.gsclassnames = {"A", "B"};
    // Gene 4 is the one unclassified item, and it alone decides whether link mode 3 accepts the
    // classification.
    const uint32_t cls[6] = {0, 0, 1, 1, kv_gsdropped, 1};
    for (uint32_t i = 0; i < 6; ++i) {
        curmatrix.gsclassif[i].classnr = cls[i];
        curmatrix.gsclassif[i].row = i;
    }
    curmatrix.nbrgsclassif = 6;
    gslinkmode = 3;
    ASSERT_TRUE(c->initialize(0));
    ASSERT_EQ(w.host.messages.size(), 1u);
    EXPECT_EQ(w.host.messages[0].rfind("The imported classification contains unclassified items,\n", 0), 0u);
    EXPECT_EQ(c->imported, 0);
    EXPECT_EQ(c->groupcount, 3u);  // made by k-means instead
    EXPECT_EQ(c->phantom()->count, 0u);

    // In link mode 2 the classes are taken; the unclassified gene stays out.
    gslinkmode = 2;
    // Clearing the messages of the first attempt lets the check below see the second one alone.
    w.host.clear();
    ASSERT_TRUE(c->initialize(0));
    EXPECT_TRUE(w.host.messages.empty());
    // The classes are taken as they are: two groups, although the data were loaded for 3 clusters.
    EXPECT_TRUE(samepartition(partition(c), {0, 0, 1, 1, -1, 1}));
    EXPECT_EQ(c->imported, 1);
    EXPECT_STREQ(c->infoof(c->groupof[0])->name, "A");
    EXPECT_STREQ(c->infoof(c->groupof[2])->name, "B");
    c->printvalue(0);
    EXPECT_TRUE(w.host.printed(" (GeneSpring)", 0x1000000));
    // A crossover child is no longer the imported grouping.
    c->setorigin(kv_origincrosschild);
    EXPECT_EQ(c->imported, 0);
    // curmatrix is shared state, so the count goes back to 0 and leaves no classification for a
    // later initialisation.
    curmatrix.nbrgsclassif = 0;
}

}  // namespace
}  // namespace zm_chip_test
