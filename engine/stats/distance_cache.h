// `G2Obuff`: the group-to-object distance cache of one engine thread.
//
// Most clustering steps need, for one group, the distance of every gene to
// that group's centre (the group variance, the nearest-group searches of
// k-means, the local search, the mutations).  The cache keeps such lines for
// a bounded number of groups so that a line is computed once and reused
// until the group changes.  A line belongs to a group number, not to a group
// object: whenever a group's membership changes its line is dropped
// (`dropline`, called by the cluster statistics) and computed again on the
// next request.
//
// Shape: L buffer lines (`nbrlines`, the "Size of group-to-obj buffer" run
// setting, at least 100, fixed at `allocate`) of N floats (`nbrobj`, the
// object count; group numbers are below N).  Entry i of group g's line is
// `profiledistance` (centre of g, distance profile i) - the centre being the
// group's arcsine mean when the individual works on arcsine values, else its
// mean - or, under the individual's Gaussian evaluation, the log-density of
// profile i under g.  Lines are assigned first-free (lowest position) and
// freed only by `dropline`: nothing evicts the line of an unchanged group,
// so with every line taken later requests fall back to `defaultline`, a
// scratch line owned by no group and overwritten by the next fallback.
//
// Callers that read single entries look at `index[g]` first and otherwise
// compute the entry with `objdistance`.
//
// Ownership: the cache owns every vector (std::malloc); `release` (also run
// by the destructor) frees them.  Threads: one cache per engine thread, held
// in that thread's work data; only the individual holding that work data
// uses it, so no lock is taken.  A new holder forgets every line
// (`dropall`) before it uses the cache.
#pragma once

#include <cstdint>
#include <limits>

class instance;
class chipinfo;
struct chipindidata;

// What the Gaussian-mixture layer contributes to the lines (log-densities,
// count-data likelihoods).  The mixture instance and individual install
// their functions and values; the defaults serve the classic distance
// criterion.  Written while no run is active.
struct g2omodeltable {
    // The Gaussian instance's cache switch (Gaussian criterion with Fast
    // Gauss): lines of groups with fewer than 2 members are cached too.
    uint8_t cacheall = 0;
    // Density of a singleton cluster (positive), set by the Gaussian
    // instance; its member's entry in the singleton's line is its log.
    double singletondensity = 1.0;
    // Whether the mixture individual treats group g (fewer than 2 members)
    // as an ordinary Gaussian.  Default: false.
    bool (*ordinarygaussian)(chipindidata* indi, uint32_t g) = nullptr;
    // Under Gaussian evaluation: the log-density of object i under the group
    // whose (valid) statistics are `info`; `owncentre` is the mean of i's
    // own group (`globalmean` when i is unassigned).  Default: 0.
    float (*logdensity)(chipindidata* indi, chipinfo* info, uint32_t i, const float* owncentre) = nullptr;
    // Optional, under Gaussian evaluation: the same for the objects of a whole
    // line [0, n) (with `refill`, only the entries still missing); false
    // when it does not serve this group, which then goes object by object.
    bool (*logdensityline)(chipindidata* indi, chipinfo* info, float* line, uint32_t n, bool refill) = nullptr;
    // Count-data mode: the log-likelihood of object i under the group (the
    // cache negates it when the Gaussian evaluation is off).  Default: 0.
    float (*countloglikelihood)(chipindidata* indi, chipinfo* info, uint32_t i) = nullptr;
    // Optional, under Gaussian evaluation: writes to `key` (room for `room`
    // floats) every value of the group's statistics its line is a function
    // of - besides the individual's profiles and the model constants, which
    // stay during a run - and answers their count; 0 when the statistics
    // are not valid or the line depends on more (such a line is never
    // reused).  Two lines filled under equal keys, bit for bit, are equal.
    uint32_t (*linekey)(chipindidata* indi, chipinfo* info, float* key, uint32_t room) = nullptr;
};
extern g2omodeltable g2omodel;

