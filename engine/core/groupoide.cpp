#include "engine/core/groupoide.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/engine_random.h"
#include "engine/core/fatal_exit.h"
#include "engine/core/help_board.h"
#include "engine/core/groupinstance.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/little_endian.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"

uint32_t extralocalmoves = 0;

namespace {

// Scratch tables of the calling thread for comparisons and stamps, which may
// run on an individual bound to another thread (a member compared from a
// slave's job): they must not touch that thread's work tables.  They grow to
// the largest size asked and are then reused.
int32_t* scratchints(std::vector<int32_t>& v, size_t n) {
    try {
        if (v.size() < n) v.resize(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return v.data();
}

// Whether two groupings are the same up to the numbering of their groups:
// object by object, group a on one side must always meet group b on the
// other and the reverse; unassigned objects (a == ga, b == gb) only meet
// each other.  The tables are the calling thread's.
class groupmatcher {
public:
    bool start(uint32_t ga, uint32_t gb) {
        thread_local std::vector<int32_t> fwdtab, bwdtab;
        fwd_ = scratchints(fwdtab, size_t(ga) + 1);
        bwd_ = scratchints(bwdtab, size_t(gb) + 1);
        if (!fwd_ || !bwd_) return false;
        std::fill(fwd_, fwd_ + ga + 1, -1);
        std::fill(bwd_, bwd_ + gb + 1, -1);
        ga_ = ga;
        gb_ = gb;
        return true;
    }
    bool pair(uint32_t a, uint32_t b) {
        if ((a == ga_) != (b == gb_)) return false;
        if (a == ga_) return true;
        if (fwd_[a] == -1 && bwd_[b] == -1) {
            fwd_[a] = int32_t(b);
            bwd_[b] = int32_t(a);
            return true;
        }
        return fwd_[a] == int32_t(b) && bwd_[b] == int32_t(a);
    }

private:
    int32_t* fwd_ = nullptr;
    int32_t* bwd_ = nullptr;
    uint32_t ga_ = 0, gb_ = 0;
};

bool putwords(FILE* f, const uint32_t* w, size_t n) {
    std::vector<uint8_t> buf(n * 4);
    for (size_t i = 0; i < n; ++i) storele32(&buf[4 * i], w[i]);
    return n == 0 || std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
}

bool getwords(FILE* f, uint32_t* w, size_t n) {
    std::vector<uint8_t> buf(n * 4);
    if (n && std::fread(buf.data(), 1, buf.size(), f) != buf.size()) return false;
    for (size_t i = 0; i < n; ++i) w[i] = loadle32(&buf[4 * i]);
    return true;
}

}  // namespace

// The state of a batch of moves (`groupoide::beginmoves`), the calling
// thread's: an individual is worked on by one thread at a time, and a batch
// ends inside the operation that began it.
struct groupmovebatch {
    static constexpr uint32_t none = ~0u;
    const groupoide* owner = nullptr;
    std::vector<uint32_t> logobject, loggroup;   // the moves, in order
    std::vector<uint32_t> lastmove;              // per object, its last move, or none
    std::vector<uint32_t*> firstrun;             // per group number, its run at the start
    std::vector<uint32_t> firstcount;            // and its count
    std::vector<uint32_t> sole;                  // per group number, the member of a group of one
    std::vector<uint32_t> cursor, order;         // the layout at the end
    // The shared layout: per chunk of the object table and group number
    // the objects that stay, then where the chunk's first one goes; and
    // the starts of the runs in table order (the phantom's last, then N).
    std::vector<uint32_t> chunkcursor, runbegin;
};

namespace {

groupmovebatch& threadbatch() {
    thread_local groupmovebatch batch;
    return batch;
}

// Console text in one colour, sent in pieces the console takes whole.
class consoleline {
public:
    explicit consoleline(uint32_t colour) : colour_(colour) {}
    ~consoleline() { flush(); }
    void add(const char* text) {
        text_ += text;
        if (text_.size() > 8000) flush();
    }
    void flush() {
        if (!text_.empty()) txtprintf(colour_, "%s", text_.c_str());
        text_.clear();
    }

private:
    uint32_t colour_;
    std::string text_;
};

}  // namespace

// ---- groupcontents -----------------------------------------------------------------

groupcontents::groupcontents() {
    info = infoprototype ? infoprototype->newobject() : nullptr;
    if (!info) {
        showmsg(-1, "Can't allocate info.\n");
        fatalexit(kv_exitnomemory);
    }
    info->entry = this;
}

groupcontents::~groupcontents() {
    if (info) info->destroy();
}

// ---- group -------------------------------------------------------------------------------

uint32_t group::position() const { return uint32_t(entry - owner->grouporder.get()); }
bool group::isphantom() const { return number == owner->groupcapacity; }

void group::renewrun() { runstamp = owner->freshstamp(); }

uint64_t groupoide::freshstamp() {
    // Each grouping draws its stamps from a process-wide counter in blocks:
    // unique across groupings, and no atomic step (nor thread-local look-
    // up) on every move.
    static std::atomic<uint64_t> next{1};
    constexpr uint64_t block = uint64_t(1) << 16;
    if (nextstamp == stampend) {
        nextstamp = next.fetch_add(block, std::memory_order_relaxed);
        stampend = nextstamp + block;
    }
    return nextstamp++;
}

uint32_t group::insertobject(uint32_t o) { return owner->insert(this, o, "RawCreating suboptimal group %u.\n"); }

uint32_t group::addobject(uint32_t o) {
    groupoide* gd = owner;
    if (o >= gd->nbrobj) return 0;
    group* from = &gd->groups[gd->groupof[o]];
    uint32_t result = gd->insert(this, o, "Creating suboptimal group %u.\n");
    // Only a move is news to the statistics: an object that already was
    // here must not be counted twice.
    if (from != this) {
        entry->info->objectadded(o, from->entry);
        entry->hash = 0;
    }
    return result;
}

uint32_t group::movetoposition(uint32_t i) {
    groupoide* gd = owner;
    if (i >= gd->groupcount || count == 0 || isphantom()) return kv_movebadposition;
    uint32_t cur = position();
    if (cur == i) return kv_movenone;
    uint32_t* base = gd->objorder.get();
    uint32_t mystart = gd->runstart(this);
    if (i < cur) {
        // The runs of positions i..cur-1 slide behind this one.
        uint32_t start = gd->runstart(gd->groupat(i));
        std::rotate(base + start, base + mystart, base + mystart + count);
        for (uint32_t k = cur; k > i; --k) gd->swapentries(k, k - 1);
        gd->restartruns(i, start);
    } else {
        group* last = gd->groupat(i);
        uint32_t end = gd->runstart(last) + last->count;
        std::rotate(base + mystart, base + mystart + count, base + end);
        for (uint32_t k = cur; k < i; ++k) gd->swapentries(k, k + 1);
        gd->restartruns(cur, mystart);
    }
    return kv_movedone;
}

uint32_t group::dissolve() {
    groupoide* gd = owner;
    const uint32_t G = gd->groupcapacity;
    if (isphantom() || count == 0) return G;
    entry->info->reset();
    movetoposition(gd->groupcount - 1);
    // Its run now lies right in front of the phantom's and becomes the
    // phantom's front part.
    group* ph = gd->phantom();
    uint32_t start = gd->runstart(this);
    for (uint32_t k = 0; k < count; ++k) gd->groupof[gd->objorder[start + k]] = G;
    ph->count += count;
    ph->renewrun();
    renewrun();
    for (uint32_t k = start; k < gd->nbrobj; ++k) gd->positions[gd->objorder[k]] = k - start;
    ph->run = ph->entry->run = gd->objorder.get() + start;
    count = 0;
    run = entry->run = nullptr;
    entry->hash = 0;
    --gd->groupcount;
    return 0;
}

// ---- groupoide: tables and group moves ------------------------------------------

groupoide::groupoide() { objsize = sizeof(groupoide); }

groupoide::~groupoide() = default;

individual* groupoide::newobject() {
    auto* g = new (std::nothrow) groupoide();
    if (g) g->objsize = sizeof(groupoide);
    return g;
}

void groupoide::destroy() { delete this; }

int32_t groupoide::allocate(uint32_t n, uint32_t g) {
    objorder.reset();
    positions.reset();
    groupof.reset();
    grouporder.reset();
    groups.reset();
    nbrobj = 0;
    groupcapacity = 0;
    groupcount = 0;
    groups.reset(new (std::nothrow) group[size_t(g) + 1]);
    if (!groups) return 0;
    grouporder.reset(new (std::nothrow) groupcontents[size_t(g) + 1]);
    if (!grouporder) return 1;
    groupof.reset(new (std::nothrow) uint32_t[n]);
    if (!groupof) return 2;
    positions.reset(new (std::nothrow) uint32_t[n]);
    if (!positions) return 3;
    objorder.reset(new (std::nothrow) uint32_t[n]);
    if (!objorder) return 4;
    nbrobj = n;
    groupcapacity = g;
    clear();
    return -1;
}

void groupoide::clear() {
    if (!grouporder) return;
    clearing = 1;
    const uint32_t G = groupcapacity;
    for (uint32_t i = 0; i <= G; ++i) grouporder[i].info->reset();
    for (uint32_t i = 0; i < nbrobj; ++i) {
        objorder[i] = i;
        positions[i] = i;
        groupof[i] = G;
    }
    for (uint32_t i = 0; i <= G; ++i) {
        group& g = groups[i];
        groupcontents& e = grouporder[i];
        g.owner = this;
        g.table = groups.get();
        g.count = 0;
        g.number = i;
        g.run = nullptr;
        g.injected = 0;
        g.damaged = 0;
        g.renewrun();
        e.grp = &g;
        e.number = i;
        e.hash = 0;
        e.run = nullptr;
        linkentry(i);
    }
    group* ph = phantom();
    ph->count = nbrobj;
    ph->run = ph->entry->run = nbrobj ? objorder.get() : nullptr;
    groupcount = 0;
    clearing = 0;
    // The solution is new: its stamp must be made again before anyone
    // compares with it (a k-means from here marks nothing itself).
    stampstale = 1;
}

void groupoide::swapentries(uint32_t i, uint32_t j) {
    if (i == j) return;
    groupcontents& a = grouporder[i];
    groupcontents& b = grouporder[j];
    std::swap(a.run, b.run);
    std::swap(a.grp, b.grp);
    std::swap(a.info, b.info);
    std::swap(a.hash, b.hash);
    std::swap(a.number, b.number);
    linkentry(i);
    linkentry(j);
}

void groupoide::linkentry(uint32_t i) {
    groupcontents& e = grouporder[i];
    e.grp->entry = &e;
    e.info->entry = &e;
}

uint32_t groupoide::phantomstart() const {
    const group* ph = phantom();
    return ph->count ? runstart(ph) : nbrobj;
}

void groupoide::restartruns(uint32_t from, uint32_t start) {
    uint32_t* base = objorder.get();
    uint32_t off = start;
    for (uint32_t k = from; k < groupcount; ++k) {
        groupcontents& e = grouporder[k];
        e.run = e.grp->run = base + off;
        off += e.grp->count;
    }
    group* ph = phantom();
    ph->run = ph->entry->run = ph->count ? base + off : nullptr;
}

uint32_t groupoide::insert(group* g, uint32_t o, const char* notice) {
    if (!grouporder || o >= nbrobj) return 0;
    group* ph = phantom();
    g->entry->info->beforeadd(o);
    bool opening = g != ph && g->count == 0;
    if (opening && g->entry != &grouporder[groupcount]) txtprintf(0xFF, notice, g->number);
    group* h = &groups[groupof[o]];
    if (h == g) return 0;

    uint32_t result = 0;
    if (h != ph) {
        if (h->count > 1)
            h->entry->hash = 0;
        else
            h->entry->info->reset();
    }
    // The receiving group's member set changes too.
    g->entry->hash = 0;

    if (batchstate) return result | insertinbatch(g, h, o);

    const uint32_t hstart = runstart(h);
    const uint32_t x = hstart + positions[o];  // o's place now
    uint32_t y;                               // o goes in front of the object at y
    uint32_t gstart;                          // where g's run begins
    if (g->count) {
        gstart = runstart(g);
        y = gstart + g->count;
    } else if (g == ph) {
        gstart = y = nbrobj;
    } else {
        // Opened as the last group in use, its run just before the phantom's.
        gstart = y = phantomstart();
        swapentries(g->position(), groupcount);
        ++groupcount;
        result |= kv_groupopened;
    }
    // The first group whose run start may move, and its start.
    bool hfirst = h != ph && (g == ph || h->position() < g->position());
    uint32_t firstpos = hfirst ? h->position() : g->position();
    uint32_t firststart = hfirst ? hstart : gstart;

    // The objects behind o in h's run move one place forward in it.
    uint32_t* base = objorder.get();
    uint32_t* const pos = positions.get();
    for (uint32_t k = x + 1, hend = hstart + h->count; k < hend; ++k) --pos[base[k]];
    if (y > x) {
        std::memmove(base + x, base + x + 1, size_t(y - 1 - x) * sizeof(uint32_t));
        base[y - 1] = o;
    } else {
        std::memmove(base + y + 1, base + y, size_t(x - y) * sizeof(uint32_t));
        base[y] = o;
    }
    h->damaged = 1;
    h->renewrun();
    positions[o] = g->count;
    ++g->count;
    groupof[o] = g->number;

    --h->count;
    if (h->count == 0 && h != ph) {
        // Closed: its entry goes behind the groups still in use.
        h->run = h->entry->run = nullptr;
        for (uint32_t k = h->position(); k + 1 < groupcount; ++k) swapentries(k, k + 1);
        --groupcount;
        result |= kv_groupclosed;
    }
    if (h == ph) result |= kv_fromphantom;
    restartruns(firstpos, firststart);
    return result;
}

uint32_t groupoide::insertinbatch(group* g, group* h, uint32_t o) {
    groupmovebatch& b = *batchstate;
    group* ph = phantom();
    uint32_t result = 0;
    if (g->count == 0 && g != ph) {
        swapentries(g->position(), groupcount);
        ++groupcount;
        result |= kv_groupopened;
    }
    h->damaged = 1;
    h->renewrun();
    b.lastmove[o] = uint32_t(b.logobject.size());
    b.logobject.push_back(o);
    b.loggroup.push_back(g->number);
    groupof[o] = g->number;
    ++g->count;
    --h->count;
    // A group of one is the only one whose run is read before the batch
    // ends (its statistics copy the member): it points at that member.
    if (g->count == 1) {
        b.sole[g->number] = o;
        g->run = g->entry->run = &b.sole[g->number];
    }
    if (h->count == 1) {
        b.sole[h->number] = batchsolemember(h);
        h->run = h->entry->run = &b.sole[h->number];
    } else if (h->count == 0) {
        h->run = h->entry->run = nullptr;
        if (h != ph) {
            for (uint32_t k = h->position(); k + 1 < groupcount; ++k) swapentries(k, k + 1);
            --groupcount;
            result |= kv_groupclosed;
        }
    }
    if (h == ph) result |= kv_fromphantom;
    return result;
}

uint32_t groupoide::batchsolemember(const group* h) const {
    const groupmovebatch& b = *batchstate;
    const uint32_t n = h->number;
    // Either a member that has not moved in the batch, in its first run...
    const uint32_t* run = b.firstrun[n];
    for (uint32_t k = 0; run && k < b.firstcount[n]; ++k)
        if (b.lastmove[run[k]] == groupmovebatch::none) return run[k];
    // ...or one whose last move brought it here.
    for (uint32_t j = uint32_t(b.logobject.size()); j-- > 0;)
        if (b.loggroup[j] == n && b.lastmove[b.logobject[j]] == j) return b.logobject[j];
    return 0;
}

void groupoide::beginmoves() {
    if (batchstate || !grouporder) return;
    groupmovebatch& b = threadbatch();
    if (b.owner) return;
    const uint32_t G = groupcapacity;
    b.owner = this;
    b.logobject.clear();
    b.loggroup.clear();
    if (b.lastmove.size() < nbrobj) b.lastmove.resize(nbrobj, groupmovebatch::none);
    b.firstrun.resize(size_t(G) + 1);
    b.firstcount.resize(size_t(G) + 1);
    b.sole.resize(size_t(G) + 1);
    for (uint32_t i = 0; i <= G; ++i) {
        b.firstrun[i] = groups[i].run;
        b.firstcount[i] = groups[i].count;
    }
    batchstate = &b;
}

void groupoide::endmoves() {
    if (!batchstate) return;
    groupmovebatch& b = *batchstate;
    batchstate = nullptr;
    b.owner = nullptr;
    if (b.logobject.empty()) return;
    // Each group: its members that stayed, in their order, then those the
    // batch brought, in the order of their last moves: the layout of the
    // moves one by one (each appends its object to its group's run and
    // closes the gap it leaves).
    const uint32_t N = nbrobj, G = groupcapacity;
    b.cursor.resize(size_t(G) + 1);
    b.order.resize(N);
    uint32_t off = 0;
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        b.cursor[g->number] = off;
        off += g->count;
    }
    b.cursor[G] = off;
    uint32_t* base = objorder.get();
    uint32_t* const out = b.order.data();
    uint32_t* const cur = b.cursor.data();
    const uint32_t* const last = b.lastmove.data();
    const uint32_t* const of = groupof.get();
    // The objects that stay, in table order: with idle slaves at hand the
    // table is cut into chunks that first count their objects per group and
    // then lay them out from where the chunks before them end - the same
    // layout as the pass in table order.
    constexpr uint32_t chunk = 8192;
    const uint32_t chunks = (N + chunk - 1) / chunk;
    const size_t width = size_t(G) + 1;
    if (helpboard::sharing() && chunks >= 4 && width * chunks <= (size_t(1) << 22)) {
        b.chunkcursor.assign(width * chunks, 0u);
        uint32_t* const counts = b.chunkcursor.data();
        // The run merges chunks into larger ones as the work fills them; the
        // same boundaries in both passes (the same n, chunk and work), each
        // kept in the row of its first chunk.
        const uint64_t work = helpboard::kv_scatteredgene * uint64_t(N);
        forgeneranges(N, chunk, work, [=](uint32_t from, uint32_t to) {
            uint32_t* row = counts + size_t(from / chunk) * width;
            for (uint32_t i = from; i < to; ++i) {
                const uint32_t o = base[i];
                if (last[o] == groupmovebatch::none) ++row[of[o]];
            }
        });
        for (size_t g = 0; g < width; ++g) {
            uint32_t at = cur[g];
            for (uint32_t c = 0; c < chunks; ++c) {
                uint32_t& entry = counts[size_t(c) * width + g];
                const uint32_t n = entry;
                entry = at;
                at += n;
            }
            cur[g] = at;
        }
        forgeneranges(N, chunk, work, [=](uint32_t from, uint32_t to) {
            uint32_t* row = counts + size_t(from / chunk) * width;
            for (uint32_t i = from; i < to; ++i) {
                const uint32_t o = base[i];
                if (last[o] == groupmovebatch::none) out[row[of[o]]++] = o;
            }
        });
    } else {
        for (uint32_t i = 0; i < N; ++i) {
            const uint32_t o = base[i];
            if (last[o] == groupmovebatch::none) out[cur[of[o]]++] = o;
        }
    }
    for (uint32_t j = 0, n = uint32_t(b.logobject.size()); j < n; ++j) {
        const uint32_t o = b.logobject[j];
        if (last[o] == j) out[cur[b.loggroup[j]]++] = o;
    }
    copygeneranges(base, static_cast<const uint32_t*>(out), N);
    for (uint32_t o : b.logobject) b.lastmove[o] = groupmovebatch::none;
    restartruns(0, 0);
    // Every object's place in its run: the runs lie one after another in
    // group order, the phantom's last.
    std::vector<uint32_t>& begins = b.runbegin;
    begins.clear();
    for (uint32_t p = 0; p < groupcount; ++p) begins.push_back(uint32_t(grouporder[p].grp->run - base));
    const group* ph = phantom();
    begins.push_back(ph->count ? uint32_t(ph->run - base) : N);
    begins.push_back(N);
    const uint32_t* const starts = begins.data();
    const uint32_t runs = uint32_t(begins.size()) - 1;
    uint32_t* const place = positions.get();
    // Each write lands where the object's number says: a scatter.
    forgeneranges(N, 4096, 2 * helpboard::kv_scatteredgene * uint64_t(N), [=](uint32_t from, uint32_t to) {
        // The run holding `from`: the last one that begins at or before it.
        uint32_t r = uint32_t(std::upper_bound(starts, starts + runs, from) - starts) - 1;
        for (uint32_t i = from; i < to; ++i) {
            while (i >= starts[r + 1]) ++r;
            place[base[i]] = i - starts[r];
        }
    });
}

// ---- groupoide: overrides of individual ---------------------------------------------

uint32_t groupoide::scratchcount() { return individual::scratchcount() + (extralocalmoves ? 1u : 0u); }

void groupoide::copyfrom(individual* other) {
    individual::copyfrom(other);
    auto* o = dynamic_cast<groupoide*>(other);
    if (!o || o == this || !o->grouporder) return;
    if (!grouporder || nbrobj != o->nbrobj || groupcapacity != o->groupcapacity) {
        int32_t progress = allocate(o->nbrobj, o->groupcapacity);
        if (progress >= 0) {
            txtprintf(0x2000000, "Can't create indi %u (progress is %u).\n", id, uint32_t(progress));
            return;
        }
    }
    const uint32_t G = groupcapacity;
    {
        // The three per-object tables in one shared loop: one hand-over.
        uint32_t *order = objorder.get(), *place = positions.get(), *of = groupof.get();
        const uint32_t *oorder = o->objorder.get(), *oplace = o->positions.get(), *oof = o->groupof.get();
        forgeneranges(nbrobj, 4096, 3 * uint64_t(nbrobj), [=](uint32_t a, uint32_t b) {
            const size_t bytes = size_t(b - a) * sizeof(uint32_t);
            std::memcpy(order + a, oorder + a, bytes);
            std::memcpy(place + a, oplace + a, bytes);
            std::memcpy(of + a, oof + a, bytes);
        });
    }
    groupcount = o->groupcount;
    for (uint32_t i = 0; i <= G; ++i) {
        const groupcontents& oe = o->grouporder[i];
        const group& og = o->groups[oe.number];
        groupcontents& e = grouporder[i];
        group& g = groups[oe.number];
        e.number = oe.number;
        e.grp = &g;
        linkentry(i);
        g.injected = og.injected;
        g.damaged = og.damaged;
        g.runstamp = og.runstamp;
        if (og.count) {
            g.count = og.count;
            g.run = e.run = objorder.get() + (og.run - o->objorder.get());
            e.hash = oe.hash;
            e.info->copyfrom(oe.info);
            e.info->runcopied(oe.info);
        } else {
            g.count = 0;
            g.run = e.run = nullptr;
            e.hash = 0;
            // An empty group's statistics are copied too, the phantom's not.
            if (i < G) {
                e.info->copyfrom(oe.info);
                e.info->runcopied(oe.info);
            }
        }
    }
}

bool groupoide::issame(individual* other) {
    auto* o = dynamic_cast<groupoide*>(other);
    if (!o) return false;
    if (o == this) return true;
    if (!grouporder || !o->grouporder || nbrobj != o->nbrobj) return false;
    if (groupcount != o->groupcount || phantom()->count != o->phantom()->count) return false;
    // The same numbers object for object (a tried move taken back) are the
    // same grouping without pairing the numbers.
    if (groupcapacity == o->groupcapacity &&
        std::memcmp(groupof.get(), o->groupof.get(), size_t(nbrobj) * sizeof(uint32_t)) == 0)
        return true;
    groupmatcher match;
    if (!match.start(groupcapacity, o->groupcapacity)) return false;
    for (uint32_t i = 0; i < nbrobj; ++i)
        if (!match.pair(groupof[i], o->groupof[i])) return false;
    return true;
}

bool groupoide::matchesstamp(const uint8_t* stamp) {
    if (!stamp || !grouporder) return false;
    uint32_t count;
    std::memcpy(&count, stamp, 4);
    if (count != groupcount) return false;
    const uint32_t G = groupcapacity;
    groupmatcher match;
    if (!match.start(G, G)) return false;
    for (uint32_t i = 0; i < nbrobj; ++i) {
        uint32_t b;
        std::memcpy(&b, stamp + 4 + 4 * size_t(i), 4);
        if (b > G || !match.pair(groupof[i], b)) return false;
    }
    return true;
}

void groupoide::reset() { clear(); }

void groupoide::setorigin(int32_t code) { origin.store(code); }

uint32_t groupoide::computestamp() {
    if (!grouporder) return 0;
    thread_local std::vector<int32_t> sorttab;
    uint32_t hash = 0;
    for (uint32_t p = 0; p < groupcount; ++p) {
        groupcontents& e = grouporder[p];
        if (e.hash == 0) {
            const uint32_t n = e.grp->count;
            const uint32_t* members = e.run;
            if (n >= 2) {
                auto* s = reinterpret_cast<uint32_t*>(scratchints(sorttab, n));
                if (!s) return 0;
                std::copy(e.run, e.run + n, s);
                std::sort(s, s + n);
                members = s;
            }
            uint32_t h = 0;
            for (uint32_t k = 0; k < n; ++k) h = h * nbrobj + members[k];
            e.hash = h;
        }
        hash ^= e.hash;
    }
    return hash;
}

bool groupoide::getstamp(uint8_t* stamp, uint32_t* hash) {
    if (!grouporder) return false;
    refreshstamp();
    if (hash) *hash = stamphash;
    if (!stamp) return true;
    std::memcpy(stamp, &groupcount, 4);
    std::memcpy(stamp + 4, groupof.get(), size_t(nbrobj) * 4);
    std::memset(stamp + 4 + size_t(nbrobj) * 4, 0, 4);
    return true;
}

// ---- listings ----------------------------------------------------------------------------

void groupoide::printvalue(int32_t) { printsummary(-1); }

void groupoide::printsummary(int32_t) {
    if (fitness) fitness->print();
    txtprintf(0, " (%u)", groupcount);
}

void groupoide::printdetails() {
    if (!grouporder) return;
    txtprintf(0xFFFF, "%u groups: ", groupcount);
    char word[32];
    auto members = [&](const group* g) {
        consoleline line(0);
        for (uint32_t k = 0; k < g->count; ++k) {
            std::snprintf(word, sizeof word, " %u", g->run[k]);
            line.add(word);
        }
    };
    for (uint32_t p = 0; p < groupcount; ++p) {
        if (p) txtprintf(0, " ");
        txtprintf(0xFFFF00, "G%u(id%u):", p, grouporder[p].number);
        members(grouporder[p].grp);
    }
    txtprintf(0xFFFF00, " G%u(Phantom):", groupcapacity);
    members(phantom());
    txtprintf(0, "\n");
}

void groupoide::printtrace(FILE* file) {
    if (!file || !grouporder) return;
    std::fputs("Stmp:", file);
    for (uint32_t p = 0; p < groupcount; ++p) {
        const group* g = grouporder[p].grp;
        for (uint32_t k = 0; k < g->count; ++k) std::fprintf(file, " %u", g->run[k]);
        std::fputs(". ", file);
    }
    std::fputc('\n', file);
}

void groupoide::showstatus(int32_t n) {
    if (fastabortflag || abortflag) return;
    char text[90];
    long generation = pop ? pop->generation : 0;
    if (n != 0)
        std::snprintf(text, sizeof text, "Gen %ld. Individual %u. %u groups.", generation, uint32_t(n),
                      groupcount);
    else
        std::snprintf(text, sizeof text, "Gen %ld. Age %u. %7lu evals. %u groups.", generation, pop ? pop->age : 0u,
                      pop ? static_cast<unsigned long>(pop->evaluations.load()) : 0ul, groupcount);
    hostcb.grstatus(text);
}

// ---- binary record --------------------------------------------------------------------

bool groupoide::savebinary(FILE* file) {
    if (!file || !grouporder) return false;
    if (!individual::savebinary(file)) return false;
    const uint32_t G = groupcapacity;
    if (!putwords(file, &groupcount, 1) || !putwords(file, objorder.get(), nbrobj) ||
        !putwords(file, groupof.get(), nbrobj) || !putwords(file, positions.get(), nbrobj))
        return false;
    std::vector<uint32_t> entries(2 * (size_t(G) + 1));
    for (uint32_t i = 0; i <= G; ++i) {
        entries[2 * i] = grouporder[i].number;
        entries[2 * i + 1] = grouporder[i].grp->count;
    }
    if (!putwords(file, entries.data(), entries.size())) return false;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (!grouporder[p].info->savebinary(file)) return false;
    return grouporder[G].info->savebinary(file);
}

bool groupoide::loadbinary(FILE* file) {
    if (!file || !grouporder) return false;
    if (!individual::loadbinary(file)) return false;
    const uint32_t N = nbrobj, G = groupcapacity;
    uint32_t count = 0;
    std::vector<uint32_t> order(N), of(N), pos(N), entries(2 * (size_t(G) + 1));
    if (!getwords(file, &count, 1) || !getwords(file, order.data(), N) || !getwords(file, of.data(), N) ||
        !getwords(file, pos.data(), N) || !getwords(file, entries.data(), entries.size()))
        return false;

    // Everything is checked against the invariants before anything changes.
    auto damaged = [](const char* what) {
        txtprintf(0xFF, "Damaged grouping record: %s.\n", what);
        return false;
    };
    if (count > G) return damaged("group count");
    std::vector<uint8_t> seen(std::max(N, G + 1), 0);
    for (uint32_t i = 0; i < N; ++i) {
        if (order[i] >= N || seen[order[i]]) return damaged("object order");
        seen[order[i]] = 1;
    }
    std::fill(seen.begin(), seen.end(), 0);
    uint64_t total = 0;
    for (uint32_t i = 0; i <= G; ++i) {
        uint32_t number = entries[2 * i], n = entries[2 * i + 1];
        if (number > G || seen[number] || (i == G) != (number == G)) return damaged("group numbers");
        seen[number] = 1;
        if (i < G && (i < count) != (n > 0)) return damaged("group sizes");
        if (i < count || i == G) total += n;
    }
    if (total != N) return damaged("group sizes");
    uint32_t off = 0;
    for (uint32_t i = 0; i <= G; ++i) {
        if (i >= count && i < G) continue;
        uint32_t number = entries[2 * i], n = entries[2 * i + 1];
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t obj = order[off + k];
            if (of[obj] != number || pos[obj] != k) return damaged("object groups");
        }
        off += n;
    }

