// Duplicate detection: comparison with the members, and the trace table -
// a bounded memory of solution stamps seen earlier in the run, a hash table
// with least-recently-used replacement.
//
// Table layout: B buckets of 16-bit entry numbers (0xFFFF empty); B entry
// records of E bytes each (E = stamp size + 11 rounded up to 16): bytes 0-3
// the entry's own number, 4-7 the stamp hash, 8-9 the next entry of the
// bucket's chain, the stamp from byte 10 on; and a circular doubly linked
// recency list of the B entries behind a head node (index B), most recently
// used first.  Entries are taken from the end down (`tracefree` still
// untaken), and an entry's own number and chain link are written when it
// is taken, so the records of a trace that never fills hold no memory.
//
// Threads: `traceadd` runs on the run thread while no job runs, so the
// chains only change then; lookups from jobs read the chains and move an
// entry in the recency list under the trace lock.
#include <cstring>
#include <new>

#include "engine/core/engine_flags.h"
#include "engine/core/individual.h"
#include "engine/core/instance.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

namespace {

constexpr uint16_t none = 0xFFFF;
constexpr uint32_t maxbuckets = 65535;  // entry numbers are 16-bit, 0xFFFF is "none"
constexpr size_t stampoffset = 10;

uint32_t gethash(const uint8_t* e) {
    uint32_t h;
    std::memcpy(&h, e + 4, 4);
    return h;
}
void sethash(uint8_t* e, uint32_t h) { std::memcpy(e + 4, &h, 4); }
uint16_t getnext(const uint8_t* e) {
    uint16_t n;
    std::memcpy(&n, e + 8, 2);
    return n;
}
void setnext(uint8_t* e, uint16_t n) { std::memcpy(e + 8, &n, 2); }
uint16_t getnumber(const uint8_t* e) {
    uint32_t n;
    std::memcpy(&n, e, 4);
    return static_cast<uint16_t>(n);
}

}  // namespace

void population::freetrace() {
    traceinuse = 0;
    tracebucketcount = 0;
    tracebucket = {};
    traceentries.release();
    tracenext = {};
    traceprev = {};
    tracefree = 0;
}

