// Whole Gaussian-mixture runs through the engine's exports: a dataset file
// read under the Gaussian clustering type, the population initialised and
// run to a stop condition, with and without slave threads.
#include "tests/support/chipindi_testkit.h"
#include "tests/support/mixture_world.h"
#include "engine/clustering/project_writer.h"

namespace zm_chip_test {
namespace {

const std::string& fixture = threeclusterfixture;

std::vector<int32_t> trueclasses() { return threeclusterclasses(); }

struct mixrun {
    std::vector<int32_t> best;
    double value = 0.0;
    uint8_t code = 0;
    int32_t generation = 0;
};

// A member's value must be what a fresh evaluation of its grouping gives.
void expectevaluatedagain(chipindi* m) {
    auto* copy = dynamic_cast<zm2indi*>(m->newobject());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->prepareinstance(curinstance));
    ASSERT_TRUE(copy->postprepare(curinstance));
    copy->copyfrom(m);
    copy->markchanged(255);
    copy->evaluate();
    EXPECT_NEAR(valueof(copy), valueof(m), 1e-6 * (1.0 + std::fabs(valueof(m))));
    copy->destroy();
}

mixrun runmixture(uint32_t slaves, uint32_t generations, uint32_t maxage, uint32_t type = 2, int32_t clustering = 1) {
    chipworld w(12, slaves, true);
    setrandseed(4242);
    EXPECT_TRUE(w.loadmixture(fixture, 3, type, clustering)) << w.host.consoletext();
    EXPECT_EQ(gaussianmode.load(), 1);
    EXPECT_EQ(gmixcorrelated, clustering == 2 ? 1 : 0);
    mixrun r;
    r.code = w.run(generations, maxage);
    r.best = partition(w.master);
    r.value = valueof(w.master);
    r.generation = w.pop->generation;
    EXPECT_GT(r.generation, 0);
    // A log-likelihood: finite, and the best copy is no worse than any member.
    EXPECT_TRUE(std::isfinite(r.value));
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k) {
        chipindi* m = w.member(k);
        expectconsistent(m);
        EXPECT_LE(m->groupcount, 3u);
        EXPECT_LE(valueof(m), r.value + 1e-9 * (1.0 + std::fabs(r.value)));
        expectevaluatedagain(m);
    }
    const std::string csv = w.dir.file("solution.csv");
    w.host.yesno = {false};
    EXPECT_EQ(savesolution(csv.c_str()), 1);
    EXPECT_EQ(readfile(csv).rfind("GROUP by Zelmarinth", 0), 0u);
    return r;
}

TEST(MixtureRun, RecoversWellSeparatedClustersWithoutSlavesAndRepeatsDrawForDraw) {
    const mixrun a = runmixture(0, 12, 5);
    EXPECT_TRUE(samepartition(a.best, trueclasses()));
    EXPECT_TRUE(a.code == 2 || a.code == 3) << int(a.code);
    const mixrun b = runmixture(0, 12, 5);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.generation, b.generation);
}

TEST(MixtureRun, EightSlavesKeepEveryMemberConsistent) {
    const mixrun r = runmixture(8, 20, 1000);
    EXPECT_TRUE(samepartition(r.best, trueclasses()));
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.generation, 20);
}

