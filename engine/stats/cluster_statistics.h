// `chipinfo`: the statistics of one cluster of a clustering individual
// (`groupinfo` -> `chipinfo` -> `zm2info` -> `zm3info`).
//
// Every group slot of a clustering individual, the phantom (unassigned)
// slot included, carries one.  It holds the cluster's mean profile, its
// spread, its name and visibility in the views and a few validity flags, and
// reacts to every membership change of its group: the grouping code calls
// `objectadded` after each move, and the statistics then drop the group's
// name and cached distance line and bring its mean up to date.  The
// clustering criterion reads `variance`; the views read the mean, name,
// colour and visibility; the project writer saves name and visibility.
//
// Data: `mean` (mean_profile.h) has one entry per experiment; its vectors
// are allocated by the individual's preparation (none at construction) and
// live until the next preparation or the destructor.  variance = sum over
// members of d^2 / (n - 1), d the member's entry in the group's distance
// line (0 for fewer than 2 members); spread = sqrt(variance).
//
// The statistics reach their individual's per-object tables and its thread's
// distance cache through `chipindidataof` (chipindi_data.h): the owner of
// their group.  Without such an owner (a plain grouping) they keep only
// their own fields.
//
// Ownership: the object owns its name (std::malloc) and its mean record's
// vectors.  Threads: used by the thread that holds the owning individual's
// thread data; `recompute` claims it first.  `copytoclipboard` runs on the
// GUI's request through the host.
#pragma once

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/groupinfo.h"
#include "engine/core/groupoide.h"
#include "engine/stats/mean_profile.h"

struct chipindidata;
class groupoide;
struct group;

// The mean of group g's members after a single move, what
// `mean.update(g->run, g->count, skiparcsine, table, g->runstamp)` makes, bit
// for bit.  When every member is summed again (a member left, so the sums
// cannot just grow) and the group is large, the sums are cut into pieces of
// experiments that idle slave threads share.
void updategroupmean(meantype& mean, const group* g, const float* const* table, bool skiparcsine);

class chipinfo : public groupinfo {
public:
    // No vectors, no name, injectable, variance and spread 0, flags clear.
    chipinfo();
    // Frees the name and the mean record's vectors.
    ~chipinfo() override;

    // ---- virtual operations, in slot order -----------------------------------

    groupinfo* newobject() override;
    void destroy() override;
    // Name (a copy, or none), visible flag, the mean record's values (the
    // squared mean only for unit-norm data, counts and arcsine mean where
    // both records have them), reserved word; the per-object score and
    // membership probability of every member of this group from the other
    // individual; then the valid and coordinates-valid flags, and variance
    // and spread when the other's are valid.
    void copyfrom(const groupinfo* other) override;
    // Object `obj` moved into this group from the group of entry `from`:
    // the nearest records that the move made stale are reset; both groups
    // (unless phantom or emptied) lose their name and cached line, are
    // marked changed and invalid, and get their means recomputed (in full,
    // or copied from the gene when one member is left).
    void objectadded(uint32_t obj, groupcontents* from) override;
    // The group was emptied or is being cleared: name, validity and cached
    // line dropped; unless the individual is resetting also the mean record
    // and the nearest records that name this group (and that of its last
    // member).
    void reset() override;
    // Never asked in a clustering: shows "Error: Ok4obj called." and
    // answers true.
    bool ok4obj(uint32_t obj) override;
    bool isinjectable() override;
    // mean, sums, counts, squared mean (M 4-byte values each), reserved
    // word, variance, spread (4 bytes each), valid byte; little-endian.  A
    // vector that is not allocated is written as zeros / read and dropped.
    // False when a write or read fails.
    bool savebinary(FILE* file) override;
    bool loadbinary(FILE* file) override;
    // The mean record's sums rest on the same run as the other's.
    void runcopied(const groupinfo* other) override;
    // The record and its mean vectors (heap blocks).
    uint64_t memoryneed() const override { return objsize + 16u + mean.bytes(); }

    // ---- operations added here, in slot order -------------------------------

