/*
 * Checks the two text entry fields, KvEditField and KvEditFieldJust, by setting text, caret and
 * selend directly, sending keys, presses, drags and clipboard texts, and comparing the resulting
 * state or pixels. A selection runs from caret up to but not including selend, and selend is -1
 * when there is none. The plain field works on a fixed grid of 8 pixels per character, while the
 * other one adds up measured character widths, which the fixture's width function makes
 * predictable. Widths are filled in by Draw or MeasureWidths, so the width tests call one of them
 * first.
 */
#include "engine/graphics/edit_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/graphics/key_codes.h"
#include "engine/korvexa.h"
#include "tests/support/test_host.h"

namespace gdi = plat::gdi;

namespace {

constexpr uint32_t white = 0xFFFFFF;
// Engine colours have red in the low byte and canvas pixels have it in the high byte, so 0x68E8B7
// is looked for as 0xB7E868. White and black read the same both ways and need no conversion.
uint32_t px(uint32_t colorref) { return gdi::rgb_from_colorref(colorref); }

// Every character 5 pixels wide (measured widths become 6).
int32_t fiveperchar(int32_t, const char* text) { return 5 * static_cast<int32_t>(std::strlen(text)); }

struct EditFields : ::testing::Test {
    zm_test::test_host host{300, 100};
    // A reference into host, so host has to be declared first: members are initialised in the
    // order of declaration.
    gdi::device_context& dc = host.dc(0);
    EditFields() { setgetstringwidthfunc(fiveperchar); }

    bool anyof(uint32_t pixel, int32_t l, int32_t t, int32_t r, int32_t b) const {
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x)
                if (dc.pixel(x, y) == pixel) return true;
        return false;
    }
};

TEST_F(EditFields, ShiftTableCoversEveryCode) {
    KvEditField f(0, 0, 100, 20, "");
    std::array<int8_t, 256> want{};
    want[','] = 2;
    want['.'] = 2;
    want['@'] = -4;
    want['I'] = 1;
    want['J'] = 1;
    want['M'] = -1;
    want['Q'] = -1;
    want['W'] = -2;
    want['f'] = 1;
    want['i'] = 1;
    want['j'] = 2;
    want['l'] = 2;
    want['m'] = -1;
    want['r'] = 1;
    want['s'] = 1;
    want['t'] = 1;
    want['w'] = -2;
    for (int32_t c = 0; c < 256; ++c) EXPECT_EQ(f.shift[static_cast<size_t>(c)], want[static_cast<size_t>(c)]) << c;
    // 100 / 8 is 12 in whole numbers, less 2 gives 10 characters.
    EXPECT_EQ(f.limit, 100 / 8 - 2);
}

struct key_case {
    const char* what;
    const char* text;
    int32_t caret, selend;
    uint8_t key, mods;
    bool handled;
    const char* after;
    int32_t caretafter, selendafter;
};

