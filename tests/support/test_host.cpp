/*
 * Plays the host side of the engine for tests: free callback functions forward engine requests to
 * the single live test_host through a file-level pointer. The constructor resets shared engine
 * state, registers the callbacks and selects window 0; from then on drawing goes to in-memory
 * device contexts, and requests are recorded or answered from a queue. Mouse input runs on a
 * simulated clock: the engine's poll sleep advances it, and each advance picks the script step in
 * force and sends its button state to the engine. The destructor unregisters the callbacks before
 * it clears the pointer they use.
 */
#include "tests/support/test_host.h"

#include <algorithm>
#include <cstring>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/korvexa.h"

namespace zm_test {
namespace {

test_host* host = nullptr;

bool valid(int32_t window) { return window >= 0 && window < test_host::window_count; }

// Pixels of the host's bitmap in its own format (a real 16-bit bitmap keeps
// 6 bits of green), from and to the 32-bit device context.
uint16_t to16(uint32_t rgb, uint8_t depth) { return plat::gdi::pixel_to_16(rgb, depth); }

uint32_t from16(uint16_t p, uint8_t depth) { return plat::gdi::pixel_from_16(p, depth); }

void cb_selectgrdevice(int32_t window) { host->on_selectgrdevice(window); }
// The index fits in a byte because on_selectgrdevice accepts only 0 to 24.
uint8_t cb_getgrdevice() { return static_cast<uint8_t>(host->current_window()); }

void cb_setgrclipping(int32_t l, int32_t t, int32_t r, int32_t b) {
    auto& dc = host->dc(host->current_window());
    // Four zeros mean no clipping, not an empty clip rectangle.
    if (l == 0 && t == 0 && r == 0 && b == 0) {
        dc.clear_clip();
    } else {
        dc.set_clip(plat::gdi::rect{l, t, r, b});
    }
}

int32_t cb_getgrclipping(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    plat::gdi::rect c;
    const bool set = host->dc(host->current_window()).get_clip(&c);
    if (l) *l = c.left;
    if (t) *t = c.top;
    if (r) *r = c.right;
    if (b) *b = c.bottom;
    return set ? 1 : 0;
}

void cb_getgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** p) { host->on_getgrrect(l, t, r, b, p); }
void cb_putgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** p) { host->on_putgrrect(l, t, r, b, p); }

void cb_getmousepos(int32_t, int32_t* x, int32_t* y) { host->mouse_position(x, y); }
void cb_repaint() { host->repaints.push_back(host->current_window()); }
void cb_repaintdialog(int32_t window) { host->dialog_repaints.push_back(window); }

void cb_fontstyle(uint32_t style) {
    host->font_styles.push_back(style);
    host->dc(host->current_window()).set_font_style(style);
}

void cb_getwinhw(int32_t window, int32_t* w, int32_t* h) {
    // An unknown window leaves the caller's width and height as they were.
    if (!valid(window)) return;
    if (w) *w = host->dc(window).width();
    if (h) *h = host->dc(window).height();
}

void cb_winsize(int32_t window, int32_t w, int32_t h) {
    if (valid(window) && w > 0 && h > 0) host->dc(window).resize(w, h);
}

void cb_txt2clipboard(const char* text) {
    if (text) host->clipboard = text;
}

int32_t cb_clipboard2txt(char* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return 0;
    // One byte is kept for the terminator: with capacity 4, "hello" is cut to "hel" and 3 is
    // returned.
    const size_t n = std::min(host->clipboard.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, host->clipboard.data(), n);
    buffer[n] = '\0';
    return static_cast<int32_t>(n);
}

uint8_t cb_yn(const char* text, const char*) {
    host->prompts.push_back(text ? text : "");
    const std::string a = host->take_answer();
    return (a == "y" || a == "yes" || a == "1") ? 1 : 0;
}

