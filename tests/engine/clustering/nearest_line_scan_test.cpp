// The k-means assignment scan that keeps its answers between scans: after
// any sequence of changed centres, reordered groups, changed counts and
// contexts it answers what a plain scan over every line answers, ties to the
// first group in order included.
#include "engine/clustering/nearest_line_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// The lines of a run: a line is a function of its centre, as classic
// distance lines are.  Few distinct values, so that ties are everywhere;
// +infinity and NaN never win, 1e30 (missing) does.
struct linebook {
    uint32_t n;
    std::map<float, std::vector<float>> bycentre;

    const std::vector<float>& line(float centre) {
        auto it = bycentre.find(centre);
        if (it != bycentre.end()) return it->second;
        std::mt19937 rng(std::bit_cast<uint32_t>(centre));
        static const float values[] = {0.0f, -0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 1e30f, inf, nan};
        std::vector<float> l(n);
        for (float& v : l) v = values[rng() % 10];
        return bycentre.emplace(centre, std::move(l)).first->second;
    }
};

// The first line holding the smallest entry below +infinity, taken one line
// after another.
void plainscan(const std::vector<const float*>& lines, uint32_t n, uint32_t o, float* best, int32_t* at) {
    *best = inf;
    *at = -1;
    for (uint32_t p = 0; p < lines.size(); ++p)
        if (lines[p][o] < *best) {
            *best = lines[p][o];
            *at = int32_t(p);
        }
    (void)n;
}

struct scenario {
    const char* what;
    uint32_t n;          // genes (not a multiple of 8: the scalar tail too)
    uint32_t k;          // lines at the start
    uint32_t maxchange;  // most centres changed in a step
    bool reorder;        // steps may swap two groups' places
    bool resize;         // steps may add or remove a group
    bool nocentre;       // some lines have no centre
};

TEST(NearestLineScan, AnswersAsThePlainScanAfterEveryStep) {
    const scenario cases[] = {
        {"one centre at a time", 203, 12, 1, false, false, false},
        {"a few centres at a time", 203, 12, 3, false, false, false},
        {"most centres at a time", 61, 6, 6, false, false, false},
        {"groups change places", 203, 12, 2, true, false, false},
        {"groups come and go", 203, 12, 2, false, true, false},
        {"lines without a centre", 203, 12, 2, false, false, true},
        {"two groups", 37, 2, 1, true, false, false},
    };
    for (const scenario& sc : cases) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(testing::Message() << sc.what << ", seed " << seed);
            std::mt19937 rng(seed);
            linebook book{sc.n, {}};
            float next = 1.0f;
            std::vector<float> centre(sc.k);
            for (float& c : centre) c = next++;
            std::vector<uint8_t> hascentre(sc.k, 1);
            nearestlinescan scanner;
            scanner.keepabove(0);
            linescancontext context;
            bool incremental = false;
            for (int step = 0; step < 40; ++step) {
                if (step > 0) {
                    const uint32_t changes = 1 + rng() % sc.maxchange;
                    for (uint32_t c = 0; c < changes; ++c) centre[rng() % centre.size()] = next++;
                    // A centre that comes back, bit for bit, as after a
                    // rejected move.
                    if (rng() % 4 == 0) centre[rng() % centre.size()] = float(1 + rng() % uint32_t(next - 1));
                    if (sc.reorder && rng() % 3 == 0) {
                        const uint32_t a = rng() % centre.size(), b = rng() % centre.size();
                        std::swap(centre[a], centre[b]);
                        std::swap(hascentre[a], hascentre[b]);
                    }
                    if (sc.resize && rng() % 5 == 0) {
                        if (rng() % 2 && centre.size() > 1) {
                            centre.pop_back();
                            hascentre.pop_back();
                        } else {
                            centre.push_back(next++);
                            hascentre.push_back(1);
                        }
                    }
                    if (sc.nocentre) hascentre[rng() % hascentre.size()] ^= 1;
                    if (rng() % 10 == 0) context.generation++;
                }
                const uint32_t k = uint32_t(centre.size());
                std::vector<const float*> lines(k), centres(k);
                for (uint32_t p = 0; p < k; ++p) {
                    lines[p] = book.line(centre[p]).data();
                    centres[p] = hascentre[p] ? &centre[p] : nullptr;
                }
                scanner.scan(lines.data(), centres.data(), k, sc.n, 1, context);
                if (step > 0 && scanner.comparisons() < uint64_t(sc.n) * k) incremental = true;
                for (uint32_t o = 0; o < sc.n; ++o) {
                    float best;
                    int32_t at;
                    plainscan(lines, sc.n, o, &best, &at);
                    ASSERT_EQ(scanner.position(o), at) << "step " << step << ", gene " << o;
                    ASSERT_EQ(std::bit_cast<uint32_t>(scanner.best(o)), std::bit_cast<uint32_t>(best))
                        << "step " << step << ", gene " << o;
                }
            }
            // The comparison above covered the kept answers, not only full
            // scans.
            EXPECT_TRUE(incremental);
        }
    }
}

// Lines that no centre fixes (Gaussian densities) in between: the answers
// they gave are not taken for those of the centres scanned before them.
TEST(NearestLineScan, AScanWithoutCentresForgetsTheKeptOnes) {
    const uint32_t n = 50;
    linebook book{n, {}};
    const std::vector<float> centre = {1.0f, 2.0f, 3.0f}, other = {4.0f, 5.0f, 6.0f};
    std::vector<const float*> lines, densities;
    for (float c : centre) lines.push_back(book.line(c).data());
    for (float c : other) densities.push_back(book.line(c).data());
    std::vector<const float*> centres = {&centre[0], &centre[1], &centre[2]};
    nearestlinescan scanner;
    scanner.keepabove(0);
    scanner.scan(lines.data(), centres.data(), 3, n, 1, linescancontext{});
    scanner.scan(densities.data(), nullptr, 3, n, 1, linescancontext{});
    scanner.scan(lines.data(), centres.data(), 3, n, 1, linescancontext{});
    for (uint32_t o = 0; o < n; ++o) {
        float best;
        int32_t at;
        plainscan(lines, n, o, &best, &at);
        ASSERT_EQ(scanner.position(o), at) << "gene " << o;
    }
}

}  // namespace
