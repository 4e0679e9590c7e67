/*
 * Keeps a cluster's mean profile, spread and validity flags in step with its group's membership. A
 * move enters through objectadded, which passes the receiving and the losing group to
 * memberschanged: name, cached distance line and flags are dropped first, then the mean is brought
 * up to date. The spread stays stale until recompute derives it from the members' distances to
 * that mean, so `valid` has to be checked before variance or spread is used. Per-object tables and
 * the distance cache belong to the whole individual and are reached through owner(), which can be
 * null.
 */
#include "engine/stats/cluster_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "engine/core/groupoide.h"
#include "engine/core/help_board.h"
#include "engine/core/little_endian.h"
#include "engine/core/matrix.h"
#include "engine/core/messages.h"
#include "engine/core/zero_pages.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/distance_cache.h"
#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance.h"

namespace {

// ---- little-endian 4-byte values of the binary record ----

bool put32(FILE* f, uint32_t v) { return writele32(f, v); }
bool putfloat(FILE* f, float v) { return writelefloat(f, v); }
bool get32(FILE* f, uint32_t* v) { return readle32(f, *v); }
bool getfloat(FILE* f, float* v) { return readlefloat(f, *v); }

// M floats of a vector (zeros when it is not allocated).
bool putvector(FILE* f, const float* v, uint32_t m) {
    for (uint32_t j = 0; j < m; ++j)
        if (!putfloat(f, v ? v[j] : 0.0f)) return false;
    return true;
}

// Reads m values even when v is null, so the file position stays right for the fields that follow.
bool getvector(FILE* f, float* v, uint32_t m) {
    for (uint32_t j = 0; j < m; ++j) {
        float x;
        if (!getfloat(f, &x)) return false;
        if (v) v[j] = x;
    }
    return true;
}

}  // namespace

chipinfo::chipinfo() { objsize = sizeof(chipinfo); }

chipinfo::~chipinfo() { std::free(name); }

groupinfo* chipinfo::newobject() {
    // A failed allocation gives null instead of an exception, so the caller has to test the
    // result.
    auto* c = new (std::nothrow) chipinfo();
    if (c) c->objsize = sizeof(chipinfo);
    return c;
}

void chipinfo::destroy() { delete this; }

chipindidata* chipinfo::findowner(groupoide* g) const {
    // The statistics live and die with their individual's groups: the
    // checked conversion is done once per owner, not on every move.
    ownerdata.store(chipindidataof(g), std::memory_order_relaxed);
    // The key is released after the data is stored. owner() acquires the key first, so a thread
    // that sees this grouping also sees its data. A null result is remembered as well, and a
    // grouping without a clustering record is not looked up again.
    ownerkey.store(g, std::memory_order_release);
    return ownerdata.load(std::memory_order_relaxed);
}

// The old name is freed before the text is copied, so the text must not point into this object's
// own name.
void chipinfo::setname(const char* text) {
    std::free(name);
    name = text ? copytext(text) : nullptr;
}

// ---- copy ----------------------------------------------------------------------------

void chipinfo::copyfrom(const groupinfo* otherinfo) {
    // Null, an unrelated class or the object itself leaves everything here unchanged.
    const auto* other = sameclassinfo<chipinfo>(this, otherinfo);
    if (!other || other == this) return;
    // Names are dropped by every move: most copies have none on either side.
    if (name || other->name) setname(other->name);
    visible = other->visible;

    const meantype& om = other->mean;
    // The two records may differ in length; entries beyond the shorter one keep their values.
    const uint32_t m = std::min(mean.length, om.length);
    copyfloats(mean.mean, om.mean, m);
    // Coordinates not valid there are made again before any view reads them.
    if (other->coordsvalid) copyfloats(mean.pcacoords, om.pcacoords, m);
    copyfloats(mean.sums, om.sums, m);
    if (curmatrix.unitnormactive) copyfloats(mean.squares, om.squares, m);
    if (mean.counts && om.counts) std::memcpy(mean.counts, om.counts, sizeof(uint32_t) * m);
    copyfloats(mean.asinmean, om.asinmean, m);
    mean.reserved = om.reserved;
    // The sums belong to the other group's run: `runcopied` says when this
    // group's run is the same.
    mean.summedstamp = 0;

    // The members' per-object values follow the group.
    chipindidata* mine = owner();
    chipindidata* theirs = other->owner();
    const group* g = entry ? entry->grp : nullptr;
    // The run tells which objects to update, so the group's members must already be in place when
    // this is called. While `copyingwhole` is set this per-member step is skipped.
    if (mine && theirs && g && g->run && !mine->copyingwhole) {
        const uint32_t n = std::min(mine->objectcount(), theirs->objectcount());
        const uint32_t* run = g->run;
        const uint32_t count = g->count;
        auto follow = [&](double* to, const double* from) {
            if (!to || !from) return;
            for (uint32_t k = 0; k < count; ++k)
                if (run[k] < n) storediffering(to[run[k]], from[run[k]]);
        };
        follow(mine->objworth, theirs->objworth);
        follow(mine->nonborobjworth, theirs->nonborobjworth);
    }

    coordsvalid = other->coordsvalid;
    valid = other->valid;
    // When the other's values are stale, the old variance and spread remain here, but `valid` was
    // just cleared and marks them as unusable.
    if (other->valid) {
        variance = other->variance;
        spread = other->spread;
    }
}

