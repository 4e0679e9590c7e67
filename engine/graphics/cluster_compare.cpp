/*
 * Orders raw gene records and pointers to clusters for sorting, reading two words of each record
 * and one field behind each pointer.
 */
#include "engine/graphics/cluster_compare.h"

#include <cstring>

int cmpclustermember(const void* a, const void* b) {
    uint32_t ra[2], rb[2];
    // Copying the words out avoids any demand on the record's alignment.
    std::memcpy(ra, a, sizeof ra);
    std::memcpy(rb, b, sizeof rb);
    if (ra[1] != rb[1]) return ra[1] < rb[1] ? -1 : 1;
    return ra[0] < rb[0] ? -1 : 1;
}

int cmpclusterslot(const void* a, const void* b) {
    const classcluster* ca = *static_cast<const classcluster* const*>(a);
    const classcluster* cb = *static_cast<const classcluster* const*>(b);
    return ca->y < cb->y ? -1 : 1;
}