    // Claims the owner's thread data; variance from the group's distance
    // line (cached, else computed into the cache or its default line),
    // spread, valid.
    virtual void recompute();
    // Only when valid: recomputes and, when the spread changed, prints
    // "SIGMA ID%u,G%u %f->%f\n" (colour 255) and keeps the old spread.
    virtual void checkrecompute();
    // Object `obj`'s profile as seen from this group into `out` (M values):
    // its distance profile here.
    virtual void getmean(float* out, uint32_t obj);
    // Copies the gene list of this cluster to the clipboard (format dialog
    // first) through `chipinfoservices`.
    virtual void copytoclipboard();
    // Spread of the cluster in one experiment: 0 here.
    virtual double sigma(uint32_t experiment);

    // ---- merging (developer menu) -----------------------------------------------

    // Moves every object of `other` into this group (`mergeobjects` with
    // other's members).
    void mergegroup(group* other, bool keepmean);
    // Moves the listed objects (all of the group whose statistics are
    // `other`) into this group without per-move updates; unless `keepmean`
    // the mean is then made from the merged sums and counts.
    void mergeobjects(const uint32_t* objects, uint32_t count, chipinfo* other, bool keepmean);

    // ---- helpers ----------------------------------------------------------------------

    // The grouping this group belongs to and its clustering record (null
    // when unheld / not a clustering individual).
    groupoide* grouping() const { return entry && entry->grp ? entry->grp->owner : nullptr; }
    // Asked on every move: the owner found last is answered inline.
    chipindidata* owner() const {
        groupoide* g = grouping();
        if (!g) return nullptr;
        if (ownerkey.load(std::memory_order_acquire) == g) return ownerdata.load(std::memory_order_relaxed);
        return findowner(g);
    }
    chipindidata* findowner(groupoide* g) const;
    // The grouping `ownerdata` was found for.  Threads copying from the same
    // parent may both fill them, with the same values.
    mutable std::atomic<groupoide*> ownerkey{nullptr};
    mutable std::atomic<chipindidata*> ownerdata{nullptr};
    // Sets the name (a copy; null for none).
    void setname(const char* text);

    // ---- fields -------------------------------------------------------------------------

    meantype mean;
    char* name = nullptr;       // owned, or none
    // Takes part in the next injection.  Atomic: a parent's marks are set
    // by the crossover that uses it as donor while concurrent crossovers
    // read the same parent.
    std::atomic<uint8_t> injectable{1};
    float variance = 0.0f;
    float spread = 0.0f;
    uint8_t valid = 0;          // variance and spread are up to date
    uint8_t coordsvalid = 0;    // PCA coordinates of the mean are up to date
    uint8_t rangevalid = 0;     // mean.mindata / maxdata hold the members' range
    uint8_t visible = 0;        // shown in the views
    uint32_t color = 0;         // COLORREF given by the views
    uint32_t changed = 0;       // 1 after every membership change
    // Set by the constructor of the mixture layer's statistics (and so of
    // every class derived from them): that layer converts its own objects
    // by this mark, without a checked conversion in its inner loops.
    uint8_t mixturestats = 0;

protected:
    // After a membership change of this group: what was derived from the
    // members is forgotten (`forgetderived`) and the mean brought up to date
    // from the members - during a bulk move (`bulkmove`) only for a single
    // member, the others being recomputed once at its end.  A layer with statistics of its own overrides it.
    virtual void memberschanged(bool entered);
    // Name and cached distance line dropped, changed set, variance, spread
    // and PCA coordinates invalid (the range only when `entered`).
    void forgetderived(bool entered);

private:
    // Mean of a group of one member: that member's values.
    void copysinglemember(uint32_t obj);
};

// `other` as a `T` when it is: copies run between statistics of one class
// (an individual and its scratch or child), and for them the class test is a
// comparison of two type records of the library, not the name comparison a
// checked conversion makes.
template <typename T>
const T* sameclassinfo(const T* self, const groupinfo* other) {
    if (!other) return nullptr;
    if (typeid(*other) == typeid(*self)) return static_cast<const T*>(other);
    return dynamic_cast<const T*>(other);
}

// What a cluster's statistics ask of the clustering layer above them, which
// installs its function at start-up (engine/analysis_layers.cpp).
struct chipinfoservicestable {
    // Copies the cluster's gene list to the clipboard (the clustering
    // layer's `copyclustergenelist`, cluster_gene_list.h).  Default:
    // nothing.
    void (*copytoclipboard)(chipinfo* info);
};
extern chipinfoservicestable chipinfoservices;
void resetchipinfoservices();