// A plain field 100 pixels wide: limit 10 characters.
TEST_F(EditFields, PlainFieldKeys) {
    // The limit holds the caret and not the text length: with ten characters 'k' is refused at
    // caret 10 but accepted at caret 3, which makes the text 11 long. A refused key still deletes
    // a selection and then counts as handled. Shift+left moves caret and shift+right moves selend,
    // so a caret at 2 becomes 1 to 2 or 2 to 3. Ctrl with an arrow goes to the nearest blank, from
    // 9 to 7 in "one two three", or to that end of the text when no blank is on the way.
    constexpr uint8_t S = kvevshift, C = kvevctrl, A = kvevalt, K = kvevcommand;
    const key_case cases[] = {
        {"type", "hello", 5, -1, 'x', 0, true, "hellox", 6, -1},
        {"type in the middle", "hello", 2, -1, 'X', 0, true, "heXllo", 3, -1},
        {"type over a selection", "hello", 1, 3, 'X', 0, true, "hXlo", 2, -1},
        {"shifted letter", "ab", 2, -1, 'C', S, true, "abC", 3, -1},
        {"at the limit", "abcdefghij", 10, -1, 'k', 0, false, "abcdefghij", 10, -1},
        {"before the limit pushes the text", "abcdefghij", 3, -1, 'k', 0, true, "abckdefghij", 4, -1},
        {"code 200 refused", "ab", 1, -1, 200, 0, false, "ab", 1, -1},
        {"control code refused", "ab", 1, -1, 7, 0, false, "ab", 1, -1},
        {"refused key still replaces the selection", "hello", 1, 3, kvkeytab, 0, true, "hlo", 1, -1},
        {"home", "hello", 2, -1, kvkeyhome, 0, true, "hello", 0, -1},
        {"shift home selects all", "hello", 2, -1, kvkeyhome, S, true, "hello", 0, 5},
        {"shift up", "hello", 2, -1, kvkeyup, S, true, "hello", 0, 5},
        {"end", "hello", 2, 4, kvkeyend, 0, true, "hello", 5, -1},
        {"shift end selects all", "hello", 2, -1, kvkeyend, S, true, "hello", 0, 5},
        {"down", "hello", 2, -1, kvkeydown, 0, true, "hello", 5, -1},
        {"backspace", "hello", 2, -1, kvkeybackspace, 0, true, "hllo", 1, -1},
        {"backspace at 0", "hello", 0, -1, kvkeybackspace, 0, false, "hello", 0, -1},
        {"backspace a selection", "hello", 1, 3, kvkeybackspace, 0, true, "hlo", 1, -1},
        {"left", "hello", 2, -1, kvkeyleft, 0, true, "hello", 1, -1},
        {"left at 0", "hello", 0, -1, kvkeyleft, 0, true, "hello", 0, -1},
        {"left drops the selection", "hello", 2, 4, kvkeyleft, 0, true, "hello", 1, -1},
        {"shift left starts a selection", "hello", 2, -1, kvkeyleft, S, true, "hello", 1, 2},
        {"shift left grows it", "hello", 2, 4, kvkeyleft, S, true, "hello", 1, 4},
        {"right", "hello", 2, -1, kvkeyright, 0, true, "hello", 3, -1},
        {"right at the end", "hello", 5, -1, kvkeyright, 0, true, "hello", 5, -1},
        {"shift right starts a selection", "hello", 2, -1, kvkeyright, S, true, "hello", 2, 3},
        {"shift right grows it", "hello", 2, 3, kvkeyright, S, true, "hello", 2, 4},
        {"shift right at the end", "hello", 5, -1, kvkeyright, S, true, "hello", 5, -1},
        {"delete", "hello", 1, -1, kvkeydelete, 0, true, "hllo", 1, -1},
        {"delete at the end", "hello", 5, -1, kvkeydelete, 0, false, "hello", 5, -1},
        {"delete a selection", "hello", 1, 3, kvkeydelete, 0, true, "hlo", 1, -1},
        {"ctrl left to the blank", "one two three", 9, -1, kvkeyleft, C, true, "one two three", 7, -1},
        {"alt left", "one two three", 9, -1, kvkeyleft, A, true, "one two three", 7, -1},
        {"ctrl left at the start", "one two", 2, -1, kvkeyleft, C, true, "one two", 0, -1},
        {"ctrl right to the blank", "one two", 0, -1, kvkeyright, C, true, "one two", 3, -1},
        {"ctrl right at the end", "one two", 5, 6, kvkeyright, C, true, "one two", 7, -1},
        {"command left not handled", "one two", 5, -1, kvkeyleft, K, false, "one two", 5, -1},
        {"ctrl other letter", "hello", 2, -1, 'x', C, false, "hello", 2, -1},
        {"ctrl home not handled", "hello", 2, -1, kvkeyhome, C, false, "hello", 2, -1},
    };
    for (const auto& c : cases) {
        // A new field per case keeps a caret or selection from leaking into the next one. Caret
        // and selend are written after SetText so that the case's values stand.
        KvEditField f(10, 10, 100, 20, "");
        f.SetText(c.text);
        f.caret = c.caret;
        f.selend = c.selend;
        EXPECT_EQ(f.KeyDown(c.key, c.mods, 0, 0), c.handled) << c.what;
        EXPECT_STREQ(f.text, c.after) << c.what;
        EXPECT_EQ(f.caret, c.caretafter) << c.what;
        EXPECT_EQ(f.selend, c.selendafter) << c.what;
    }
}