void population::alloctrace(uint32_t n) {
    tracenext = {};
    traceprev = {};
    traceinuse = 0;
    if (!inst->usetrace() || n > maxbuckets) return;
    tracebucket = {};
    traceentries.release();
    if (inst->stampsize == 0) {
        txtprintf(0xFF, "StampSize undefined.\n");
        return;
    }
    const uint32_t e = (inst->stampsize + 11 + 15) & ~15u;
    traceentrysize = e;
    for (;;) {
        uint64_t b = n ? n : uint64_t(tracememory) * 1048576u / (e + 14);
        if (b > maxbuckets) b = maxbuckets;
        if (b == 0) b = 1;
        const uint32_t buckets = static_cast<uint32_t>(b);
        bool allocated = true;
        try {
            tracebucket.assign(buckets, none);
            allocated = traceentries.allocate(size_t(buckets) * e);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        if (!allocated) {
            tracebucket = {};
            traceentries.release();
            txtprintf(0x7F, "Trace allocation failed.\n");
            if (n) return;
            if (tracememory < 2) {
                txtprintf(0x7F, "No trace.\n");
                return;
            }
            --tracememory;
            continue;
        }
        trace("%u trace entries\n", buckets);
        try {
            tracenext.assign(size_t(buckets) + 1, 0);
            traceprev.assign(size_t(buckets) + 1, 0);
        } catch (const std::bad_alloc&) {
            txtprintf(0xFF, "Can't allocate AgeOrder (%u).\n", 0u);
            tracebucket = {};
            traceentries.release();
            tracenext = {};
            traceprev = {};
            if (n || tracememory < 2) return;
            --tracememory;
            continue;
        }
        // Recency list: head (index B), then entries 0..B-1.
        const uint32_t head = buckets;
        for (uint32_t i = 0; i < buckets; ++i) {
            tracenext[i] = static_cast<uint16_t>(i + 1);  // the last one's is the head
            traceprev[i] = static_cast<uint16_t>(i == 0 ? head : i - 1);
        }
        tracenext[head] = 0;
        traceprev[head] = static_cast<uint16_t>(buckets - 1);
        tracebucketcount = buckets;
        tracefree = buckets;
        traceinuse = 1;
        return;
    }
}

void population::traceunlink(uint16_t e) {
    uint16_t p = traceprev[e], n = tracenext[e];
    tracenext[p] = n;
    traceprev[n] = p;
}

void population::tracefront(uint16_t e) {
    const uint16_t head = static_cast<uint16_t>(tracebucketcount);
    traceunlink(e);
    uint16_t first = tracenext[head];
    tracenext[head] = e;
    traceprev[e] = head;
    tracenext[e] = first;
    traceprev[first] = e;
}

void population::tracetouch(uint8_t* entry) { tracefront(getnumber(entry)); }

void population::traceadd(individual* p) {
    if (!traceinuse) return;
    p->refreshstamp();
    const uint32_t h = p->stamphash;
    const uint32_t bucket = h % tracebucketcount;
    for (uint16_t e = tracebucket[bucket]; e != none; e = getnext(traceentry(e))) {
        if (p->matchesstamp(traceentry(e) + stampoffset)) {
            tracefront(e);
            return;
        }
    }
    uint16_t e;
    if (tracefree) {
        e = static_cast<uint16_t>(--tracefree);
        const uint32_t number = e;
        std::memcpy(traceentry(e), &number, 4);
    } else {
        // The least recently used entry leaves the chain of its old bucket.
        e = traceprev[tracebucketcount];
        uint8_t* rec = traceentry(e);
        uint32_t old = gethash(rec) % tracebucketcount;
        uint16_t prev = none;
        for (uint16_t c = tracebucket[old]; c != none; c = getnext(traceentry(c))) {
            if (c == e) {
                if (prev == none)
                    tracebucket[old] = getnext(rec);
                else
                    setnext(traceentry(prev), getnext(rec));
                break;
            }
            prev = c;
        }
    }
    uint8_t* rec = traceentry(e);
    uint32_t hash = h;
    std::memset(rec + stampoffset, 0, traceentrysize - stampoffset);
    p->getstamp(rec + stampoffset, &hash);
    sethash(rec, h);
    setnext(rec, tracebucket[bucket]);
    tracebucket[bucket] = e;
    tracefront(e);
}

// Whether `p` is better than member (or snapshot) m, evaluating both when
// changed.  While slave jobs run, a changed m is still being made by
// another thread and is not evaluated from here: the pair counts as a
// duplicate that may not replace it.
bool population::fitnessvsmember(individual* p, individual* m) {
    p->getfitness();
    if (threadcount > 0 && batchrunning) {
        return m->lock->locked([&] {
            if (m->changed) return false;
            return p->fitness->isbetter(m->fitness);
        });
    }
    m->getfitness();
    return p->fitness->isbetter(m->fitness);
}

int32_t population::isunique(individual* p, uint32_t n) {
    const uint32_t count = (n == 0 || n > nbrindis) ? nbrindis : n;
    const bool locking = threadcount > 0;
    // A job compares as in its turn: the jobs before it have copied their
    // results in, those after it not yet.  Before its turn it passes over
    // the members of earlier jobs not yet in and notes what it was, for
    // its turn to check (job_order.cpp); else it waits for its turn.  An
    // abort that cuts the wait short leaves the job's result unused.
    const bool ahead = locking && looksahead(p);
    if (locking && !ahead) waitturn();
    thread_local std::vector<uint32_t> over;
    over.clear();
    auto answer = [&](int32_t a) {
        if (ahead) notelook(p, over);
        return a;
    };
    for (uint32_t k = 0; k < count; ++k) {
        individual* m = indi[k];
        // A slave's worker is not compared with the member it works for:
        // that member still holds its state from before the job, which the
        // run thread alone (working on the member itself) never sees.
        if (!m || m == p || p->servedid == static_cast<int32_t>(m->id)) continue;
        if (ahead && notyetin(k)) {
            over.push_back(k);
            continue;
        }
        if (p->threadindex == 0 && m->workingcopy) m = m->workingcopy;
        if (m == p) continue;
        bool same = locking ? m->lock->lockedissame(p, &individual::issame) : m->issame(p);
        if (!same) continue;
        trace("Pop2nd %u for ID %u\n", count - 1 - k, p->id);
        if (fitnessvsmember(p, m)) return answer(p->acceptrevisit(m) ? 1 : 0);
        return answer(0);
    }
    if (traceinuse) {
        p->refreshstamp();
        const uint32_t h = p->stamphash;
        for (uint16_t e = tracebucket[h % tracebucketcount]; e != none; e = getnext(traceentry(e))) {
            uint8_t* rec = traceentry(e);
            if (gethash(rec) != h || !p->matchesstamp(rec + stampoffset)) continue;
            if (!locking)
                tracetouch(rec);
            else if (!defertouch(rec))
                tracelock->lockedtracetouch(rec, &population::tracetouch);
            trace("Trc2nd %u for ID %u\n", static_cast<uint32_t>(e), p->id);
            bool better;
            if (locking && batchrunning) {
                // The best copy lives on the run thread; it is only read here.
                p->getfitness();
                better = !master->changed && p->fitness->isbetter(master->fitness);
            } else {
                better = p->getfitness()->isbetter(master->getfitness());
            }
            return answer(better ? (p->acceptrevisit(nullptr) ? 1 : 0) : 0);
        }
    }
    trace("ID is unique\n");
    return answer(1);
}
