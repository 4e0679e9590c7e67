#include "engine/core/quicksort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

// Records of three widths: a 4-byte key, a 6-byte record (moved byte by
// byte) and a 12-byte record (moved in 4-byte words).  Payloads tell equal
// keys apart, so a lost or duplicated record shows.
#pragma pack(push, 1)
struct rec6 {
    int16_t key;
    uint32_t payload;
};
#pragma pack(pop)
static_assert(sizeof(rec6) == 6);
struct rec12 {
    int32_t key;
    uint32_t payload;
    uint32_t check;
};

template <typename R>
int keyorder(const void* a, const void* b) {
    R x, y;
    std::memcpy(&x, a, sizeof x);  // rec6 may lie unaligned
    std::memcpy(&y, b, sizeof y);
    return x.key < y.key ? -1 : x.key > y.key ? 1 : 0;
}

int intorder(const void* a, const void* b) {
    int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    return (x > y) - (x < y);
}

// The context says which direction and counts the comparisons.
struct direction {
    int sign;
    long comparisons = 0;
};
int intorderctx(const void* a, const void* b, void* context) {
    auto* d = static_cast<direction*>(context);
    ++d->comparisons;
    return d->sign * intorder(a, b);
}

// Sizes that reach every path: empty, one, two, three (the median step
// finishes it), small partitions and large ones.
const size_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 31, 100, 1000, 5000};

template <typename R>
void checkrecords(uint32_t seed, size_t n, int keyrange) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << n << " records of " << sizeof(R)
                                    << " bytes, keys in 0.." << keyrange - 1);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> key(0, keyrange - 1);
    std::vector<R> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i].key = static_cast<decltype(v[i].key)>(key(gen));
        v[i].payload = static_cast<uint32_t>(i);
        if constexpr (sizeof(R) == 12) v[i].check = static_cast<uint32_t>(i) * 2654435761u;
    }
    auto expected = v;
    std::sort(expected.begin(), expected.end(), [](const R& a, const R& b) {
        return a.key != b.key ? a.key < b.key : a.payload < b.payload;
    });

    quicksort(v.data(), n, sizeof(R), keyorder<R>);

    // Fields are copied out first: rec6's fields are unaligned.
    for (size_t i = 0; i < n; ++i) {
        int32_t got = v[i].key, want = expected[i].key;
        ASSERT_EQ(got, want) << "position " << i;
    }
    // The same records, each exactly once (order among equal keys is free).
    std::sort(v.begin(), v.end(), [](const R& a, const R& b) {
        return a.key != b.key ? a.key < b.key : a.payload < b.payload;
    });
    for (size_t i = 0; i < n; ++i) {
        uint32_t got = v[i].payload, want = expected[i].payload;
        ASSERT_EQ(got, want) << "position " << i;
        if constexpr (sizeof(R) == 12) {
            ASSERT_EQ(v[i].check, expected[i].check);
        }
    }
}

TEST(Quicksort, RandomTablesMatchStdSort) {
    uint32_t seed = 20240611;
    for (size_t n : sizes)
        for (int keyrange : {1, 2, 5, 1000000}) {  // all equal, 0/1 keys, many duplicates, mostly distinct
            checkrecords<rec6>(seed++, n, std::min(keyrange, 30000));
            checkrecords<rec12>(seed++, n, keyrange);
        }
}

TEST(Quicksort, OrderedReversedAndOrganPipeInputs) {
    for (size_t n : sizes) {
        std::vector<std::vector<int32_t>> inputs(3, std::vector<int32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            inputs[0][i] = static_cast<int32_t>(i);
            inputs[1][i] = static_cast<int32_t>(n - i);
            inputs[2][i] = static_cast<int32_t>(std::min(i, n - i));
        }
        for (auto& v : inputs) {
            auto expected = v;
            std::sort(expected.begin(), expected.end());
            quicksort(v.data(), n, sizeof(int32_t), intorder);
            EXPECT_EQ(v, expected) << n << " elements";
        }
    }
}

