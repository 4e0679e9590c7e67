// The problem instance of a grouping problem: N objects to be put into
// groups (`instance` -> `groupinstance` -> `chipinstance` -> ...).
//
// It knows the object count, keeps per object its representative (the
// object that stands for it) and a uniqueness mark, and provides the
// per-thread work storage that the grouping chromosome `groupoide` and its
// operators use.  The layers above set the object count when they read their
// data and override what they refine.
//
// Thread work: one `groupthreaddata` record per engine thread (made by
// `allocthreaddata`, owned by the population).  `allocthreadwork` hangs nine
// buffers on it, sized for the object count at that moment; the individual
// that holds the thread's work data borrows them (`groupoide::bindthreaddata`).
//
// Ownership: the representative table and the unique marks are the
// instance's.  The process's instance (`curinstance`) also owns the global
// group-information prototype `infoprototype` and destroys it with itself.
//
// Threads: like `instance`; `allocthreadwork` and `freethreadwork` may run
// on the thread that owns the record.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/instance.h"

// Largest object count of a grouping problem.
constexpr uint32_t kv_maxnbrobj = 200000;

// Bytes of each of the two small exchange areas of a thread's work data.
constexpr uint32_t kv_swapareasize = 20;

// The thread-data record of the grouping layer.  Every pointer starts null;
// the tables hold N + 1 entries (N the object count when they were made).
struct groupthreaddata : threaddatatype {
    int32_t* worktab[4] = {nullptr, nullptr, nullptr, nullptr};  // candidate lists, maps, sort scratch
    uint8_t* swaparea[2] = {nullptr, nullptr};                   // kv_swapareasize bytes each
    uint8_t* marktab[3] = {nullptr, nullptr, nullptr};           // per-object marks
    uint32_t tablesize = 0;  // entries of every table (N + 1); 0 while none exist
};

class groupinstance : public instance {
public:
    // Object count 0, no tables.
    groupinstance();
    // Frees the tables; the process's instance also destroys `infoprototype`.
    ~groupinstance() override;

    instance* newobject() override;
    void destroy() override;
    // Stamp size 4N + 8, a fresh representative table (every object its own
    // representative) and unique marks, and the uniqueness report
    // "All %u objects are unique.\n".  Sets `preparefailed` when the tables
    // cannot be made.
    void preparedata(population* pop, int32_t mode) override;
    // The object count as 4 bytes, little-endian.
    bool savebinary(FILE* file) override;
    // Reads 4 bytes; a count above kv_maxnbrobj is refused with
    // "NBROBJ %lu would exceed MAXNBROBJ of %lu.\n" and leaves the count.
    bool loadbinary(FILE* file) override;
    // A `groupthreaddata` record: holder -1, no buffers.
    bool allocthreaddata(threaddatatype** out) override;
    void freethreaddata(threaddatatype* record) override;
    // Makes the record's nine buffers for the present object count (freeing
    // older ones first): four int tables, two areas, three byte tables, in
    // that order.  False at the first that fails; what was made stays in the
    // record for `freethreadwork`.
    bool allocthreadwork(threaddatatype* record) override;
    // Frees every buffer that is set and clears its pointer.
    void freethreadwork(threaddatatype* record) override;

    // ---- operations added by the grouping layer ----------------------------

    // The number of groups asked for; 0: no preference.
    virtual uint32_t groupcount();
    // The largest number of groups; 0: no limit of its own.
    virtual uint32_t maxgroupcount();

    // The group capacity G of a grouping of this instance: `maxgroupcount`
    // when not 0, else 3 x `groupcount` (at most N) when not 0, else N.
    uint32_t groupcapacity();

    uint32_t nbrobj = 0;            // N, at most kv_maxnbrobj
    uint8_t allunique = 0;          // every object is its own representative
    std::vector<uint32_t> represent;  // per object, the object that represents it
    std::vector<uint8_t> uniquemarks; // per object, 1 when it is unique
};
