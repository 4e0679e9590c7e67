/*
 * Checks the key names and the translation between two modifier encodings, the one in event words
 * and the one in the host's key state. The tables run each conversion in both directions and then
 * feed it bits that belong to neither side. The last test sets the host's global input state and
 * reads it back as event bits, so it has to clear that state again.
 */
#include "engine/graphics/key_codes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/messages.h"
#include "engine/korvexa.h"

namespace {

TEST(KeyCodes, NamedKeysHaveTheEventCodes) {
    struct {
        const char* name;
        uint8_t code;
    } const expected[] = {{"Home", 1},  {"End", 4},    {"Backspace", 8}, {"Tab", 9},   {"Page up", 11}, {"Page down", 12},
                          {"Enter", 13}, {"Left", 28}, {"Right", 29},    {"Up", 30},   {"Down", 31},    {"Delete", 127}};
    // Must hold before the loop, which indexes both tables with one counter; it also catches a key
    // added on one side.
    ASSERT_EQ(std::size(kvnamedkeys), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(kvnamedkeys[i].name, expected[i].name);
        EXPECT_EQ(kvnamedkeys[i].code, expected[i].code) << expected[i].name;
        EXPECT_STREQ(kvkeyname(expected[i].code), expected[i].name);
    }
    // Ordinary characters and codes outside the table have no name and give null, so callers must
    // test for it.
    EXPECT_EQ(kvkeyname('a'), nullptr);
    EXPECT_EQ(kvkeyname(27), nullptr);
}

// Event word: 2 Shift, 4 Alt, 8 Ctrl, 16 also Ctrl.  Key state: 1 Shift,
// 2 Ctrl, 4 Alt.
TEST(KeyCodes, ModifierEncodingsMapBothWays) {
    // All eight combinations of three bits. Key state 3 is Shift with Ctrl and becomes 2 + 8 = 10.
    struct {
        uint32_t keystate;
        uint8_t event;
    } const cases[] = {{0, 0}, {1, 2}, {2, 8}, {4, 4}, {3, 10}, {5, 6}, {6, 12}, {7, 14}};
    for (const auto& c : cases) {
        EXPECT_EQ(kveventmodifiers(c.keystate), c.event) << "key state " << c.keystate;
        // The braces turn the byte into an int, which prints as a number and not as a character.
        EXPECT_EQ(kvkeystatemodifiers(c.event), c.keystate) << "event " << int{c.event};
    }
    // The command bit counts as Ctrl; bits of neither encoding are dropped.
    EXPECT_EQ(kvkeystatemodifiers(16), 2u);
    EXPECT_EQ(kvkeystatemodifiers(16 | 2), 3u);
    EXPECT_EQ(kvkeystatemodifiers(1 | 32), 0u);
    EXPECT_EQ(kveventmodifiers(8 | 16), 0u);
}

TEST(KeyCodes, EventModifierTests) {
    struct {
        uint32_t mods;
        // The last row, 30, is 2 + 4 + 8 + 16: all modifiers, with both forms of Ctrl at once.
        bool shift, alt, ctrl;
    } const cases[] = {{0, false, false, false}, {2, true, false, false}, {4, false, true, false},
                       {8, false, false, true},  {16, false, false, true}, {1, false, false, false},
                       {30, true, true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(kvevhasshift(c.mods), c.shift) << c.mods;
        EXPECT_EQ(kvevhasalt(c.mods), c.alt) << c.mods;
        EXPECT_EQ(kvevhasctrl(c.mods), c.ctrl) << c.mods;
    }
}

TEST(KeyCodes, CommandLetterAcceptsBothCasesWithCtrlOrCommand) {
    EXPECT_TRUE(kviscommandletter('C', 8, 'c'));
    EXPECT_TRUE(kviscommandletter('c', 8, 'C'));
    EXPECT_TRUE(kviscommandletter('V', 16, 'v'));
    EXPECT_TRUE(kviscommandletter(0x100 | 'C', 8, 'c'));  // only the low byte counts
    // Shift does not stand in for Ctrl, even with the right letter.
    EXPECT_FALSE(kviscommandletter('C', 2, 'c'));
    EXPECT_FALSE(kviscommandletter('C', 0, 'c'));
    EXPECT_FALSE(kviscommandletter('D', 8, 'c'));
}

TEST(KeyCodes, HeldModifiersComeFromTheHostInputState) {
    setinputstate(KV_MOD_SHIFT | KV_MOD_CTRL, 0);
    EXPECT_EQ(kvheldeventmodifiers(), 2 | 8);
    setinputstate(KV_MOD_ALT, 0);
    EXPECT_EQ(kvheldeventmodifiers(), 4);
    // Also leaves no held keys behind for later tests.
    setinputstate(0, 0);
    EXPECT_EQ(kvheldeventmodifiers(), 0);
}

}  // namespace
