// How much memory a population may take before it is built: three quarters
// of the machine's available memory (MemAvailable of /proc/meminfo), and
// under an address-space limit (RLIMIT_AS) seven eighths of what is left
// below it, whichever is smaller (the rest is the program's other needs and
// the allocator's overhead).  A population is refused when its estimate exceeds the budget,
// rather than grown until the kernel ends the process.
//
// ZELMARINTH_MEMORY_BUDGET (a number of bytes) stands in for the machine's
// figure, so that a small budget can be tried without exhausting a machine.
//
// Threads: any; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <string>

// The budget in bytes; UINT64_MAX when nothing is known of the machine.
uint64_t memorybudget();

// A size as people read it: "12 KB", "340 MB", "2.5 GB" (1024-based).
std::string memorytext(uint64_t bytes);