// Line entry of a Gaussian single-member group for objects outside it: no
// density at all.  Any finite placeholder would outrank the real
// log-densities of a gene far from every cluster (they reach -1e4 and
// below) and draw that gene into the singleton.
constexpr float kv_g2ooutside = -std::numeric_limits<float>::infinity();
// Fewest lines of a cache.
constexpr uint32_t kv_g2ominlines = 100;
// The `used` mark of a lent line (`G2Obuff::lendline`).
constexpr uint8_t kv_g2olent = 2;
// A line is N floats and lives as long as the cache, so without a bound a
// long local search would make a line for every line it sets aside (at
// 200,000 genes 0.8 MB each, in every engine thread's cache).  A cache
// makes as many lines as fit in kv_g2olinebudget bytes, or when that is
// fewer, one per group of the individual asking and kv_g2osparelines more
// (room for the lines set aside during a trial).
constexpr uint32_t kv_g2osparelines = 8;
constexpr uint64_t kv_g2olinebudget = uint64_t(16) << 20;

class G2Obuff {
public:
    // Every vector null.
    G2Obuff() = default;
    ~G2Obuff();  // `release`
    G2Obuff(const G2Obuff&) = delete;
    G2Obuff& operator=(const G2Obuff&) = delete;

    // Makes the vectors for n objects: index, [indexvar], linepos, used,
    // buffer, donewithvars, hasempties, [buffervar], defaultline,
    // [defaultlinevar], then the L variant lines; the bracketed ones only
    // with profile variants.  A float line is made when a group first takes
    // it.  L is the run setting `g2obuffsize`, at least 100.
    // On the first failure shows its message ("Cannot allocate index
    // vector." ...) and stores false in *result (the lines made so far are
    // freed, the other vectors stay for `release`); on success stores true
    // with no line assigned.  Vectors of an earlier allocation are released
    // first.
    void allocate(bool* result, uint32_t n, instance* inst, bool variants = false);
    // Frees every vector that is set (the L lines included) and nulls it.
    void release();

    // Forgets group g's line (g below N with a line); nothing otherwise.
    void dropline(uint32_t g);
    // Forgets every line without freeing it (a new holder of the thread's
    // work data).
    void dropall();
    // Group g's line when it has one; else assigns the first free line to g
    // uncomputed (the caller fills it); null when none is free or g is not
    // below N.
    float* claimline(uint32_t g);
    // A line owned by no group, for a caller that needs the entries of
    // several groups at once where some have no line of their own (the
    // fallback line serves one group at a time): it stays the caller's
    // until `returnlent` (or `dropall`), and no group takes it meanwhile.
    // A line made before and free is lent first, so the copies take the
    // memory the groups' own lines take later.  Null when no line is free.
    float* lendline();
    // Frees every lent line for the groups.
    void returnlent();
    // Group g's line, computed: the cached one; else a free line assigned to
    // g and filled; else (no free line, or a group of fewer than 2 members
    // while `g2omodel.cacheall` is off) the default line filled when
    // `allowdefault`, else null.  A cached line marked in `hasempties` gets
    // its kv_missing entries computed first.
    float* getline(uint32_t g, chipindidata* indi, bool allowdefault);
    // Computes in one pass over the genes the lines of those of the
    // `count` groups that are cacheable (2 members or more), have none yet
    // and find a free line - the classic distance lines only; the values are
    // those `getline` would compute.  Everything else is left to `getline`.
    void prefetchlines(const uint32_t* groups, uint32_t count, chipindidata* indi);
    // A trial that may be undone (a local-search move, tried and possibly
    // reverted by copying the grouping back): `begintrial` notes which
    // groups are untouched so far; after the grouping is put back,
    // `endtrial` drops only the lines of groups whose centre changed in
    // between (every line after a `dropall`).  The others were computed from
    // the same centre, bit for bit, and stay.
    //
    // Lines dropped during the trial are not freed at once but set aside
    // with the key they were computed from (a classic line's centre; a
    // Gaussian line's statistics as `g2omodel.linekey` names them);
    // `endtrial` gives a group back the set-aside line whose key equals its
    // key after the revert, bit for bit, so a rejected move costs no
    // recomputation of the lines it touched.  During the trial a Gaussian
    // line asked for again is taken from the set-aside ones when its key
    // matches (a cluster whose statistics come back to what they were, as
    // when the fit sends a moved gene home).  Set-aside lines are otherwise
    // reused only when no line is free; the next `begintrial` (a kept move)
    // frees them.
    void begintrial();
    void endtrial(chipindidata* indi);
    // Drops group g's line unless it was computed from a key equal, bit for
    // bit, to g's key now.
    void dropunlesscentre(uint32_t g, chipindidata* indi);
    // The entry of object i in group g's line, computed without touching the
    // cache; with the Gaussian evaluation off always `profiledistance`
    // (count-data mode included).
    float objdistance(uint32_t g, uint32_t i, chipindidata* indi);

