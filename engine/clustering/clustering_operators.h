// Work records and record orders of the clustering operators (the k-means
// refinement, splits, local search, mild mutation, mutation and the repair
// after a crossover injection; operations of `chipindi`, chipindi.h).
//
// The records live in the thread work data of the thread that holds the
// individual (`chipthdata`, instance_data_services.h), N of each kind:
//   assignment records    (`assignrecord`)  in the `objscore` buffer
//   local-search records  (`searchrecord`)  in the `odstbuff1` buffer
//   pairs                 (`keypair`)       in the `sizid` buffer
// so an operator allocates nothing.  `chipindi::bindthreaddata` points the
// individual's `work` at them.
//
// Record orders: comparison functions for the engine quicksort (quicksort.h);
// every integer comparison is unsigned, so a group number of -1 sorts after
// every real group.
//
// Threads: records belong to one thread; the comparisons hold no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// The group an object would join in a k-means round and its distance.
struct assignrecord {
    double distance;
    int32_t group;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define ZM_WIDERECORDS 1
// The wide record kernels take sixteen records as four registers of four.
static_assert(sizeof(assignrecord) == 16 && offsetof(assignrecord, group) == 8,
              "the wide record kernels read the group as the third 32-bit word of 16 bytes");

// Register q's permutation that takes the group of record 4q + j from lane
// 4q + j of a vector of sixteen groups into 32-bit word 4j + 2, where that
// record holds its group.
__attribute__((target("avx512f"), always_inline)) inline __m512i recordgroups(int q) {
    return _mm512_set_epi32(0, 4 * q + 3, 0, 0, 0, 4 * q + 2, 0, 0, 0, 4 * q + 1, 0, 0, 0, 4 * q, 0, 0);
}

// The sixteen records from `records` set to (start, their group in g), the
// padding zero.
__attribute__((target("avx512f"), always_inline)) inline void storerecords(assignrecord* records, __m512i g,
                                                                          double start) {
    uint64_t bits;
    std::memcpy(&bits, &start, sizeof bits);
    const __m512i base = _mm512_set4_epi32(0, 0, int32_t(bits >> 32), int32_t(uint32_t(bits)));
    auto* out = reinterpret_cast<__m512i*>(records);
    for (int q = 0; q < 4; ++q)
        _mm512_storeu_si512(out + q, _mm512_mask_permutexvar_epi32(base, 0x4444, recordgroups(q), g));
}
#endif

// Every record of the n objects set to (start, the object's group).
void resetrecords(assignrecord* records, const uint32_t* groupof, uint32_t n, double start);
// The objects whose record names another group than their own, in object
// order, into `out`.
void listdiffering(const assignrecord* records, const uint32_t* groupof, uint32_t n, std::vector<uint32_t>& out);

// One object in the local search (and the mild mutation).
struct searchrecord {
    uint32_t object;
    int32_t nearest;   // nearest other group, -1 unknown
    uint32_t current;  // the object's group
    int32_t rank;      // rank inside its run of the sort key
    double ratio;      // (out - in) / (out + in)
};

// Two 32-bit words: (size, group number) or (key, object number).
struct keypair {
    uint32_t key;
    uint32_t value;
};

// Bytes an entry of the search buffer (the thread data's `odstbuff1`).
constexpr size_t kv_searchentrybytes = 28;

// The thread work of the clustering operators, bound from the thread data.
// Every pointer is null when the thread data has no buffers of the size the
// individual needs (the operators then do nothing).
struct chipworkarrays {
    uint32_t capacity = 0;              // entries of every table
    assignrecord* assign = nullptr;
    searchrecord* search = nullptr;
    // The same buffer as bytes, kv_searchentrybytes an entry, for the
    // records of other layers' searches (the mixture's local search).
    uint8_t* searchbytes = nullptr;
    keypair* pairs = nullptr;
    uint32_t* objects = nullptr;        // object list (capacity + 1)
    uint32_t* objects2 = nullptr;       // second object list
    uint8_t* marks = nullptr;           // per-object byte marks
};

// (size, group number) pairs: size descending, then group number descending.
int comparesizedown(const void* a, const void* b);
// (key, object number) pairs: key ascending, then object number descending.
int comparekeyup(const void* a, const void* b);
// Local-search records: current group ascending, ratio ascending, object
// number descending.
int comparesearchcurrent(const void* a, const void* b);
// Mild-mutation records: nearest group ascending (unsigned: -1 last), ratio
// ascending, object number descending.
int comparesearchnearest(const void* a, const void* b);
// Records that begin with a double distance: distance ascending.
int comparedistanceup(const void* a, const void* b);
// 32-bit keys ascending.
int compareuintup(const void* a, const void* b);
