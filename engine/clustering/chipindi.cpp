/*
 * Carries one clustering solution through preparation, copying, restarts, printing and display.
 * The grouping itself is kept by groupoide; this class adds a nearest-group record and two scores
 * per object, the seeds, and links to the dataset's profile tables. Most overrides call the
 * groupoide version and then bring these additions into line with it. Binding thread data supplies
 * a distance cache and work buffers, and the cached lines must go when the grouping they describe
 * is replaced. Window events and drawing leave through hooks.
 */
#include "engine/clustering/chipindi.h"
#include "engine/clustering/exptree_events.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/help_board.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/core/population.h"
#include "engine/core/quicksort.h"
#include "engine/core/startup_settings.h"
#include "engine/core/zero_pages.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/instance_data_services.h"
#include "engine/data/run_settings.h"

uint8_t nextloadgroupmode = 0;
std::atomic<uint8_t> firstrunshown{0};
uint32_t gaussiangrouplimit = 256;

namespace {

// An array of n entries (malloc); null when memory is short.
template <typename T>
T* allocarray(uint32_t n) {
    // A request for zero entries still takes room for one, since malloc(0) may answer null and
    // would look like a lack of memory. The contents are not initialised.
    return static_cast<T*>(std::malloc(sizeof(T) * (n ? n : 1)));
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

chipindi::chipindi() {
    objsize = sizeof(chipindi);
    grouping = this;
    // Clones the configured prototype when there is one, else falls back to DMINfitness. The
    // result may be null when memory is short, which the destructor and criterionvalue both allow
    // for.
    criterion = fitnessprototype ? fitnessprototype->newobject() : new (std::nothrow) DMINfitness();
}

chipindi::~chipindi() {
    freeworkarrays();
    if (criterion) criterion->destroy();
}

// Answers null when memory is short instead of throwing; the caller has to test for it.
individual* chipindi::newobject() {
    auto* c = new (std::nothrow) chipindi();
    if (c) c->objsize = sizeof(chipindi);
    return c;
}

// The object must have come from new, as newobject makes it, and must not be touched afterwards.
void chipindi::destroy() { delete this; }

// The nearest records come from malloc and the score tables from allocatezeroes, so each needs its
// own release function. The pointers are nulled because preparation, release and the destructor
// all come through here.
void chipindi::freeworkarrays() {
    std::free(outgid);
    freezeroes(objworth);
    freezeroes(nonborobjworth);
    outgid = nullptr;
    objworth = nullptr;
    nonborobjworth = nullptr;
    seeds.reset();
    seedcount = 0;
}

// ---- small helpers ----------------------------------------------------------------------

bool chipindi::verifyinfos() const {
    // The statistics objects are made with the groups and live as long as
    // they do: checked once per group array, every later look-up is a
    // plain conversion (a checked one compares type names, in every loop).
    for (uint32_t g = 0; g <= groupcapacity; ++g) {
        // A group without statistics passes; one whose statistics are not a chipinfo fails the
        // check. The loop includes index groupcapacity, so both arrays need one slot more than the
        // capacity.
        const groupcontents* e = groups[g].entry;
        if (e && e->info && !dynamic_cast<chipinfo*>(e->info)) return false;
        if (grouporder[g].info && !dynamic_cast<chipinfo*>(grouporder[g].info)) return false;
    }
    // Recorded after the whole loop has passed, so a failed check leaves the earlier record as it
    // was.
    verifiedgroups = groups.get();
    verifiedcapacity = groupcapacity;
    return true;
}

chipinfo* chipindi::checkedinfo(groupinfo* info) { return dynamic_cast<chipinfo*>(info); }

// A criterion that is null or not a Dfitness reads as 0.0, which cannot be told from a true zero.
double chipindi::criterionvalue() const {
    auto* d = dynamic_cast<const Dfitness*>(criterion);
    return d ? d->value : 0.0;
}

// Does nothing when the fitness is null or of another kind.
void chipindi::setfitnessvalue(double v) {
    if (auto* d = dynamic_cast<Dfitness*>(fitness)) d->value = v;
}

// Counts groups of at least two members: sizes 5, 2 and 1 give 2. printvaluewith shows this number
// before the total group count.
uint32_t chipindi::realgroupcount() const {
    uint32_t n = 0;
    for (uint32_t p = 0; p < groupcount; ++p)
        if (grouporder[p].grp->count >= 2) ++n;
    return n;
}


// ---- preparation ------------------------------------------------------------------------

bool chipindi::prepareinstance(instance* in) {
    // Frees the arrays of an earlier dataset first, so preparation can be repeated. After a
    // failure further down, the arrays already made stay in place until the next freeworkarrays.
    freeworkarrays();
    if (!groupoide::prepareinstance(in)) return false;
    const uint32_t n = nbrobj;
    outgid = allocarray<outgidtype>(n);
    if (!outgid) {
        txtprintf(0xFF, "Can't allocate outgid.\n");
        return false;
    }
    // The scores stay zero under the classic criterion: on zeroed pages
    // they then take no memory (zero_pages.h).
    objworth = allocatezeroes(n);
    if (!objworth) {
        txtprintf(0xFF, "Can't allocate objworth.\n");
        return false;
    }
    nonborobjworth = allocatezeroes(n);
    if (!nonborobjworth) {
        txtprintf(0xFF, "Can't allocate nonborobjworth.\n");
        return false;
    }
    // The records come uninitialised from malloc, so they have to be reset before anything reads
    // them.
    for (uint32_t o = 0; o < n; ++o) resetnearest(o);
    const uint32_t m = curmatrix.nbrmeasures;
    for (uint32_t i = 0; i <= groupcapacity; ++i) {
        chipinfo* ci = infoat(i);
        if (!ci) continue;
        // The old mean goes first because its length belongs to the previous dataset. With no
        // measures it stays released.
        ci->mean.release();
        if (m == 0) continue;
        if (ci->mean.allocate(m, arcsinevalues != 0) >= 0) {
            txtprintf(0xFF, "Can't allocate info.\n");
            return false;
        }
    }
    return true;
}

// Counts just the arrays that exist now, so the answer grows once the instance is prepared.
// Widening to 64 bits before the multiplication keeps a large object count from overflowing.
uint64_t chipindi::memoryneed() const {
    uint64_t bytes = groupoide::memoryneed();
    if (outgid) bytes += uint64_t(nbrobj) * sizeof(outgidtype);
    if (objworth) bytes += uint64_t(nbrobj) * sizeof(double);
    if (nonborobjworth) bytes += uint64_t(nbrobj) * sizeof(double);
    return bytes;
}

void chipindi::releaseinstance() {
    freeworkarrays();
    groupoide::releaseinstance();
}

bool chipindi::postprepare(instance*) {
    // These tables are borrowed: freeworkarrays does not release them, and copies pass the
    // pointers on.
    distprofiles = chipprofiletable(false, nbrobj);
    meanprofiles = chipprofiletable(true, nbrobj);
    return true;
}

// ---- reset and copies ---------------------------------------------------------------------

void chipindi::reset() {
    claimthreaddata();
    // The flag is up for the length of clear(), so code called from there can tell a full reset
    // from other clearing.
    resetting = 1;
    clear();
    resetting = 0;
    // Makes the groups visible again, the slot at groupcapacity included. Without a group order
    // there is nothing to visit.
    for (uint32_t i = 0; grouporder && i <= groupcapacity; ++i)
        if (chipinfo* ci = infoat(i)) ci->visible = 1;
    for (uint32_t o = 0; o < nbrobj; ++o) resetnearest(o);
}

void chipindi::copyfrom(individual* other) {
    auto* o = dynamic_cast<chipindi*>(other);
    // Tells the code that runs inside groupoide::copyfrom that the scores will be copied whole
    // afterwards. A copy onto itself or from another kind of individual does not set it.
    copyingwhole = o && o != this ? 1 : 0;
    groupoide::copyfrom(other);
    copyingwhole = 0;
    // The members' scores follow their groups, and every object is a member
    // of one run: when the grouping was taken over, the whole tables.
    if (o && o != this && grouporder && o->grouporder && nbrobj == o->nbrobj) {
        copydiffering(objworth, o->objworth, nbrobj);
        copydiffering(nonborobjworth, o->nonborobjworth, nbrobj);
    }
    markinjectable();
}

// This and the next overload go through copyfrom, so the score tables are copied whichever way a
// caller comes in.
void chipindi::copyfromgroupoide(groupoide* other) { copyfrom(other); }

void chipindi::copyfromchipindi(chipindi* other) { copyfrom(other); }

void chipindi::copyextra(individual* other) {
    groupoide::copyextra(other);
    auto* o = dynamic_cast<chipindi*>(other);
    if (!o || o == this) return;
    // The cached lines belong to the grouping about to be replaced: a holder
    // of its thread's cache would otherwise read lines of the old groups.
    if (pop && threadindex >= 0) {
        // Just the individual registered as holder may drop the lines; otherwise the cache
        // describes somebody else's grouping. While revertto runs, keepinglines prevents the drop.
        threaddatatype* data = pop->threaddataof(threadindex);
        if (data && data->holder == static_cast<int32_t>(id) && !keepinglines) dropdistancecache();
    }
    // The profile tables are the dataset's, the same for every individual;
    // scratch individuals get them from whoever they copy.
    if (o->distprofiles) distprofiles = o->distprofiles;
    if (o->meanprofiles) meanprofiles = o->meanprofiles;
    forcing = o->forcing;
    imported = o->imported.load();
    if (outgid && o->outgid && nbrobj == o->nbrobj)
        copygeneranges(outgid, static_cast<const outgidtype*>(o->outgid), nbrobj);
    // The buffer is reused when the length matches. If a new one cannot be had, seedcount becomes
    // 0, so count and array stay in step. A source without seeds leaves the present ones alone.
    if (o->seeds && o->seedcount) {
        if (!seeds || seedcount != o->seedcount) {
            seeds.reset(new (std::nothrow) uint32_t[o->seedcount]);
            seedcount = seeds ? o->seedcount : 0;
        }
        if (seeds) std::memcpy(seeds.get(), o->seeds.get(), sizeof(uint32_t) * seedcount);
    }
    // The window may be showing this very object, whose groups have just changed underneath it.
    if (chipviewhooks.displayed() == this) chipviewhooks.resetdisplay();
}

void chipindi::copyasbest(individual* other) {
    copyfrom(other);
    if (!grouporder || groupcount == 0) return;
    // The renumbering keeps the partition and its criterion; the nearest
    // records follow their groups through the map.
    auto* t = dynamic_cast<groupoide*>(getscratch(groupoide::scratchcount() - individual::scratchcount()));
    if (!t) return;
    std::vector<outgidtype> kept;
    std::vector<int32_t> map;
    try {
        // Both buffers are made before the sort, so a shortage of memory leaves a complete copy
        // that is merely not renumbered.
        if (outgid) kept.assign(outgid, outgid + nbrobj);
        map.resize(size_t(groupcapacity) + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Sorting may touch `changed`, but new numbers do not alter the partition, so the earlier
    // value is put back.
    const uint8_t waschanged = changed;
    if (!sortgroups(&groupoide::comparegroupsize, t, map.data())) return;
    changed = waschanged;
    if (outgid && !kept.empty()) {
        for (uint32_t o = 0; o < nbrobj; ++o) {
            // Rebuilds each record from the copy taken before the sort and translates its group
            // from old to new number: if map[2] is 0, a record naming group 2 now names group 0. A
            // negative group or one beyond the capacity is kept as it is.
            outgidtype r = kept[o];
            if (r.group >= 0 && uint32_t(r.group) < groupcapacity) r.group = map[size_t(r.group)];
            outgid[o] = r;
        }
    }
}

uint32_t chipindi::scratchcount() { return groupoide::scratchcount() + 1; }

// ---- restart from new parameters -------------------------------------------------------------

int32_t chipindi::setparam(void* data, int32_t mode) {
    auto* ci = dynamic_cast<chipinstance*>(inst);
    if (!data || !ci) return 0;
    int32_t staged;
    if (mode == 1) {
        staged = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
    } else if (mode == 0) {
        const auto* c = static_cast<const chipclassification*>(data);
        staged = static_cast<int32_t>(c->classcount) - (c->hasunclassifiedclass ? 1 : 0);
    } else {
        return 0;
    }
    if (staged <= 0) return 0;
    ci->requestedgroups = staged;
    return staged;
}

int32_t chipindi::applyparam(void* data, int32_t mode) {
    auto* ci = dynamic_cast<chipinstance*>(inst);
    if (mode != 0 && mode != 1) return 0;
    // -1 means that nothing is staged. Resetting to it makes each request count once, while later
    // calls keep the number already in runsettings.
    if (ci && ci->requestedgroups >= 0) {
        runsettings.nbrclusters = static_cast<uint32_t>(ci->requestedgroups);
        ci->requestedgroups = -1;
    }
    const uint32_t k = runsettings.nbrclusters;
    // Mode 1 restarts from the group count alone: the solution is declared uninitialised and
    // `data` is not read. Mode 0 below takes over a given classification and evaluates it at once.
    if (mode == 1) {
        initialised = 0;
        chipviewhooks.rebuildhull(nbrobj, k);
        return 1;
    }
    if (!data) return 0;
    if (!setclassification(static_cast<const chipclassification*>(data))) return 0;
    initialised = 1;
    markchanged(255);
    getfitness();
    chipviewhooks.rebuildhull(nbrobj, k);
    const bool unassigned = pop && pop->master && dynamic_cast<groupoide*>(pop->master) &&
                            dynamic_cast<groupoide*>(pop->master)->phantom()->count > 0;
    chipviewhooks.setlistscroll(int32_t(10 + 26 * k + (unassigned ? 1 : 0)) +
                                int32_t(nbrobj) * chipviewhooks.genelistrowsize());
    return 1;
}

// ---- run-loop operations ---------------------------------------------------------------

bool chipindi::acceptrevisit(individual* other) {
    // When this solution is not better than the master, `other` keeps its place and false is
    // returned. In the remaining cases the answer is true.
    if (other && pop && pop->master && fitness && !fitness->isbetter(pop->master->fitness)) {
        // The member takes the better evaluation of its solution; within a
        // batch when the batch ends, since other jobs may read it meanwhile.
        pop->takeevaluation(other, fitness);
        return false;
    }
    // The replaced solution may be on display. It is forgotten before the request goes out, so the
    // window no longer refers to it when this one is drawn.
    if (other && chipviewhooks.displayed() == other) {
        chipviewhooks.resetdisplay();
        chipviewhooks.forgetdisplayed();
        hostcb.graphrequest(reinterpret_cast<intptr_t>(this), 0, 0);
    }
    return true;
}

bool chipindi::stoptest() { return false; }

// The engine sets the origin of crossover parents from the slaves that
// cross them at the same time: nothing here touches the thread data.
void chipindi::setorigin(int32_t code) {
    // The old code is saved before it is overwritten, so the order of these two stores matters.
    prevorigin.store(origin.load());
    origin.store(code);
    if (code != 0) aftersetorigin();
    // Codes above 1 end the imported state, and with it the suffix that printvaluewith adds.
    if (code > 1 && imported.load()) imported = 0;
    // Lists a starting solution just while the population is at generation -1, and not in
    // class-marker mode.
    if (code == kv_origininit && pop && pop->generation == -1 && !classmarkermode.load()) {
        printvalue(-1);
        txtprintf(0, "\n");
    }
}

void chipindi::randomfill() { txtprintf(0xFF, "RandomFill.\n"); }

bool chipindi::grshowwinsatstart() { return false; }

bool chipindi::loadbinary(FILE* file) {
    claimthreaddata();
    if (!groupoide::loadbinary(file)) return false;
    displaywanted = 1;
    // The fitness is worked out anew from the loaded groups. If the evaluation gives nothing, the
    // fitness is left alone and loading still counts as successful.
    FITTYPE* r = evaluate();
    if (fitness && r) fitness->assign(r);
    return true;
}

void chipindi::updateextdata(intptr_t) {}

void chipindi::callgraphuserfunc() {
    // Hands the call to the solution on display when that is another one, since the user acts on
    // what the window shows.
    individual* d = chipviewhooks.displayed();
    if (d && d != this)
        d->calluserfunc();
    else
        calluserfunc();
}

// ---- thread data -------------------------------------------------------------------------

void chipindi::bindthreaddata(threaddatatype* data) {
    groupoide::bindthreaddata(data);
    // Thread data of another type leaves the cache and the work arrays as they were.
    auto* rec = dynamic_cast<chipthdata*>(data);
    if (!rec) return;
    cache = rec->g2obuff;
    work = chipworkarrays();
    // The records are laid into the byte buffers of the thread data, whose
    // widths (24 and 28 bytes an object) hold them.
    static_assert(sizeof(assignrecord) <= 24, "assignment records fit the score buffer");
    static_assert(sizeof(searchrecord) <= kv_searchentrybytes, "search records fit the distance-entry buffer");
    static_assert(sizeof(keypair) == 8, "pairs fit the size/identity buffer");
    // The work arrays are views into the thread data's buffers, not allocations: they hold at most
    // objcount entries and are valid as long as that thread data.
    work.capacity = rec->objcount;
    work.assign = reinterpret_cast<assignrecord*>(rec->objscore);
    // `search` and `searchbytes` share one buffer, so writing through one overwrites the other.
    work.search = reinterpret_cast<searchrecord*>(rec->odstbuff1);
    work.searchbytes = rec->odstbuff1;
    work.pairs = reinterpret_cast<keypair*>(rec->sizid);
    work.objects = reinterpret_cast<uint32_t*>(rec->objbuff1);
    work.objects2 = reinterpret_cast<uint32_t*>(rec->objbuff2);
    work.marks = rec->charbuff1;
}

void chipindi::copythreaddata(individual* other) {
    groupoide::copythreaddata(other);
    if (auto* o = dynamic_cast<chipindi*>(other)) {
        // Shares the cache and buffers of `other` rather than duplicating them, so the two must
        // not work at the same time.
        cache = o->cache;
        work = o->work;
        if (o->distprofiles) distprofiles = o->distprofiles;
        if (o->meanprofiles) meanprofiles = o->meanprofiles;
    }
}

bool chipindi::releasethreaddata() {
    // Empties the cache while it is still bound; the base class lets go of the thread data
    // afterwards.
    dropdistancecache();
    return groupoide::releasethreaddata();
}

void chipindi::rebindthreaddata() { dropdistancecache(); }

void chipindi::dropdistancecache() {
    if (cache) cache->dropall();
}

void chipindi::revertto(chipindi* saved) {
    // Without this flag copyextra would empty the cache during the copy. It has to be cleared
    // again, or later copies would keep lines of replaced groups.
    keepinglines = 1;
    copyfromchipindi(saved);
    keepinglines = 0;
    if (cache)
        cache->endtrial(this);
    else
        dropdistancecache();
}

// ---- listings ------------------------------------------------------------------------------

void chipindi::printvalue(int32_t a) { printvaluewith(a, -1); }

// For a nonzero `a` writes a line such as "0.250000 (2/3: 9 5 1)": value, groups of two or more,
// all groups, then sizes. An `unassigned` of 0 or more adds " + n" before the bracket; -1 leaves
// it out. With `a` equal to 0 the sizes are omitted.
void chipindi::printvaluewith(int32_t a, int64_t unassigned) {
    const uint32_t colour = a > 0 ? 0x1000000u : 0u;
    auto* fv = dynamic_cast<const Dfitness*>(fitness);
    const double value = fv ? fv->value : criterionvalue();
    std::vector<keypair> sizes;
    for (uint32_t p = 0; grouporder && p < groupcount; ++p)
        sizes.push_back({grouporder[p].grp->count, grouporder[p].number});
    // Largest first: the list shows the ten biggest groups, and sizes.back() below relies on this
    // order to be the smallest.
    if (!sizes.empty()) quicksort(sizes.data(), sizes.size(), sizeof(keypair), comparesizedown);
    char piece[96];
    std::string line;
    if (a != 0) {
        std::snprintf(piece, sizeof piece, "%lf (%u/%u:", value, realgroupcount(), groupcount);
        line += piece;
        const size_t shown = sizes.size() <= 10 ? sizes.size() : 10;
        for (size_t k = 0; k < shown; ++k) {
            std::snprintf(piece, sizeof piece, " %u", sizes[k].key);
            line += piece;
        }
        // The tail counts the groups of the smallest size, including those already listed. One
        // group of 20 and eleven of 1 show 20 and nine ones, then "...11x1".
        if (sizes.size() > 10) {
            const uint32_t smallest = sizes.back().key;
            uint32_t same = 0;
            for (const keypair& s : sizes)
                if (s.key == smallest) ++same;
            std::snprintf(piece, sizeof piece, "...%ux%u", same, smallest);
            line += piece;
        }
        if (unassigned >= 0) {
            std::snprintf(piece, sizeof piece, " + %u", uint32_t(unassigned));
            line += piece;
        }
        line += ")";
    } else {
        std::snprintf(piece, sizeof piece, "%lf (%u/%u)", value, realgroupcount(), groupcount);
        line += piece;
    }
    txtprintf(colour, "%s", line.c_str());
    if (imported) txtprintf(0x1000000, "%s", gslinkmode.load() ? " (GeneSpring)" : " (Foreign)");
}

void chipindi::printsummary(int32_t) { printvalue(-1); }
void chipindi::printdetails() { printvalue(1); }
void chipindi::printmodel() { printvalue(1); }

void chipindi::showinitialbest() {
    txtprintf(0, "Initial best:               ");
    printvalue(1);
    txtprintf(0, "\n");
}

// Points into the matrix's own data, so writing through it changes the dataset. An index past the
// end or an empty entry gives null.
float* chipindi::getprofile(uint32_t i) {
    if (i >= curmatrix.objdata.size() || !curmatrix.objdata[i]) return nullptr;
    return curmatrix.objdata[i]->data;
}

intptr_t chipindi::graphdisplay(intptr_t argument, int32_t flag) {
    // Without a result window the request is remembered, to be shown when
    // one exists.
    if (!chipviewhooks.graphdisplay) return individual::graphdisplay(argument, flag);
    return chipviewhooks.graphdisplay(this);
}

void chipindi::spendtime() { chipeventhooks.spendtime(this); }
intptr_t chipindi::grmousedn(int32_t x, int32_t y, int32_t window) {
    // Mouse events of the experiment-tree window go to their own handler, which needs no window
    // number; other windows go to the general hooks. The wheel, hint and drag methods below split
    // in the same way.
    if (window == kv_exptreewindow) return exptreeevents.mousedown(x, y);
    return chipeventhooks.mousedn(this, x, y, window);
}
intptr_t chipindi::grmousehint(int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.hint(x, y);
    return chipeventhooks.mousehint(this, x, y, window);
}
void chipindi::grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta) {
    if (window == kv_exptreewindow) return exptreeevents.wheel(x, y, delta);
    chipeventhooks.mousewheel(this, x, y, window, delta);
}
void chipindi::grkeydn(uint8_t key, uint8_t shift, intptr_t a, intptr_t b, int32_t window) {
    // Keys are not split by window: the hook receives the window number and has to decide for
    // itself.
    chipeventhooks.keydn(this, key, shift, int32_t(a), int32_t(b), window);
}
int32_t chipindi::cmdgrkeydn(uint8_t key, uint8_t shift, intptr_t, intptr_t) { return chipeventhooks.cmdkeydn(this, key, shift); }
bool chipindi::grmouseok4drag(int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.ok4drag(x, y);
    return chipeventhooks.mouseok4drag(this, x, y, window);
}
void chipindi::grmousedrag(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.drag(sx, sy, x, y);
    chipeventhooks.mousedrag(this, sx, sy, x, y, window);
}
void chipindi::grmousedrop(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) {
    if (window == kv_exptreewindow) return exptreeevents.drop(sx, sy, x, y);
    chipeventhooks.mousedrop(this, sx, sy, x, y, window);
}
int32_t chipindi::grpopup(int32_t x, int32_t y, int32_t window, void* items) {
    // `items` must really be an array of const char pointers, since the cast cannot check it.
    return chipeventhooks.popup(this, x, y, window, static_cast<const char**>(items));
}
intptr_t chipindi::grpopupoptcall(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    chipeventhooks.popupcommand(this, int32_t(a), int32_t(b), int32_t(c), int32_t(d));
    return 0;
}

void chipindi::grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t final) {
    // The hook takes the window before the size and wants the opposite sense of the flag: a
    // `final` of 0 is passed as interim true.
    chipviewhooks.winsize(this, window, width, height, final == 0);
}

void chipindi::showstatus(int32_t n) {
    // The base class reports first; the window's charts follow through the hook.
    groupoide::showstatus(n);
    chipviewhooks.runstatus(this);
}
