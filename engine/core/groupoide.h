// The grouping chromosome: a partition of the N objects of a grouping
// instance into numbered groups (`individual` -> `groupoide` -> `chipindi`
// -> `zm2indi` -> `zm3indi`).
//
// Shape.  G is the group capacity (from the instance, see `groupinstance::
// groupcapacity`); groups are numbered 0..G-1, and number G is the phantom,
// the group of every object not assigned yet.  All objects sit in one table,
// `objorder`, grouped into runs: the run of the group at group-order
// position 0, then position 1, ..., then the phantom's run up to the end.
// So a group's members are a pointer and a count (`group::run`,
// `group::count`), and moving an object is one block move of object numbers
// plus a shift of the run starts in between; no group operation allocates.
//
// Invariants, between operations:
//   1. `objorder` holds every object number exactly once.
//   2. Group-order entries 0..groupcount-1 are the groups in use, non-empty,
//      their runs one after another from the start of `objorder`; the
//      phantom's run fills the rest (null when the phantom is empty).
//   3. Entries groupcount..G-1 are empty groups (count 0, run null); entry G
//      is always the phantom's.
//   4. For every object o: groupof[o] is the number of the group whose run
//      holds o, and positions[o] is o's index inside that run.
//   5. A group and its entry point to each other; every entry's information
//      object points back to that entry, and the entry's `run` and `number`
//      equal its group's.
//
// Group information: every entry owns a `groupinfo` (cloned from
// `infoprototype`) that the group operations keep informed; it follows its
// group when entries change places.  Hashes of group member sets are cached
// per entry (0 = to be computed) so that the stamp of the whole partition
// costs only the groups that changed.
//
// Threads: an individual is worked on by one thread at a time.  The
// operators draw from the random state of the thread the individual is bound
// to and use that thread's work tables (borrowed through `bindthreaddata`).
// Comparisons (`issame`, `matchesstamp`) and stamps may run on any thread:
// they only read the individuals and use scratch of the calling thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/core/groupinfo.h"
#include "engine/core/individual.h"

class groupoide;
class groupinstance;
struct groupcontents;
struct groupmovebatch;

// Extra local moves after each injection of a crossover (0: none).  An
// engine setting, changed only while no run is active.
extern uint32_t extralocalmoves;

// Result bits of `group::insertobject` / `group::addobject`.
enum : uint32_t {
    kv_fromphantom = 1,   // the object was unassigned
    kv_groupclosed = 2,   // its old group became empty and was closed
    kv_groupopened = 4,   // the group was empty and was opened
};

// Results of `group::movetoposition` and `groupoide::reversesegment`.
enum : uint32_t {
    kv_movenone = 0,
    kv_movedone = 1,
    kv_movebadposition = 8,
};

// One group, indexed by its number in `groupoide::groups` (entry G: the
// phantom).  Owned by its `groupoide`.
struct group {
    groupoide* owner = nullptr;
    group* table = nullptr;            // the groups table it belongs to
    groupcontents* entry = nullptr;    // its group-order entry
    uint32_t count = 0;                // objects in it
    uint32_t number = 0;
    uint32_t* run = nullptr;           // its first object in `objorder`; null when empty
    uint8_t injected = 0;              // arrived by injection in the current crossover
    uint8_t damaged = 0;               // lost an object (or not injectable) since the injection began
    // Names the run's order: a fresh process-wide unique value whenever an
    // object leaves the run or the run is rebuilt, kept while objects are
    // only appended, copied with the run.  Equal stamps: the run of the
    // later one starts with the run of the earlier one.
    uint64_t runstamp = 0;
    // Gives the run a fresh stamp.
    void renewrun();