TEST_F(EditFields, CtrlCCopiesTheWholeTextAndCountsAsNotHandled) {
    for (uint8_t key : {uint8_t{'C'}, uint8_t{'c'}}) {
        for (uint8_t mods : {uint8_t{kvevctrl}, uint8_t{kvevcommand}}) {
            KvEditField f(10, 10, 100, 20, "");
            f.SetText("hello");
            f.caret = 1;
            f.selend = 3;
            // Without clearing, the "hello" of the round before would satisfy the check.
            host.clipboard.clear();
            EXPECT_FALSE(f.KeyDown(key, mods, 0, 0));
            EXPECT_EQ(host.clipboard, "hello");
        }
    }
}

TEST_F(EditFields, CtrlVReplacesTheWholeText) {
    KvEditField f(10, 10, 100, 20, "");
    f.SetText("hello");
    f.caret = 2;
    host.clipboard = "abc";
    EXPECT_TRUE(f.KeyDown('V', kvevctrl, 0, 0));
    EXPECT_STREQ(f.text, "abc");
    EXPECT_EQ(f.caret, 3);
    // 600 characters are cut to 511, and the caret would belong behind them but is held at the
    // limit of 10 for this width.
    host.clipboard = std::string(600, 'z');
    EXPECT_TRUE(f.KeyDown('v', kvevctrl, 0, 0));
    EXPECT_EQ(std::strlen(f.text), 511u);
    EXPECT_EQ(f.caret, f.limit) << "caret stops at the limit";
}

TEST_F(EditFields, CtrlASelectsTheWholeTextInBothKinds) {
    struct selectcase {
        uint8_t key, modifiers;
        bool selects;
    };
    // Ctrl+A arrives from the keyboard as the upper-case letter; Alt+A and a
    // plain "a" select nothing.
    const selectcase cases[] = {{'A', kvevctrl, true}, {'a', kvevctrl, true}, {'A', kvevcommand, true},
                                {'A', kvevalt, false}, {'a', 0, false}};
    for (const selectcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " modifiers " << int(c.modifiers));
        KvEditField plain(10, 10, 100, 20, "");
        KvEditFieldJust just(10, 40, 200, 20, "");
        for (KvEditField* f : {&plain, static_cast<KvEditField*>(&just)}) {
            f->SetText("hello");
            f->caret = 2;
            f->selend = -1;
            f->KeyDown(c.key, c.modifiers, 0, 0);
            if (c.selects) {
                EXPECT_EQ(f->caret, 0);
                EXPECT_EQ(f->selend, 5);
                EXPECT_STREQ(f->text, "hello");
            } else {
                // The text is not compared here, because a plain 'a' is typed into the field.
                EXPECT_FALSE(f->HasSelection() && f->caret == 0 && f->selend == 5);
            }
        }
    }
}

TEST_F(EditFields, AFullBufferTakesNoMoreCharacters) {
    KvEditField f(10, 10, 100, 20, "");
    const std::string full(600, 'a');
    f.SetText(full.c_str());
    ASSERT_EQ(f.TextLength(), 511);
    // Position 3 lies below the limit of 10, so the refusal comes from the full buffer and not
    // from the caret.
    f.caret = 3;
    EXPECT_FALSE(f.KeyDown('x', 0, 0, 0));
    EXPECT_EQ(f.TextLength(), 511);
    EXPECT_EQ(f.text[3], 'a');
    EXPECT_EQ(f.text[511], '\0');
}

