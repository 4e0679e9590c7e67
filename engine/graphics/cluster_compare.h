// Comparisons of the classification comparison view for `quicksort`
// (engine/core/quicksort.h).  Both answer -1 or 1, never 0.
#pragma once

#include <cstdint>

// A cluster of one classification column: its genes are the gene records
// first .. first + size - 1 of the column; x is in pixels, y in layout units
// (0 at the top of the column area, 1000 at the bottom; the top of its box).
struct classcluster {
    int32_t size;
    int32_t first;
    int16_t x;
    int16_t y;
    uint32_t colour;         // COLORREF; bit 24 is a work mark of colour matching
    int32_t* linktargets;    // owned: cluster indices in the next displayed column, ascending
    int32_t* linkcounts;     // owned: genes shared with each target
    uint8_t outlier;         // 1 for the cluster of the unclassified value
    int16_t linkcount;
};

// Gene records (object number, cluster number, ...) read as unsigned 32-bit
// values: ascending by cluster, then by object; a record equal to the other
// in both gives 1.
int cmpclustermember(const void* a, const void* b);
// Elements are pointers to `classcluster`: ascending by y; equal y gives 1.
int cmpclusterslot(const void* a, const void* b);
