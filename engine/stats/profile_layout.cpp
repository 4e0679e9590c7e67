// The prepared profile table laid out once in tiles, for the distance
// kernels (profile_distance_lines.cpp) to read as it is.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/profile_distance.h"
#include "engine/stats/profile_tiles.h"

using namespace profiletiling;

namespace {

// The registered table (`layoutprofiles`) and its layout, made at the first
// request.  Layouts are freed only at the next registration (no run is
// active then): a thread may still hold one made for a shorter request.
std::mutex layoutlock;
const float* const* registeredtable = nullptr;
uint32_t registeredcount = 0;
// The table a layout may be made for (null: none, or it was declined); read
// without the lock, so that lines over any other table never wait for it.
std::atomic<const float* const*> layouttable{nullptr};
// Registrations so far: a table freed and made again at the same address
// is a new table to those who keep results computed from it.
std::atomic<uint64_t> registrations{0};
// Largest layout made: above it (or when the memory is refused) the lines
// lay out their tiles as they go, as without a layout.
constexpr size_t kv_layoutbytes = size_t(1) << 29;
std::atomic<const laidouttable*> currentlayout{nullptr};
std::vector<std::unique_ptr<laidouttable>> layouts;

}  // namespace

namespace profiletiling {

const laidouttable* layoutfor(const float* const* profiles, uint32_t n, uint32_t m) {
    if (n < kv_tile || !profiles || layouttable.load(std::memory_order_acquire) != profiles) return nullptr;
    const laidouttable* l = currentlayout.load(std::memory_order_acquire);
    if (l && l->table == profiles && n <= l->n && l->m == m && l->complete == completedata) return l;
    std::lock_guard<std::mutex> hold(layoutlock);
    if (!registeredtable || profiles != registeredtable || n > registeredcount) return nullptr;
    l = currentlayout.load(std::memory_order_acquire);
    if (l && l->table == profiles && n <= l->n && l->m == m && l->complete == completedata) return l;
    auto made = std::make_unique<laidouttable>();
    made->table = profiles;
    made->n = registeredcount;
    made->m = m;
    made->complete = completedata;
    const uint32_t tiles = (registeredcount + kv_tile - 1) / kv_tile;
    const size_t bytes = size_t(tiles) * m * (sizeof(lanes) + (completedata ? 0 : sizeof(lanebits)));
    if (bytes <= kv_layoutbytes) {
        made->values = alignedsteps<lanes>(size_t(tiles) * m);
        if (!completedata) made->present = alignedsteps<lanebits>(size_t(tiles) * m);
    }
    if (!made->values || (!completedata && !made->present)) {
        layouttable.store(nullptr, std::memory_order_release);
        return nullptr;
    }
    made->tilecomplete.resize(tiles);
    profiletile& tile = threadtile();
    for (uint32_t t = 0; t < tiles; ++t) {
        const uint32_t i0 = t * kv_tile;
        filltile(tile, profiles, i0, std::min(kv_tile, registeredcount - i0), m);
        for (uint32_t j = 0; j < m; ++j) {
            made->values[size_t(t) * m + j] = tile.values[j];
            if (!completedata) made->present[size_t(t) * m + j] = tile.present[j];
        }
        made->tilecomplete[t] = tile.complete ? 1 : 0;
    }
    l = made.get();
    layouts.push_back(std::move(made));
    currentlayout.store(l, std::memory_order_release);
    return l;
}

}  // namespace profiletiling

void layoutprofiles(const float* const* table, uint32_t n) {
    std::lock_guard<std::mutex> hold(layoutlock);
    currentlayout.store(nullptr, std::memory_order_release);
    layouts.clear();
    registeredtable = table;
    registeredcount = table ? n : 0;
    registrations.fetch_add(1, std::memory_order_release);
    layouttable.store(table, std::memory_order_release);
}

bool profiletilelayout(profiletiles& out, const float* const* table, uint32_t n) {
    static_assert(sizeof(lanes) == kv_tile * sizeof(float) && std::is_same_v<lanebits, uint16_t>);
    const laidouttable* l = layoutfor(table, n, curmatrix.nbrmeasures);
    if (!l) return false;
    out.values = reinterpret_cast<const float*>(l->values.get());
    out.present = l->present.get();
    out.rows = l->n;
    out.m = l->m;
    return true;
}

uint64_t profileregistrations() { return registrations.load(std::memory_order_acquire); }
