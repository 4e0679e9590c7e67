// Short look-outs before a sleep, shared by the job dispatcher and the help
// board.
//
// The answer to a job handed out, or the last chunks of a posted loop that
// helpers still run, usually come within microseconds - far sooner than a
// sleeping thread is woken.  So the run thread and a poster look for a
// short while before they sleep or yield.  An idle slave looks out longer
// for the next posted loop, offering its processor to waiting threads as it
// does (help_board.cpp), then sleeps until a job or a posted loop wakes it.
#pragma once

#include <chrono>
#include <thread>

namespace spinwait {

constexpr auto spinfor = std::chrono::microseconds(50);

inline void cpurelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Calls ready() until it answers true (true) or `spin` has passed (false).
template <typename F>
bool spinuntil(F&& ready, std::chrono::microseconds spin = spinfor) {
    const auto end = std::chrono::steady_clock::now() + spin;
    do {
        for (int i = 0; i < 32; ++i) {
            if (ready()) return true;
            cpurelax();
        }
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

}  // namespace spinwait
