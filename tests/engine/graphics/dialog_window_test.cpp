/*
 * Drives dialog windows from both sides and compares what was recorded. Calls made on a dialog go
 * out through host callbacks, which write their arguments into a dialog_host reached through the
 * shared pointer dh. Calls made by the host come in through the dynwin functions, which take the
 * dialog's address as an integer and end in virtual operations that probe_dialog notes in its
 * list. The fixture sets dh and installs the callbacks before a test body creates a dialog, and
 * clears dh after the body's dialogs are gone, so the free callback still finds its recorder.
 */
#include "engine/graphics/dialog_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace {

// The host's side of the dialog services, recorded.
struct dialog_host {
    int32_t next_window = 7;
    int32_t show_result = 1;
    intptr_t created_object = 0;
    std::string created_title;
    std::string created_help;
    bool help_was_null = false;
    int32_t created_w = 0, created_h = 0;
    intptr_t* created_hostword = nullptr;
    // Calls in the order they arrived, with their arguments as text, so one vector comparison
    // checks order, count and values together.
    std::vector<std::string> calls;
};

// The callbacks are plain functions without a context argument, so they find the recorder here. It
// is null outside a fixture's lifetime, and a callback arriving then would dereference null.
dialog_host* dh = nullptr;

int32_t cb_create(intptr_t obj, const char* title, int32_t w, int32_t h, intptr_t* hostword, const char* help) {
    dh->created_object = obj;
    dh->created_title = title ? title : "";
    dh->help_was_null = help == nullptr;
    dh->created_help = help ? help : "";
    dh->created_w = w;
    dh->created_h = h;
    dh->created_hostword = hostword;
    dh->calls.push_back("create");
    return dh->next_window;
}
int32_t cb_show(int32_t w) {
    dh->calls.push_back("show " + std::to_string(w));
    return dh->show_result;
}
void cb_close(int32_t w, int32_t code) { dh->calls.push_back("close " + std::to_string(w) + " " + std::to_string(code)); }
void cb_free(int32_t w) { dh->calls.push_back("free " + std::to_string(w)); }
void cb_repaint(int32_t w) { dh->calls.push_back("repaint " + std::to_string(w)); }
void cb_canresize(int32_t w, int32_t f) { dh->calls.push_back("canresize " + std::to_string(w) + " " + std::to_string(f)); }
void cb_minsize(int32_t w, int32_t a, int32_t b) {
    dh->calls.push_back("minsize " + std::to_string(w) + " " + std::to_string(a) + " " + std::to_string(b));
}

// A dialog that records which operations reached it.
class probe_dialog : public GADialogWindow {
public:
    using GADialogWindow::GADialogWindow;
    std::vector<std::string> got;
    int32_t size_seen_w = 0, size_seen_h = 0;
    uint8_t last_key = 0;
    bool autoclose = false;

    // Notes the stored client size instead of its own arguments, which is how a test can tell
    // whether the size was already stored when the handler ran.
    void Resize(int32_t w, int32_t h, uint8_t flag) override {
        size_seen_w = clientwidth;
        size_seen_h = clientheight;
        got.push_back("resize " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(flag));
    }
    bool CanAutoClose() override { return autoclose; }
    void FormCreate() override { got.push_back("formcreate"); }
    void SpendTime() override { got.push_back("spendtime"); }
    void CloseBoxHit() override { got.push_back("closebox"); }
    // std::to_string writes the byte as a number and not as a character, so key 0x34 with
    // modifiers 8 is noted as "key 52 8".
    void KeyDown(uint8_t key, uint8_t mods, int32_t, int32_t) override {
        last_key = key;
        got.push_back("key " + std::to_string(key) + " " + std::to_string(mods));
    }
    const char* MouseHint(int32_t x, int32_t) override { return x > 10 ? "a hint" : nullptr; }
    void MouseDown(int32_t x, int32_t y, int32_t b, uint8_t m) override {
        got.push_back("down " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b) + " " +
                      std::to_string(m));
    }
    void MouseUp(int32_t x, int32_t y, int32_t, uint8_t) override {
        got.push_back("up " + std::to_string(x) + " " + std::to_string(y));
    }
    int32_t MouseOk4Drag(int32_t x, int32_t, uint8_t) override { return x > 50 ? 3 : 0; }
    void MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) override {
        got.push_back("drag " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x) + " " +
                      std::to_string(y));
    }
    void MouseDrop(int32_t x0, int32_t, int32_t x, int32_t) override {
        got.push_back("drop " + std::to_string(x0) + " " + std::to_string(x));
    }
    void MouseWheel(int32_t, int32_t, int32_t delta) override { got.push_back("wheel " + std::to_string(delta)); }
};

