// Support for the tests of the clustering individual: a thread-safe
// recording host, a world made of the clustering classes (statistics
// prototype, fitness prototype, a `chipindi` master, a population and a
// `chipinstance`) loaded from a dataset file through the engine's exports,
// helpers that write datasets and compare partitions up to renumbering, and
// an independent computation of the classic criterion.
//
// The world puts back every engine-wide value it touches when it goes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/groupinfo.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/population.h"
#include "engine/core/startup_settings.h"
#include "engine/korvexa.h"
#include "engine/data/chip_services.h"
#include "engine/clustering/chipindi.h"
#include "engine/clustering/cluster_gene_list.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/cluster_thread_work.h"
#include "engine/stats/data_preparation.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/genespring_exchange.h"
#include "engine/data/instance_data_services.h"
#include "engine/clustering/project_reader.h"
#include "engine/data/run_settings.h"
#include "engine/clustering/run_statistics.h"
#include "engine/mixture/zm2indi.h"
#include "engine/mixture/zm2info.h"
#include "engine/mixture/zm2instance.h"

extern "C" {
int32_t readinstance(const char* path);
uint8_t ga_optimize(void);
int32_t savesolution(const char* path);
int32_t setmaxage(uint32_t age);
int32_t setstep(uint32_t step);
}

namespace zm_chip_test {

// ---- the host ----------------------------------------------------------------------------

class runhost {
public:
    runhost() {
        me() = this;
        kv::resethostcallbacks();
        settxtwritefunc([](uint32_t c, const char* t) {
            std::lock_guard<std::mutex> g(me()->m);
            me()->console.emplace_back(c, t ? t : "");
        });
        setworkwritefunc([](const char* t) {
            std::lock_guard<std::mutex> g(me()->m);
            me()->work.emplace_back(t ? t : "");
        });
        setmsgfunc([](const char* t, const char*) {
            std::lock_guard<std::mutex> g(me()->m);
            me()->messages.emplace_back(t ? t : "");
        });
        setynfunc([](const char* t, const char*) -> uint8_t {
            std::lock_guard<std::mutex> g(me()->m);
            me()->questions.emplace_back(t ? t : "");
            if (me()->yesno.empty()) return me()->defaultyes;
            const bool a = me()->yesno.front();
            me()->yesno.pop_front();
            return a ? 1 : 0;
        });
        setgettextfunc([](const char* prompt, char* value) -> int32_t {
            std::lock_guard<std::mutex> g(me()->m);
            me()->prompts.emplace_back(prompt ? prompt : "");
            if (me()->answers.empty()) return 0;
            const std::string a = me()->answers.front();
            me()->answers.pop_front();
            std::snprintf(value, 256, "%s", a.c_str());
            return 1;
        });
        setmenufunc([](kv_menulist) -> int32_t {
            std::lock_guard<std::mutex> g(me()->m);
            if (me()->menuanswers.empty()) return -1;
            const int32_t a = me()->menuanswers.front();
            me()->menuanswers.pop_front();
            return a;
        });
        setmonitoravailable(1);
    }
    ~runhost() {
        setmonitoravailable(0);
        kv::resethostcallbacks();
        me() = nullptr;
    }
    runhost(const runhost&) = delete;
    runhost& operator=(const runhost&) = delete;

    std::string consoletext() {
        std::lock_guard<std::mutex> g(m);
        std::string s;
        for (auto& c : console) s += c.second;
        return s;
    }
    bool printed(const std::string& text, int64_t colour = -1) {
        std::lock_guard<std::mutex> g(m);
        for (auto& c : console)
            if (c.second == text && (colour < 0 || c.first == uint32_t(colour))) return true;
        return false;
    }
    int countprinted(const std::string& text) {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (auto& c : console) n += c.second == text;
        return n;
    }
    bool worked(const std::string& text) {
        std::lock_guard<std::mutex> g(m);
        for (auto& w : work)
            if (w == text) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> g(m);
        console.clear();
        work.clear();
        messages.clear();
        questions.clear();
        prompts.clear();
    }