    std::copy(order.begin(), order.end(), objorder.get());
    std::copy(of.begin(), of.end(), groupof.get());
    std::copy(pos.begin(), pos.end(), positions.get());
    groupcount = count;
    for (uint32_t i = 0; i <= G; ++i) {
        groupcontents& e = grouporder[i];
        group& g = groups[entries[2 * i]];
        e.number = g.number;
        e.grp = &g;
        e.hash = 0;
        g.count = entries[2 * i + 1];
        g.injected = 0;
        g.damaged = 0;
        g.renewrun();
        linkentry(i);
        if (g.count == 0) e.info->reset();
    }
    restartruns(0, 0);
    for (uint32_t i = count; i < G; ++i) grouporder[i].run = grouporder[i].grp->run = nullptr;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (!grouporder[p].info->loadbinary(file)) return false;
    return grouporder[G].info->loadbinary(file);
}

// ---- instance and thread binding ------------------------------------------------------

bool groupoide::prepareinstance(instance* inst) {
    // An instance that is not a grouping problem has no objects to group.
    auto* gi = dynamic_cast<groupinstance*>(inst);
    uint32_t n = gi ? gi->nbrobj : 0;
    uint32_t g = gi ? gi->groupcapacity() : 0;
    int32_t progress = allocate(n, g);
    if (progress >= 0) {
        txtprintf(0x2000000, "Can't create indi %u (progress is %u).\n", id, uint32_t(progress));
        return false;
    }
    changed = 255;
    stampstale = 1;
    if (pop && pop->tracefile) pop->trace("Instance set in ID%u.\n", id);
    return true;
}

