/*
 * Maps zero-filled tables directly from the system and writes to tables one page at a time, only
 * where bytes would change, so pages left alone need no memory. Allocation stores the mapping's
 * length in a header just below the returned pointer, and freeing steps back over that header to
 * learn how much to unmap. Clearing and copying share one walker that cuts a range at page
 * boundaries.
 */
#include "engine/core/zero_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kpage = 4096;
// Room before the table for its mapping's length, keeping the doubles
// aligned for the vector kernels.
constexpr size_t kheader = 64;

// The stretches of [p, p + bytes) that lie on one page each.
template <typename F>
void bypage(const void* p, size_t bytes, F&& f) {
    const uintptr_t begin = uintptr_t(p), end = begin + bytes;
    // Offsets passed on count from p, not from a page start. For p at 4000 and 5000 bytes the
    // pieces are (0, 96), (96, 4096) and (4192, 808).
    for (uintptr_t at = begin; at < end;) {
        const uintptr_t next = (at / kpage + 1) * kpage;
        const uintptr_t stop = next < end ? next : end;
        f(at - begin, size_t(stop - at));
        at = stop;
    }
}

}  // namespace

namespace {

// `size` bytes after a header that keeps the mapping's length.
char* mapzeroes(size_t size) {
    // A size of 0 still maps one byte, so null only ever means failure.
    const size_t bytes = kheader + (size ? size : 1);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    std::memcpy(p, &bytes, sizeof bytes);
    return static_cast<char*>(p) + kheader;
}

void unmapzeroes(char* table) {
    if (!table) return;
    char* base = table - kheader;
    size_t bytes;
    std::memcpy(&bytes, base, sizeof bytes);
    munmap(base, bytes);
}

}  // namespace

double* allocatezeroes(size_t n) {
    if (n > (SIZE_MAX - kheader) / sizeof(double)) return nullptr;
    return reinterpret_cast<double*>(mapzeroes(sizeof(double) * n));
}

void freezeroes(double* table) { unmapzeroes(reinterpret_cast<char*>(table)); }

bool zerobytes::allocate(size_t n) {
    release();
    if (n > SIZE_MAX - kheader) return false;
    table = reinterpret_cast<uint8_t*>(mapzeroes(n));
    return table != nullptr;
}

void zerobytes::release() {
    unmapzeroes(reinterpret_cast<char*>(table));
    table = nullptr;
}

void clearzeroes(double* table, size_t n) {
    if (!table) return;
    char* bytes = reinterpret_cast<char*>(table);
    bypage(table, sizeof(double) * n, [&](size_t offset, size_t length) {
        const char* s = bytes + offset;
        // A page that reads all zero bytes holds only +0.0 entries.
        bool zero = true;
        // Steps of eight bytes fit each piece exactly, because the table's doubles are aligned and
        // a page is a multiple of eight.
        for (size_t k = 0; k < length && zero; k += sizeof(uint64_t)) {
            uint64_t w;
            std::memcpy(&w, s + k, sizeof w);
            zero = w == 0;
        }
        if (!zero) std::memset(bytes + offset, 0, length);
    });
}

void copydiffering(double* to, const double* from, size_t n) {
    if (!to || !from || to == from) return;
    char* d = reinterpret_cast<char*>(to);
    const char* s = reinterpret_cast<const char*>(from);
    bypage(to, sizeof(double) * n, [&](size_t offset, size_t length) {
        if (std::memcmp(d + offset, s + offset, length) != 0) std::memcpy(d + offset, s + offset, length);
    });
}

void storediffering(double& entry, double value) {
    // Bytes are compared because == takes -0.0 for 0.0 and finds a NaN unequal to itself.
    if (std::memcmp(&entry, &value, sizeof value) != 0) entry = value;
}
