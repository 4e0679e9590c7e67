/*
 * Exercises the text prompt dialog by calling its event methods directly against a scripted host.
 * The fixture installs its own create, close and string-width callbacks, so the dialog's effects
 * end up in two places: close codes in the shared list here and repaint requests in the host's
 * list. A test that looks at the field's position or its pixels calls FormCreate first, because
 * that drawing places the field.
 */
#include "engine/graphics/text_prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/key_codes.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

// Not zero, so the id that cb_create hands out can be told from the host's window 0, which must be
// current again after drawing.
constexpr int32_t window = 5;
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// Six per character makes the label width predictable: "Label:" has six characters, hence 36.
int32_t sixperchar(int32_t, const char* text) { return 6 * static_cast<int32_t>(std::strlen(text)); }

// At namespace scope because the callbacks are plain functions without a context argument. The
// fixture constructor empties it, otherwise codes would leak from one test into the next.
std::vector<int32_t> closes;
int32_t cb_create(intptr_t, const char*, int32_t, int32_t, intptr_t*, const char*) { return window; }
void cb_close(int32_t w, int32_t code) {
    EXPECT_EQ(w, window);
    closes.push_back(code);
}

// Counts the calls as well as refusing, so a test can tell a button that asked and was refused
// from one that never asked.
struct Refusing : KvGetText {
    using KvGetText::KvGetText;
    int32_t asked = 0;
    bool Validate(bool) override {
        ++asked;
        return false;
    }
};

// A 300 x 100 prompt: Cancel at 180..230, Save at 240..290, both with the
// stored top 77 and 16 high.
struct Prompt : ::testing::Test {
    zm_test::test_host host{320, 240};
    gdi::device_context& dc = host.dc(window);
    Prompt() {
        closes.clear();
        setCreateDialogWindowfunc(cb_create);
        setCloseDialogWindowfunc(cb_close);
        setgetstringwidthfunc(sixperchar);
    }
    // Queues a press and its release 50 ms later. Call it before MouseDown, whose press loop takes
    // the release from this script.
    void click(int32_t x, int32_t y) {
        const auto t = static_cast<int32_t>(host.now_ms());
        host.script_mouse({{t, x, y, true}, {t + 50, x, y, false}});
    }
};

TEST_F(Prompt, InitialTextIsSelectedAndTheFieldIsPlacedOnTheFirstDrawing) {
    KvGetText d("Name", 300, 100, "Label:", "initial");
    EXPECT_STREQ(d.Text(), "initial");
    EXPECT_EQ(d.field->caret, 0);
    EXPECT_EQ(d.field->selend, 7);
    EXPECT_EQ(d.labelwidth, -1);
    d.FormCreate();
    EXPECT_EQ(d.labelwidth, 36);
    // 20 pixels of margin plus the label's 36; without a label the field starts at 20, as the
    // second dialog below shows.
    EXPECT_EQ(d.field->x, 56);
    EXPECT_EQ(d.field->y, 5);
    EXPECT_EQ(d.field->width, 300 - 36 - 30);
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    EXPECT_EQ(host.current_window(), 0) << "the bracket gave the device back";
    // Selection band of the seven characters (7 pixels each) in the field.
    EXPECT_EQ(dc.pixel(96, 20), px(0x68E8B7));
    EXPECT_EQ(dc.pixel(200, 20), px(0xFFFFFF));
    // Nine steps take 18 from each channel, giving 0xD9D1CB without a borrow between channels.
    EXPECT_EQ(dc.pixel(150, 60), px(0xEBE3DD - 9 * 0x020202)) << "gradient panel below (band 9 of 16)";
    int32_t black = 0;
    for (int32_t y = 8; y < 20; ++y)
        for (int32_t x = 10; x < 50; ++x) black += dc.pixel(x, y) == 0;
    EXPECT_GT(black, 10) << "the label";

    // Null label and null text are both allowed: the text reads as empty and the field gets the
    // full 300 - 30 = 270.
    KvGetText bare("Name", 300, 100, nullptr, nullptr);
    EXPECT_STREQ(bare.Text(), "");
    bare.FormCreate();
    EXPECT_EQ(bare.field->x, 20);
    EXPECT_EQ(bare.field->width, 270);
}

