// Per-gene tables that hold zeros for most of a run.
//
// Every individual keeps per-gene scores that only the Gaussian criterion
// fills; under the classic criterion they stay 0.0 throughout, but an
// individual writing its zeros again (clearing before an evaluation,
// copying another's table) would still give each of them memory of its own.
// These tables are taken from pages the system hands out zeroed, and
// clearing and copying write only the pages that hold something else, so a
// table that stays zero occupies no memory however many individuals exist.
//
// The clear and copy routines serve any table of doubles (pages are those
// of the address space, wherever the table lives); only `allocatezeroes`
// tables must be freed with `freezeroes`.  Threads: no state of its own; a
// table is used by one thread at a time like the individual holding it.
#pragma once

#include <cstddef>
#include <cstdint>

// n doubles, every one 0.0, on pages of their own; null when memory is short.
double* allocatezeroes(size_t n);
// Frees a table of `allocatezeroes` (null: nothing).
void freezeroes(double* table);

// A byte table of the same kind, for records that are written one at a
// time as they are taken (a page holds memory once one of its records is
// written).  Owns its pages; empty (null data) until `allocate`.
class zerobytes {
public:
    zerobytes() = default;
    ~zerobytes() { release(); }
    zerobytes(const zerobytes&) = delete;
    zerobytes& operator=(const zerobytes&) = delete;
    // n zero bytes in place of what was held; false (and empty) when memory
    // is short.
    bool allocate(size_t n);
    void release();
    uint8_t* data() const { return table; }

private:
    uint8_t* table = nullptr;
};
// Sets the n entries to 0.0, writing only the pages where an entry is not
// 0.0 bit for bit.
void clearzeroes(double* table, size_t n);
// Copies n entries, writing only the pages where the two differ bit for bit.
void copydiffering(double* to, const double* from, size_t n);
// Stores `value` unless the entry already holds it bit for bit.
void storediffering(double& entry, double value);
