// The orders the class-marker view sorts its records in (engine quicksort,
// quicksort.h): comparisons of two elements answering a negative number, 0
// or a positive number.
//
// Record shapes: `cmprefuintup` orders elements whose second word points to
// an unsigned 32-bit key (`cmprefrecord`); `cmpviewrecords` orders view
// records by the keys laid out in `cmpviewrecord` (the view's own fields
// follow them).  `cmpfloatdown` orders plain floats.
//
// Two of the orders never answer 0 (equal keys give 1, or -1): the sort
// they serve does not need equal elements recognised.  The engine
// quicksort tolerates such answers (it terminates and stays inside the
// array); they are not fit for a binary search.
//
// Threads: pure functions, any thread.
#pragma once

#include <cstdint>

// An element ordered by `cmprefuintup`.
struct cmprefrecord {
    intptr_t item = 0;              // the view's first word
    const uint32_t* key = nullptr;  // points to the sort key
};

// The sort keys of a record of the class-marker view, in the order they
// are compared.
struct cmpviewrecord {
    intptr_t item = 0;      // the view's first word (not a key)
    uint32_t primary = 0;   // ascending, unsigned
    int32_t second = 0;     // then ascending, signed
    int32_t third = 0;
    int32_t fourth = 0;
    int16_t shortkey = 0;   // then ascending
    double value = 0.0;     // then descending
};

// By the pointed-to keys ascending; equal keys give 1.
int cmprefuintup(const void* a, const void* b);
// Floats descending; equal values (and unordered ones) give -1.
int cmpfloatdown(const void* a, const void* b);
// By primary, second, third, fourth, shortkey ascending, then value
// descending; 0 only when every key is equal.
int cmpviewrecords(const void* a, const void* b);