TEST(MixtureRun, CorrelatedGaussiansAndTheArcsineSpaceRunToTheEnd) {
    struct item {
        uint32_t type;
        int32_t clustering;
    };
    for (const item c : {item{2, 2}, item{0, 1}, item{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " clustering " << c.clustering);
        const mixrun r = runmixture(2, 6, 1000, c.type, c.clustering);
        EXPECT_EQ(r.generation, 6);
    }
}

// A project of a mixture run keeps the Gaussian criterion and its noise
// settings: loading it restores the groupings and reads the noise density
// instead of estimating it again.
TEST(MixtureRun, AProjectReadsBackUnderTheGaussianCriterionWithItsNoiseDensity) {
    tempdir dir;
    const std::string project = dir.file("mixture.zmg");
    std::vector<std::vector<int32_t>> saved;
    double noisedensity = 0.0;
    {
        chipworld w(6, 0, true);
        setrandseed(77);
        ASSERT_TRUE(w.loadmixture(fixture, 3));
        w.run(6, 1000);
        noisedensity = gmixmodel.noisedensity;
        ASSERT_GT(noisedensity, 0.0);
        EXPECT_FALSE(saveclusteringproject(w.master, project.c_str()));
        const std::string text = readfile(project);
        EXPECT_NE(text.find("clusteringtype=1\r\n"), std::string::npos);
        EXPECT_NE(text.find("usenoise=1\r\n"), std::string::npos);
        EXPECT_NE(text.find("noisep="), std::string::npos);
        EXPECT_NE(text.find("singletonp="), std::string::npos);
        // The project's first grouping is the best copy's; the members
        // follow it.
        saved.push_back(partition(w.master));
        for (uint32_t k = 1; k < w.pop->nbrindis; ++k) saved.push_back(partition(w.member(k)));
    }
    chipworld w(6, 0, true);
    projectparams = projectrunparams{};
    ASSERT_TRUE(w.load(project, 5)) << w.host.consoletext();
    EXPECT_EQ(gaussianmode.load(), 1);
    EXPECT_EQ(runsettings.nbrclusters, 3u);
    EXPECT_NE(w.host.consoletext().find(" (Read)\n"), std::string::npos) << w.host.consoletext();
    EXPECT_NEAR(gmixmodel.noisedensity, noisedensity, 1e-5 * noisedensity);
    EXPECT_TRUE(samepartition(partition(w.master), saved[0]));
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k)
        EXPECT_TRUE(samepartition(partition(w.member(k)), saved[k])) << "member " << k;
}

// Start-up builds the mixture layer's classes for every run: the classic
// distance criterion must work through them as through its own.
TEST(MixtureRun, TheClassicCriterionRunsThroughTheMixtureClasses) {
    chipworld w(16, 0, true);
    setrandseed(12345);
    ASSERT_TRUE(w.load(fixture, 3));
    EXPECT_EQ(gaussianmode.load(), 0);
    w.run(15, 6);
    EXPECT_TRUE(samepartition(partition(w.master), trueclasses()));
    for (uint32_t k = 0; k < w.pop->nbrindis; ++k) {
        chipindi* m = w.member(k);
        expectconsistent(m);
        EXPECT_NEAR(valueof(m), referencecriterion(m), 1e-3 * (1.0 + referencecriterion(m)));
    }
    // The local search finds a misplaced gene from the nearest-group records.
    chipindi* c = w.member(0);
    std::vector<int32_t> classes = trueclasses();
    classes[5] = 1;
    ASSERT_TRUE(chipworld::setgroups(c, classes));
    c->markchanged(255);
    c->getfitness();
    const double before = valueof(c);
    EXPECT_TRUE(c->localsearch());
    EXPECT_LT(valueof(c), before);
    EXPECT_TRUE(samepartition(partition(c), trueclasses()));
}

// Under the classic criterion through the mixture classes, moving gene 2
// from {0, 1, 2} to {3, 4} leaves the criterion at 2.5: an equal value is no
// improvement, and the local search undoes it.
TEST(MixtureRun, TheLocalSearchUndoesAMoveToAnEqualValue) {
    chipworld w(2, 0, true);
    ASSERT_TRUE(w.loadprofiles({{1}, {2}, {3}, {4}, {5}}, 2));
    ASSERT_EQ(gaussianmode.load(), 0);
    chipindi* c = w.member(0);
    ASSERT_NE(dynamic_cast<zm2indi*>(c), nullptr);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(chipworld::setgroups(c, {0, 0, 0, 1, 1}));
        ASSERT_NEAR(valueof(c), 2.5, 1e-6);
        threadrandstate[0] = seed;
        EXPECT_FALSE(c->localsearch());
        EXPECT_TRUE(samepartition(partition(c), {0, 0, 0, 1, 1}));
    }
}

}  // namespace
}  // namespace zm_chip_test
