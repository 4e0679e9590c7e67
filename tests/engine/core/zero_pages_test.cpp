#include "engine/core/zero_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define ZM_SHADOWED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define ZM_SHADOWED_MEMORY 1
#endif
#endif

namespace {

constexpr size_t kentries = 64 * 512;  // 64 pages of doubles

uint64_t bitsof(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The process's resident kilobytes (the shared zero page that reading an
// untouched page maps is not counted).
long residentkb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, pages = -1;
    if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) pages = -1;
    std::fclose(f);
    return pages < 0 ? -1 : pages * 4;
}

struct table {
    double* p = allocatezeroes(kentries);
    ~table() { freezeroes(p); }
};

TEST(ZeroPages, ClearAndCopyGiveTheValuesBitForBit) {
    table a, b;
    ASSERT_TRUE(a.p && b.p);
    for (size_t i = 0; i < kentries; ++i) ASSERT_EQ(bitsof(a.p[i]), 0u) << "entry " << i;
    // Entries that compare equal to zero but are not +0.0, and NaNs that
    // compare unequal to themselves, on pages of their own and at page ends.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    a.p[0] = -0.0;
    a.p[511] = nan;
    a.p[512 * 7 + 3] = 2.5;
    a.p[kentries - 1] = -1e300;
    copydiffering(b.p, a.p, kentries);
    for (size_t i = 0; i < kentries; ++i) ASSERT_EQ(bitsof(b.p[i]), bitsof(a.p[i])) << "entry " << i;
    clearzeroes(a.p, kentries);
    for (size_t i = 0; i < kentries; ++i) ASSERT_EQ(bitsof(a.p[i]), 0u) << "entry " << i;
    storediffering(b.p[0], 0.0);
    EXPECT_EQ(bitsof(b.p[0]), 0u);
    storediffering(b.p[1], -0.0);
    EXPECT_EQ(bitsof(b.p[1]), bitsof(-0.0));
}

TEST(ZeroPages, ATableThatStaysZeroTakesNoMemory) {
#ifdef ZM_SHADOWED_MEMORY
    // The sanitizer's shadow of every byte read counts in the process's
    // memory: the process cannot tell the tables' own pages.
    GTEST_SKIP() << "memory shadowed by the sanitizer";
#endif
    // 16 MB each: a table that took its memory would show plainly.
    constexpr size_t n = size_t(2) << 20;
    double* a = allocatezeroes(n);
    double* b = allocatezeroes(n);
    ASSERT_TRUE(a && b);
    const long before = residentkb();
    ASSERT_GE(before, 0);
    clearzeroes(a, n);
    copydiffering(a, b, n);
    for (size_t i = 0; i < n; i += 97) storediffering(a[i], b[i]);
    EXPECT_LT(residentkb() - before, 2048) << "kB taken by tables of zeros";
    // One entry written takes its page; clearing makes it zero again.
    a[n / 2] = 1.0;
    clearzeroes(a, n);
    EXPECT_EQ(bitsof(a[n / 2]), 0u);
    EXPECT_LT(residentkb() - before, 2048);
    freezeroes(a);
    freezeroes(b);
}

}  // namespace
