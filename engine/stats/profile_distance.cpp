#include "engine/stats/profile_distance.h"

#include <atomic>
#include <cmath>

#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"

uint8_t completedata = 0;

namespace {

std::atomic<uint32_t> distancecount{0};
thread_local uint32_t pendingcount = 0;
constexpr uint32_t kv_countbatch = 256;

// 1/pi in extended precision: the arc cosine is scaled by a multiplication.
constexpr long double kv_invpi = 0.318309886183790671537767526745028724L;

// acos(r) / pi for r strictly inside (-1, 1).
inline float arccosdistance(float r) {
    return static_cast<float>(static_cast<long double>(std::acos(static_cast<double>(r))) * kv_invpi);
}

float euclidean(const float* p, const float* q, uint32_t m) {
    float s = 0.0f;
    if (completedata) {
        for (uint32_t j = 0; j < m; ++j) {
            const float d = p[j] - q[j];
            s += d * d;
        }
        return static_cast<float>(std::sqrt(static_cast<double>(s)));
    }
    bool shared = false;
    for (uint32_t j = 0; j < m; ++j) {
        if (ismissing(p[j]) || ismissing(q[j])) continue;
        const float d = p[j] - q[j];
        s += d * d;
        shared = true;
    }
    if (!shared) return kv_missing;
    return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

float correlation(const float* p, const float* q, uint32_t m) {
    float r = 0.0f;
    if (completedata) {
        for (uint32_t j = 0; j < m; ++j) r += p[j] * q[j];
        if (arccosactive()) {
            if (r >= 1.0f) return 0.0f;
            if (r <= -1.0f) return 1.0f;
            return arccosdistance(r);
        }
        const float d = (1.0f - r) * 0.5f;
        return d < 0.0f ? 0.0f : d;
    }

    // Both profiles have length one over all their present values; f and e
    // are the parts of the two norms that lie outside the shared
    // experiments, by which r is rescaled to the shared ones.
    float f = 0.0f, e = 0.0f;
    bool shared = false;
    for (uint32_t j = 0; j < m; ++j) {
        const bool hp = ispresent(p[j]);
        const bool hq = ispresent(q[j]);
        if (hp && hq) {
            r += p[j] * q[j];
            shared = true;
        } else if (hp) {
            f += p[j] * p[j];
        } else if (hq) {
            e += q[j] * q[j];
        }
    }
    if (!shared) return 1.0f;
    if (1.0f - f < 1e-7f || 1.0f - e < 1e-7f) return 1.0f;
    if (f != 0.0f && e != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - f) * static_cast<double>(1.0f - e)));
    else if (f != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - f)));
    else if (e != 0.0f)
        r = static_cast<float>(r / std::sqrt(static_cast<double>(1.0f - e)));

    float d;
    if (arccosactive()) {
        if (r >= 1.0f)
            d = 0.0f;
        else if (r > -1.0f)
            d = arccosdistance(r);
        else
            d = 1.0f;
    } else {
        d = (1.0f - r) * 0.5f;
    }
    return d < 0.0f ? 0.0f : d;
}

}  // namespace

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
