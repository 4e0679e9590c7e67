// The help board: per-gene loops cut into fixed chunks that idle slave
// threads share with the poster.  Every chunk runs exactly once at its fixed
// boundaries, partial sums add up in chunk order, nested loops and several
// posters at once finish, and neither an abort nor suspended slaves leave a
// loop half done.  These tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/help_board.h"
#include "ga_testkit.h"

namespace {

using namespace gatest;

using HelpBoard = enginetest;

// Every chunk of one loop as it ran: its bounds, and how often gene i was
// visited.
struct coverage {
    explicit coverage(uint32_t n) : visits(n) {}
    std::vector<std::atomic<uint32_t>> visits;
    std::mutex hold;
    std::set<std::pair<uint32_t, uint32_t>> chunks;
    std::atomic<uint32_t> calls{0};

    void run(uint32_t n, uint32_t chunk, uint64_t work) {
        forgeneranges(n, chunk, work, [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) visits[i].fetch_add(1, std::memory_order_relaxed);
            calls.fetch_add(1, std::memory_order_relaxed);
            std::lock_guard<std::mutex> l(hold);
            chunks.insert({from, to});
        });
    }
    // Each gene once, in chunks that tile [0, n) in order: equal whole
    // multiples of the caller's chunk but the last, no more than the work
    // fills with kv_chunkwork each (at least one).
    void expectexact(uint32_t n, uint32_t chunk, uint64_t work) {
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(visits[i].load(), 1u) << "gene " << i;
        EXPECT_EQ(calls.load(), chunks.size());
        if (n == 0) return;
        const uint32_t unit = chunk == 0 || chunk > n ? n : chunk;
        const uint32_t size = chunks.begin()->second;
        EXPECT_EQ(size % unit == 0 || size == n, true) << size;
        uint32_t at = 0;
        for (const auto& [from, to] : chunks) {
            EXPECT_EQ(from, at);
            EXPECT_TRUE(to - from == size || (to == n && to - from < size)) << from << ".." << to;
            at = to;
        }
        EXPECT_EQ(at, n);
        EXPECT_LE(chunks.size(), std::max<uint64_t>(1, work / helpboard::kv_chunkwork));
    }
};

struct shape {
    uint32_t n, chunk;
    uint64_t work;
};
// Empty, one gene, exact and ragged ends, one chunk larger than the loop,
// chunk 0 (the whole loop), below the threshold, fewer chunks than the
// caller's size gives (the work fills only some).
const uint64_t lots = uint64_t(1) << 40;
const shape shapes[] = {
    {0, 16, lots},     {1, 16, lots},     {256, 16, lots}, {1000, 64, lots},
    {1000, 4096, lots}, {1000, 0, lots},   {5000, 256, 10}, {20011, 256, lots},
    {20000, 32, 5 * helpboard::kv_chunkwork + 7},
};

TEST_F(HelpBoard, EveryChunkRunsOnceAndTheBoundariesDoNotDependOnTheSlaves) {
    std::vector<std::set<std::pair<uint32_t, uint32_t>>> alone;
    for (int32_t config : {0, 1, 41, 81}) {
        world w(16, config);
        for (size_t k = 0; k < std::size(shapes); ++k) {
            const shape& s = shapes[k];
            coverage c(s.n);
            c.run(s.n, s.chunk, s.work);
            c.expectexact(s.n, s.chunk, s.work);
            if (config == 0)
                alone.push_back(c.chunks);
            else
                EXPECT_EQ(c.chunks, alone[k]) << "shape " << k << ", config " << config;
        }
    }
    // Work enough for more chunks than the caller's size allows: one per
    // caller's chunk; and five chunks' work over 20000 genes: five chunks.
    coverage many(1000);
    many.run(1000, 64, lots);
    EXPECT_EQ(many.chunks.size(), 16u);
    EXPECT_EQ(alone.back().size(), 5u);
}

TEST_F(HelpBoard, PosterAloneRunsTheChunksInOrderOnItsOwnThread) {
    world w(8, 0);
    std::vector<std::pair<uint32_t, uint32_t>> order;
    const std::thread::id self = std::this_thread::get_id();
    bool elsewhere = false;
    forgeneranges(1000, 100, lots, [&](uint32_t from, uint32_t to) {
        order.push_back({from, to});
        elsewhere = elsewhere || std::this_thread::get_id() != self;
    });
    ASSERT_EQ(order.size(), 10u);
    for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(order[c], std::make_pair(100 * c, 100 * c + 100));
    EXPECT_FALSE(elsewhere);
}