    std::mutex m;
    std::vector<std::pair<uint32_t, std::string>> console;
    std::vector<std::string> work, messages, questions, prompts;
    std::deque<bool> yesno;              // answers to questions, then `defaultyes`
    uint8_t defaultyes = 1;
    std::deque<std::string> answers;     // text prompts; empty: cancelled
    std::deque<int32_t> menuanswers;     // user menus; empty: aborted

private:
    static runhost*& me() {
        static runhost* h = nullptr;
        return h;
    }
};

// ---- files -----------------------------------------------------------------------------------

class tempdir {
public:
    tempdir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zm_chip_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~tempdir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const {
        std::ofstream f(file(name), std::ios::binary);
        f << content;
        return file(name);
    }

private:
    std::string path_;
};

inline std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A dataset file: genes "G<i>" (or the names given) with descriptions
// "d<i>", experiments "E<j>"; NaN values are written as empty fields.
inline std::string datasettext(const std::vector<std::vector<float>>& profiles,
                               const std::vector<std::string>& names = {}) {
    std::ostringstream s;
    s << "ORF,Description";
    const size_t m = profiles.empty() ? 0 : profiles[0].size();
    for (size_t j = 0; j < m; ++j) s << ",E" << j;
    s << "\n";
    char v[40];
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (i < names.size())
            s << names[i] << ",d" << i;
        else
            s << "G" << i << ",d" << i;
        for (float x : profiles[i]) {
            s << ",";
            if (!std::isnan(x)) {
                std::snprintf(v, sizeof v, "%.9g", double(x));
                s << v;
            }
        }
        s << "\n";
    }
    return s.str();
}

// `perclass` genes around each centre, in class order, with a deterministic
// jitter of at most `jitter` per value.
inline std::vector<std::vector<float>> clusters(const std::vector<std::vector<float>>& centres, uint32_t perclass,
                                                float jitter, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-jitter, jitter);
    std::vector<std::vector<float>> p;
    for (const auto& c : centres)
        for (uint32_t k = 0; k < perclass; ++k) {
            std::vector<float> row(c);
            for (float& x : row) x += u(rng);
            p.push_back(row);
        }
    return p;
}

// ---- partitions ------------------------------------------------------------------------------

// The group of every object of a grouping, -1 for unassigned ones.
inline std::vector<int32_t> partition(const groupoide* g) {
    std::vector<int32_t> v(g->nbrobj);
    for (uint32_t o = 0; o < g->nbrobj; ++o) v[o] = g->groupof[o] == g->groupcapacity ? -1 : int32_t(g->groupof[o]);
    return v;
}

// Equal up to the numbering of the groups (-1 only matches -1).
inline bool samepartition(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    if (a.size() != b.size()) return false;
    std::map<int32_t, int32_t> fwd, bwd;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i] < 0) != (b[i] < 0)) return false;
        if (a[i] < 0) continue;
        auto f = fwd.emplace(a[i], b[i]).first;
        auto r = bwd.emplace(b[i], a[i]).first;
        if (f->second != b[i] || r->second != a[i]) return false;
    }
    return true;
}

// Every object exactly once in the object order, the group tables
// consistent with it, every group in use non-empty, the group count within
// the capacity.
inline void expectconsistent(const chipindi* c) {
    const uint32_t N = c->nbrobj, G = c->groupcapacity;
    ASSERT_LE(c->groupcount, G);
    std::vector<int> seen(N, 0);
    uint32_t start = 0;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const group* g = c->grouporder[p].grp;
        ASSERT_GT(g->count, 0u);
        ASSERT_EQ(g->run, c->objorder.get() + start);
        for (uint32_t k = 0; k < g->count; ++k) {
            const uint32_t o = g->run[k];
            ASSERT_LT(o, N);
            ++seen[o];
            ASSERT_EQ(c->groupof[o], g->number);
            ASSERT_EQ(c->positions[o], k);
        }
        start += g->count;
    }
    for (uint32_t k = start; k < N; ++k) {
        ASSERT_EQ(c->groupof[c->objorder[k]], G);
        ++seen[c->objorder[k]];
    }
    for (uint32_t o = 0; o < N; ++o) ASSERT_EQ(seen[o], 1) << "object " << o;
}

