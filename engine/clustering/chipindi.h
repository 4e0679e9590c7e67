// `chipindi`: the chromosome of gene clustering (`individual` -> `groupoide`
// -> `chipindi` -> `zm2indi` -> `zm3indi`).
//
// A grouping (groupoide.h) whose objects are the N genes of the prepared
// dataset and whose groups are clusters; the unassigned genes are the
// grouping's phantom group.  On top of the grouping it keeps, through its
// clustering record (`chipindidata`, chipindi_data.h), one `chipinfo`
// statistics object per group (cluster_statistics.h), the nearest other
// group of every gene (`outgid`), per-gene scores and membership
// probabilities, and it defines the criterion the genetic algorithm
// minimises:
//
//   criterion = sum over groups with n >= 2 members of (n - 1) x variance
//             = the total within-cluster sum of squared distances of the
//               members to their cluster centre (the group's mean profile),
//
// accumulated in double precision; groups of one member and unassigned
// genes contribute nothing.  With all model flags clear (the Gaussian layer
// sets them) this is the classic distance-based clustering.
//
// Files: chipindi.cpp (life cycle, copies, thread data, settings,
// listings), chipindi_eval.cpp (criterion, nearest groups, gene info),
// chipindi_init.cpp (initialisation, classifications), clustering_operators
// .cpp (k-means, splits, local search, mutations, repair), run_statistics
// .cpp (end-of-run files), developer_menu.cpp (user menu, exports, methods
// paragraph), project_writer.cpp and project_reader.cpp (".zmg").
//
// Ownership: the individual owns `outgid`, `objworth`, `nonborobjworth`, the
// saved seeds and its criterion record (the two score tables are
// `allocatezeroes` tables, zero_pages.h); the profile tables are the prepared
// dataset's; the distance cache and the operators' work arrays belong to the
// thread data it holds (bound by `bindthreaddata`).
//
// Threads: every operation runs on the thread that holds the individual's
// thread work data and claims it first (individual::claimthreaddata).  The
// host callbacks it calls (showgrwinsnow, graphrequest) are marshalled by
// the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/groupoide.h"
#include "engine/stats/chipindi_data.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/clustering/clustering_operators.h"
#include "engine/clustering/nearest_line_scan.h"

class KvString;
class chipinfo;
class chipinstance;

// A classification handed to `setclassification` (and staged by `setparam`
// mode 0): per object its class number and an unclassified flag, and the
// names of the classes.
struct chipclassification {
    uint32_t nbrobj = 0;                  // entries of the per-object tables
    const uint32_t* classof = nullptr;    // per object its class number
    const uint8_t* unclassified = nullptr;  // per object 1: no class (may be null)
    uint32_t classcount = 0;              // classes, the unclassified one included
    uint8_t hasunclassifiedclass = 0;     // one class holds the unclassified items
    const char* const* names = nullptr;   // per class its name or null (may be null)
};

// One gene as the gene lists of the clustering window show it.
struct chipobjectinfo {
    const char* name = nullptr;
    const char* description = nullptr;
    float in = 0.0f;       // distance to its own group's mean
    float out = 0.0f;      // distance to the nearest other group's mean (1e30 none)
    float fit = 0.0f;      // (out - in) / (out + in), 0 when the sum is 0
    int32_t nearest = -1;  // nearest other group, -1 none
};

// Which gene field gives the group of each gene at the next load (developer
// menu "Next load grpid by data"): 0 none, 1 the leading number of the name,
// 2 that of the description.
extern uint8_t nextloadgroupmode;
// The engine-wide first-run flag: set once the graphics windows were shown
// (by initialisations running on several threads).
extern std::atomic<uint8_t> firstrunshown;
// Most groups the Gaussian criterion takes (set by the mixture instance).
extern uint32_t gaussiangrouplimit;

class chipindi : public groupoide, public chipindidata {
public:
    chipindi();
    // Frees the clustering work arrays, then the grouping.
    ~chipindi() override;

    // ---- overrides of `individual` --------------------------------------------------