TEST(Quicksort, ContextReachesEveryComparison) {
    std::vector<int32_t> v = {5, -3, 9, 0, 9, 2, -7, 4};
    direction down{-1};
    quicksort(v.data(), v.size(), sizeof(int32_t), intorderctx, &down);
    EXPECT_EQ(v, (std::vector<int32_t>{9, 9, 5, 4, 2, 0, -3, -7}));
    EXPECT_GT(down.comparisons, 0);

    std::vector<int32_t> two = {2, 1};
    direction up{1};
    quicksort(two.data(), 2, sizeof(int32_t), intorderctx, &up);
    EXPECT_EQ(two, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(up.comparisons, 1) << "two elements take one comparison";

    std::vector<int32_t> three = {3, 1, 2};
    direction up3{1};
    quicksort(three.data(), 3, sizeof(int32_t), intorderctx, &up3);
    EXPECT_EQ(three, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_LE(up3.comparisons, 3) << "three elements take at most three comparisons";
}

TEST(Quicksort, WidthZeroAndTinyCountsTouchNothing) {
    std::vector<int32_t> v = {3, 2, 1};
    direction d{1};
    quicksort(v.data(), v.size(), 0, intorderctx, &d);
    quicksort(v.data(), 1, sizeof(int32_t), intorderctx, &d);
    quicksort(v.data(), 0, sizeof(int32_t), intorderctx, &d);
    EXPECT_EQ(v, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(d.comparisons, 0);
}

// Some callers' comparisons never answer 0 (depth sorts of hull faces); the
// sort must still order them and stay inside the array.
int neverequal(const void* a, const void* b) {
    return *static_cast<const int32_t*>(a) >= *static_cast<const int32_t*>(b) ? -1 : 1;
}

TEST(Quicksort, ComparisonWithoutEqualityStillSorts) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int32_t> key(0, 9);
    for (size_t n : sizes) {
        std::vector<int32_t> v(n);
        for (auto& x : v) x = key(gen);
        auto expected = v;
        std::sort(expected.begin(), expected.end(), std::greater<>());
        quicksort(v.data(), n, sizeof(int32_t), neverequal);
        EXPECT_EQ(v, expected) << n << " elements";
    }
}

// A comparison may sort (re-entrancy) and sorts may run on several threads at
// once, each with its own context.
struct rowset {
    std::vector<std::vector<int32_t>> rows;
};
int bysortedfirst(const void* a, const void* b, void* context) {
    auto* set = static_cast<rowset*>(context);
    auto& x = set->rows[*static_cast<const int32_t*>(a)];
    auto& y = set->rows[*static_cast<const int32_t*>(b)];
    quicksort(x.data(), x.size(), sizeof(int32_t), intorder);  // sorts inside the comparison
    quicksort(y.data(), y.size(), sizeof(int32_t), intorder);
    return intorder(&x[0], &y[0]);
}

TEST(Quicksort, ReentrantAndConcurrent) {
    auto run = [](uint32_t seed, bool* ok) {
        std::mt19937 gen(seed);
        rowset set;
        std::vector<int32_t> order;
        for (int32_t i = 0; i < 200; ++i) {
            std::vector<int32_t> row(5);
            for (auto& x : row) x = static_cast<int32_t>(gen() % 100000);
            set.rows.push_back(row);
            order.push_back(i);
        }
        quicksort(order.data(), order.size(), sizeof(int32_t), bysortedfirst, &set);
        *ok = true;
        for (size_t i = 0; i < order.size(); ++i) {
            auto& r = set.rows[order[i]];
            if (!std::is_sorted(r.begin(), r.end())) *ok = false;
            if (i > 0 && set.rows[order[i - 1]][0] > r[0]) *ok = false;
        }
    };
    bool ok[4] = {};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) threads.emplace_back(run, 100 + t, &ok[t]);
    for (auto& th : threads) th.join();
    for (uint32_t t = 0; t < 4; ++t) EXPECT_TRUE(ok[t]) << "seed " << 100 + t;
}

}  // namespace