    // Moves object o to the end of this group's run.  Result bits
    // kv_fromphantom, kv_groupclosed, kv_groupopened; 0 when o is already
    // here.  Opening an empty group other than the first free entry works
    // but prints "RawCreating suboptimal group %u.\n".
    uint32_t insertobject(uint32_t o);
    // The same, telling the information objects: this group's gets
    // `objectadded` with the entry o came from.  The notice reads
    // "Creating suboptimal group %u.\n".
    uint32_t addobject(uint32_t o);
    // Moves this group to group-order position i; the runs move with it.
    // kv_movenone when already there, kv_movebadposition when i is not below
    // the group count (or the group is not in use), else kv_movedone.
    uint32_t movetoposition(uint32_t i);
    // Moves all its objects to the phantom.  Returns G (nothing done) for
    // the phantom or an empty group, else 0.
    uint32_t dissolve();

    // Its position in the group order.
    uint32_t position() const;
    bool isphantom() const;
};

// One position of the group order.  Owns its information object.
struct groupcontents {
    uint32_t* run = nullptr;       // the same as its group's
    group* grp = nullptr;
    groupinfo* info = nullptr;
    uint32_t hash = 0;             // hash of the member set; 0 = not computed
    uint32_t number = 0;           // its group's number

    // Clones `infoprototype`; when that fails shows "Can't allocate info.\n"
    // and ends the process (exit code -1).
    groupcontents();
    ~groupcontents();
    groupcontents(const groupcontents&) = delete;
    groupcontents& operator=(const groupcontents&) = delete;
};

// Comparison of `groupoide::sortgroups`: a and b point to two
// `groupcontents*` elements.
using groupcompare = int (*)(const void* a, const void* b);

class groupoide : public individual {
public:
    // Empty: no tables, every count 0.  Sized by `prepareinstance`.
    groupoide();
    ~groupoide() override;

    // ---- overrides of `individual` -------------------------------------------

    individual* newobject() override;
    void destroy() override;
    // The base count, plus one (the trial scratch of the local moves) when
    // `extralocalmoves` is not 0.
    uint32_t scratchcount() override;
    // The `individual` copy, then the whole grouping; another grouping of a
    // different size is taken over with its size.
    void copyfrom(individual* other) override;
    // Same partition up to the numbering of the groups (the phantom only
    // matches the phantom).
    bool issame(individual* other) override;
    // The same against stamp bytes written by `getstamp`.
    bool matchesstamp(const uint8_t* stamp) override;
    // `clear`.
    void reset() override;
    // Places every unassigned object where `findgroupfor` allows.
    void randomfill() override;
    // Injection crossover; draws come from child 1's thread.  Nothing
    // happens when a parent has no group or an abort is pending.
    void crossover(individual* mate, individual* child1, individual* child2) override;
    // Dissolves a random group and places its objects again.
    void mutate() override;
    // Reverses a random (circular) section of the group order.
    void invert() override;
    // Records the origin code; the previous origin is left as it is.
    void setorigin(int32_t code) override;
    // XOR of the member-set hashes of the groups in use.
    uint32_t computestamp() override;
    // The stamp: group count, then the group of each of the N objects
    // (32-bit each), then 4 zero bytes - the instance's stamp size 4N + 8.
    bool getstamp(uint8_t* stamp, uint32_t* hash) override;
    void printvalue(int32_t flag) override;
    // The fitness, then " (%u)" with the group count.
    void printsummary(int32_t rank) override;
    // The groups and their members on the console.
    void printdetails() override;
    // "Gen %ld. Individual %u. %u groups." / "Gen %ld. Age %u. %7lu evals. %u groups."
    void showstatus(int32_t n) override;
    // "Stmp:" and the members of each group in use.
    void printtrace(FILE* file) override;
    // After the `individual` record: group count, object order, groups of
    // the objects, positions (N x 4 bytes each), then per group-order entry
    // its group number and count, then the information objects of the groups
    // in use and of the phantom.  Little-endian 32-bit throughout.
    bool savebinary(FILE* file) override;
    // Reads that record; a damaged record changes nothing and returns false.
    bool loadbinary(FILE* file) override;
    // Sizes the grouping for a grouping instance (N objects, G groups) and
    // empties it.  False when the instance is not a grouping instance or
    // memory ran out ("Can't create indi %u (progress is %u).\n"; N is 0).
    bool prepareinstance(instance* inst) override;
    // The record, the group and group-order tables (G + 1 entries with their
    // information objects) and the three object tables.
    uint64_t memoryneed() const override;
    // Sized for no object (every table of one phantom entry).
    void releaseinstance() override;
    // Takes the thread's random state and its work tables.
    void bindthreaddata(threaddatatype* data) override;
    void copythreaddata(individual* other) override;

