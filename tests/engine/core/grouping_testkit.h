// Support for the tests of the grouping layer: a recording host, an
// information object that counts what it is told and can refuse objects, a
// grouping world (instance, prototypes, thread data) and a checker of the
// grouping invariants.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fitness.h"
#include "engine/core/groupinfo.h"
#include "engine/core/groupinstance.h"
#include "engine/core/groupoide.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"

namespace grouptest {

// ---- what the host received ---------------------------------------------------------

struct recorder {
    std::vector<std::pair<uint32_t, std::string>> console;
    std::vector<std::string> work, status, messages;
    // Set by a test to see the thread's random state when a work-log line
    // arrives.
    std::vector<uint32_t> stateatwork;

    std::string text() const {
        std::string all;
        for (auto& c : console) all += c.second;
        return all;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (auto& c : console) n += c.second == line;
        return n;
    }
};

inline recorder rec;

inline void cb_txt(uint32_t c, const char* t) { rec.console.emplace_back(c, t); }
inline void cb_work(const char* t) {
    rec.work.emplace_back(t);
    rec.stateatwork.push_back(threadrandstate[0]);
}
inline void cb_status(const char* t) { rec.status.emplace_back(t); }
inline void cb_msg(const char* t, const char*) { rec.messages.emplace_back(t); }

// ---- an information object that keeps count ------------------------------------------

struct testinfo : groupinfo {
    // Largest group that `ok4obj` lets an object join (-1: any size).
    static inline int32_t limit = -1;
    // What `isinjectable` answers.
    static inline bool injectable = true;

    int32_t value = 0;  // a statistic that copies carry along
    uint32_t resets = 0, added = 0, beforeadds = 0;
    // The members that groups of one showed as their run when told of a
    // move (the receiving group's and the left group's), in order.
    std::vector<uint32_t> solemembers;

    groupinfo* newobject() override {
        auto* t = new testinfo();
        t->objsize = sizeof(testinfo);
        return t;
    }
    void destroy() override { delete this; }
    void copyfrom(const groupinfo* other) override {
        groupinfo::copyfrom(other);
        value = static_cast<const testinfo*>(other)->value;
    }
    void beforeadd(uint32_t) override { ++beforeadds; }
    void objectadded(uint32_t, groupcontents* from) override {
        ++added;
        if (entry->grp->count == 1) solemembers.push_back(entry->grp->run[0]);
        if (from && from->grp->count == 1) solemembers.push_back(from->grp->run[0]);
    }
    void reset() override {
        ++resets;
        value = 0;
    }
    bool ok4obj(uint32_t) override { return limit < 0 || entry->grp->count < uint32_t(limit); }
    bool isinjectable() override { return injectable; }
    bool savebinary(FILE* f) override { return std::fwrite(&value, sizeof value, 1, f) == 1; }
    bool loadbinary(FILE* f) override { return std::fread(&value, sizeof value, 1, f) == 1; }
};

inline testinfo* infoof(groupoide* g, uint32_t position) {
    return static_cast<testinfo*>(g->grouporder[position].info);
}

// ---- an instance with chosen group numbers ---------------------------------------------

struct testinstance : groupinstance {
    uint32_t wanted = 0, most = 0;
    uint32_t groupcount() override { return wanted; }
    uint32_t maxgroupcount() override { return most; }
};

// ---- a grouping world ---------------------------------------------------------------------

// Installs the host recorder and the prototypes; builds an instance of n
// objects with capacity g (0: n) and thread data of thread 0.
class world {
public:
    world(uint32_t n, uint32_t g) {
        rec = {};
        kv::resethostcallbacks();
        settxtwritefunc(cb_txt);
        setworkwritefunc(cb_work);
        setgrstatusfunc(cb_status);
        setmsgfunc(cb_msg);
        setmonitoravailable(1);
        abortflag = 0;
        fastabortflag = 0;
        testinfo::limit = -1;
        testinfo::injectable = true;
        savedinfo = infoprototype;
        savedfitness = fitnessprototype;
        infoprototype = testinfo().newobject();
        fitnessprototype = new DMINfitness();
        inst.nbrobj = n;
        inst.most = g;
        inst.allocthreaddata(&data);
        inst.allocthreadwork(data);
        data->thread = 0;
    }
    ~world() {
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->destroy();
        inst.freethreadwork(data);
        inst.freethreaddata(data);
        infoprototype->destroy();
        infoprototype = savedinfo;
        delete fitnessprototype;
        fitnessprototype = savedfitness;
        setmonitoravailable(0);
        kv::resethostcallbacks();
        extralocalmoves = 0;
        testinfo::limit = -1;
        testinfo::injectable = true;
    }
    world(const world&) = delete;
    world& operator=(const world&) = delete;