TEST_F(EditFields, ANarrowFieldHasLimitZero) {
    KvEditField f(10, 10, 8, 20, "");
    // 8 / 8 - 2 would be -1, and the limit is held at 0, where no character can be typed.
    EXPECT_EQ(f.limit, 0);
    EXPECT_FALSE(f.KeyDown('x', 0, 0, 0));
    EXPECT_EQ(f.caret, 0);
    EXPECT_STREQ(f.text, "");
}

TEST_F(EditFields, ClampSelectionOrdersADragAroundTheAnchor) {
    KvEditField f(10, 10, 100, 20, "");
    f.SetText("hello world");
    // The drag started at 5 and went back to 2. The clamp puts the smaller end into caret and the
    // anchor into selend, so a selection reads forwards.
    f.dragselecting = 1;
    f.anchor = 5;
    f.caret = 5;
    f.selend = 2;
    f.ClampSelection();
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.selend, 5);
    f.dragselecting = 0;
    f.caret = 3;
    f.selend = 40;
    f.ClampSelection();
    EXPECT_EQ(f.selend, 10) << "the text is 11 long but the limit is 10";
    f.caret = 12;
    f.selend = -1;
    f.ClampSelection();
    EXPECT_EQ(f.caret, 10);
    // Equal ends enclose no character, so the selection is dropped and selend returns to -1.
    f.caret = 4;
    f.selend = 4;
    f.ClampSelection();
    EXPECT_EQ(f.selend, -1);
}

// Field at (10, 10) 200 x 20: a press at x gives caret (x - 13) / 8.
TEST_F(EditFields, PressesPlaceTheCaretAndASecondPressSelectsAll) {
    KvEditField f(10, 10, 200, 20, "");
    f.SetText("hello world");
    // (30 - 13) / 8 gives 2. Pressing the same point again selects all 11 characters, while x = 31
    // differs by one pixel and so just places the caret, again at 2.
    EXPECT_TRUE(f.MouseDown(30, 15));
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.anchor, 2);
    EXPECT_EQ(f.selend, -1);
    EXPECT_TRUE(f.MouseDown(30, 15));
    EXPECT_EQ(f.caret, 0);
    EXPECT_EQ(f.selend, 11);
    EXPECT_TRUE(f.MouseDown(31, 15));
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.selend, -1);
    // (190 - 13) / 8 gives 22, more than the 11 characters there are.
    EXPECT_TRUE(f.MouseDown(190, 15));
    EXPECT_EQ(f.caret, 11) << "clamped to the text";
    EXPECT_FALSE(f.MouseDown(5, 15));
    EXPECT_FALSE(f.MouseDown(5, 15)) << "a repeated press outside is no select-all";
}

TEST_F(EditFields, DragSelection) {
    KvEditField f(10, 10, 200, 20, "");
    f.SetText("hello world");
    // The press sets the anchor to (53 - 13) / 8 = 5. Dragging to x = 29 gives 2 and selects 2 to
    // 5, and x = 77 gives 8 and selects 5 to 8, so the anchor stays one end on either side.
    ASSERT_TRUE(f.MouseDown(53, 15));
    ASSERT_EQ(f.caret, 5);
    EXPECT_TRUE(f.MouseOk4Drag(53, 15));
    EXPECT_TRUE(f.MouseDrag(53, 15, 29, 15));
    EXPECT_EQ(f.caret, 2);
    EXPECT_EQ(f.selend, 5);
    EXPECT_TRUE(f.MouseDrag(53, 15, 77, 15));
    EXPECT_EQ(f.caret, 5);
    EXPECT_EQ(f.selend, 8);
    EXPECT_TRUE(f.MouseDrag(53, 15, 77, 50)) << "outside: the flag, nothing moves";
    EXPECT_EQ(f.selend, 8);
    EXPECT_TRUE(f.MouseDrop(0, 0, 0, 0));
    EXPECT_FALSE(f.MouseDrop(0, 0, 0, 0));
    EXPECT_FALSE(f.MouseOk4Drag(5, 15));
}