    // ---- operations added by the grouping layer, in slot order -------------

    // Before a group of `count` objects is injected (donor: the donor
    // group's information object, or null).
    virtual void oninject(const uint32_t* objects, uint32_t count, groupinfo* donor);
    // Typed copy: `copyfrom`.
    virtual void copyfromgroupoide(groupoide* other);
    virtual bool aftersetorigin();
    // The number of a random group in use (position `randomdraw`(group
    // count)); -1 when none.
    virtual int32_t randomgroup();
    // May object o leave its group.
    virtual bool mayleavegroup(uint32_t o);
    // Before a group is searched for object o.
    virtual void beforeplace(uint32_t o);
    // Marks the groups that take part in an injection (partner: the child
    // when this is the donor; null on the child itself).
    virtual void selectgroups(groupoide* partner);
    // Before this donor injects its section (end a, start b).
    virtual void beforeinject(uint32_t a, uint32_t b);
    // This individual donates its groups from position b down to a (with
    // wrap) to a copy of `receiver` in `child`, starting at position p.
    // Returns the child's `repairafterinject`.
    virtual int32_t inject(groupoide* receiver, groupoide* child, uint32_t a, uint32_t b, uint32_t p);
    // `inject` into the child (direct) or into the thread's trial scratch,
    // keeping the better unique result; true when the child took a new
    // grouping.
    virtual bool crossinject(groupoide* receiver, groupoide* child, uint32_t a, uint32_t b, uint32_t p,
                             bool direct);
    // Re-places what an injection left behind; nothing here.
    virtual int32_t repair(groupoide* donor);
    virtual int32_t repairafterinject(groupoide* donor, groupoide* receiver);
    virtual void dissolverandomgroup();
    // Places the unassigned objects again: `randomfill`.
    virtual void refill();
    // `dissolverandomgroup`, then `refill`, when groups are in use.
    virtual void mutategroups();

    // ---- operations of the grouping layer ---------------------------------------

    // Empties the grouping: every object in the phantom, in order.
    void clear();
    // A draw below n from the random state of its thread (0, without a
    // draw, when n is 0).
    uint32_t randomdraw(uint32_t n);
    // The number of the group object o may join, or -1.
    int32_t findgroupfor(uint32_t o);
    // Reverses the group order from position a to b, both included (a > b:
    // the circular section a..last, 0..b).  kv_movenone when a = b,
    // kv_movebadposition when a position is not below the group count.
    uint32_t reversesegment(uint32_t a, uint32_t b);
    // Injects `count` objects into `child` as one group at position p
    // (reduced to the child's group count with a work-log note); `donor`,
    // when given, is copied into that group's information object.  The
    // group's number, or the phantom's number when nothing was injected.
    static uint32_t injectgroup(groupoide* child, uint32_t p, uint32_t count, const uint32_t* objects,
                                groupinfo* donor);
    // Puts the groups in use into the order of `compare` (rebuilt through
    // the scratch individual t, the groups renumbered 0, 1, ... in that
    // order); `renumber` (G entries), when given, receives old number ->
    // new number, -1 for numbers not in use.  False when storage failed.
    bool sortgroups(groupcompare compare, groupoide* t, int32_t* renumber);
    // Larger group first.
    static int comparegroupsize(const void* a, const void* b);

    // A batch of moves: between `beginmoves` and `endmoves` only
    // `group::addobject` / `group::insertobject` may change the grouping.
    // Each keeps the counts, group numbers, group order, hashes, stamps and
    // the information objects' notices exactly as alone, and a group of one
    // member still shows that member as its run; the object table and the
    // other runs are laid out once by `endmoves`, in the order the moves one
    // by one would have left them.  A move alone shifts the object table
    // between the two runs, so many moves cost the table many times over.
    void beginmoves();
    void endmoves();
    bool movingbatch() const { return batchstate != nullptr; }