// Has to follow copyfrom, which sets summedstamp to 0 and would undo what is taken over here.
void chipinfo::runcopied(const groupinfo* otherinfo) {
    const auto* other = sameclassinfo<chipinfo>(this, otherinfo);
    if (other && other != this && mean.length == other->mean.length) mean.takesummed(other->mean);
}

// ---- membership changes --------------------------------------------------------------

void chipinfo::objectadded(uint32_t obj, groupcontents* from) {
    // An object's nearest record must not name the group it has just joined, so such a record is
    // reset.
    chipindidata* od = owner();
    const group* g = entry->grp;
    if (od && od->outgid && obj < od->objectcount() && od->outgid[obj].group == int32_t(g->number))
        od->resetnearest(obj);

    if (g->isphantom()) {
        if (od) od->resetnearest(obj);
    } else {
        memberschanged(true);
    }

    // An emptied source group is skipped because it has no members to make a mean from. The cast
    // below relies on the slots of this grouping carrying chipinfo or a class derived from it.
    const group* h = from ? from->grp : nullptr;
    if (h && !h->isphantom() && h->count > 0 && from->info)
        static_cast<chipinfo*>(from->info)->memberschanged(false);
}

void chipinfo::forgetderived(bool entered) {
    chipindidata* od = owner();
    setname(nullptr);
    // The cached line holds distances measured from the old mean, so it cannot outlive a
    // membership change.
    if (od && od->cache) od->cache->dropline(entry->grp->number);
    changed = 1;
    valid = 0;
    coordsvalid = 0;
    // A member that leaves cannot widen the range, so the old bounds still enclose the remaining
    // members; a new member may lie outside them.
    if (entered) rangevalid = 0;
}

namespace {

// A group summed again over this many values (members times experiments)
// or more is summed in pieces of experiments.
constexpr uint64_t kv_sharedsum = uint64_t(1) << 15;

}  // namespace

// Each experiment's sum is its own, over the members in their order, so the
// mean is bit for bit the one summed in one piece.  The members' rows lie
// anywhere in the table, so each piece waits on the rows as the whole sum
// would, and the pieces together take little longer than one.
void updategroupmean(meantype& mean, const group* g, const float* const* table, bool skiparcsine) {
    const uint32_t m = mean.length, n = g->count;
    const uint64_t values = uint64_t(n) * m;
    // With 8 experiments, 4096 members give 32768 values and may be shared, while 4095 give 32760
    // and are summed directly. Sharing is also pointless when the sums need not be made again.
    if (m < 8 || values < kv_sharedsum || !helpboard::sharing() || !mean.sumsagain(n, table, g->runstamp)) {
        mean.update(g->run, n, skiparcsine, table, g->runstamp);
        return;
    }
    // Pieces of whole groups of four experiments, at most eight of them.
    const uint32_t width = std::max<uint32_t>(4, (m + 31) / 32 * 4), pieces = (m + width - 1) / width;
    const uint32_t* run = g->run;
    // For m = 100 the width is 131 / 32 * 4 = 16 in whole numbers, which makes 7 pieces; the last
    // covers experiments 96 to 99, cut off by the min. Pieces write separate experiments and so do
    // not disturb one another.
    forgeneranges(pieces, 1, 4 * values, [&](uint32_t from, uint32_t to) {
        for (uint32_t q = from; q < to; ++q) mean.sumrange(run, n, table, q * width, std::min(m, (q + 1) * width));
    });
    // Needs the sums of all pieces, so it comes after the shared loop.
    mean.finishsums(n, skiparcsine, table, g->runstamp);
}

