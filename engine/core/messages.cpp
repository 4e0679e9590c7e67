/*
 * Reports to the user through the host callback table: message boxes, questions, console and
 * work-log lines, menus, the folder dialog and the state of keys and mouse. The variadic entry
 * points hand their arguments to helpers that format into a thread-local buffer and then call the
 * host. Console and work-log writes each pass through a semaphore with a time limit, while boxes,
 * questions and menus raise a shared count of open dialogs for as long as the host call lasts. The
 * input state and the device hook are atomics that the host or the drawing layer stores and any
 * thread reads.
 */
#include "engine/core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "platform/thread/thread.h"

std::atomic<uint8_t> monitorenabled{0};
std::atomic<int32_t> dialogrunningflag{0};

namespace {

// Console and work-log output are each serialised; a caller blocked longer
// than this loses its text rather than stall the computation.
constexpr int32_t outputwaitms = 2000;
// One count out of one makes each semaphore a mutex whose wait can time out. The two are separate,
// so a slow console write does not hold up the work log.
plat::thread::semaphore consolesemaphore(1, 1);
plat::thread::semaphore worklogsemaphore(1, 1);

// Holds one count of a semaphore for the scope, when it got one in time.
class semaphorehold {
public:
    // Waits up to `outputwaitms` for the count. The caller must test the object afterwards,
    // because a timed-out wait leaves `held_` false and the destructor then gives nothing back.
    explicit semaphorehold(plat::thread::semaphore& s) : s_(s), held_(s.acquire(outputwaitms)) {}
    ~semaphorehold() {
        if (held_) s_.release();
    }
    explicit operator bool() const { return held_; }

private:
    plat::thread::semaphore& s_;
    bool held_;
};

std::atomic<uint32_t> inputmodifiers{0};
std::atomic<uint32_t> inputbuttons{0};
std::atomic<reselectdevice_fn> reselectdevice{nullptr};

// Formats into the thread's buffer `buf` of `size` bytes, after removing the
// emphasis bytes from the engine's own format text.
const char* formatmessage(char* buf, size_t size, const char* fmt, va_list ap) {
    // Declared outside the branch because `fmt` may point into it until vsnprintf has run.
    std::string cleaned;
    if (fmt && std::strchr(fmt, kv_emphasis)) {
        cleaned.reserve(std::strlen(fmt));
        for (const char* p = fmt; *p; ++p)
            if (*p != kv_emphasis) cleaned.push_back(*p);
        fmt = cleaned.c_str();
    }
    if (!fmt) fmt = "";
    // The emphasis bytes are gone from the format by now, so a 0xE6 inside an inserted value
    // stays. Text that does not fit is cut, with the terminating null kept.
    std::vsnprintf(buf, size, fmt, ap);
    return buf;
}

// Counts one open dialog for its scope. A count rather than a flag keeps `dialogrunning` at 1
// until the last of several threads has closed its dialog.
struct dialogmark {
    dialogmark() { dialogrunningflag.fetch_add(1); }
    ~dialogmark() { dialogrunningflag.fetch_sub(1); }
};

std::atomic<uint32_t> shown{0};

void vshow(const char* helppage, const char* fmt, va_list ap) {
    thread_local char buf[kv_msgmax + 1];
    formatmessage(buf, sizeof buf, fmt, ap);
    dialogmark mark;
    // Relaxed order is enough, since the number stands alone and no other data is published
    // through it.
    shown.fetch_add(1, std::memory_order_relaxed);
    hostcb.msg(buf, helppage);
}

// Any nonzero answer of the host counts as yes. Questions do not raise `shown`, so `messagesshown`
// ignores them.
bool vask(const char* helppage, const char* fmt, va_list ap) {
    thread_local char buf[kv_msgmax + 1];
    formatmessage(buf, sizeof buf, fmt, ap);
    dialogmark mark;
    return hostcb.yn(buf, helppage) != 0;
}

// Returns a malloc'ed copy that `menufree` can free, or null both for a null text and when memory
// runs out.
char* duptext(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

uint32_t messagesshown() { return shown.load(std::memory_order_relaxed); }

void showmsg(int32_t, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vshow(nullptr, fmt, ap);
    va_end(ap);
}

void showmsghelp(const char* helppage, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vshow(helppage, fmt, ap);
    va_end(ap);
}

bool askyesno(int32_t, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool answer = vask(nullptr, fmt, ap);
    va_end(ap);
    return answer;
}

bool askyesnohelp(const char* helppage, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    bool answer = vask(helppage, fmt, ap);
    va_end(ap);
    return answer;
}

// The text is dropped during a fast abort or when the console stays busy for 2 seconds. The hold
// lasts past the host call, so lines of different threads do not mix.
void txtprintf(uint32_t colour, const char* fmt, ...) {
    if (fastabortflag.load()) return;
    semaphorehold hold(consolesemaphore);
    if (!hold) return;
    thread_local char buf[kv_consolemax + 1];
    const char* format = fmt ? fmt : "";
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    hostcb.txtwrite(colour, buf);
}

void workprintf(const char* fmt, ...) {
    if (!monitorenabled.load()) return;
    semaphorehold hold(worklogsemaphore);
    if (!hold) return;
    thread_local char buf[kv_workmax + 1];
    const char* format = fmt ? fmt : "";
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    hostcb.workwrite(buf);
}

menutype menucreatesized(const char* title, const char* message, int32_t n) {
    // At least 32 options are provided for: n = 5 gives 32 + 3 = 35 pointers, n = 40 gives 43. The
    // zeroed block means that the list ends right after the last text set.
    int32_t options = n > kv_menumaxoptions ? n : kv_menumaxoptions;
    // title, message, the options and the terminating null
    auto list = static_cast<menutype>(std::calloc(static_cast<size_t>(options) + 3, sizeof(char*)));
    if (!list) return nullptr;
    list[0] = duptext(title);
    list[1] = duptext(message);
    return list;
}

menutype menucreate(const char* title, const char* message) {
    return menucreatesized(title, message, kv_menumaxoptions);
}

// Option i lives at list[i + 2], behind title and message. The old text is freed first, and a null
// `text` ends the list at this option. The caller keeps i within the size the list was created
// with.
bool menusetoption(menutype list, int32_t i, const char* text) {
    if (!list || i < 0) return false;
    std::free(list[i + 2]);
    list[i + 2] = duptext(text);
    return true;
}

bool menusetoptions(menutype list, ...) {
    if (!list) return false;
    va_list ap;
    va_start(ap, list);
    int32_t i = 0;
    for (const char* text = va_arg(ap, const char*); text && i < kv_menumaxoptions;
         text = va_arg(ap, const char*))
        menusetoption(list, i++, text);
    va_end(ap);
    // Three texts fill options 0 to 2 and the null goes to option 3. With 32 texts it lands in
    // list[34], the last pointer of the smallest list.
    menusetoption(list, i, nullptr);
    return true;
}

void menufree(menutype list) {
    if (!list) return;
    for (char** p = list; *p; ++p) std::free(*p);
    std::free(list);
}

int32_t menuchoose(menutype list) {
    dialogmark mark;
    return hostcb.menu(list);
}

bool menurepeats() { return !hostcb.menu.isdefault(); }

void setreselectdevicehook(reselectdevice_fn f) { reselectdevice.store(f); }

int32_t choosefolder(char* path, size_t capacity, const char* title) {
    if (!path || capacity == 0) return 1;
    std::string chosen(4096, '\0');
    int32_t ok = hostcb.choosefolder(chosen.data(), static_cast<int32_t>(chosen.size()), title);
    // Cuts the 4096-byte buffer back to the text before the first null, so that size() is the path
    // length.
    chosen.resize(std::strlen(chosen.c_str()));

    // The host's dialog may have drawn elsewhere: select device 0 and then the
    // current device again.
    uint8_t device = hostcb.getgrdevice();
    if (auto hook = reselectdevice.load()) {
        hook(0);
        hook(device);
    } else {
        hostcb.selectgrdevice(0);
        hostcb.selectgrdevice(device);
    }

    // A path that does not fit with its terminating null is treated like a cancelled dialog
    // instead of being cut: 260 characters need a capacity of 261.
    if (!ok || chosen.empty() || chosen.size() >= capacity) {
        path[0] = '\0';
        return 1;
    }
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 0;
}

uint32_t getmodifierkeys() { return inputmodifiers.load() & (KV_MOD_SHIFT | KV_MOD_CTRL | KV_MOD_ALT); }

bool isleftbuttondown() { return (inputbuttons.load() & KV_BUTTON_LEFT) != 0; }

extern "C" {

KV_API void setmonitoravailable(uint8_t flag) { monitorenabled.store(flag); }

KV_API uint8_t dialogrunning(void) { return dialogrunningflag.load() > 0 ? 1 : 0; }

KV_API void setinputstate(uint32_t modifiers, uint32_t buttons) {
    inputmodifiers.store(modifiers);
    inputbuttons.store(buttons);
}

}  // extern "C"
