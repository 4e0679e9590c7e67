// The engine's in-place sort of arrays of fixed-width records (genes, groups,
// markers, table rows, individuals ...).
//
// The comparison gets pointers to two elements and answers a negative number,
// 0 or a positive number as the first is to come before, together with or
// after the second.  The second form passes a context pointer through to every
// comparison, so a sort needs no global state: sorts may run at the same time
// on different threads, and a comparison may itself sort.
//
// Not stable: elements that compare equal end in no defined order; callers
// that need a fixed order put a tie-break into the comparison.  Elements are
// moved 4 bytes at a time when the width is a multiple of 4, else byte by
// byte; no alignment is assumed.  Nothing happens when the width is 0.
// Recursion depth stays logarithmic in the count.
#pragma once

#include <cstddef>

using quicksortcmp = int (*)(const void* a, const void* b);
using quicksortcmpctx = int (*)(const void* a, const void* b, void* context);

void quicksort(void* base, size_t count, size_t width, quicksortcmpctx compare, void* context);
void quicksort(void* base, size_t count, size_t width, quicksortcmp compare);