void cb_msg(const char* text, const char*) { host->messages.push_back(text ? text : ""); }
void cb_txtwrite(uint32_t, const char* text) { host->console.push_back(text ? text : ""); }

int32_t cb_menu(kv_menulist list) {
    host->prompts.push_back(list && list[0] ? list[0] : "");
    const std::string a = host->take_answer();
    // An empty answer must be caught here, since strtol would turn it into 0 rather than the
    // aborted value -1.
    if (a.empty()) return -1;
    return static_cast<int32_t>(std::strtol(a.c_str(), nullptr, 10));
}

int32_t cb_gettext(const char* prompt, char* value) {
    host->prompts.push_back(prompt ? prompt : "");
    const std::string a = host->take_answer();
    // The answer has already been taken from the queue at this point, so a null value still uses
    // one up.
    if (!value || a.empty()) return 0;
    // At most 255 characters plus the terminator are written, so the caller's buffer must have
    // room for 256 bytes.
    const size_t n = std::min<size_t>(a.size(), 255);
    std::memcpy(value, a.data(), n);
    value[n] = '\0';
    return 1;
}

void cb_pollsleep(int32_t ms) {
    if (host) host->advance(ms);
}

}  // namespace

test_host* test_host::active() { return host; }

test_host::test_host(int32_t width, int32_t height) {
    // Set before any callback is registered, because the callbacks reach the host only through
    // this pointer.
    host = this;
    for (auto& d : dcs_) d = std::make_unique<plat::gdi::device_context>(width, height);
    kv::resethostcallbacks();

    // A fresh drawing state for every test.
    grfreepixbuf();
    grenv = grenvtype{};
    // Matches the initial depth_ of 0, so engine and host agree on 32-bit pixels from the start.
    setgrdepth16(0);
    // And no remembered table click: the tables share one double-click
    // memory for the whole program, so a press of the test before, at the
    // same point less than a second ago, would make this test's first
    // press a double click.
    KvTable::lastclicktick = 0;
    KvTable::lastclickx = KvTable::lastclicky = -500;

    setselectgrdevice(cb_selectgrdevice);
    setgetgrdevicefunc(cb_getgrdevice);
    setsetgrclippingfunc(cb_setgrclipping);
    setgetgrclippingfunc(cb_getgrclipping);
    setgetgrrectfunc(cb_getgrrect);
    setputgrrectfunc(cb_putgrrect);
    setgetmouseposfunc(cb_getmousepos);
    setrepaintfunc(cb_repaint);
    setRepaintDialogWindowfunc(cb_repaintdialog);
    setfontstylefunc(cb_fontstyle);
    setgetwinhwfunc(cb_getwinhw);
    setwinsizefunc(cb_winsize);
    settxt2clipboardfunc(cb_txt2clipboard);
    setclipboard2txtfunc(cb_clipboard2txt);
    setynfunc(cb_yn);
    setmsgfunc(cb_msg);
    settxtwritefunc(cb_txtwrite);
    setmenufunc(cb_menu);
    setgettextfunc(cb_gettext);
    setgrpollsleep(cb_pollsleep);

    setinputstate(0, 0);
    // Comes last because it hands the engine a pointer to a device context that must already
    // exist.
    select(0);
}

test_host::~test_host() {
    kv::resethostcallbacks();
    setgrpollsleep(nullptr);
    setinputstate(0, 0);
    grfreepixbuf();
    grenv = grenvtype{};
    // The engine lets go of the device context here, while it still exists; dcs_ is destroyed only
    // after this body ends.
    pushgrenv(0);
    host = nullptr;
}

plat::gdi::device_context& test_host::dc(int32_t window) {
    // An index out of range falls back to window 0, whereas selecting such a window is ignored.
    return *dcs_[static_cast<size_t>(valid(window) ? window : 0)];
}

void test_host::select(int32_t window) { on_selectgrdevice(window); }

