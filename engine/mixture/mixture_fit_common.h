// What the mixture's fitting files share: the log of no density and the
// test of the run's abort flags, which every fitting loop makes between its
// passes.
//
// Threads: the flags are atomics, read from any thread.
#pragma once

#include <limits>

#include "engine/core/engine_flags.h"

namespace mixturefit {

inline constexpr double neginf = -std::numeric_limits<double>::infinity();

// An abort of the run is asked for (either flag).
inline bool aborting() { return abortflag.load() || fastabortflag.load(); }

}  // namespace mixturefit