// Expects the group's run and count to show the new membership already. With no members left
// neither branch runs and the mean record is not touched here.
void chipinfo::memberschanged(bool entered) {
    chipindidata* od = owner();
    const group* g = entry->grp;
    forgetderived(entered);

    if (g->count >= 2) {
        // A bulk move recomputes the changed means once at its end, from
        // the same members in the same order.
        if (od && od->meanprofiles && !od->bulkmove) updategroupmean(mean, g, od->meanprofiles, true);
    } else if (g->count == 1) {
        if (od) od->resetnearest(g->run[0]);
        copysinglemember(g->run[0]);
    }
}

// One member needs no averaging: its profile serves as both mean and sums, and its spread is 0.
// `valid` is not set here; recompute gives the same 0 for fewer than two members.
void chipinfo::copysinglemember(uint32_t obj) {
    chipindidata* od = owner();
    const uint32_t m = mean.length;
    const float* p = od && od->meanprofiles && obj < od->objectcount() ? od->meanprofiles[obj] : nullptr;
    copyfloats(mean.mean, p, m);
    copyfloats(mean.sums, p, m);
    // These sums were copied, not added up from a run, so they must not pass for sums belonging to
    // a run stamp.
    mean.summedstamp = 0;

    const objdatatype* gene = obj < curmatrix.objdata.size() ? curmatrix.objdata[obj] : nullptr;
    if (mean.counts) {
        if (gene && gene->count) {
            // Negative counts become 0, because the conversion to unsigned would turn -1 into
            // 4294967295.
            for (uint32_t j = 0; j < m; ++j) mean.counts[j] = gene->count[j] > 0 ? uint32_t(gene->count[j]) : 0u;
        } else if (p) {
            // Genes without a count vector: the counts follow from the profile.
            for (uint32_t j = 0; j < m; ++j) mean.counts[j] = ispresent(p[j]) ? 1u : 0u;
        }
    }
    if (gene) {
        copyfloats(mean.asinmean, gene->asindata, m);
        if (curmatrix.unitnormactive) copyfloats(mean.squares, gene->squares, m);
    }
    mean.reserved = 0;
    variance = 0.0f;
    spread = 0.0f;
}

void chipinfo::reset() {
    setname(nullptr);
    mean.summedstamp = 0;
    valid = 0;
    coordsvalid = 0;
    const group* g = entry ? entry->grp : nullptr;
    chipindidata* od = owner();
    // Without a group or an owner the flags and name are already dropped, and there are no shared
    // tables to tidy.
    if (!g || !od) return;
    if (od->cache) od->cache->dropline(g->number);
    // While the whole individual is being reset, clearing the vectors and scanning all objects for
    // this one group is skipped.
    if (od->resetting) return;

    const uint32_t m = mean.length;
    if (mean.counts) std::memset(mean.counts, 0, sizeof(uint32_t) * m);
    for (float* v : {mean.mean, mean.squares, mean.sums})
        if (v) std::memset(v, 0, sizeof(float) * m);

    const uint32_t n = od->objectcount();
    // Any object of the dataset may have this group in its nearest record, not just its members,
    // so the scan covers the whole table.
    if (od->outgid)
        for (uint32_t o = 0; o < n; ++o)
            if (od->outgid[o].group == int32_t(g->number)) od->resetnearest(o);
    if (g->run && g->count > 0 && g->run[0] < n) od->resetnearest(g->run[0]);
}

bool chipinfo::ok4obj(uint32_t) {
    showmsg(0, "Error: Ok4obj called.");
    return true;
}

bool chipinfo::isinjectable() { return injectable != 0; }

// ---- binary record --------------------------------------------------------------------