    // Set while a move is tried (chipindi::beginmovetrial): group spreads
    // are then computed from their members' entries, not from whole lines.
    uint8_t memberentries = 0;
    uint32_t nbrobj = 0;              // N
    uint32_t nbrlines = 0;            // L
    float** buffer = nullptr;         // L lines of N entries (null until first taken)
    uint8_t* used = nullptr;          // L: the line is assigned to a group (kv_g2olent: lent)
    uint8_t* hasempties = nullptr;    // L: the line holds kv_missing entries to compute
    int32_t* linepos = nullptr;       // N: per group, its line's position, -1 none
    float** index = nullptr;          // N: per group, its line or null
    float* defaultline = nullptr;     // N: fallback scratch line
    instance* inst = nullptr;
    // Profile variants (made only with `variants`; nothing here fills them).
    uint8_t** buffervar = nullptr;    // L lines of N variant bytes
    uint8_t** indexvar = nullptr;     // N: per group, its variant line
    uint8_t* defaultlinevar = nullptr;
    uint8_t* donewithvars = nullptr;  // L

private:
    // Under Gaussian evaluation: the group's statistics recomputed when
    // they are not valid.
    void refreshstatistics(chipinfo* info, chipindidata* indi);
    // Fills `line` for every object (only kv_missing entries with `refill`).
    void fill(float* line, uint32_t g, chipindidata* indi, bool refill);

    // The values group g's line is a function of, written to `keyscratch`
    // (the classic centre, or the Gaussian statistics), and their count; 0
    // when the line is not told by such values.
    uint32_t linekey(uint32_t g, chipinfo* info, chipindidata* indi);
    // Notes that line k now holds what `key` (len values) determines, or
    // (len 0) that it holds something else.
    void notekey(uint32_t k, const float* key, uint32_t len);
    // Line k's noted key equals the first len values of `keyscratch`.
    bool keymatches(uint32_t k, uint32_t len) const;
    // Makes the key storage for the dataset's shape; false when short of
    // memory.
    bool ensurekeys();
    // A line set aside for group g during this trial whose key equals g's
    // key now, given back to g; null when none.
    float* takeaside(uint32_t g, chipinfo* info, chipindidata* indi);
    // Frees every set-aside line.
    void freeasideall();
    // Makes line k when it was never made; false when memory is short.
    bool makeline(uint32_t k);
    // The free line to take next: the lowest one (the lines made are always
    // the lowest ones); -1 when none is free, or when only a line not yet
    // made is free and `madebound` lines are made.
    int32_t freeline() const;
    // Sets `madebound` for the individual asking for lines (see
    // kv_g2olinebudget), at most L.
    void boundfor(const chipindidata* indi);
    uint32_t madebound = 0;

    uint8_t refreshing = 0;  // a statistics refresh is under way
    uint8_t trialopen = 0;   // between `begintrial` and `endtrial`
    // Per line: the group whose line was set aside there (-1 none), whether
    // `centres` holds the key it was computed from and that key's length,
    // and those keys (L x `keystride` floats, made at the first key; a
    // Gaussian key needs about twice the experiment count, M being
    // `centrelength`).  `keyscratch` holds a key being compared.
    int32_t* asideof = nullptr;
    uint8_t* centrekept = nullptr;
    uint32_t* keylength = nullptr;
    float* centres = nullptr;
    float* keyscratch = nullptr;
    uint32_t centrelength = 0;
    uint32_t keystride = 0;
    // Per group, how often its line was dropped (whether it had one or
    // not), and the counts at `begintrial`; `epoch` counts `dropall`.
    uint32_t* drops = nullptr;
    uint32_t* trialdrops = nullptr;
    uint32_t epoch = 0, trialepoch = 0;
    // Groups numbered below this may hold a line; none above does.
    uint32_t linedgroups = 0;
    // Groups numbered below this may have been dropped since `allocate`;
    // the drop counts of the others are 0.
    uint32_t droppedgroups = 0;

public:
    // Lines made so far (buffer entries that are not null).
    uint32_t madelines = 0;
    // Bytes of lines the cache may make whatever the groups (see
    // kv_g2olinebudget).
    uint64_t linebudget = kv_g2olinebudget;
};
