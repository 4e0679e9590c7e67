#include "engine/core/quicksort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// One sort: the array, its element width and the comparison with its context.
// Positions are element indices.
class sorter {
public:
    sorter(void* base, size_t width, quicksortcmpctx compare, void* context)
        : base_(static_cast<unsigned char*>(base)),
          width_(width),
          compare_(compare),
          context_(context),
          words_(width % 4 == 0) {}

    void sort(size_t lo, size_t n) {
        while (n > 1) {
            if (n == 2) {
                if (cmp(lo, lo + 1) > 0) swap(lo, lo + 1);
                return;
            }
            // Median of first, middle and last into the first place (the
            // pivot): afterwards middle <= first <= last.
            size_t mid = lo + n / 2, last = lo + n - 1;
            if (cmp(mid, last) > 0) swap(mid, last);
            if (cmp(lo, last) > 0) swap(lo, last);
            if (cmp(mid, lo) > 0) swap(mid, lo);
            if (n == 3) {
                swap(lo, mid);
                return;
            }

            // Three-way partition.  While scanning, elements equal to the
            // pivot gather at both ends: [lo, pa) and (pd, end).
            size_t pa = lo + 1, pb = lo + 1, pc = last, pd = last;
            for (;;) {
                int r;
                while (pb <= pc && (r = cmp(pb, lo)) <= 0) {
                    if (r == 0) swap(pa++, pb);
                    ++pb;
                }
                while (pb <= pc && (r = cmp(pc, lo)) >= 0) {
                    if (r == 0) swap(pc, pd--);
                    --pc;
                }
                if (pb > pc) break;
                swap(pb++, pc--);
            }
            // Move the equal blocks between the two parts; they are done.
            size_t end = lo + n;
            size_t s = std::min(pa - lo, pb - pa);
            swapblocks(lo, pb - s, s);
            s = std::min(pd - pc, end - pd - 1);
            swapblocks(pb, end - s, s);

            size_t nless = pb - pa, ngreater = pd - pc;
            size_t greaterlo = end - ngreater;
            // Recurse into the smaller part, go on with the larger one.
            if (nless < ngreater) {
                sort(lo, nless);
                lo = greaterlo;
                n = ngreater;
            } else {
                sort(greaterlo, ngreater);
                n = nless;
            }
        }
    }

private:
    unsigned char* at(size_t i) const { return base_ + i * width_; }
    int cmp(size_t i, size_t j) const { return compare_(at(i), at(j), context_); }

    void swapbytes(unsigned char* a, unsigned char* b, size_t bytes) const {
        if (words_) {
            for (size_t k = 0; k < bytes; k += 4) {
                uint32_t x, y;
                std::memcpy(&x, a + k, 4);
                std::memcpy(&y, b + k, 4);
                std::memcpy(a + k, &y, 4);
                std::memcpy(b + k, &x, 4);
            }
        } else {
            for (size_t k = 0; k < bytes; ++k) std::swap(a[k], b[k]);
        }
    }
    void swap(size_t i, size_t j) const {
        if (i != j) swapbytes(at(i), at(j), width_);
    }
    // Exchanges the n elements from i with the n elements from j (the two
    // blocks do not overlap).
    void swapblocks(size_t i, size_t j, size_t n) const {
        if (n) swapbytes(at(i), at(j), n * width_);
    }

    unsigned char* base_;
    size_t width_;
    quicksortcmpctx compare_;
    void* context_;
    bool words_;
};

}  // namespace

void quicksort(void* base, size_t count, size_t width, quicksortcmpctx compare, void* context) {
    if (width == 0 || count < 2 || !base || !compare) return;
    sorter(base, width, compare, context).sort(0, count);
}

void quicksort(void* base, size_t count, size_t width, quicksortcmp compare) {
    if (!compare) return;
    quicksort(
        base, count, width,
        [](const void* a, const void* b, void* context) {
            return (*static_cast<quicksortcmp*>(context))(a, b);
        },
        &compare);
}