class DialogWindow : public ::testing::Test {
protected:
    DialogWindow() {
        dh = &host_side;
        setCreateDialogWindowfunc(cb_create);
        setShowDialogWindowfunc(cb_show);
        setCloseDialogWindowfunc(cb_close);
        setFreeDialogWindowfunc(cb_free);
        setRepaintDialogWindowfunc(cb_repaint);
        setSetCanResizeDialogWindowfunc(cb_canresize);
        setSetMinSizeDialogWindowfunc(cb_minsize);
    }
    ~DialogWindow() override { dh = nullptr; }

    zm_test::test_host host;
    dialog_host host_side;
};

// The integer by which the host names a dialog is the object's own address, the same value that
// cb_create receives as obj.
intptr_t word(const GADialogWindow& d) { return reinterpret_cast<intptr_t>(&d); }

TEST_F(DialogWindow, ConstructionAsksTheHostForAForm) {
    auto d = std::make_unique<probe_dialog>("Save clusters", 300, 200, "save.html");
    EXPECT_EQ(host_side.created_object, word(*d));
    EXPECT_EQ(host_side.created_title, "Save clusters");
    EXPECT_EQ(host_side.created_help, "save.html");
    EXPECT_EQ(host_side.created_w, 300);
    EXPECT_EQ(host_side.created_h, 200);
    EXPECT_EQ(host_side.created_hostword, &d->hostword);
    EXPECT_EQ(d->windownumber, 7);
    EXPECT_TRUE(d->HasWindow());
    EXPECT_EQ(d->minwidth, 300);
    EXPECT_EQ(d->minheight, 200);
    EXPECT_EQ(d->clientwidth, 300);
    EXPECT_EQ(d->clientheight, 200);
    EXPECT_EQ(d->canresize, 0);
    EXPECT_STREQ(d->helppage, "save.html");
    // Destroying the dialog must give window 7 back, and as the last call the host sees.
    d.reset();
    EXPECT_EQ(host_side.calls.back(), "free 7");
}

TEST_F(DialogWindow, LongTitleIsCutAndMissingHelpPagesAreAccepted) {
    const std::string longtitle(300, 'x');
    probe_dialog a(longtitle.c_str(), 10, 10, nullptr);
    EXPECT_EQ(std::string(a.title), std::string(255, 'x'));
    EXPECT_EQ(host_side.created_title.size(), 255u);
    EXPECT_EQ(a.helppage, nullptr);
    probe_dialog b("t", 10, 10, "");
    EXPECT_EQ(b.helppage, nullptr);
    EXPECT_FALSE(host_side.help_was_null);  // the host always gets a text
}

TEST_F(DialogWindow, HostServicesGetTheWindowNumber) {
    probe_dialog d("t", 100, 80, nullptr);
    host_side.calls.clear();
    EXPECT_EQ(d.Show(), 1);
    d.Close(1);
    d.Repaint();
    d.SetCanResize(true);
    d.SetMinSize(50, 40);
    EXPECT_EQ(d.canresize, 1);
    EXPECT_EQ(d.minwidth, 50);
    EXPECT_EQ(d.minheight, 40);
    const std::vector<std::string> expected = {"show 7", "close 7 1", "repaint 7", "canresize 7 1", "minsize 7 50 40"};
    EXPECT_EQ(host_side.calls, expected);
}

