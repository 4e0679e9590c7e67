// The host callback table: the engine's only road to its host.
//
// Every entry starts at the engine's default, so the engine runs before (or
// without) a host; the host's registration exports replace entries one by
// one.  Engine code calls an entry like a function, e.g.
// `hostcb.txtwrite(0xFF, "text")`, and never checks it for null.
//
// Entries are atomics: a host may register while engine threads call, and a
// call sees either the old or the new function, never a torn pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>
#include <string>

#include "engine/korvexa.h"

namespace kv {

template <typename F>
class cbslot;

template <typename R, typename... A>
class cbslot<R (*)(A...)> {
public:
    using fn = R (*)(A...);
    explicit constexpr cbslot(fn d) : fn_(d), default_(d) {}
    R operator()(A... a) const { return fn_.load(std::memory_order_acquire)(a...); }
    void store(fn f) { fn_.store(f ? f : default_, std::memory_order_release); }
    fn get() const { return fn_.load(std::memory_order_acquire); }
    bool isdefault() const { return get() == default_; }
    // Tests put a slot back to its default; the engine itself never does.
    void reset() { store(default_); }

private:
    std::atomic<fn> fn_;
    fn default_;
};

struct hostcallbacktable {
#define KV_SLOT_MEMBER(slot, reg, ret, params, def) cbslot<kv_##slot##_fn> slot;
    KV_HOST_SERVICES(KV_SLOT_MEMBER)
#undef KV_SLOT_MEMBER
};

// Puts every entry back to its default (tests only).
void resethostcallbacks();

// The drawing layer installs the measuring routine of the default
// `getstringwidth` service: the width of a text on the current device
// context.  Until it does, widths are 0.
using stringwidth_measure_fn = int32_t (*)(const char* text);
void setstringwidthmeasure(stringwidth_measure_fn f);

// The individual layer installs the graph work run by the default
// `grsynchronize` service (the same as the export `grsynchronizecall`).
using grsynchronize_work_fn = intptr_t (*)(intptr_t object, intptr_t a, intptr_t b);
void setgrsynchronizework(grsynchronize_work_fn f);

}  // namespace kv

extern kv::hostcallbacktable hostcb;

// The host's multiple-file prompt for at most `maxfiles` files to read,
// titled `title`, starting at `start`: false when cancelled, else the chosen
// paths in order.  Owns the prompt's record buffer, so every caller hands
// the host the room the interface promises.
bool askfilestoread(int32_t maxfiles, const char* title, const char* start, std::vector<std::string>& files);

// One colour of the engine palette.  The loading thread writes the palette
// (data preparation, the user's preferences) while the GUI thread may be
// painting from it, so each entry is an atomic word: a painter reads either
// the old or the new colour of an entry, never a torn one, and the paint that
// follows a load shows the whole new palette.  Reads and writes look like
// those of a plain `uint32_t`.
class kvpalettecolour {
public:
    explicit constexpr kvpalettecolour(uint32_t c) : c_(c) {}
    kvpalettecolour(const kvpalettecolour& o) : c_(uint32_t(o)) {}
    operator uint32_t() const { return c_.load(std::memory_order_relaxed); }
    kvpalettecolour& operator=(uint32_t c) {
        c_.store(c, std::memory_order_relaxed);
        return *this;
    }
    kvpalettecolour& operator=(const kvpalettecolour& o) { return *this = uint32_t(o); }

private:
    std::atomic<uint32_t> c_;
};

// The engine's 16-colour palette (COLORREF 0x00BBGGRR), indexed by colour
// number 0..15.  The engine's own table: data preparation writes the cluster
// colours into it before any view is drawn; the host only reads it.
extern kvpalettecolour grpalette[16];