// The classic criterion computed independently in double precision from the
// process's gene matrix: per group of 2 or more members, the sum of squared
// Euclidean distances (shared experiments) of its members to their mean.
inline double referencecriterion(const chipindi* c) {
    const uint32_t m = curmatrix.nbrmeasures;
    double total = 0.0;
    for (uint32_t p = 0; p < c->groupcount; ++p) {
        const group* g = c->grouporder[p].grp;
        if (g->count < 2) continue;
        std::vector<double> s(m, 0.0);
        std::vector<uint32_t> n(m, 0);
        for (uint32_t k = 0; k < g->count; ++k) {
            const float* v = curmatrix.objdata[g->run[k]]->data;
            for (uint32_t j = 0; j < m; ++j)
                if (ispresent(v[j])) {
                    s[j] += v[j];
                    ++n[j];
                }
        }
        for (uint32_t k = 0; k < g->count; ++k) {
            const float* v = curmatrix.objdata[g->run[k]]->data;
            double d = 0.0;
            for (uint32_t j = 0; j < m; ++j)
                if (ispresent(v[j]) && n[j]) d += (v[j] - s[j] / n[j]) * (v[j] - s[j] / n[j]);
            total += d;
        }
    }
    return total;
}

inline double valueof(const individual* i) {
    auto* d = dynamic_cast<const Dfitness*>(i->fitness);
    return d ? d->value : NAN;
}

// The three-cluster fixture: three well-separated clusters of 12 genes
// (G0..G11, G12..G23, G24..G35) in 4 experiments, and its true classes.
inline const std::string threeclusterfixture = std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv";
inline std::vector<int32_t> threeclusterclasses() {
    std::vector<int32_t> v;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 12; ++k) v.push_back(c);
    return v;
}

// ---- the world -----------------------------------------------------------------------------

// The classes of a world of the Gaussian-mixture layer, which the tests of
// that layer and above put here (mixture_world.h): the clustering layer's
// tests link no mixture code.
struct mixtureclasses {
    groupinfo* (*info)() = nullptr;
    chipindi* (*master)() = nullptr;
    chipinstance* (*instance)() = nullptr;
    gmixconstants* model = nullptr;  // the mixture model's constants, kept across a world
};
inline mixtureclasses mixtureworld;

class chipworld {
public:
    // members: population size; slaves: slave threads (0: the run thread
    // alone); mixture: the Gaussian-mixture layer's classes (the criterion
    // still follows the clustering type and distance type loaded);
    // runthreadworks: the run thread takes jobs too beside the slaves.
    explicit chipworld(uint32_t members = 8, uint32_t slaves = 0, bool mixture = false, bool runthreadworks = false) {
        savedrun = runsettings;
        savedview = chipview;
        resetchipservices();
        resetthreadworkmakers();
        installdatapreparation();
        installclusterthreadwork();
        installprojectservices();
        resetchipviewhooks();
        chipinfoservices.copytoclipboard = copyclustergenelist;
        gslinkmode = 0;
        statisticspath.clear();
        weightedresultspath.clear();
        gsresultpath.clear();
        classmarkermode = 0;
        gaussianmode = 0;
        abortflag = 0;
        fastabortflag = 0;
        nextloadgroupmode = 0;
        setthreadconfig(int32_t(slaves * 10 + (runthreadworks ? 1 : 0)));
        popsizesetting = 0;
        if (mixtureworld.model) keepmodel = *mixtureworld.model;
        fitnessprototype = new zm3fitness();
        if (mixture) {
            // A world of the mixture layer's classes: mixture_world.h.
            if (!mixtureworld.info) std::abort();
            infoprototype = mixtureworld.info();
            master = mixtureworld.master();
            inst = mixtureworld.instance();
        } else {
            infoprototype = chipinfo().newobject();
            master = new chipindi();
            inst = new chipinstance();
        }
        masterindi = master;
        curinstance = inst;
        pop = new population(master, members, false, 1);
        curpopulation = pop;
        pop->setinstance(inst);
    }
    ~chipworld() {
        delete pop;
        master->destroy();
        masterindi = nullptr;
        inst->destroy();  // the process's instance takes the statistics prototype with it
        if (curinstance == inst) curinstance = nullptr;
        infoprototype = nullptr;
        fitnessprototype->destroy();
        fitnessprototype = nullptr;
        curmatrix.release();
        runsettings = savedrun;
        chipview = savedview;
        projectparams = projectrunparams{};
        gaussianmode = 0;
        gmixnoisemode = gmixcorrelated = gmixasin = gmixfast = 0;
        sagemode = 0;
        arccosmode = 0;
        if (mixtureworld.model) *mixtureworld.model = keepmodel;
        gslinkmode = 0;
        statisticspath.clear();
        weightedresultspath.clear();
        gsresultpath.clear();
        samesettings = 0;
        setthreadconfig(0);
        resetchipviewhooks();
        resetchipservices();
        resetchipinfoservices();
    }
    chipworld(const chipworld&) = delete;
    chipworld& operator=(const chipworld&) = delete;