TEST_F(EditFields, PlainDrawing) {
    KvEditField f(10, 10, 100, 20, "");
    // Fixes the blink phase in which the bar is black, since Draw shows the caret in the current
    // phase.
    f.blink = 1;
    f.Draw();
    EXPECT_EQ(dc.pixel(12, 20), 0u) << "caret bar from x + 2";
    EXPECT_EQ(dc.pixel(13, 14), 0u);
    EXPECT_EQ(dc.pixel(13, 26), 0u);
    EXPECT_EQ(dc.pixel(13, 27), white) << "to y + height - 3";
    EXPECT_EQ(dc.pixel(14, 20), white);
    EXPECT_EQ(dc.pixel(10, 10), px(0x808080)) << "outline";
    EXPECT_EQ(dc.pixel(10, 11), px(0x555555)) << "frame from y + 1";
    EXPECT_TRUE(f.SpendTime());
    EXPECT_EQ(dc.pixel(12, 20), px(0xB0B0B0)) << "the other blink phase";
    f.SetText("ab");
    f.caret = 0;
    f.selend = 2;
    f.Draw();
    EXPECT_EQ(dc.pixel(13, 26), px(0x68E8B7)) << "band from x + 3";
    EXPECT_EQ(dc.pixel(29, 26), px(0x68E8B7)) << "to x + 16 + 4";
    EXPECT_EQ(dc.pixel(30, 26), white);
}

TEST_F(EditFields, SpendTimeWithASelectionOnlyFlipsThePhase) {
    KvEditField f(10, 10, 100, 20, "");
    f.SetText("abc");
    f.SelectAll();
    const uint8_t before = f.blink;
    EXPECT_FALSE(f.SpendTime());
    EXPECT_NE(f.blink, before);
    // The field was never drawn here, so black or outline grey anywhere would mean that SpendTime
    // painted.
    EXPECT_FALSE(anyof(0, 0, 0, 300, 100));
    EXPECT_FALSE(anyof(px(0x808080), 0, 0, 300, 100));
}

TEST_F(EditFields, TextStopsAtTheFieldsEdge) {
    KvEditField f(10, 10, 60, 20, "");
    // 'i' has shift 1 in the table, which is the + 1 in the sum below; for i = 6 the sum is 61 and
    // too large.
    f.SetText("iiiiiiiiiiiiiiiiiiii");
    f.Draw();
    // The last character drawn has 8i + 1 + 12 <= 60: i = 5, at x = 10 + 40
    // + 1 + 4 = 55; the next would stand at 63.
    EXPECT_TRUE(anyof(0, 54, 10, 60, 30));
    EXPECT_FALSE(anyof(0, 60, 0, 300, 100));
}

TEST_F(EditFields, HighCharactersArriveBySetTextButAreNotTyped) {
    KvEditField f(10, 10, 100, 20, "");
    f.SetText("\xE9");
    EXPECT_STREQ(f.text, "\xE9");
    f.caret = 1;
    EXPECT_FALSE(f.KeyDown(0xE9, 0, 0, 0));
    // In phase 1 the caret bar is black and could be taken for the letter in the search below.
    f.blink = 0;
    f.Draw();
    EXPECT_TRUE(anyof(0, 14, 13, 22, 25)) << "drawn in its cell";
}

TEST_F(EditFields, HintInsideOnly) {
    KvEditField f(10, 10, 100, 20, "Type here");
    EXPECT_STREQ(f.HintAt(50, 20), "Type here");
    // Points on these edges do not count as inside: x = 10 is the left edge, and y = 30 is 10 +
    // 20.
    EXPECT_EQ(f.HintAt(10, 20), nullptr);
    EXPECT_EQ(f.HintAt(50, 30), nullptr);
}

