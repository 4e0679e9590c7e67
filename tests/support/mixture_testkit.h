// Support for the tests of the mixture fits and operators: synthetic
// clusters, partitions compared up to renumbering, and a prepared mixture
// individual over a dataset with a chip instance holding the stored
// distance rows (what farthest-point seeding reads).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "tests/support/cluster_testkit.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/data/chipinstance.h"
#include "engine/data/run_settings.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

namespace zm_mixture_test {

using namespace zm_cluster_test;

// Clusters of `size` genes around the given centres (sd 0.3), seeded.
inline std::vector<std::vector<float>> blobs(const std::vector<std::vector<float>>& centres, uint32_t size, uint32_t seed,
                                      std::vector<uint32_t>* truth) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<std::vector<float>> p;
    for (uint32_t c = 0; c < centres.size(); ++c)
        for (uint32_t k = 0; k < size; ++k) {
            std::vector<float> v = centres[c];
            for (float& x : v) x += noise(rng);
            p.push_back(v);
            truth->push_back(c);
        }
    return p;
}

// The same partition up to renumbering (unassigned genes as a class).
inline bool samepartition(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return false;
    std::map<uint32_t, uint32_t> ab, ba;
    for (size_t i = 0; i < a.size(); ++i) {
        auto [x, newx] = ab.emplace(a[i], b[i]);
        auto [y, newy] = ba.emplace(b[i], a[i]);
        if (x->second != b[i] || y->second != a[i]) return false;
    }
    return true;
}

// A chip instance; it releases the process's gene matrix when it goes, so
// every world needs a dataset of its own.
struct fitinstance : chipinstance {
    ~fitinstance() override { nbrobj = 0; }
};

// The instance: a chip instance over the dataset with its stored distance
// rows (what farthest-point seeding reads).
class fitworld {
public:
    fitworld(dataset& data, uint32_t, uint32_t k, uint8_t noise, uint8_t correlated = 0) {
        savedproto = infoprototype;
        infoprototype = zm2info().newobject();
        gaussianmode = 1;
        gmixfast = 1;
        gmixasin = 0;
        gmixcorrelated = correlated;
        gmixnoisemode = noise;
        keptclusters = runsettings.nbrclusters;
        runsettings.nbrclusters = k;
        const uint32_t n = uint32_t(data.table.size());
        const uint32_t d = curmatrix.nbrmeasures;
        inst.nbrobj = n;
        inst.distancerows = static_cast<float**>(std::calloc(n, sizeof(float*)));
        inst.distancerowcount = n;
        for (uint32_t i = 1; i < n; ++i) {
            inst.distancerows[i] = static_cast<float*>(std::calloc(i, sizeof(float)));
            for (uint32_t j = 0; j < i; ++j) {
                double s2 = 0.0;
                for (uint32_t m = 0; m < d; ++m) s2 += double(data.table[i][m] - data.table[j][m]) * (data.table[i][m] - data.table[j][m]);
                inst.distancerows[i][j] = float(std::sqrt(s2));
            }
        }
        indi = new zm2indi();
        indi->inst = &inst;
        EXPECT_TRUE(indi->prepareinstance(&inst));
        indi->distprofiles = data.table.data();
        indi->meanprofiles = data.table.data();
        bool ok = false;
        cache.allocate(&ok, n, &inst);
        EXPECT_TRUE(ok);
        indi->cache = &cache;
        for (uint32_t j = 0; j < d; ++j) {
            float lo = 1e30f, hi = -1e30f;
            // Over the present values: a missing value is no coordinate.
            for (float* p : data.table)
                if (ispresent(p[j])) lo = std::min(lo, p[j]), hi = std::max(hi, p[j]);
            gmixmodel.attrrange[j] = hi - lo;
        }
        gmixmodel.scalefactor = 1.0;
        gmixmodel.minvarfactor = 1e-5;
        gmixsetnormalisers(d);
        gmixsetmindeterminant(d);
    }
    ~fitworld() {
        indi->destroy();
        inst.freematrices();
        inst.nbrobj = 0;
        infoprototype->destroy();
        infoprototype = savedproto;
        g2omodel = g2omodeltable{};
        gmixmodel = savedmodel;
        gaussianmode = 0;
        gmixfast = gmixnoisemode = gmixcorrelated = 0;
        runsettings.nbrclusters = keptclusters;
    }
    fitworld(const fitworld&) = delete;
    fitworld& operator=(const fitworld&) = delete;

    std::vector<uint32_t> partition() const {
        std::vector<uint32_t> v(indi->nbrobj);
        for (uint32_t i = 0; i < indi->nbrobj; ++i) v[i] = indi->groupof[i];
        return v;
    }

    zm_model_test::recordinghost host;
    fitinstance inst;
    zm2indi* indi = nullptr;
    G2Obuff cache;

private:
    groupinfo* savedproto;
    gmixconstants savedmodel = gmixmodel;
    uint32_t keptclusters;
};

}  // namespace zm_mixture_test
