/*
 * Supplies the engine's host services as they stand with no host attached, and lets a host replace
 * them one at a time. The table `hostcb`, the registration exports and the reset are all expanded
 * from the list `KV_HOST_SERVICES`, which also says for each entry whether its default does
 * nothing or is one of the `default_` functions here. Two of those defaults pass the call on to a
 * routine another layer installs later, and answer 0 until then. The palette and the multiple-file
 * prompt complete the host's side of the engine.
 */
#include "engine/core/host_callbacks.h"

#include <cstring>

#include <cstdio>

#include <algorithm>

#include "engine/core/input_file.h"
#include "engine/core/messages.h"
#include "engine/core/replacing_file.h"

namespace kv {
namespace {

// The plain default: do nothing, answer zero (or null).
template <typename F>
struct nothing;
template <typename R, typename... A>
struct nothing<R (*)(A...)> {
    // Has exactly the slot's signature, so its address fits the slot without a cast.
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Setters store with release and the defaults load with acquire, once, into a local: the null test
// and the call then use the same pointer even if another thread installs one meanwhile.
std::atomic<stringwidth_measure_fn> stringwidthmeasure{nullptr};
std::atomic<grsynchronize_work_fn> grsynchronizework{nullptr};

// Without a host every question is answered "yes".
uint8_t default_yn(const char*, const char*) { return 1; }

// Without a host's file service the engine reads and writes the file
// itself (the parameter file in the user's settings folder): a host that
// has none is not told that a folder it may write cannot be written.
int32_t default_readlocalfile(const char* path, char* buffer, int32_t capacity) {
    if (!path || !buffer || capacity <= 0) return 0;
    FILE* f = openinputfile(path);
    if (!f) return 0;
    // Reads at most `capacity` bytes and adds no closing zero; the count returned is the only mark
    // of the end. A longer file is cut, and an empty one answers 0 like one that cannot be opened.
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(capacity), f);
    std::fclose(f);
    return static_cast<int32_t>(n);
}

int32_t default_writelocalfile(const char* path, const char* buffer, int32_t length) {
    // A null buffer is accepted with length 0 only, which writes an empty file.
    if (!path || !*path || length < 0 || (!buffer && length > 0)) return 0;
    return replacefilecontent(path, buffer ? buffer : "", static_cast<size_t>(length)) ? length : 0;
}

void default_getmousepos(int32_t, int32_t* x, int32_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
}

int32_t default_getstringwidth(int32_t, const char* text) {
    if (!text) return 0;
    auto measure = stringwidthmeasure.load(std::memory_order_acquire);
    return measure ? measure(text) : 0;
}

intptr_t default_grsynchronize(intptr_t object, intptr_t a, intptr_t b) {
    auto work = grsynchronizework.load(std::memory_order_acquire);
    return work ? work(object, a, b) : 0;
}

int32_t default_paramedit(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                          intptr_t, intptr_t, intptr_t) {
    txtprintf(0x017F007F, "Default parameters applied.\n");
    return 1;
}

}  // namespace

void setstringwidthmeasure(stringwidth_measure_fn f) {
    stringwidthmeasure.store(f, std::memory_order_release);
}

void setgrsynchronizework(grsynchronize_work_fn f) {
    grsynchronizework.store(f, std::memory_order_release);
}

// Each entry is reset by its own atomic store, so a call made meanwhile can find some entries
// reset and others not yet.
void resethostcallbacks() {
#define KV_RESET_SLOT(slot, reg, ret, params, def) hostcb.slot.reset();
    KV_HOST_SERVICES(KV_RESET_SLOT)
#undef KV_RESET_SLOT
}

}  // namespace kv

#define KV_DEFAULT_NOTHING(slot) &kv::nothing<kv_##slot##_fn>::call
#define KV_DEFAULT_SPECIAL(slot) &kv::default_##slot
// The list's `def` word is pasted onto `KV_DEFAULT_` to choose the default: NOTHING takes the
// do-nothing template for the slot's type, SPECIAL the function named `default_` plus the slot.
#define KV_SLOT_INIT(slot, reg, ret, params, def) kv::cbslot<kv_##slot##_fn>{KV_DEFAULT_##def(slot)},

// Members and initialisers come from the same list, so their order always agrees. Each slot is
// built in place, as its atomic cannot be copied.
kv::hostcallbacktable hostcb{KV_HOST_SERVICES(KV_SLOT_INIT)};

#undef KV_SLOT_INIT

// Blue is the high byte: entry 1, 0x7F0000, is dark blue and entry 9, 0xFF0000, bright blue.
kvpalettecolour grpalette[16] = {
    kvpalettecolour(0x000000), kvpalettecolour(0x7F0000), kvpalettecolour(0x007F00), kvpalettecolour(0x7F7F00),
    kvpalettecolour(0x00007F), kvpalettecolour(0x7F007F), kvpalettecolour(0x007F7F), kvpalettecolour(0xB0B0B0),
    kvpalettecolour(0x555555), kvpalettecolour(0xFF0000), kvpalettecolour(0x00FF00), kvpalettecolour(0xFFFF00),
    kvpalettecolour(0x0000FF), kvpalettecolour(0xFF00FF), kvpalettecolour(0x00FFFF), kvpalettecolour(0xFFFFFF)};

extern "C" {

// Registering null puts the default back, because the slot's `store` replaces null. The export
// returns its argument, not the function that was registered before.
#define KV_DEFINE_REGISTRATION(slot, reg, ret, params, def) \
    KV_API kv_##slot##_fn reg(kv_##slot##_fn f) {            \
        hostcb.slot.store(f);                                \
        return f;                                            \
    }
KV_HOST_SERVICES(KV_DEFINE_REGISTRATION)
#undef KV_DEFINE_REGISTRATION

KV_API kv_anyfunc setpencolorfunc(kv_anyfunc f) { return f; }
// Nothing is stored: the pointer only goes back to the caller.
KV_API kv_anyfunc setbrushfunc(kv_anyfunc f) { return f; }

}  // extern "C"

bool askfilestoread(int32_t maxfiles, const char* title, const char* start, std::vector<std::string>& files) {
    files.clear();
    // A request for 0 or fewer files still asks for one: `maxfiles` 0 gives `most` 1 and a buffer
    // of three records.
    const int32_t most = std::clamp<int32_t>(maxfiles, 1, KV_MULTIFILE_MAX);
    std::vector<char> records(size_t(most + 2) * KV_FILE_RECORD, '\0');
    // The start path goes into record 0, where the first chosen path is read back; a longer one is
    // cut to leave room for its zero.
    std::snprintf(records.data(), KV_FILE_RECORD, "%s", start ? start : "");
    if (!hostcb.fname2readmul(records.data(), most, title)) return false;
    for (int32_t i = 0; i < most; ++i) {
        const char* record = records.data() + size_t(i) * KV_FILE_RECORD;
        const size_t length = strnlen(record, KV_FILE_RECORD);
        // An empty record ends the list. The buffer starts zeroed, so records the host leaves
        // alone stop the loop here.
        if (length == 0) break;
        // A record without its zero was not filled by the rules: nothing is cut.
        if (length == KV_FILE_RECORD) break;
        files.emplace_back(record, length);
    }
    return !files.empty();
}