    // A grouping sized for the instance, bound to thread 0, empty.
    groupoide* make() {
        auto* g = new groupoide();
        made.push_back(g);
        g->prepareinstance(&inst);
        g->bindtothread(0);
        g->bindthreaddata(data);
        return g;
    }

    // Puts the objects of each list into the group of that number (the
    // lists in group-order position order); the rest stay unassigned.
    static void build(groupoide* g, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& groups) {
        g->clear();
        for (auto& [number, members] : groups)
            for (uint32_t o : members) g->groups[number].insertobject(o);
    }

    testinstance inst;
    threaddatatype* data = nullptr;
    std::vector<groupoide*> made;

private:
    groupinfo* savedinfo;
    FITTYPE* savedfitness;
};

// ---- reading a grouping ------------------------------------------------------------------

// The groups in group order, each as its member list in run order; the
// phantom's members last.
inline std::vector<std::vector<uint32_t>> layout(const groupoide* g) {
    std::vector<std::vector<uint32_t>> out;
    for (uint32_t p = 0; p < g->groupcount; ++p) {
        const group* gr = g->grouporder[p].grp;
        out.emplace_back(gr->run, gr->run + gr->count);
    }
    const group* ph = g->phantom();
    out.emplace_back(ph->run, ph->run + ph->count);
    return out;
}

// The group numbers in group order.
inline std::vector<uint32_t> ordernumbers(const groupoide* g) {
    std::vector<uint32_t> out;
    for (uint32_t p = 0; p < g->groupcount; ++p) out.push_back(g->grouporder[p].number);
    return out;
}

// The partition as sorted member sets, sorted: equal for equal partitions
// whatever the numbering and order.
inline std::vector<std::vector<uint32_t>> partition(const groupoide* g) {
    std::vector<std::vector<uint32_t>> sets;
    for (uint32_t p = 0; p < g->groupcount; ++p) {
        const group* gr = g->grouporder[p].grp;
        std::vector<uint32_t> s(gr->run, gr->run + gr->count);
        std::sort(s.begin(), s.end());
        sets.push_back(s);
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

inline uint32_t sethash(std::vector<uint32_t> members, uint32_t n) {
    std::sort(members.begin(), members.end());
    uint32_t h = 0;
    for (uint32_t m : members) h = h * n + m;
    return h;
}

// Checks every invariant of a grouping and of its cached hashes; an empty
// string when all hold, else what was wrong.
inline std::string checkinvariants(const groupoide* g) {
    const uint32_t N = g->nbrobj, G = g->groupcapacity;
    if (!g->grouporder) return "not sized";
    if (g->groupcount > G) return "group count above capacity";
    std::vector<int> seen(N, 0);
    for (uint32_t i = 0; i < N; ++i) {
        if (g->objorder[i] >= N) return "object number out of range at " + std::to_string(i);
        if (seen[g->objorder[i]]++) return "object twice in the order: " + std::to_string(g->objorder[i]);
    }
    uint32_t off = 0;
    std::vector<int> numberseen(G + 1, 0);
    for (uint32_t p = 0; p <= G; ++p) {
        const groupcontents& e = g->grouporder[p];
        const group* gr = e.grp;
        if (!gr || gr < &g->groups[0] || gr > &g->groups[G]) return "entry " + std::to_string(p) + " has no group";
        if (numberseen[gr->number]++) return "group in two entries";
        if (gr->entry != &e) return "group does not point back to entry " + std::to_string(p);
        if (e.info->entry != &e) return "info link of entry " + std::to_string(p);
        if (e.number != gr->number) return "entry number differs from group number at " + std::to_string(p);
        if (e.run != gr->run) return "entry run differs from group run at " + std::to_string(p);
        if (gr->owner != g || gr->table != g->groups.get()) return "group owner";
        bool inuse = p < g->groupcount;
        bool isph = p == G;
        if (isph != (gr->number == G)) return "phantom not in entry G";
        if (!inuse && !isph) {
            if (gr->count || gr->run) return "free entry " + std::to_string(p) + " not empty";
            continue;
        }
        if (inuse && gr->count == 0) return "group in use is empty at " + std::to_string(p);
        if (gr->count == 0) {
            if (gr->run) return "empty phantom has a run";
            continue;
        }
        if (gr->run != g->objorder.get() + off) return "run of position " + std::to_string(p) + " misplaced";
        std::vector<uint32_t> members;
        for (uint32_t k = 0; k < gr->count; ++k) {
            uint32_t o = gr->run[k];
            if (g->groupof[o] != gr->number) return "groupof of object " + std::to_string(o);
            if (g->positions[o] != k) return "position of object " + std::to_string(o);
            members.push_back(o);
        }
        if (inuse && e.hash != 0 && e.hash != sethash(members, N))
            return "stale hash at position " + std::to_string(p);
        off += gr->count;
    }
    if (off != N) return "runs do not cover the objects";
    return "";
}

}  // namespace grouptest