    // Loads a dataset file with k clusters and Euclidean distances (or the
    // Pearson type); true when the data were read and prepared.
    bool load(const std::string& path, uint32_t k, bool euclid = true) {
        runsettings.nbrclusters = k;
        runsettings.disttype = euclid ? 2 : 0;
        runsettings.logfirst = 0;
        runsettings.acceptmissing = 1;
        runsettings.farthestseeds = 0;
        runsettings.maxprof = kv_maxnbrobj;
        inst->setdisttype(runsettings.disttype);
        return readsettled(path);
    }

    // Runs generations until `generations` were made or the best copy did
    // not improve for `maxage` generations.
    uint8_t run(uint32_t generations, uint32_t maxage = 1000) {
        setmaxage(maxage);
        setstep(generations);
        return ga_optimize();
    }

    chipindi* member(uint32_t k) const { return dynamic_cast<chipindi*>(pop->member(k)); }

    // Loads a dataset file with k clusters under the Gaussian clustering
    // type (1 diagonal, 2 correlated) and Gaussian distance type t ("GP",
    // "GC", "GE", "G2P" = 0..3).
    bool loadmixture(const std::string& path, uint32_t k, uint32_t t = 2, int32_t clustering = 1) {
        projectparams.clusteringtype = clustering;
        runsettings.nbrclusters = k;
        runsettings.disttype = t;
        runsettings.logfirst = 0;
        runsettings.acceptmissing = 1;
        runsettings.farthestseeds = 0;
        runsettings.maxprof = kv_maxnbrobj;
        inst->setdisttype(t);
        return readsettled(path);
    }

    // Reads a dataset as a host does after its question before a load has
    // read the parameters: the run settings set here are the load's.
    bool readsettled(const std::string& path) {
        inst->paramsreadforload = 1;
        return readinstance(path.c_str()) != 0;
    }

    runhost host;
    // Writes the profiles as a dataset file and loads it.
    bool loadprofiles(const std::vector<std::vector<float>>& profiles, uint32_t k, bool euclid = true,
                      const std::vector<std::string>& names = {}) {
        return load(dir.write("data" + std::to_string(++files) + ".csv", datasettext(profiles, names)), k, euclid);
    }

    // Gives `c` the grouping of per-object classes (-1: unassigned).
    static bool setgroups(chipindi* c, const std::vector<int32_t>& classes, const char* const* names = nullptr,
                          uint32_t classcount = 0) {
        std::vector<uint32_t> classof(classes.size());
        std::vector<uint8_t> unclassified(classes.size());
        uint32_t most = 0;
        for (size_t i = 0; i < classes.size(); ++i) {
            classof[i] = classes[i] < 0 ? 0 : uint32_t(classes[i]);
            unclassified[i] = classes[i] < 0;
            if (classes[i] >= 0) most = std::max(most, uint32_t(classes[i]) + 1);
        }
        chipclassification cl;
        cl.nbrobj = uint32_t(classes.size());
        cl.classof = classof.data();
        cl.unclassified = unclassified.data();
        cl.classcount = classcount ? classcount : most;
        cl.names = names;
        const bool ok = c->setclassification(&cl);
        c->getfitness();
        return ok;
    }

    tempdir dir;
    chipindi* master = nullptr;
    chipinstance* inst = nullptr;
    population* pop = nullptr;

private:
    int files = 0;
    chiprunsettings savedrun;
    chipviewsettings savedview;
    gmixconstants keepmodel;
};

}  // namespace zm_chip_test
