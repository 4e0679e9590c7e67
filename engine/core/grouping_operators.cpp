// The genetic operators of the grouping chromosome: placing unassigned
// objects, mutation by dissolving a group, inversion of the group order and
// the injection crossover.
#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/groupoide.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"

namespace {

bool aborting() { return abortflag.load() != 0 || fastabortflag.load() != 0; }

// Scratch entries of the thread's block that the operators use, counted
// after the job workers: the trial scratch that the grouping layer adds, and
// the copy of the donor parent for the local moves, which the clustering
// layers provide.
constexpr uint32_t kv_trialscratch = 0;
constexpr uint32_t kv_localmovescratch = 1;

}  // namespace

int32_t groupoide::findgroupfor(uint32_t o) {
    if (!grouporder || o >= nbrobj || groupcapacity == 0) return -1;
    if (groupcount == 0) return int32_t(grouporder[0].number);
    const uint32_t own = groupof[o];
    if (own != groupcapacity && !mayleavegroup(o)) return -1;

    thread_local std::vector<uint32_t> candtab;
    try {
        if (candtab.size() < groupcount) candtab.resize(groupcount);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    uint32_t* cand = candtab.data();
    uint32_t c = 0;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (grouporder[p].number != own) cand[c++] = grouporder[p].number;

    beforeplace(o);
    if (c > 1) {
        for (uint32_t k = 0; k < c; ++k) {
            uint32_t j = randomdraw(c - k);
            if (j) std::swap(cand[k], cand[k + j]);
        }
    }
    for (uint32_t k = 0; k < c; ++k)
        if (groups[cand[k]].entry->info->ok4obj(o)) return int32_t(cand[k]);
    if (groupcount < groupcapacity) return int32_t(grouporder[groupcount].number);
    return -1;
}

void groupoide::randomfill() {
    if (grouporder) {
        group* ph = phantom();
        // n counts down whatever happens, so an object that found no group
        // may be drawn again while another one is never drawn.
        for (uint32_t n = ph->count; n > 0; --n) {
            if (aborting()) break;
            uint32_t o = ph->run[randomdraw(n)];
            int32_t g = findgroupfor(o);
            if (g < 0)
                txtprintf(0x10000FF, "No grp for obj %u.\n", o);
            else
                groups[g].addobject(o);
        }
    }
    markchanged(255);
}

void groupoide::mutate() {
    claimthreaddata();
    mutategroups();
    markchanged(255);
}

void groupoide::invert() {
    if (groupcount == 0) return;
    claimthreaddata();
    uint32_t a = randomdraw(groupcount);
    uint32_t b = randomdraw(groupcount);
    reversesegment(a, b);
}

uint32_t groupoide::reversesegment(uint32_t a, uint32_t b) {
    const uint32_t n = groupcount;
    if (a >= n || b >= n) return kv_movebadposition;
    if (a == b) return kv_movenone;
    // Reverses positions lo..hi: the group at hi moves to lo, lo + 1, ...
    auto reverse = [this](uint32_t lo, uint32_t hi) {
        for (uint32_t i = lo; i < hi; ++i) groupat(hi)->movetoposition(i);
    };
    if (a < b) {
        reverse(a, b);
    } else {
        // The circular section a..n-1, 0..b: rotate it to the front, reverse
        // it there and rotate back.
        for (uint32_t k = 0; k < a; ++k) groupat(0)->movetoposition(n - 1);
        reverse(0, n - a + b);
        for (uint32_t k = 0; k < a; ++k) groupat(n - 1)->movetoposition(0);
    }
    return kv_movedone;
}

uint32_t groupoide::injectgroup(groupoide* child, uint32_t p, uint32_t count, const uint32_t* objects,
                                groupinfo* donor) {
    if (!child || !child->grouporder) return 0;
    const uint32_t G = child->groupcapacity;
    if (count == 0 || !objects) return G;
    for (uint32_t k = 0; k < count; ++k)
        if (objects[k] >= child->nbrobj) return G;
    if (p > child->groupcount) {
        workprintf("** Inject at %u/%u", p, child->groupcount);
        p = child->groupcount;
    }
    child->oninject(objects, count, donor);

    group* g = nullptr;
    bool opened = child->groupcount < G;
    if (opened) {
        g = child->grouporder[child->groupcount].grp;
        g->insertobject(objects[0]);
    } else {
        // No free group: the objects join the group of the first of them
        // that has one.  When none has, there is nowhere to put them.
        for (uint32_t k = 0; k < count && !g; ++k)
            if (child->groupof[objects[k]] != G) g = &child->groups[child->groupof[objects[k]]];
        if (!g) return G;
    }
    g->movetoposition(std::min(p, child->groupcount - 1));
    g->injected = 1;
    {
        batchedmoves batch(child, count);
        for (uint32_t k = opened ? 1 : 0; k < count; ++k) {
            if (aborting()) break;
            if (child->groupof[objects[k]] != g->number) g->insertobject(objects[k]);
        }
    }
    if (donor) {
        if (g->count == count) {
            g->entry->info->copyfrom(donor);
            g->damaged = 0;
            g->entry->hash = donor->entry ? donor->entry->hash : 0;
        } else {
            // The group holds other objects too (or not all arrived): the
            // donor's statistics and hash do not describe it.
            g->damaged = 1;
        }
    }
    return g->number;
}

int32_t groupoide::inject(groupoide* receiver, groupoide* child, uint32_t a, uint32_t b, uint32_t p) {
    // The donor's runs are read while the child changes: they must differ.
    if (!receiver || !child || child == this) return 0;
    child->claimthreaddata();
    beforeinject(a, b);
    child->copyfromgroupoide(receiver);
    child->receivergroupcount = receiver->groupcount;
    if (!child->grouporder) return 0;

    child->selectgroups(nullptr);
    for (uint32_t i = 0; i <= child->groupcapacity; ++i) {
        group& g = child->groups[i];
        g.injected = 0;
        g.damaged = g.entry->info->isinjectable() ? 0 : 1;
    }
    selectgroups(child);

    // The section runs from b down to a, wrapping from 0 to the last group;
    // each group goes in front of the one injected before it, so the
    // section keeps this individual's order in the child.
    const uint32_t n = groupcount;
    bool injected = false;
    if (grouporder && n > 0 && a < n && b < n && nbrobj == child->nbrobj) {
        for (uint32_t pos = b;; pos = pos ? pos - 1 : n - 1) {
            if (aborting()) break;
            groupcontents& e = grouporder[pos];
            if (e.info->isinjectable()) {
                uint32_t num = injectgroup(child, std::min(child->groupcount, p), e.grp->count, e.run, e.info);
                if (num < child->groupcapacity) {
                    p = child->groups[num].position();
                    injected = true;
                }
            }
            if (pos == a) break;
        }
    }
    if (!injected) child->worklog("No inject");
    child->markchanged(255);
    return child->repairafterinject(this, receiver);
}

bool groupoide::crossinject(groupoide* receiver, groupoide* child, uint32_t a, uint32_t b, uint32_t p,
                            bool direct) {
    if (!child) return false;
    population* pp = child->pop;
    if (direct) {
        inject(receiver, child, a, b, p);
        if (pp) pp->isunique(child, 0);
        return true;
    }
    auto* trial = dynamic_cast<groupoide*>(child->getscratch(kv_trialscratch));
    if (!trial) return false;
    inject(receiver, trial, a, b, p);
    bool childunique = pp ? pp->isunique(child, 0) != 0 : true;
    bool trialunique = pp ? pp->isunique(trial, 0) != 0 : true;
    bool take;
    if (trialunique != childunique)
        take = trialunique;
    else
        take = trial->getfitness()->isbetter(child->getfitness());
    if (take) child->copyfromgroupoide(trial);
    return take;
}

void groupoide::localmoves(groupoide* donorparent, groupoide* receiver, groupoide* child, groupoide* drawer,
                           uint32_t n1, uint32_t n2, uint32_t* lastend) {
    population* pp = child->pop;
    auto* x = dynamic_cast<groupoide*>(child->getscratch(kv_localmovescratch));
    // Both scratch individuals must exist; a layer that provides no second
    // one gets no local moves.
    if (!pp || !x || !child->getscratch(kv_trialscratch)) return;
    x->copyfromgroupoide(donorparent);
    for (uint32_t round = 0; round < extralocalmoves; ++round) {
        if (pp->isunique(child, 0) && pp->median && child->getfitness()->isbetter(pp->median)) break;
        uint32_t e = drawer->randomdraw(n1 - 1);
        uint32_t g = e + 1 + drawer->randomdraw(n1 - e - 1 - (e == 0 ? 1 : 0));
        x->reversesegment(e, g);
        uint32_t b = e + 1 + drawer->randomdraw(g - e);
        uint32_t t = g + 1 + drawer->randomdraw(e + n1 - g - 1);
        uint32_t start = t >= n1 ? t - n1 : t;
        if (lastend) *lastend = b;
        if (aborting()) break;
        uint32_t p = drawer->randomdraw(n2);
        if (x->crossinject(receiver, child, b, start, p, false)) break;
    }
}

void groupoide::crossover(individual* mate, individual* child1, individual* child2) {
    auto* p2 = dynamic_cast<groupoide*>(mate);
    auto* c1 = dynamic_cast<groupoide*>(child1);
    auto* c2 = dynamic_cast<groupoide*>(child2);
    if (!p2 || !c1 || !c2 || aborting()) return;
    const uint32_t n1 = groupcount, n2 = p2->groupcount;
    // A parent without groups has no section to give or to receive at.
    if (n1 == 0 || n2 == 0) return;

    c1->worklog("** Cross1");
    uint32_t e1 = c1->randomdraw(n1);
    uint32_t s1 = c1->randomdraw(n1);
    uint32_t p1 = c1->randomdraw(n2);
    crossinject(p2, c1, e1, s1, p1, true);
    if (extralocalmoves > 0 && n1 > 2) localmoves(this, p2, c1, c1, n1, n2, &e1);

    c1->worklog("** Cross2");
    uint32_t e2 = c1->randomdraw(n2);
    uint32_t s2 = c1->randomdraw(n2);
    p2->crossinject(this, c2, e2, s2, e1, true);
    if (extralocalmoves > 0 && n2 > 2) localmoves(p2, this, c2, c1, n2, n1, nullptr);
}

bool groupoide::sortgroups(groupcompare compare, groupoide* t, int32_t* renumber) {
    if (!grouporder || groupcount == 0) return true;
    if (!t || t == this || !compare) return false;
    std::vector<groupcontents*> list;
    try {
        list.resize(groupcount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t p = 0; p < groupcount; ++p) list[p] = &grouporder[p];
    quicksort(list.data(), list.size(), sizeof(groupcontents*), compare);
    if (renumber) {
        std::fill(renumber, renumber + groupcapacity, -1);
        for (uint32_t k = 0; k < groupcount; ++k) renumber[list[k]->number] = int32_t(k);
    }
    // Rebuilt in t: after the reset the free entry at position k holds
    // group k, so the k-th group in the new order gets number k.
    t->copyfromgroupoide(this);
    t->reset();
    for (uint32_t k = 0; k < groupcount; ++k) injectgroup(t, k, list[k]->grp->count, list[k]->run, list[k]->info);
    t->grouporder[t->groupcapacity].info->copyfrom(grouporder[groupcapacity].info);
    copyfromgroupoide(t);
    markchanged(255);
    return true;
}

int groupoide::comparegroupsize(const void* a, const void* b) {
    const groupcontents* x = *static_cast<groupcontents* const*>(a);
    const groupcontents* y = *static_cast<groupcontents* const*>(b);
    if (x->grp->count > y->grp->count) return -1;
    if (x->grp->count < y->grp->count) return 1;
    return 0;
}