bool chipinfo::savebinary(FILE* file) {
    // The layout follows the dataset's number of experiments, not the length of the mean, so the
    // record size is fixed: for 10 experiments 4 * 10 * 4 + 12 + 1 = 173 bytes. A mean that is too
    // short is written as zeros instead of being read past its end.
    const uint32_t m = curmatrix.nbrmeasures;
    const bool fits = mean.length >= m;
    if (!putvector(file, fits ? mean.mean : nullptr, m)) return false;
    if (!putvector(file, fits ? mean.sums : nullptr, m)) return false;
    for (uint32_t j = 0; j < m; ++j)
        if (!put32(file, fits && mean.counts ? mean.counts[j] : 0u)) return false;
    if (!putvector(file, fits ? mean.squares : nullptr, m)) return false;
    if (!put32(file, mean.reserved) || !putfloat(file, variance) || !putfloat(file, spread)) return false;
    return std::fputc(valid, file) != EOF;
}

// Reads the fields in the order savebinary writes them, and both must change together. On failure
// the values read so far stay in place, so the record is then partly overwritten.
bool chipinfo::loadbinary(FILE* file) {
    const uint32_t m = curmatrix.nbrmeasures;
    const bool fits = mean.length >= m;
    // Loaded sums were not made from the current run, so they are not tied to its stamp.
    mean.summedstamp = 0;
    if (!getvector(file, fits ? mean.mean : nullptr, m)) return false;
    if (!getvector(file, fits ? mean.sums : nullptr, m)) return false;
    for (uint32_t j = 0; j < m; ++j) {
        uint32_t c;
        if (!get32(file, &c)) return false;
        if (fits && mean.counts) mean.counts[j] = c;
    }
    if (!getvector(file, fits ? mean.squares : nullptr, m)) return false;
    if (!get32(file, &mean.reserved) || !getfloat(file, &variance) || !getfloat(file, &spread)) return false;
    const int c = std::fgetc(file);
    if (c == EOF) return false;
    valid = uint8_t(c);
    return true;
}

// ---- spread -----------------------------------------------------------------------------

void chipinfo::recompute() {
    groupoide* gd = grouping();
    if (!gd) return;
    gd->claimthreaddata();
    chipindidata* od = owner();
    const group* g = entry->grp;
    const uint32_t n = g->count;
    if (n < 2 || !od) {
        variance = 0.0f;
    } else {
        G2Obuff* cache = od->cache;
        const float* line = nullptr;
        // A line already in the index is used as it is; getline is called when there is none and
        // the cache is not in its `memberentries` mode.
        if (cache && cache->index && g->number < cache->nbrobj) line = cache->index[g->number];
        if (!line && cache && !cache->memberentries) line = cache->getline(g->number, od, true);
        float s = 0.0f;
        if (line) {
            for (uint32_t k = 0; k < n; ++k) s += line[g->run[k]] * line[g->run[k]];
        } else {
            // No cache bound, or a move being tried (no whole line is
            // computed for it): the members' entries in one pass over them,
            // the same values a line would hold, summed in member order.
            const float* centre = od->arcsinevalues ? mean.asinmean : mean.mean;
            if (centre && od->distprofiles) {
                thread_local std::vector<float> entries;
                // The buffer is kept per thread, so repeated trial moves rarely allocate.
                entries.resize(n);
                profiledistancesof(entries.data(), centre, g->run, n, od->distprofiles, od->objectcount());
                for (uint32_t k = 0; k < n; ++k) s += entries[k] * entries[k];
            }
        }
        // Distances 1, 2 and 2 give s = 9, variance 9 / 2 = 4.5 and spread about 2.12. n is at
        // least 2 here, so the divisor is not 0; with no line and no profiles s stays 0.
        variance = s / static_cast<float>(n - 1);
    }
    spread = static_cast<float>(std::sqrt(static_cast<double>(variance)));
    valid = 1;
}

void chipinfo::checkrecompute() {
    if (!valid) return;
    const float old = spread;
    recompute();
    // The comparison is exact, so a difference in the last bit is reported too. The message shows
    // the recomputed spread first and the old one second.
    if (spread != old) {
        groupoide* gd = grouping();
        txtprintf(255, "SIGMA ID%u,G%u %f->%f\n", gd ? gd->id : 0u, entry->grp->number, static_cast<double>(spread),
                  static_cast<double>(old));
        spread = old;
    }
}

void chipinfo::getmean(float* out, uint32_t obj) {
    chipindidata* od = owner();
    // `out` is left untouched in these cases, so a caller that needs defined values fills it
    // beforehand.
    if (!od || !od->distprofiles || obj >= od->objectcount()) return;
    copyfloats(out, od->distprofiles[obj], curmatrix.nbrmeasures);
}