TEST_F(DialogWindow, DrawingBracketPaintsIntoTheDialogWindowAndRestores) {
    host_side.next_window = 3;
    probe_dialog d("t", 100, 80, nullptr);
    // Window 5 plays the window in use before the dialog draws. It differs from the dialog's
    // window 3, so a lost restore shows up.
    host.select(5);
    d.BeginDraw();
    EXPECT_EQ(host.current_window(), 3);
    EXPECT_EQ(grenv.device, 3);
    EXPECT_EQ(d.remembereddevice, 5);
    grsetcolor(0x0000FF);
    grsetfill(grfillsolid, 0x0000FF);
    grrectangle(10, 10, 20, 20);
    d.EndDraw();
    EXPECT_EQ(host.current_window(), 5);
    EXPECT_EQ(grenv.device, 5);
    // Drawing colours carry red in the low byte while the canvas is read back with red in the high
    // byte, so 0x0000FF comes back as 0xFF0000. Window 5 stays white at the same spot.
    EXPECT_EQ(host.dc(3).pixel(15, 15), 0xFF0000u);
    EXPECT_EQ(host.dc(5).pixel(15, 15), 0xFFFFFFu);
}

// With no free window the dialog must not hand -1 back to the host, must
// not draw into another window, and Show ends at once with Cancel.
TEST_F(DialogWindow, NoFreeWindowFailsCleanly) {
    host_side.next_window = -1;
    {
        // The inner block ends the dialog's life before the last check, so a free call made by the
        // destructor would still be caught.
        probe_dialog d("Filter genes", 100, 80, nullptr);
        EXPECT_FALSE(d.HasWindow());
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], "No window is free for \"Filter genes\".\nClose some windows and try again.");
        host_side.calls.clear();
        EXPECT_EQ(d.Show(), 0);
        d.Close(1);
        d.Repaint();
        d.SetCanResize(true);
        d.SetMinSize(1, 1);
        // Window 2 is the one a failed BeginDraw could spoil: the rectangle drawn next covers (10,
        // 10), and that pixel must stay white in every window.
        host.select(2);
        d.BeginDraw();
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, 0x0000FF);
        grrectangle(0, 0, 50, 50);
        d.EndDraw();
        EXPECT_EQ(host.current_window(), 2);
        for (int32_t w = 0; w < zm_test::test_host::window_count; ++w) {
            EXPECT_EQ(host.dc(w).pixel(10, 10), 0xFFFFFFu) << "window " << w;
        }
    }
    // The message text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host_side.calls.empty()) << host_side.calls.front();
}

TEST_F(DialogWindow, DefaultHostRunsTheLogicAndShowGivesCancel) {
    // Removes the recording callbacks again. The recorder would answer window 7 and a Show result
    // of 1, so the two zeros below come from the default host.
    kv::resethostcallbacks();
    probe_dialog d("t", 100, 80, nullptr);
    EXPECT_EQ(d.windownumber, 0);
    EXPECT_EQ(d.Show(), 0);
    d.Close(1);
    d.Repaint();
}

