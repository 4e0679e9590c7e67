// Support for the tests of profile distances, cluster statistics, the
// distance cache and the principal components: a dataset in the process's
// gene matrix, a small clustering individual (a grouping with the
// clustering record) whose groups carry `chipinfo` statistics, and
// independent reference computations in double precision.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/groupinfo.h"
#include "engine/core/groupinstance.h"
#include "engine/core/groupoide.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/mean_profile.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "tests/support/model_host.h"

namespace zm_cluster_test {

// The settings the distance code reads, restored when the scope ends.
struct datasettings {
    datasettings() : unitnorm(curmatrix.unitnormactive), complete(completedata), arccos(arccosmode), sage(sagemode) {}
    ~datasettings() {
        curmatrix.unitnormactive = unitnorm;
        completedata = complete;
        arccosmode = arccos;
        sagemode = sage;
    }
    datasettings(const datasettings&) = delete;
    datasettings& operator=(const datasettings&) = delete;
    uint8_t unitnorm, complete, arccos, sage;
};

// Fills the process's gene matrix with the given profiles (`data` and
// `origdata` equal; `count` and `squares` made); empties it at the end.
class dataset {
public:
    dataset(const std::vector<std::vector<float>>& profiles, bool unitnorm) {
        curmatrix.release();
        curmatrix.allocate();
        const uint32_t m = profiles.empty() ? 0 : uint32_t(profiles[0].size());
        curmatrix.nbrmeasures = m;
        curmatrix.unitnormactive = unitnorm ? 1 : 0;
        for (uint32_t j = 0; j < m; ++j) curmatrix.expnames.push_back("E" + std::to_string(j));
        for (size_t i = 0; i < profiles.size(); ++i) {
            auto* g = new objdatatype;
            g->name = copytext(("G" + std::to_string(i)).c_str());
            g->description = copytext("d");
            g->data = allocvalues(m);
            g->origdata = allocvalues(m);
            g->squares = allocvalues(m);
            g->count = alloccounts(m);
            g->pcadata = allocvalues(m);
            for (uint32_t j = 0; j < m; ++j) {
                const float v = profiles[i][j];
                g->data[j] = g->origdata[j] = v;
                g->squares[j] = ispresent(v) ? v * v : 0.0f;
                g->count[j] = ispresent(v) ? 1 : 0;
            }
            curmatrix.objdata[i] = g;
            table.push_back(g->data);
        }
    }
    ~dataset() { curmatrix.release(); }
    dataset(const dataset&) = delete;
    dataset& operator=(const dataset&) = delete;

    std::vector<float*> table;  // per gene its `data`
};

// n random profiles of m values; each value missing with probability
// `missing` (never a whole profile); unit length over the present values
// when `unitnorm`.
inline std::vector<std::vector<float>> randomprofiles(uint32_t n, uint32_t m, double missing, bool unitnorm,
                                                      uint32_t seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> value(0.0f, 1.0f);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::vector<float>> p(n, std::vector<float>(m));
    for (auto& row : p) {
        double ss = 0.0;
        uint32_t present = 0;
        for (uint32_t j = 0; j < m; ++j) {
            if (u(rng) < missing && present + (m - j) > 1) {
                row[j] = kv_missing;
            } else {
                row[j] = value(rng);
                ss += double(row[j]) * row[j];
                ++present;
            }
        }
        if (unitnorm)
            for (float& v : row)
                if (ispresent(v)) v = float(v / std::sqrt(ss));
    }
    return p;
}

// ---- a small clustering individual ----------------------------------------------------

struct sizedinstance : groupinstance {
    uint32_t most = 0;
    uint32_t maxgroupcount() override { return most; }
};

struct clusterindi : groupoide, chipindidata {
    clusterindi() { grouping = this; }
    chipinfo* info(uint32_t g) const { return static_cast<chipinfo*>(groups[g].entry->info); }
};

// A clustering individual over the genes of `data`, groups of `chipinfo`
// with allocated means, its own nearest records, scores and distance cache.
class clusterworld {
public:
    clusterworld(dataset& data, uint32_t capacity, uint32_t cachelines = 100) {
        savedproto = infoprototype;
        infoprototype = chipinfo().newobject();
        const uint32_t n = uint32_t(data.table.size());
        inst.nbrobj = n;
        inst.most = capacity;
        indi = new clusterindi();
        indi->prepareinstance(&inst);
        outgid.assign(n, outgidtype{kv_missing, -1});
        worth.assign(n, 0.0);
        prob.assign(n, 0.0);
        indi->outgid = outgid.data();
        indi->objworth = worth.data();
        indi->nonborobjworth = prob.data();
        indi->distprofiles = data.table.data();
        indi->meanprofiles = data.table.data();
        for (uint32_t i = 0; i <= indi->groupcapacity; ++i)
            static_cast<chipinfo*>(indi->grouporder[i].info)->mean.allocate(curmatrix.nbrmeasures, false);
        const uint32_t savedlines = runsettings.g2obuffsize;
        runsettings.g2obuffsize = cachelines;
        bool ok = false;
        cache.allocate(&ok, n, &inst);
        runsettings.g2obuffsize = savedlines;
        EXPECT_TRUE(ok);
        indi->cache = &cache;
    }
    ~clusterworld() {
        indi->destroy();
        infoprototype->destroy();
        infoprototype = savedproto;
        g2omodel = g2omodeltable{};
    }
    clusterworld(const clusterworld&) = delete;
    clusterworld& operator=(const clusterworld&) = delete;

    // The members of group g.
    std::vector<uint32_t> members(uint32_t g) const {
        const group& gr = indi->groups[g];
        std::vector<uint32_t> v;
        for (uint32_t k = 0; gr.run && k < gr.count; ++k) v.push_back(gr.run[k]);
        return v;
    }

    zm_model_test::recordinghost host;
    sizedinstance inst;
    clusterindi* indi = nullptr;
    G2Obuff cache;
    std::vector<outgidtype> outgid;
    std::vector<double> worth, prob;

private:
    groupinfo* savedproto;
};

// ---- reference computations in double precision ----------------------------------------

// Mean over the members' present values (NaN marks "no value"), normalised
// to length one over the present experiments when `unitnorm` (unless its
// sum of squares is below 1e-6).
inline std::vector<double> referencemean(const std::vector<float*>& table, const std::vector<uint32_t>& members,
                                         uint32_t m, bool unitnorm) {
    std::vector<double> s(m, 0.0);
    std::vector<uint32_t> c(m, 0);
    for (uint32_t o : members)
        for (uint32_t j = 0; j < m; ++j)
            if (table[o][j] != kv_missing) {
                s[j] += table[o][j];
                ++c[j];
            }
    double ss = 0.0;
    for (uint32_t j = 0; j < m; ++j) {
        s[j] = c[j] ? s[j] / c[j] : NAN;
        if (c[j]) ss += s[j] * s[j];
    }
    if (unitnorm && ss >= 1e-6)
        for (double& v : s)
            if (!std::isnan(v)) v /= std::sqrt(ss);
    return s;
}

// Euclidean distance over the shared experiments (NaN: none shared).
inline double referenceeuclid(const std::vector<double>& centre, const float* p) {
    double s = 0.0;
    bool shared = false;
    for (size_t j = 0; j < centre.size(); ++j) {
        if (std::isnan(centre[j]) || p[j] == kv_missing) continue;
        s += (centre[j] - p[j]) * (centre[j] - p[j]);
        shared = true;
    }
    return shared ? std::sqrt(s) : NAN;
}

}  // namespace zm_cluster_test
