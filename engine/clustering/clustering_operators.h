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

#include <cstdint>
#include <vector>

// The group an object would join in a k-means round and its distance.
struct assignrecord {
    double distance;
    int32_t group;
};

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

// The thread work of the clustering operators, bound from the thread data.
// Every pointer is null when the thread data has no buffers of the size the
// individual needs (the operators then do nothing).
struct chipworkarrays {
    uint32_t capacity = 0;              // entries of every table
    assignrecord* assign = nullptr;
    searchrecord* search = nullptr;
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