// ---- KvEditFieldJust ----------------------------------------------------------

TEST_F(EditFields, JustMeasuresWidthsOfPrintableCodesOnly) {
    KvEditFieldJust f(10, 10, 100, 20, "");
    EXPECT_EQ(f.limit, 255);
    // Draw does the measuring when it has not been done. Codes 32 to 126 get 5 + 1 = 6 pixels and
    // the others a fixed 8.
    f.Draw();
    EXPECT_TRUE(f.measured);
    EXPECT_EQ(host.font_styles, std::vector<uint32_t>{0});
    for (int32_t c = 0; c < 256; ++c) {
        EXPECT_EQ(f.charwidths[static_cast<size_t>(c)], (c >= 32 && c <= 126) ? 6 : 8) << c;
    }
    f.SetText("\xFF\xFF");
    // Two codes at 8 pixels make 16. Read as a signed char, 255 would become index -1, outside the
    // width table.
    EXPECT_EQ(f.CaretX(2), 16) << "code 255 has a width too";
}

// Width 40, characters 6 wide: a character is visible while its width sum
// + 11 <= 40, so characters 0..4 (sums 0..24) show and 5 (sum 30) does not.
TEST_F(EditFields, JustCaretXAndCharAt) {
    KvEditFieldJust f(10, 10, 40, 20, "");
    f.MeasureWidths();
    f.SetText("aaaaaaaaaa");
    EXPECT_EQ(f.CaretX(0), 0);
    EXPECT_EQ(f.CaretX(4), 24);
    EXPECT_EQ(f.CaretX(5), 30) << "just after the last visible character";
    EXPECT_EQ(f.CaretX(6), -1);
    EXPECT_EQ(f.CharAt(0), 0);
    // A position on the border belongs to the character on its left: 6 gives character 0, 7 gives
    // 1, and 24 gives 3.
    EXPECT_EQ(f.CharAt(6), 0);
    EXPECT_EQ(f.CharAt(7), 1);
    EXPECT_EQ(f.CharAt(24), 3);
    EXPECT_EQ(f.CharAt(100), 10) << "past the visible part: the text length";
    ASSERT_TRUE(f.MouseDown(10 + 13, 15));
    EXPECT_EQ(f.caret, 2);
}

TEST_F(EditFields, JustPasteInsertsAtTheCaretAndCopyTakesTheSelection) {
    KvEditFieldJust f(10, 10, 200, 20, "");
    f.SetText("abcd");
    f.caret = 2;
    host.clipboard = "XY";
    EXPECT_TRUE(f.KeyDown('v', kvevctrl, 0, 0));
    EXPECT_STREQ(f.text, "abXYcd");
    EXPECT_EQ(f.caret, 4);
    f.caret = 1;
    f.selend = 3;
    // Lower-case 'c' copies characters 1 and 2 of "abXYcd", while the upper-case letter below
    // ignores the selection.
    EXPECT_FALSE(f.KeyDown('c', kvevcommand, 0, 0));
    EXPECT_EQ(host.clipboard, "bX");
    EXPECT_FALSE(f.KeyDown('C', kvevctrl, 0, 0)) << "the keyboard's Ctrl+C copies all";
    EXPECT_EQ(host.clipboard, "abXYcd");
    f.caret = 1;
    f.selend = 3;
    host.clipboard = "Q";
    EXPECT_TRUE(f.KeyDown('v', kvevctrl, 0, 0));
    EXPECT_STREQ(f.text, "aQYcd") << "the selection is replaced";
}