// Terms whose sum depends on the order they are added in: each chunk's
// partial sum is large, and they cancel only in chunk order.
double term(uint32_t i) { return (i % 7 == 0 ? 1e16 : 1.0) * ((i / 7) % 2 ? -1.0 : 1.0) + 0.1 * double(i % 13); }

double partialsum(uint32_t from, uint32_t to) {
    double s = 0.0;
    for (uint32_t i = from; i < to; ++i) s += term(i);
    return s;
}

TEST_F(HelpBoard, PartialSumsAddUpInChunkOrderWhateverTheSlaves) {
    const uint32_t n = 50000, chunk = 96;
    double expected = 0.0;
    for (uint32_t from = 0; from < n; from += chunk) expected += partialsum(from, std::min(n, from + chunk));
    for (int32_t config : {0, 21, 81}) {
        world w(16, config);
        for (int round = 0; round < 20; ++round) {
            const double got = sumgeneranges(n, chunk, lots, partialsum);
            ASSERT_EQ(got, expected) << "config " << config << " round " << round;
        }
    }
    // More chunks than the sums kept on the stack.
    world w(16, 81);
    double many = 0.0;
    for (uint32_t from = 0; from < n; from += 7) many += partialsum(from, std::min(n, from + 7));
    EXPECT_EQ(sumgeneranges(n, 7, lots, partialsum), many);
}

TEST_F(HelpBoard, PartialSumsOfChunksTakenSeveralAtATimeCountEveryGeneOnce) {
    // Little work per gene: a run takes many chunks of 16 as one.  The first
    // call leaves its sums on the stack where the second keeps its own.
    const auto count = [](uint32_t from, uint32_t to) { return double(to - from); };
    for (int32_t config : {0, 81}) {
        world w(16, config);
        for (const uint32_t n : {1000u, 20000u, 70000u}) {
            ASSERT_EQ(sumgeneranges(n, 16, lots, count), double(n));
            EXPECT_EQ(sumgeneranges(n, 16, 2 * uint64_t(n), count), double(n)) << "config " << config << " n " << n;
            EXPECT_EQ(sumgeneranges(n, 16, 5 * helpboard::kv_chunkwork, count), double(n))
                << "config " << config << " n " << n;
        }
    }
}

// A total order: by key, ties by index.  Keys from a small range make
// long runs of equal keys, so a merge that took the wrong side of a tie
// would show.
struct keyed {
    uint32_t key, index;
};

TEST_F(HelpBoard, SharedSortAndCopyGiveWhatOneThreadGives) {
    std::vector<keyed> input;
    uint32_t state = 12345;
    for (uint32_t i = 0; i < 200001; ++i) {
        state = state * 1103515245u + 12345u;
        input.push_back({(state >> 16) % 97, i});
    }
    const auto less = [](const keyed& x, const keyed& y) { return x.key != y.key ? x.key < y.key : x.index < y.index; };
    for (int32_t config : {0, 81}) {
        world w(16, config);
        // A piece count that is no power of two, one just above the size
        // shared at all, and one sorted by the thread alone.
        for (const uint32_t n : {200001u, 65537u, 1000u}) {
            std::vector<keyed> expected(input.begin(), input.begin() + n), got = expected, buffer;
            std::sort(expected.begin(), expected.end(), less);
            sortgeneranges(got.data(), n, buffer, less);
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_TRUE(got[i].key == expected[i].key && got[i].index == expected[i].index)
                    << "config " << config << " n " << n << " at " << i;
            std::vector<keyed> copy(n, keyed{0, 0});
            copygeneranges(copy.data(), static_cast<const keyed*>(got.data()), n);
            for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(copy[i].index, got[i].index) << "config " << config << " at " << i;
        }
    }
}

