// The memory budget a population is held against: the machine's available
// memory, an address-space limit, or the figure a test gives.
#include "engine/core/memory_budget.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(MemoryBudget, AGivenFigureStandsInForTheMachines) {
    setenv("ZELMARINTH_MEMORY_BUDGET", "123456", 1);
    EXPECT_EQ(memorybudget(), 123456u);
    // A figure that is no number is not taken.
    setenv("ZELMARINTH_MEMORY_BUDGET", "12x", 1);
    EXPECT_NE(memorybudget(), 12u);
    unsetenv("ZELMARINTH_MEMORY_BUDGET");
    EXPECT_GT(memorybudget(), 0u);
}

// The process's address space now, from /proc/self/status.
uint64_t vmsize() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024u;
    return 0;
}

TEST(MemoryBudget, AnAddressSpaceLimitBoundsIt) {
    // In a child of its own: the limit stays there.  256 MB above what the
    // process holds, far below the machine's available memory: the budget
    // is seven eighths of what the limit leaves.
    EXPECT_EXIT(
        {
            unsetenv("ZELMARINTH_MEMORY_BUDGET");
            const uint64_t room = uint64_t(256) << 20;
            struct rlimit limit {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(vmsize() + room);
            if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
            const uint64_t bounded = memorybudget();
            std::_Exit(bounded > 0 && bounded <= room / 8 * 7 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MemoryBudget, SizesReadAsPeopleReadThem) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"},          {1023, "1023 bytes"},         {1024, "1.0 KB"},
                 {1000000, "977 KB"},     {50000000, "48 MB"},          {uint64_t(5) << 29, "2.5 GB"},
                 {uint64_t(13) << 30, "13 GB"}};
    for (const auto& c : cases) EXPECT_EQ(memorytext(c.bytes), c.text) << c.bytes;
}

}  // namespace