    individual* newobject() override;
    void destroy() override;
    // Forced evaluation; the fitness value becomes 0.
    void evaluateprobe() override;
    // The clustering window's painters (chipviewhooks): drawing, resizes and
    // the run status after the status line.
    intptr_t graphdisplay(intptr_t argument, int32_t flag) override;
    void grsetwinsize(int32_t width, int32_t height, int32_t window, uint8_t final) override;
    void showstatus(int32_t n) override;
    // The graphics windows' events: window 5's go to the experiment tree
    // (`exptreeevents`), the others to the result window (`chipeventhooks`).
    void spendtime() override;
    intptr_t grmousedn(int32_t x, int32_t y, int32_t window) override;
    intptr_t grmousehint(int32_t x, int32_t y, int32_t window) override;
    void grmousewheel(int32_t x, int32_t y, int32_t window, int32_t delta) override;
    void grkeydn(uint8_t key, uint8_t shift, intptr_t a, intptr_t b, int32_t window) override;
    int32_t cmdgrkeydn(uint8_t key, uint8_t shift, intptr_t a, intptr_t b) override;
    bool grmouseok4drag(int32_t x, int32_t y, int32_t window) override;
    void grmousedrag(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) override;
    void grmousedrop(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t window) override;
    int32_t grpopup(int32_t x, int32_t y, int32_t window, void* items) override;
    intptr_t grpopupoptcall(intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
    // The criterion (above); per-gene scores cleared; invalid group
    // statistics recomputed.
    FITTYPE* evaluate() override;
    // `copyfrom`, then the groups renumbered by decreasing size.
    void copyasbest(individual* other) override;
    // Forcing and imported flags, nearest records, saved seeds.
    void copyextra(individual* other) override;
    // The grouping's count plus one (the operators' scratch individual).
    uint32_t scratchcount() override;
    // mode 1: data is a `uint32_t*` group count; mode 0: a
    // `chipclassification*`.  Stages the group count on the instance.
    int32_t setparam(void* data, int32_t mode) override;
    int32_t applyparam(void* data, int32_t mode) override;
    void copyfrom(individual* other) override;
    // Empties the grouping; every group visible, every nearest record reset.
    void reset() override;
    // Prints "RandomFill.\n" in red: the layers above replace it.
    void randomfill() override;
    bool beforeinit() override;
    // a: 0 normal initialisation, -1 a restart, > 0 other members.
    bool initialize(int32_t a) override;
    bool acceptrevisit(individual* other) override;
    // No stop criterion of its own: false.
    bool stoptest() override;
    void mutate() override;
    void setorigin(int32_t code) override;
    void showinitialbest() override;
    // The GeneSpring result file (run_statistics.cpp).
    void beforepopdestroy() override;
    // The stop message, then the -w and -s files (run_statistics.cpp).
    void printtermination(uint8_t code, bool quiet) override;
    // "%lf (%u/%u: sizes...)" (a != 0) or "%lf (%u/%u)".
    void printvalue(int32_t a) override;
    // The value line of `printvalue`; with a count of unassigned genes
    // (>= 0) the group sizes end with " + <count>".
    void printvaluewith(int32_t a, int64_t unassigned);
    void printsummary(int32_t rank) override;
    void printdetails() override;
    bool grshowwinsatstart() override;
    // Save entry point (developer_menu.cpp).
    bool beforesavesolution() override;
    // Comma-separated solution export (developer_menu.cpp).
    bool savesolution(FILE* file) override;
    // "No gene was assigned to a cluster." when every gene is unassigned.
    const char* resultproblem() override;
    // A clustering is saved as a project (".zmg") or a table (any other
    // name but the program's other kinds: ".zmp", ".zmc", ".gsc", ".zmt").
    const char* savepathproblem(const char* path) override;
    bool loadbinary(FILE* file) override;
    // Sizes the grouping and allocates the per-gene tables and every group's
    // mean vectors.  False, with a text-log line, when memory ran out.
    bool prepareinstance(instance* inst) override;
    // The grouping's figure and the per-gene tables.
    uint64_t memoryneed() const override;
    // The per-gene tables freed, the grouping sized for no object.
    void releaseinstance() override;
    // Takes the profile tables of the prepared dataset.
    bool postprepare(instance* inst) override;
    // The developer menu (developer_menu.cpp).
    intptr_t calluserfunc() override;
    void callgraphuserfunc() override;
    void updateextdata(intptr_t data) override;
    // Grouping binding, then the thread's distance cache and work arrays.
    void bindthreaddata(threaddatatype* data) override;
    void copythreaddata(individual* other) override;
    // Both forget every cached distance line.
    bool releasethreaddata() override;
    void rebindthreaddata() override;

    // ---- overrides of `groupoide` ---------------------------------------------------

    void copyfromgroupoide(groupoide* other) override;
    // Marks the groups to inject (clustering_operators.cpp).
    void selectgroups(groupoide* partner) override;
    // Repairs a child after an injection (clustering_operators.cpp).
    int32_t repairafterinject(groupoide* donor, groupoide* receiver) override;

    // ---- operations of the clustering layer, in slot order ----------------------------

    virtual void copyfromchipindi(chipindi* other);
    // Makes the grouping of a classification; false when it cannot be made.
    virtual bool setclassification(const chipclassification* c);
    // Recomputes every group (after a project read or a classification).
    virtual bool recomputegroups();
    // Evaluates a grouping set from outside (a classification, recomputed
    // groups): the classic criterion directly; under the mixture model a
    // refining k-means first, or value 0 and false when there are more
    // groups than a Gaussian classification may have.
    bool evaluateclassification();
    // Fills every unknown nearest record of genes in groups of 2 or more.
    virtual void nearestgroups();
    // The nearest group of 2 or more members other than object o's own (the
    // first in group order among equals) and its line entry in *distance;
    // -1 (and 1e30) when there is none.
    int32_t nearestother(uint32_t o, double* distance);
    // k-means assignment step: every record takes the strictly nearest
    // group (first in group order on ties) when it is nearer than the record.
    virtual void nearestgroupof(assignrecord* records, uint32_t round);
    // k-means update step: every object moves to its record's group.
    virtual void movetonearest(assignrecord* records, const uint32_t* newsizes);
    // The same, given the objects whose record names another group than
    // their own, in object order (those with a record beyond the phantom
    // among them or not).
    void movelisted(assignrecord* records, const uint32_t* newsizes, const std::vector<uint32_t>& differing);
    // Refines the grouping to k groups; the group count.  presetcount is
    // read only with presetseeds (the seeds are then in the first places of
    // `work.objects`); firstinit, aftermove and spare are for the layers.
    virtual uint32_t kmeans(uint32_t presetcount, bool firstinit, bool saveseeds, bool keepsingletons,
                            bool presetseeds, bool aftermove, bool reseed, int32_t spare);
    // True when an improvement was kept.
    virtual bool localsearch();
    virtual bool localsearchfull();
    virtual void mildmutate2();
    // Claims the thread data, refreshes the fitness and the nearest records.
    virtual void refreshobjectstats();
    virtual void getobjectinfo(chipobjectinfo* out, uint32_t i);
    virtual void printmodel();
    // Appends the methods paragraph; false when an append failed.
    virtual bool writemethodsparagraph(KvString& text);
    // Adds the grouping as a column of the classification comparison.
    virtual int32_t addtoclasscompare(void* comparison);
    // The normalised values of gene i.
    virtual float* getprofile(uint32_t i);

    // ---- non-virtual operations --------------------------------------------------------

    // Forgets every cached distance line of the thread's cache.
    void dropdistancecache();
    // Frees the per-gene tables and the saved seeds.
    void freeworkarrays();
    // Splits the group of object x around x (clustering_operators.cpp).
    void splitgroup(uint32_t x);
    // The group statistics of group number g (an entry of any position).
    chipinfo* infoof(uint32_t g) const {
        if (!groups || !grouporder || g > groupcapacity) return nullptr;
        const groupcontents* e = groups[g].entry;
        return e ? infoas(e->info) : nullptr;
    }
    chipinfo* infoat(uint32_t position) const {
        if (!grouporder || !groups || position > groupcapacity) return nullptr;
        return infoas(grouporder[position].info);
    }
    // Whether every group's statistics object is a `chipinfo` (checked once
    // per group array; the look-ups above ask it for every group, so the
    // answer for the checked array is given here, inline).
    bool infosverified() const {
        return (verifiedgroups == groups.get() && verifiedcapacity == groupcapacity) || verifyinfos();
    }
    // The criterion value last computed.
    double criterionvalue() const;
    // Sets the value of its fitness object (a `Dfitness`).
    void setfitnessvalue(double v);
    // Groups of at least 2 members.
    uint32_t realgroupcount() const;
    // Marks the groups of at least 2 members injectable (and only those).
    // Done on the owner's thread whenever the grouping is evaluated or
    // copied: a parent shared by concurrent crossovers then already holds
    // the marks the crossovers would write.
    void markinjectable();
    // Puts back the grouping saved in `saved` before a tried move (the cache's
    // `begintrial` was called then): only the lines of groups the move
    // changed are dropped.
    void revertto(chipindi* saved);
    // Computes the distance lines the groups lack in one pass over the genes
    // (with `invalidonly` only those of groups whose statistics are not
    // valid): what `groupline` and the statistics would compute one group
    // at a time.
    void prefetchgrouplines(bool invalidonly);
    // A single-gene move tried and then kept or taken back (the local
    // searches): between the two calls the classic k-means assignment
    // decides genes by bounds from the lines of the grouping before the move
    // (trial_bounds.h) and the changed groups' spreads come from their
    // members' entries, so a tried move computes no whole distance line.
    // Results are those of the lines, bit for bit; without a cache, under
    // the Gaussian evaluation or on correlation distances nothing changes.
    void beginmovetrial();
    void endmovetrial();
    // The bounded assignment of a move trial into `records` (what
    // `nearestgroupof` gives; a gene the bounds decide gets its group, its
    // record's distance stays); false when no trial is open or the bounds
    // cannot serve, and the lines must decide.  With `moving`, a whole
    // k-means round of the classic criterion: every record first set to
    // (kv_missing, the gene's group), as the round sets them, and the genes
    // whose record then names another group listed in `moving` in gene
    // order - the round's reset, assignment and list in one pass.
    bool trialassign(assignrecord* records, std::vector<uint32_t>* moving = nullptr);
    // Move trials use the bounds (on by default; tests compare both ways).
    static uint8_t boundedtrials;
    // Whether the thread work arrays can serve this individual.
    bool workready() const {
        return work.capacity >= nbrobj && work.assign && work.search && work.pairs && work.objects && work.marks;
    }
    // Group g's distance line: the cached one, else computed into the cache
    // or its default line (valid until the next fallback).  Null without a
    // cache.
    float* groupline(uint32_t g);
    // Every group's line in group order, each valid until the next call on
    // the thread (lines the cache cannot hold are copied out).
    const float* const* collectgrouplines();
    // Every group's centre in group order, the one its distance line is
    // computed from (null for a group without statistics); valid until the
    // next call on the thread.
    const float* const* groupcentres();
    // Everything a classic distance line depends on besides its centre.
    linescancontext linecontext() const;
    // Entry of object o in group g's line: the cached entry, else computed
    // without touching the cache.
    float groupentry(uint32_t g, uint32_t o);
    // Recomputes the mean (arcsine mean with `witharcsine`) of every group in
    // use, dropping its line; with `stats` also its variance.
    void recomputemeans(bool witharcsine, bool stats);
    // Recomputes the mean of every group whose changed marker is set (the
    // arcsine mean only in unit-norm data), after a batch of moves.
    void recomputechangedmeans();
    // Clears the changed marks before a bulk move: those of the groups in
    // use and of the phantom.  Only groups in use when the move ends have
    // their marks read, and a group the move opens is marked as it opens.
    void clearbulkmarks();
    // The operators' scratch individual of its thread, or null.
    chipindi* opscratch();
    // k: the number of clusters, at most the group capacity and N.
    uint32_t targetk() const;

    // ---- fields ----------------------------------------------------------------------------

    FITTYPE* criterion = nullptr;      // the evaluation record (owned)
    chipworkarrays work;               // the operators' thread work (borrowed)
    uint8_t forcing = 0;               // evaluation in forced mode
    uint8_t keepinglines = 0;          // a copy that leaves the cache to `revertto`
    mutable const group* verifiedgroups = nullptr;  // group array `infosverified` checked
    mutable uint32_t verifiedcapacity = 0;

private:
    // The check of `infosverified` for a group array not checked yet.
    bool verifyinfos() const;
    // A statistics object of this individual as a `chipinfo`: a plain
    // conversion once the group array is checked, else a checked one.
    chipinfo* infoas(groupinfo* info) const {
        return infosverified() ? static_cast<chipinfo*>(info) : checkedinfo(info);
    }
    static chipinfo* checkedinfo(groupinfo* info);

public:
    // The grouping came from an imported classification.  Cleared by
    // `setorigin`, which the engine also calls on the parents of concurrent
    // crossovers.
    std::atomic<uint8_t> imported{0};
    uint8_t classrefine = 0;           // k-means refines a classification's grouping
    uint8_t genedetail = 0;            // per-gene results wanted from the evaluation
    int32_t rebuilding = -1;           // group being rebuilt by the mixture layer, -1 none
    std::unique_ptr<uint32_t[]> seeds; // the k seeds of the last initialising k-means
    uint32_t seedcount = 0;            // entries of `seeds`
    uint32_t kmeanrounds = 0;          // rounds that moved objects in the last k-means
    uint32_t movedobjects = 0;         // objects the last update step moved
};

// The profile tables of the prepared dataset that distances (false) and
// group means (true) are computed from: per gene (the first n) its used
// values.
float** chipprofiletable(bool formeans, uint32_t n);