// The entry of a rank found in shared passes is the one nth_element puts
// there: keys all different, many equal keys ordered by their place, ranks
// at either end and past the sample's ends, a sample that sees only the
// largest keys (the bracket misses, all are ranked), odd sizes, and sizes
// below what is shared.
TEST_F(HelpBoard, SharedRankFindsTheEntryNthElementPutsThere) {
    using entry = std::pair<double, uint32_t>;
    struct rankcase {
        uint32_t n, r;
        int keys;  // 0 spread, 1 mostly one value, 2 the sampled ones the largest
    };
    // The sample's entry of each run of 64.
    auto sampled = [](uint32_t i) { return i % 64 == ((i / 64) * 2654435761u) >> 26; };
    const rankcase cases[] = {{5, 2, 0},          {8193, 0, 0},       {8193, 8192, 0},     {100003, 12500, 0},
                              {100003, 99990, 0}, {50001, 20000, 1},  {50001, 45000, 1},   {65536, 8192, 2},
                              {70001, 300, 2},    {40000, 5000, 0}};
    for (int32_t config : {0, 81}) {
        world w(16, config);
        for (const rankcase& c : cases) {
            std::vector<entry> a(c.n);
            uint32_t s = 2024u + c.n;
            for (uint32_t i = 0; i < c.n; ++i) {
                s = s * 1664525u + 1013904223u;
                const double spread = double(s >> 8) / 16.0;
                const double key = c.keys == 0   ? spread
                                   : c.keys == 1 ? (i % 5 == 0 ? spread : -1.0)
                                                 : (sampled(i) ? 1e30 + spread : spread);
                a[i] = {key, i};
            }
            std::vector<entry> sorted = a;
            std::nth_element(sorted.begin(), sorted.begin() + c.r, sorted.end());
            std::vector<uint32_t> scratch, counts;
            const std::vector<entry> before = a;
            const uint32_t at = rankgeneranges(a.data(), c.n, c.r, scratch, counts, std::less<>());
            ASSERT_LT(at, c.n);
            EXPECT_EQ(a[at], sorted[c.r]) << "n " << c.n << ", rank " << c.r << ", keys " << c.keys << ", config "
                                          << config;
            EXPECT_EQ(a, before);
        }
    }
}

TEST_F(HelpBoard, SeveralPostersAtOnceAndNestedLoopsAllFinish) {
    world w(16, 81);
    constexpr int posters = 4, rounds = 30;
    constexpr uint32_t n = 3000, chunk = 50;
    std::atomic<int> wrong{0};
    auto poster = [&] {
        for (int r = 0; r < rounds; ++r) {
            std::vector<std::atomic<uint32_t>> visits(n);
            forgeneranges(n, chunk, lots, [&](uint32_t from, uint32_t to) {
                // A loop inside a chunk runs on the chunk's thread.
                const std::thread::id self = std::this_thread::get_id();
                forgeneranges(to - from, 8, lots, [&](uint32_t a, uint32_t b) {
                    if (std::this_thread::get_id() != self) wrong.fetch_add(1);
                    for (uint32_t i = from + a; i < from + b; ++i) visits[i].fetch_add(1, std::memory_order_relaxed);
                });
            });
            for (uint32_t i = 0; i < n; ++i)
                if (visits[i].load() != 1) wrong.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) threads.emplace_back(poster);
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A loop's chunks reach a slave whether the slaves still look out for work
// (a loop came just before) or have all gone to sleep (none came for a
// while): the poster's first chunk holds until a chunk has run on another
// thread, so a post that woke nobody, or a count of looking slaves that
// stayed up after they slept, keeps it waiting until the bound.
TEST_F(HelpBoard, APostedLoopReachesASlaveWhetherTheSlavesLookOutOrSleep) {
    struct posting {
        int32_t config;
        bool pause;  // no loop for a while before, so the slaves sleep
    };
    for (const posting& p : {posting{11, false}, posting{11, true}, posting{161, false}, posting{161, true}}) {
        world w(16, p.config);
        for (int round = 0; round < 4; ++round) {
            if (p.pause) std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const std::thread::id self = std::this_thread::get_id();
            std::atomic<bool> elsewhere{false};
            bool held = false;
            forgeneranges(64, 1, lots, [&](uint32_t, uint32_t) {
                if (std::this_thread::get_id() != self) {
                    elsewhere.store(true);
                    return;
                }
                if (held) return;
                held = true;
                const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!elsewhere.load() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
            });
            ASSERT_TRUE(elsewhere.load()) << "config " << p.config << ", pause " << p.pause << ", round " << round;
        }
    }
}

TEST_F(HelpBoard, AnAbortOrSuspendedSlavesLeaveNoLoopHalfDone) {
    world w(16, 81);
    abortflag = 1;
    {
        coverage c(5000);
        c.run(5000, 100, lots);
        c.expectexact(5000, 100, lots);
    }
    abortflag = 0;
    w.pop->suspendthreads();
    {
        coverage c(5000);
        c.run(5000, 100, lots);
        c.expectexact(5000, 100, lots);
    }
    w.pop->resumethreads();
    // The slaves help again after their resume, and shut down as usual.
    coverage c(5000);
    c.run(5000, 100, lots);
    c.expectexact(5000, 100, lots);
}

}  // namespace
