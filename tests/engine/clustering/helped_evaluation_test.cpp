// An evaluation whose per-gene loops idle slave threads help with gives the
// same result bit for bit as the run thread alone: the same k-means
// partition, local-search moves, mutation and criterion, with Euclidean and
// with correlation distances, on data large enough to be shared (the
// records of a k-means round, the layout after a batch of moves and the
// copies of a tried move's grouping among them).
#include <random>
#include <string>

#include "engine/core/engine_random.h"
#include "tests/support/chipindi_testkit.h"

namespace zm_chip_test {
namespace {

// Overlapping blobs of genes with a fraction of the values missing (2 %: then
// nearly every gene has one): k-means and the local search both have work
// to do.
std::vector<std::vector<float>> blobs(uint32_t genes, uint32_t measures, uint32_t k, float missing) {
    std::mt19937 rng(404);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<std::vector<float>> centres(k, std::vector<float>(measures));
    for (auto& c : centres)
        for (float& v : c) v = 1.5f * noise(rng);
    std::vector<std::vector<float>> p(genes, std::vector<float>(measures));
    for (uint32_t i = 0; i < genes; ++i)
        for (uint32_t j = 0; j < measures; ++j)
            p[i][j] = u(rng) < missing ? std::nanf("") : centres[i % k][j] + noise(rng);
    return p;
}

struct outcome {
    std::vector<int32_t> kmeans, searched, mutated;
    double evaluated = 0.0, value = 0.0, mutatedvalue = 0.0;
};

outcome evaluatewith(uint32_t slaves, const std::vector<std::vector<float>>& data, uint32_t k, bool euclid) {
    chipworld w(slaves < 2 ? 2 : slaves, slaves);
    outcome r;
    EXPECT_TRUE(w.loadprofiles(data, k, euclid));
    EXPECT_EQ(w.pop->threadcount, slaves);
    setrandseed(77);
    threadrandstate[0] = 1234;
    chipindi* c = w.member(0);
    c->bindtothread(0);
    c->initialize(0);
    c->claimthreaddata();
    c->kmeans(0, true, false, false, false, false, false, 0);
    r.kmeans = partition(c);
    c->dropdistancecache();
    for (uint32_t p = 0; p < c->groupcount; ++p) c->infoat(p)->valid = 0;
    c->evaluate();
    r.evaluated = c->criterionvalue();
    c->localsearch();
    r.searched = partition(c);
    r.value = c->criterionvalue();
    c->mutate();
    c->evaluate();
    r.mutated = partition(c);
    r.mutatedvalue = c->criterionvalue();
    return r;
}

// Shapes whose loops are large enough to be shared: overlapping blobs; many
// clusters, so that the k-means' late passes merge the few changed lines
// into each gene's nearest ones; two large clusters, whose members'
// distances to their centre are shared; many short genes, whose records
// and trial decisions are shared gene by gene; four whole chunks of the
// layout after a batch of moves and a last one of three genes, with
// missing values.
struct helpedshape {
    uint32_t genes, measures, k;
    float missing = 0.02f;
};

TEST(HelpedEvaluation, SlavesHelpingChangeNoPartitionAndNoBitOfTheCriterion) {
    for (const helpedshape s : {helpedshape{4000, 64, 12}, helpedshape{8000, 64, 40}, helpedshape{4000, 80, 2},
                                 helpedshape{70000, 4, 16, 0.0f}, helpedshape{32771, 6, 20}}) {
        const auto data = blobs(s.genes, s.measures, s.k, s.missing);
        for (bool euclid : {true, false}) {
            const outcome alone = evaluatewith(0, data, s.k, euclid);
            ASSERT_EQ(alone.kmeans.size(), s.genes);
            const uint32_t slaves = 6;
            const outcome helped = evaluatewith(slaves, data, s.k, euclid);
            const std::string shape = std::to_string(s.genes) + " x " + std::to_string(s.measures) + ", " +
                                      std::to_string(s.k) + " clusters, euclid " + std::to_string(euclid);
            EXPECT_EQ(helped.kmeans, alone.kmeans) << shape;
            EXPECT_EQ(helped.searched, alone.searched) << shape;
            EXPECT_EQ(helped.evaluated, alone.evaluated) << shape;
            EXPECT_EQ(helped.value, alone.value) << shape;
            EXPECT_EQ(helped.mutated, alone.mutated) << shape;
            EXPECT_EQ(helped.mutatedvalue, alone.mutatedvalue) << shape;
        }
    }
}

}  // namespace
}  // namespace zm_chip_test