uint64_t groupoide::memoryneed() const {
    uint64_t bytes = individual::memoryneed();
    if (!grouporder) return bytes;
    const uint64_t entries = uint64_t(groupcapacity) + 1;
    bytes += entries * (sizeof(group) + sizeof(groupcontents)) + uint64_t(nbrobj) * 3 * sizeof(uint32_t);
    for (uint64_t i = 0; i < entries; ++i)
        if (const groupinfo* info = grouporder[i].info) bytes += info->memoryneed();
    return bytes;
}

void groupoide::releaseinstance() {
    individual::releaseinstance();
    // The tables of no object and no group are a few bytes: what memory
    // could still be found is enough for them.
    allocate(0, 0);
}

void groupoide::bindthreaddata(threaddatatype* data) {
    individual::bindthreaddata(data);
    if (auto* rec = dynamic_cast<groupthreaddata*>(data)) {
        std::copy(std::begin(rec->worktab), std::end(rec->worktab), worktab);
        std::copy(std::begin(rec->swaparea), std::end(rec->swaparea), swaparea);
        std::copy(std::begin(rec->marktab), std::end(rec->marktab), marktab);
    }
}

void groupoide::copythreaddata(individual* other) {
    individual::copythreaddata(other);
    if (auto* o = dynamic_cast<groupoide*>(other)) {
        std::copy(std::begin(o->worktab), std::end(o->worktab), worktab);
        std::copy(std::begin(o->swaparea), std::end(o->swaparea), swaparea);
        std::copy(std::begin(o->marktab), std::end(o->marktab), marktab);
    }
}