TEST_F(DialogWindow, EventExportsReachTheVirtualOperations) {
    probe_dialog d("t", 100, 80, nullptr);
    const intptr_t w = word(d);
    dynwinFormCreate(w);
    dynwinMouseDown(w, 11, 12, 1, 2);
    dynwinMouseUp(w, 11, 12, 1, 0);
    dynwinMouseDrag(w, 1, 2, 3, 4);
    dynwinMouseDrop(w, 1, 2, 5, 6);
    dynwinMouseWheel(w, 0, 0, -2);
    dynwinCloseBoxHit(w);
    dynwinSpendTime(w);
    // MouseUp notes just its position and MouseDrop just the two x values, hence "up 11 12" and
    // "drop 1 5".
    const std::vector<std::string> expected = {"formcreate", "down 11 12 1 2", "up 11 12", "drag 1 2 3 4",
                                               "drop 1 5",   "wheel -2",       "closebox", "spendtime"};
    EXPECT_EQ(d.got, expected);
    EXPECT_EQ(dynwinMouseOk4Drag(w, 60, 0, 0), 3);
    EXPECT_EQ(dynwinMouseOk4Drag(w, 40, 0, 0), 0);
    EXPECT_STREQ(dynwinMouseHint(w, 20, 0), "a hint");
    EXPECT_EQ(dynwinMouseHint(w, 5, 0), nullptr);
    EXPECT_EQ(dynwinCanAutoClose(w), 0);
    d.autoclose = true;
    EXPECT_EQ(dynwinCanAutoClose(w), 1);
}

TEST_F(DialogWindow, ResizeStoresTheSizeBeforeTheHandlerRuns) {
    probe_dialog d("t", 100, 80, nullptr);
    dynwinResize(word(d), 420, 310, 1);
    EXPECT_EQ(d.size_seen_w, 420);
    EXPECT_EQ(d.size_seen_h, 310);
    EXPECT_EQ(d.got.back(), "resize 420 310 1");
    EXPECT_EQ(d.minwidth, 100);
}

TEST_F(DialogWindow, KeyDownPassesTheLowByte) {
    probe_dialog d("t", 100, 80, nullptr);
    dynwinKeyDown(word(d), 0x1234, 8, 0, 0);
    EXPECT_EQ(d.last_key, 0x34);
    EXPECT_EQ(d.got.back(), "key 52 8");
}

TEST_F(DialogWindow, SpendTimeWaitsWhileTheLeftButtonIsDown) {
    probe_dialog d("t", 100, 80, nullptr);
    setinputstate(0, KV_BUTTON_LEFT);
    dynwinSpendTime(word(d));
    EXPECT_TRUE(d.got.empty());
    setinputstate(0, 0);
    dynwinSpendTime(word(d));
    // One entry after two calls: the call held back during the press is not made up for later.
    EXPECT_EQ(d.got, std::vector<std::string>{"spendtime"});
}

TEST_F(DialogWindow, NullUnknownAndFreedWordsGetNeutralResults) {
    // A readable address with no dialog behind it, so a check for null alone would not catch it.
    int not_a_dialog = 0;
    intptr_t stale = 0;
    {
        probe_dialog d("t", 100, 80, nullptr);
        stale = word(d);
        EXPECT_TRUE(GADialogWindow::IsLive(&d));
    }
    EXPECT_FALSE(GADialogWindow::IsLive(reinterpret_cast<void*>(stale)));
    // The three words are zero, an address that was never a dialog and the address of a destroyed
    // one. None of them may be used as an object. The neutral answers let the window close, refuse
    // a drag and give no hint.
    for (intptr_t w : {intptr_t{0}, reinterpret_cast<intptr_t>(&not_a_dialog), stale}) {
        EXPECT_EQ(dynwinCanAutoClose(w), 1);
        // The same x values give 3 and "a hint" on a live probe_dialog, so 0 and null show that no
        // handler ran.
        EXPECT_EQ(dynwinMouseOk4Drag(w, 60, 0, 0), 0);
        EXPECT_EQ(dynwinMouseHint(w, 20, 0), nullptr);
        // Must not touch anything.
        dynwinFormCreate(w);
        dynwinResize(w, 1, 1, 0);
        dynwinKeyDown(w, 1, 0, 0, 0);
        dynwinMouseDown(w, 0, 0, 1, 0);
        dynwinMouseUp(w, 0, 0, 1, 0);
        dynwinMouseDrag(w, 0, 0, 0, 0);
        dynwinMouseDrop(w, 0, 0, 0, 0);
        dynwinMouseWheel(w, 0, 0, 1);
        dynwinCloseBoxHit(w);
        dynwinSpendTime(w);
    }
}

}  // namespace