TEST_F(Prompt, EnterClosesWithOneWhenValidateAgrees) {
    KvGetText d("Name", 300, 100, nullptr, "abc");
    d.KeyDown(10, 0, 0, 0);
    EXPECT_STREQ(d.Text(), "abc") << "key 10 is ignored";
    EXPECT_TRUE(closes.empty());
    d.KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_EQ(closes, std::vector<int32_t>{1});

    Refusing r("Name", 300, 100, nullptr, "abc");
    r.KeyDown(kvkeyenter, 0, 0, 0);
    EXPECT_EQ(r.asked, 1);
    // Still the single code from the first dialog, as both dialogs report to the same list.
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(Prompt, KeysGoToTheField) {
    KvGetText d("Name", 300, 100, nullptr, "abc");
    d.FormCreate();
    // FormCreate asks for a repaint itself, so the list is emptied to count only what the keys
    // cause.
    host.dialog_repaints.clear();
    d.KeyDown('x', 0, 0, 0);
    EXPECT_STREQ(d.Text(), "x") << "typing replaces the selection";
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    d.KeyDown(kvkeyhome, kvevctrl, 0, 0);
    EXPECT_EQ(host.dialog_repaints.size(), 1u) << "a key the field refuses: no repaint";
}

TEST_F(Prompt, ButtonsCloseTheDialog) {
    KvGetText d("Name", 300, 100, nullptr, "abc");
    d.FormCreate();
    click(200, 85);
    d.MouseDown(200, 85, 1, 0);
    EXPECT_EQ(closes, std::vector<int32_t>{0}) << "Cancel";
    click(260, 85);
    d.MouseDown(260, 85, 1, 0);
    EXPECT_EQ(closes, (std::vector<int32_t>{0, 1})) << "Save";
    EXPECT_FALSE(host.repaints.empty()) << "the press loop showed the pressed face";

    Refusing r("Name", 300, 100, nullptr, "abc");
    click(260, 85);
    r.MouseDown(260, 85, 1, 0);
    EXPECT_EQ(r.asked, 1);
    EXPECT_EQ(closes.size(), 2u);
    const auto t = static_cast<int32_t>(host.now_ms());
    // Press on Save, move away with the button held, then release outside: Validate must not be
    // asked again.
    host.script_mouse({{t, 260, 85, true}, {t + 50, 20, 20, true}, {t + 100, 20, 20, false}});
    r.MouseDown(260, 85, 1, 0);
    EXPECT_EQ(r.asked, 1) << "released off the button";
}

TEST_F(Prompt, MouseInTheField) {
    KvGetText d("Name", 300, 100, nullptr, "hello");
    d.FormCreate();
    host.dialog_repaints.clear();
    // Without a label the field starts at 20, so this is offset 15, and 15 / 7 rounds down to
    // character 2.
    click(20 + 15, 15);
    d.MouseDown(20 + 15, 15, 1, 0);
    EXPECT_EQ(d.field->caret, 2) << "widths of 7: the character under offset 15";
    EXPECT_EQ(d.field->selend, -1);
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    EXPECT_EQ(d.MouseOk4Drag(35, 15, 0), 1);
    d.MouseDrag(35, 15, 20 + 30, 15);
    // Offset 30 / 7 rounds down to 4, so the drag selects from the caret at 2 up to 4.
    EXPECT_EQ(d.field->selend, 4);
    d.MouseDrop(35, 15, 50, 15);
    EXPECT_EQ(d.MouseOk4Drag(150, 60, 0), 0);
    d.MouseDown(150, 60, 1, 0);
    EXPECT_TRUE(closes.empty());
}

TEST_F(Prompt, HintsOfTheButtonsOnly) {
    KvGetText d("Name", 300, 100, nullptr, nullptr);
    EXPECT_STREQ(d.MouseHint(260, 85), "Save Image");
    EXPECT_STREQ(d.MouseHint(200, 85), "Cancel");
    EXPECT_EQ(d.MouseHint(100, 15), nullptr);
    EXPECT_STREQ(d.save->label, "Save");
}

TEST_F(Prompt, IdleTicksBlinkTheCaretWithoutASelection) {
    KvGetText d("Name", 300, 100, nullptr, "abc");
    d.FormCreate();
    host.dialog_repaints.clear();
    d.SpendTime();
    EXPECT_TRUE(host.dialog_repaints.empty()) << "a selection: nothing drawn";
    // End drops the initial selection, which is what lets the next idle tick blink the caret.
    d.KeyDown(kvkeyend, 0, 0, 0);
    host.dialog_repaints.clear();
    const uint8_t phase = d.field->blink;
    d.SpendTime();
    EXPECT_NE(d.field->blink, phase);
    EXPECT_EQ(host.dialog_repaints, std::vector<int32_t>{window});
    d.MouseWheel(100, 15, 1);
    EXPECT_EQ(host.dialog_repaints.size(), 1u);
}

}  // namespace
