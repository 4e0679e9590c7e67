/*
 * Holds the object count of a grouping problem, derives the per-object tables from it and makes
 * and frees the buffers that a thread's record carries. The count has to be set first, since
 * `preparedata` and `allocthreadwork` both size their storage by it. `loadbinary` replaces the
 * count alone, so tables and buffers made earlier keep their old size until those two run again.
 */
#include "engine/core/groupinstance.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/core/groupinfo.h"
#include "engine/core/little_endian.h"
#include "engine/core/messages.h"

groupinstance::groupinstance() { objsize = sizeof(groupinstance); }

groupinstance::~groupinstance() {
    // The prototype belongs to the process's instance; a stray clone (or a
    // test's instance) must not take it away from the groupings in use.
    if (curinstance == this && infoprototype) {
        infoprototype->destroy();
        infoprototype = nullptr;
    }
}

instance* groupinstance::newobject() {
    auto* inst = new (std::nothrow) groupinstance();
    if (inst) inst->objsize = sizeof(groupinstance);
    return inst;
}

void groupinstance::destroy() { delete this; }

void groupinstance::preparedata(population*, int32_t) {
    stampsize = 4 * nbrobj + 8;
    try {
        represent.assign(nbrobj, 0);
        uniquemarks.assign(nbrobj, 1);
    } catch (const std::bad_alloc&) {
        // Either `assign` may have thrown, so both tables are emptied and neither is left filled
        // without the other.
        represent.clear();
        uniquemarks.clear();
        txtprintf(0xFF, "Can't allocate the object tables of %u objects.\n", nbrobj);
        preparefailed = 1;
        return;
    }
    for (uint32_t i = 0; i < nbrobj; ++i) represent[i] = i;

    // An object is unique when it represents itself.  In this layer every
    // object does; the layers above fill in representatives of their own.
    uint32_t unique = 0;
    for (uint32_t i = 0; i < nbrobj; ++i) {
        // Marks start at 1, so only represented objects need clearing. With represent {0, 0, 2}
        // the marks become 1, 0, 1, the sum is 2 of 3 and `allunique` is 0.
        if (represent[i] != i) uniquemarks[i] = 0;
        unique += uniquemarks[i];
    }
    allunique = unique == nbrobj ? 1 : 0;
    if (allunique) txtprintf(0x1000000, "All %u objects are unique.\n", nbrobj);
}

bool groupinstance::savebinary(FILE* file) {
    return file && writele32(file, nbrobj);
}

bool groupinstance::loadbinary(FILE* file) {
    uint32_t value;
    if (!file || !readle32(file, value)) return false;
    if (value > kv_maxnbrobj) {
        txtprintf(0xFF, "NBROBJ %lu would exceed MAXNBROBJ of %lu.\n", static_cast<unsigned long>(value),
                  static_cast<unsigned long>(kv_maxnbrobj));
        return false;
    }
    nbrobj = value;
    return true;
}

bool groupinstance::allocthreaddata(threaddatatype** out) {
    if (!out) return false;
    *out = new (std::nothrow) groupthreaddata();
    return *out != nullptr;
}

// The record has no destructor that frees its raw buffers, so `freethreadwork` must run before
// this or they leak.
void groupinstance::freethreaddata(threaddatatype* record) { delete record; }

bool groupinstance::allocthreadwork(threaddatatype* record) {
    auto* rec = dynamic_cast<groupthreaddata*>(record);
    if (!rec) return false;
    freethreadwork(rec);
    // The extra entry makes index N valid and keeps the request nonzero when there are no objects.
    size_t n = size_t(nbrobj) + 1;
    rec->tablesize = uint32_t(n);
    for (auto& t : rec->worktab) {
        t = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
        if (!t) return false;
    }
    for (auto& a : rec->swaparea) {
        a = static_cast<uint8_t*>(std::calloc(kv_swapareasize, 1));
        if (!a) return false;
    }
    for (auto& m : rec->marktab) {
        m = static_cast<uint8_t*>(std::calloc(n, 1));
        if (!m) return false;
    }
    return true;
}

// Works on a partly filled record and on repeated calls, because unset pointers are null and
// `free` ignores null.
void groupinstance::freethreadwork(threaddatatype* record) {
    auto* rec = dynamic_cast<groupthreaddata*>(record);
    if (!rec) return;
    for (auto& m : rec->marktab) {
        std::free(m);
        m = nullptr;
    }
    for (auto& a : rec->swaparea) {
        std::free(a);
        a = nullptr;
    }
    for (auto& t : rec->worktab) {
        std::free(t);
        t = nullptr;
    }
    rec->tablesize = 0;
}

uint32_t groupinstance::groupcount() { return 0; }
uint32_t groupinstance::maxgroupcount() { return 0; }

uint32_t groupinstance::groupcapacity() {
    if (uint32_t m = maxgroupcount()) return m;
    // The product is taken in 64 bits so that a large k can't wrap before the cap. With N = 100, k
    // = 10 gives 30 and k = 50 gives 100.
    if (uint32_t k = groupcount()) return std::min<uint64_t>(uint64_t(k) * 3, nbrobj);
    return nbrobj;
}