    group* phantom() const { return &groups[groupcapacity]; }
    group* groupat(uint32_t position) const { return grouporder[position].grp; }

    // ---- fields ---------------------------------------------------------------------

    uint8_t* swaparea[2] = {nullptr, nullptr};           // thread work (borrowed)
    uint8_t* marktab[3] = {nullptr, nullptr, nullptr};   // thread work: N + 1 bytes each
    std::unique_ptr<uint32_t[]> objorder;                // N object numbers, grouped into runs
    std::unique_ptr<uint32_t[]> positions;               // per object, its index in its run
    uint32_t groupcapacity = 0;                          // G
    int32_t* worktab[4] = {nullptr, nullptr, nullptr, nullptr};  // thread work: N + 1 ints each
    uint32_t receivergroupcount = 0;   // receiver's group count when an injection began
    uint32_t nbrobj = 0;               // N
    uint32_t groupcount = 0;           // groups in use
    std::unique_ptr<group[]> groups;                     // G + 1, by number
    std::unique_ptr<groupcontents[]> grouporder;         // G + 1, by position
    std::unique_ptr<uint32_t[]> groupof;                 // per object, its group number
    uint8_t clearing = 0;              // set while `clear` runs

private:
    friend struct group;
    // The run stamps this grouping may still give (`group::renewrun`): a
    // block of the process-wide counter, so that no move waits on it.
    uint64_t nextstamp = 0, stampend = 0;
    uint64_t freshstamp();
    // The state of the open batch of moves (its thread's), or null.
    groupmovebatch* batchstate = nullptr;
    // Allocates and empties the tables for N objects and G groups; the
    // progress reached on failure (0..4), or -1 on success.
    int32_t allocate(uint32_t n, uint32_t g);
    // Exchanges the group-order entries at positions i and j.
    void swapentries(uint32_t i, uint32_t j);
    // Points the entry at position i, its group and its information object
    // at each other.
    void linkentry(uint32_t i);
    // Recomputes the run pointers of the entries in use from position
    // `from` on, the first starting at object index `start`, and the
    // phantom's.
    void restartruns(uint32_t from, uint32_t start);
    // Object index of the start of the phantom's run (N when empty).
    uint32_t phantomstart() const;
    uint32_t runstart(const group* g) const { return uint32_t(g->run - objorder.get()); }
    uint32_t insert(group* g, uint32_t o, const char* notice);
    // The bookkeeping of `insert` inside a batch (o leaves h for g).
    uint32_t insertinbatch(group* g, group* h, uint32_t o);
    // The only member of group h (count 1) inside a batch.
    uint32_t batchsolemember(const group* h) const;
    // The local moves of a crossover for `child`: reversals in a copy of
    // the donor parent tried as trial injections into the receiver; draws
    // from `drawer`; `lastend` receives each section end drawn.
    void localmoves(groupoide* donorparent, groupoide* receiver, groupoide* child, groupoide* drawer, uint32_t n1,
                    uint32_t n2, uint32_t* lastend);
};

// A batch of moves (`groupoide::beginmoves`) for a scope, taken only when
// there are enough moves to pay for laying out the object table once
// (about the cost of a few dozen single moves); either way the grouping
// ends the same.
class batchedmoves {
public:
    static constexpr size_t worthwhile = 48;
    batchedmoves(groupoide* g, size_t moves) : g_(moves >= worthwhile && g && !g->movingbatch() ? g : nullptr) {
        if (g_) g_->beginmoves();
    }
    ~batchedmoves() {
        if (g_) g_->endmoves();
    }
    batchedmoves(const batchedmoves&) = delete;
    batchedmoves& operator=(const batchedmoves&) = delete;

private:
    groupoide* g_;
};