uint32_t groupoide::randomdraw(uint32_t n) { return ::randomdraw(randomstate ? *randomstate : threadrandstate[0], n); }

// ---- hooks of the grouping layer ------------------------------------------------------

void groupoide::oninject(const uint32_t*, uint32_t, groupinfo*) {}
void groupoide::copyfromgroupoide(groupoide* other) { copyfrom(other); }
bool groupoide::aftersetorigin() { return true; }

int32_t groupoide::randomgroup() {
    if (groupcount == 0) return -1;
    return int32_t(grouporder[randomdraw(groupcount)].number);
}

bool groupoide::mayleavegroup(uint32_t) { return true; }
void groupoide::beforeplace(uint32_t) {}
void groupoide::selectgroups(groupoide*) {}
void groupoide::beforeinject(uint32_t, uint32_t) {}
int32_t groupoide::repair(groupoide*) { return 0; }
int32_t groupoide::repairafterinject(groupoide* donor, groupoide*) { return repair(donor); }

void groupoide::dissolverandomgroup() {
    int32_t g = randomgroup();
    if (g >= 0) groups[g].dissolve();
}

void groupoide::refill() { randomfill(); }

void groupoide::mutategroups() {
    if (groupcount == 0) return;
    dissolverandomgroup();
    refill();
}
