// A headless host for engine tests: fake host callbacks over in-memory
// device contexts, a scripted mouse, and recordings of what the engine asked
// of its host.
//
// Construct one `test_host` at the start of a test (or in a fixture); it
// registers its callbacks through the engine's registration exports, gives
// each window index 0..24 a white device context, selects window 0 and
// starts the engine's drawing state and the tables' double-click memory
// afresh.  Its destructor puts every host callback back to its default.
// One test host at a time; single thread (the one that runs the test).
//
// Services played:
// - drawing device: select / current window (pushes the window's device
//   context to the engine), get/set clip, font style, window size;
// - pixel rectangles (getgrrect/putgrrect) at the depth set with
//   `set_depth` (0 = 32-bit, 15 = 5-5-5, 16 = 5-6-5), every call recorded;
// - mouse: a script of (time, position, left button) steps.  The engine's
//   press loops wait through `grpollsleep`, which here advances the script
//   clock instead of sleeping, and the button state reaches the engine
//   through `setinputstate`.  The button is let go 60 s after the last step
//   so that a loop can never wait for ever;
// - repaints (`repaint`, `RepaintDialogWindow`), recorded with the window
//   current at the time;
// - clipboard text; questions, menus and text prompts answered from a queue;
//   messages and console text recorded.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"

namespace zm_test {

struct mouse_step {
    int32_t at_ms;  // script time from which this state holds
    int32_t x;
    int32_t y;
    bool left;  // left button down
};

class test_host {
public:
    static constexpr int32_t window_count = 25;

    explicit test_host(int32_t width = 320, int32_t height = 240);
    ~test_host();
    test_host(const test_host&) = delete;
    test_host& operator=(const test_host&) = delete;

    // The device context of a window (0..24).
    plat::gdi::device_context& dc(int32_t window = 0);
    // What the host does when the engine selects a window: it becomes
    // current and its device context goes to the engine (`pushgrenv`).
    void select(int32_t window);
    int32_t current_window() const { return current_; }
    // The depth of the pixel rectangles exchanged with the engine; also told
    // to the engine (`setgrdepth16`).
    void set_depth(uint8_t depth);

    // Replaces the mouse script (steps in time order) and applies the state
    // at the current script time.
    void script_mouse(std::vector<mouse_step> steps);
    // Advances the script clock (what the engine's poll sleep does here).
    void advance(int32_t milliseconds);
    int64_t now_ms() const { return now_; }

    struct rect_call {
        int32_t left, top, right, bottom;
    };

    // Recordings.
    std::vector<int32_t> repaints;  // window current at each repaint
    std::vector<int32_t> dialog_repaints;
    std::vector<rect_call> getrect_calls;
    std::vector<rect_call> putrect_calls;
    std::vector<uint32_t> font_styles;  // every font-style request
    std::vector<std::string> messages;
    std::vector<std::string> console;
    std::vector<std::string> prompts;  // question, menu title or prompt text asked
    int32_t unanswered = 0;            // prompts met with an empty queue

    // Clipboard text (both directions).
    std::string clipboard;
    // Answers, taken from the front: a question takes "y"/"yes"/"1" as yes
    // and anything else as no; a menu the option number ("-1" = aborted); a
    // text prompt the text (empty = cancelled).  An empty queue answers no,
    // -1 or cancelled.
    std::deque<std::string> answers;

    // The host the callbacks are served by (null when none).
    static test_host* active();

    // Callback bodies (public for the C callbacks; tests call the engine).
    void on_selectgrdevice(int32_t window);
    void on_getgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** pixels);
    void on_putgrrect(int32_t l, int32_t t, int32_t r, int32_t b, void** pixels);
    void mouse_position(int32_t* x, int32_t* y) const;
    std::string take_answer();

private:
    void apply_mouse();

    std::array<std::unique_ptr<plat::gdi::device_context>, window_count> dcs_;
    int32_t current_ = 0;
    uint8_t depth_ = 0;
    std::vector<mouse_step> script_;
    int64_t now_ = 0;
    int32_t mouse_x_ = 0, mouse_y_ = 0;
};

}  // namespace zm_test