double chipinfo::sigma(uint32_t) { return 0.0; }

// ---- merging -------------------------------------------------------------------------------

void chipinfo::mergegroup(group* other, bool keepmean) {
    // Merging a group with itself or with an empty one does nothing.
    if (!other || other == entry->grp || !other->run || other->count == 0) return;
    // The other group's run shrinks while its objects move: work on a copy.
    std::vector<uint32_t> objects(other->run, other->run + other->count);
    mergeobjects(objects.data(), uint32_t(objects.size()), static_cast<chipinfo*>(other->entry->info), keepmean);
}

// Adds up the sums of both groups instead of going through the members again, which is right only
// if `objects` are all the members `other` was summed over. A null `other` still moves the objects
// but leaves the mean as it was.
void chipinfo::mergeobjects(const uint32_t* objects, uint32_t count, chipinfo* other, bool keepmean) {
    group* g = entry->grp;
    chipindidata* od = owner();
    entry->hash = 0;
    if (od && od->outgid)
        for (uint32_t k = 0; k < count; ++k)
            if (objects[k] < od->objectcount() && od->outgid[objects[k]].group == int32_t(g->number))
                od->resetnearest(objects[k]);

    const uint32_t m = mean.length;
    mean.summedstamp = 0;
    const bool summable = !keepmean && other && mean.sums && mean.counts && other->mean.sums &&
                          other->mean.counts && other->mean.length >= m;
    if (summable) {
        for (uint32_t j = 0; j < m; ++j) {
            // With a count of 0 the sum here stands for no values, so it is replaced, not added
            // to. Otherwise a sum of 6 over 3 values and one of 2 over 1 become 8 over 4, a mean
            // of 2.
            if (mean.counts[j] == 0) {
                mean.sums[j] = other->mean.sums[j];
                mean.counts[j] = other->mean.counts[j];
            } else {
                mean.sums[j] += other->mean.sums[j];
                mean.counts[j] += other->mean.counts[j];
            }
        }
    }
    if (other && other->entry && other->entry->grp) {
        // The other group loses its members, so its cached line and flags go stale together with
        // this group's.
        if (od && od->cache) od->cache->dropline(other->entry->grp->number);
        other->valid = 0;
        other->coordsvalid = 0;
    }

    for (uint32_t k = 0; k < count; ++k) g->insertobject(objects[k]);

    // This group's members changed as well: its line and spread are stale.
    if (od && od->cache) od->cache->dropline(g->number);
    valid = 0;
    coordsvalid = 0;
    rangevalid = 0;
    changed = 1;

    if (summable && mean.mean) {
        float ss = 0.0f;
        for (uint32_t j = 0; j < m; ++j) {
            // No value from either side: the experiment is marked missing, which also avoids a
            // division by zero.
            if (mean.counts[j] == 0) {
                mean.mean[j] = kv_missing;
            } else {
                mean.mean[j] = mean.sums[j] / static_cast<float>(mean.counts[j]);
                ss += mean.mean[j] * mean.mean[j];
            }
        }
        if (curmatrix.unitnormactive) {
            // A mean of 3 and 4 has ss = 25 and norm 5, and becomes 0.6 and 0.8. A nearly zero
            // profile is not scaled, since dividing by its tiny length would blow up noise.
            // Missing entries are passed over so their marker survives.
            if (ss >= 1e-6f) {
                const float norm = static_cast<float>(std::sqrt(static_cast<double>(ss)));
                for (uint32_t j = 0; j < m; ++j)
                    if (ispresent(mean.mean[j])) mean.mean[j] /= norm;
            }
            if (mean.squares)
                for (uint32_t j = 0; j < m; ++j)
                    mean.squares[j] = ispresent(mean.mean[j]) ? mean.mean[j] * mean.mean[j] : 0.0f;
        }
    }
}

namespace {
// An empty function instead of a null pointer lets copytoclipboard call through the table without
// a test.
void nocopy(chipinfo*) {}
constexpr chipinfoservicestable defaultinfoservices{nocopy};
}  // namespace

chipinfoservicestable chipinfoservices = defaultinfoservices;
void resetchipinfoservices() { chipinfoservices = defaultinfoservices; }

void chipinfo::copytoclipboard() { chipinfoservices.copytoclipboard(this); }