TEST_F(EditFields, JustPasteIsCutAt510) {
    KvEditFieldJust f(10, 10, 200, 20, "");
    f.SetText(std::string(300, 'a').c_str());
    f.caret = 100;
    // 100 letters, 400 pasted and the first 10 of the remaining 200 make 510. The caret would be
    // at 500 but is held at 255.
    host.clipboard = std::string(400, 'b');
    EXPECT_TRUE(f.KeyDown('v', kvevctrl, 0, 0));
    EXPECT_EQ(f.TextLength(), 510);
    EXPECT_EQ(f.text[99], 'a');
    EXPECT_EQ(f.text[100], 'b');
    EXPECT_EQ(f.text[499], 'b');
    EXPECT_EQ(f.text[500], 'a');
    EXPECT_EQ(f.caret, 255) << "past the paste, held at the limit";
}

TEST_F(EditFields, DisabledJustFieldIgnoresInputButIsDrawnGrey) {
    KvEditFieldJust f(10, 10, 100, 20, "");
    f.SetText("abc");
    f.enabled = 0;
    EXPECT_FALSE(f.MouseDown(30, 15));
    EXPECT_FALSE(f.KeyDown('x', 0, 0, 0));
    EXPECT_FALSE(f.SpendTime());
    EXPECT_FALSE(f.MouseOk4Drag(30, 15));
    EXPECT_STREQ(f.text, "abc");
    f.Draw();
    EXPECT_EQ(dc.pixel(10, 10), 0u) << "black outline";
    EXPECT_EQ(dc.pixel(90, 25), px(0xB0B0B0)) << "grey face";
}

TEST_F(EditFields, ManagedFocus) {
    KvEditFieldJust a(10, 10, 100, 20, ""), b(10, 40, 100, 20, "");
    // With focus managed and held by a, field b refuses keys, blinking and drag selection, but
    // still reports a press.
    a.focusmanaged = b.focusmanaged = 1;
    a.focused = 1;
    EXPECT_FALSE(a.HitWithoutFocus(50, 20));
    EXPECT_TRUE(b.HitWithoutFocus(50, 50));
    EXPECT_FALSE(b.HitWithoutFocus(50, 20));
    EXPECT_TRUE(a.KeyDown('x', 0, 0, 0));
    EXPECT_FALSE(b.KeyDown('x', 0, 0, 0));
    EXPECT_FALSE(b.SpendTime());
    EXPECT_TRUE(b.MouseDown(50, 50)) << "a press needs no focus";
    EXPECT_FALSE(b.MouseOk4Drag(50, 50)) << "but a drag selection does";
    a.Draw();
    EXPECT_EQ(dc.pixel(11, 20), px(0x007F00)) << "green focus frame";
    b.SetText("hello");
    b.SelectAll();
    b.Draw();
    // The search covers b's rectangle alone, so the green frame drawn for a at y 10 to 30 cannot
    // disturb it.
    EXPECT_FALSE(anyof(px(0x68E8B7), 10, 40, 110, 60)) << "an unfocused field hides its selection";
    EXPECT_FALSE(anyof(px(0x007F00), 10, 40, 110, 60));
}

TEST_F(EditFields, JustDragSelectionFollowsThePointerOutside) {
    KvEditFieldJust f(10, 10, 200, 20, "");
    f.MeasureWidths();
    f.SetText("hello world");
    ASSERT_TRUE(f.MouseDown(10 + 13, 15));
    ASSERT_EQ(f.caret, 2);
    EXPECT_TRUE(f.MouseOk4Drag(23, 15));
    // 30 pixels are the border of the fifth character, which belongs to index 4. At y = 90 the
    // pointer is far below the field and selend still follows, unlike in the plain field.
    EXPECT_TRUE(f.MouseDrag(23, 15, 10 + 30, 90));
    EXPECT_EQ(f.selend, 4);
    EXPECT_TRUE(f.MouseDrop(0, 0, 0, 0));
    EXPECT_FALSE(f.MouseDrag(23, 15, 10 + 30, 90));
}

}  // namespace