void test_host::on_selectgrdevice(int32_t window) {
    if (!valid(window)) return;
    current_ = window;
    // The engine gets a plain pointer; dcs_ keeps ownership.
    pushgrenv(reinterpret_cast<intptr_t>(dcs_[static_cast<size_t>(window)].get()));
}

void test_host::set_depth(uint8_t depth) {
    depth_ = depth;
    setgrdepth16(depth);
}

void test_host::on_getgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** pixels) {
    // Recorded before the checks, so calls with an empty rectangle or no buffer are counted too.
    getrect_calls.push_back({l, t, r, b});
    if (!pixels || !*pixels || r <= l || b <= t) return;
    const plat::gdi::rect area{l, t, r, b};
    if (depth_ == 0) {
        dc(current_).copy_out(area, static_cast<uint32_t*>(*pixels));
        return;
    }
    // Rows follow one another without padding: a rectangle from (10, 0) to (14, 3) is 4 * 3 = 12
    // pixels.
    const size_t n = static_cast<size_t>(r - l) * static_cast<size_t>(b - t);
    std::vector<uint32_t> wide(n);
    dc(current_).copy_out(area, wide.data());
    auto* out = static_cast<uint16_t*>(*pixels);
    for (size_t i = 0; i < n; ++i) out[i] = to16(wide[i], depth_);
}

void test_host::on_putgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** pixels) {
    putrect_calls.push_back({l, t, r, b});
    if (!pixels || !*pixels || r <= l || b <= t) return;
    const plat::gdi::rect area{l, t, r, b};
    if (depth_ == 0) {
        dc(current_).copy_in(area, static_cast<const uint32_t*>(*pixels));
        return;
    }
    const size_t n = static_cast<size_t>(r - l) * static_cast<size_t>(b - t);
    std::vector<uint32_t> wide(n);
    const auto* in = static_cast<const uint16_t*>(*pixels);
    // Widened first because the device context takes 32-bit pixels only.
    for (size_t i = 0; i < n; ++i) wide[i] = from16(in[i], depth_);
    dc(current_).copy_in(area, wide.data());
}

void test_host::script_mouse(std::vector<mouse_step> steps) {
    // The clock is not restarted: after 500 ms have passed, a new script with steps at 0 and 100
    // begins in the state of step 100.
    script_ = std::move(steps);
    apply_mouse();
}

void test_host::advance(int32_t milliseconds) {
    // A negative wait counts as zero, so script time never runs backwards.
    now_ += std::max(milliseconds, 0);
    apply_mouse();
}

void test_host::apply_mouse() {
    bool left = false;
    const mouse_step* state = nullptr;
    for (const auto& s : script_) {
        // The last match in list order wins, which is why steps must be sorted by time: with steps
        // at 0, 100 and 250 and the clock at 120, step 100 holds.
        if (s.at_ms <= now_) state = &s;
    }
    // Before the first step is due, its position and button already apply.
    if (!state && !script_.empty()) state = &script_.front();
    if (state) {
        mouse_x_ = state->x;
        mouse_y_ = state->y;
        left = state->left;
        // With the last step at 250, a held button is still down at 60250 and up from 60251. The
        // sum is made in 64 bits so that a late step cannot overflow it.
        if (now_ > int64_t{script_.back().at_ms} + 60000) left = false;
    }
    // With an empty script the button is up and the pointer stays where it was.
    setinputstate(0, left ? KV_BUTTON_LEFT : 0);
}

void test_host::mouse_position(int32_t* x, int32_t* y) const {
    if (x) *x = mouse_x_;
    if (y) *y = mouse_y_;
}

std::string test_host::take_answer() {
    if (answers.empty()) {
        // Counts only an empty queue; an empty string queued on purpose is taken as an answer and
        // not counted.
        ++unanswered;
        return {};
    }
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace zm_test

// Fontconfig and cairo keep process-wide font caches that are never
// released; the leak checker of the sanitizer builds is told so.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
