// Profile distances: the single pair and the count of distances computed.
// The kernels over many profiles are in profile_distance_lines.cpp, the
// laid-out profile table in profile_layout.cpp.
#include "engine/stats/profile_distance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/data/gene_matrix.h"
#include "engine/stats/profile_distance_formulas.h"
#include "engine/data/run_settings.h"

uint8_t completedata = 0;

using namespace distanceformula;

namespace {

std::atomic<uint32_t> distancecount{0};
// Counted on every distance, in batches per thread.  The library may be
// opened at run time (dlopen), so its thread-local data uses the dynamic
// model: the loops below fetch the counter's address once per call.
thread_local uint32_t pendingcount = 0;
constexpr uint32_t kv_countbatch = 256;

}  // namespace

void countdistances(uint32_t n) {
    pendingcount += n;
    if (pendingcount >= kv_countbatch) {
        distancecount.fetch_add(pendingcount, std::memory_order_relaxed);
        pendingcount = 0;
    }
}

uint32_t distancecalls() {
    distancecount.fetch_add(pendingcount, std::memory_order_relaxed);
    pendingcount = 0;
    return distancecount.load(std::memory_order_relaxed);
}

void resetdistancecount() {
    pendingcount = 0;
    distancecount.store(0, std::memory_order_relaxed);
}

void profiledistance(float* out, const float* p, const float* q) {
    if (++pendingcount >= kv_countbatch) {
        distancecount.fetch_add(pendingcount, std::memory_order_relaxed);
        pendingcount = 0;
    }
    const uint32_t m = curmatrix.nbrmeasures;
    *out = curmatrix.unitnormactive ? correlation(p, q, m) : euclidean(p, q, m);
}
