// The tiles of the many-profile distance kernels and the laid-out profile
// table they read (profile_distance_lines.cpp, profile_layout.cpp): sixteen
// genes side by side, experiment-major, in the compiler's vector types.
// Private to those two files.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace profiletiling {

// Genes per tile: the lanes of one experiment's step.  A tile of the
// largest profiles (511 experiments) is 64 KB, reused for every centre.
constexpr uint32_t kv_tile = 16;
constexpr uint32_t kv_tilemeasures = 512;
// Genes per chunk of the lines shared with slave threads: whole tile pairs.
constexpr uint32_t kv_linechunk = 16 * kv_tile;

// The lanes as the compiler's vector types: each operation on them is the
// same operation on every lane, split into whatever vector registers the
// processor has.
typedef float lanes __attribute__((vector_size(kv_tile * sizeof(float))));
typedef int32_t lanemask __attribute__((vector_size(kv_tile * sizeof(int32_t))));
// A lane mask as laid out in memory: bit l set where lane l is present, so
// that the masked kernels stream 66 bytes a tile step instead of 128 (a
// lane mask a step); the kernels widen it in registers.
typedef uint16_t lanebits;
static_assert(kv_tile == 16, "one bit a lane in a lanebits");
// The lanes of a vector as a plain array, for the loads and stores that
// take an address (not every compiler gives the address of one element).
inline float* lanesof(lanes& v) { return reinterpret_cast<float*>(&v); }
inline const float* lanesof(const lanes& v) { return reinterpret_cast<const float*>(&v); }
inline int32_t* lanesof(lanemask& v) { return reinterpret_cast<int32_t*>(&v); }
inline const int32_t* lanesof(const lanemask& v) { return reinterpret_cast<const int32_t*>(&v); }

// A tile of profiles, experiment-major: values[j] holds experiment j of the
// tile's genes, 0 where missing (so that no step overflows), and present[j]
// has the bits of the lanes where it is present (not laid out when the
// whole dataset is complete: nothing reads it then).  Lanes past the last
// gene are missing throughout.
struct profiletile {
    lanes values[kv_tilemeasures];
    lanebits present[kv_tilemeasures];
    bool complete = false;  // every value of every lane present
};

// A thread's own tile, made at its first use: at 34 KB a tile is too large
// for the thread-local block of a library opened at run time.  Callers take
// the reference once per call, outside their loops.
profiletile& threadtile();

// Lays out genes i0 .. i0 + count - 1 of `profiles` into t (missing rows
// and lanes past the last gene as `filltileplain` tells).
void filltile(profiletile& t, const float* const* profiles, uint32_t i0, uint32_t count, uint32_t m);

// The prepared profile table laid out once in tiles: tile t's experiment j
// is values[t * m + j] (and present[...], not made for complete data),
// exactly as `filltile` lays it out at each call otherwise.  The distance
// lines of a run then read it as it is, whatever the number of centres.
// (Vectors of the lanes' own alignment: a vector type as a container's
// element loses it.)
struct freeing {
    void operator()(void* p) const { std::free(p); }
};
// The kernels' wide clone loads half a tile step (32 bytes) as one aligned
// vector; the default clone's notion of the types' alignment is smaller, so
// the steps are aligned to a whole value step (64 bytes) explicitly, and so
// are the mask steps (2 bytes, 32 to a cache line).
template <typename T>
std::unique_ptr<T[], freeing> alignedsteps(size_t count) {
    static_assert(64 % sizeof(T) == 0);
    // aligned_alloc takes whole multiples of the alignment.
    const size_t bytes = (std::max<size_t>(count, 1) * sizeof(T) + 63) / 64 * 64;
    return std::unique_ptr<T[], freeing>(static_cast<T*>(std::aligned_alloc(64, bytes)));
}
struct laidouttable {
    const float* const* table = nullptr;
    uint32_t n = 0, m = 0;
    uint8_t complete = 0;  // `completedata` when it was made
    std::unique_ptr<lanes[], freeing> values;
    std::unique_ptr<lanebits[], freeing> present;  // null for complete data
    std::vector<uint8_t> tilecomplete;
    const lanes* valuesat(uint32_t tile) const { return values.get() + size_t(tile) * m; }
    const lanebits* presentat(uint32_t tile) const { return present ? present.get() + size_t(tile) * m : nullptr; }
};

// The layout of the registered table when `profiles` is that table and a
// layout of it can be made (`layoutprofiles`); else null.
const laidouttable* layoutfor(const float* const* profiles, uint32_t n, uint32_t m);

// Whether the wide (AVX-512) kernels run (`profilewidekernels`).
extern std::atomic<bool> widekernels;
inline bool widekernelsrun() { return widekernels.load(std::memory_order_relaxed); }

}  // namespace profiletiling
