// Keys, characters, modifiers and wheel turns of Qt events as the engine
// receives them.
//
// - Event modifier bits (key, mouse and wheel events): Shift 2, Alt 4,
//   Ctrl 8, summed.
// - Key-state bits for `setinputstate`: KV_MOD_SHIFT 1, KV_MOD_CTRL 2,
//   KV_MOD_ALT 4.
// - The command-key query (`cmdgrkeydn`) gets the key's virtual-key number
//   (letters and digits as their upper-case ASCII code, F1 = 112, Escape 27,
//   Page Up 33 ... Delete 46).
// - Named keys become the engine's codes (Home 1, End 4, Page Up 11, Page
//   Down 12, Left 28, Right 29, Up 30, Down 31, Insert 45, Delete 127,
//   F1 112); Shift+Insert, Ctrl+Insert and Shift+Delete become the
//   clipboard letters V, C and X with Ctrl.
// - Characters: with Ctrl held a control character or letter arrives as its
//   upper-case letter (Ctrl+A: 65 with modifiers 8).
// - Wheel: one step per 120 units of angle, truncated towards zero.
//
// Pure functions: any thread.
#pragma once

#include <Qt>

#include <cstdint>
#include <optional>

namespace zm {

uint8_t eventmodifiers(Qt::KeyboardModifiers m);
uint32_t keystatebits(Qt::KeyboardModifiers m);

// Virtual-key number of a Qt key for the command-key query; 0 when the key
// has none.
int32_t virtualkey(int qtkey);

struct enginekey {
    int32_t code = 0;
    uint8_t modifiers = 0;
    bool openshelp = false;  // F1 in a dialog window with a help page
    bool operator==(const enginekey&) const = default;
};

// The translated form of a named key (the table of the graphics window), or
// none when the key is left to the character path.  `modifiers` are the
// event modifier bits; `dialoghelp` is set for a dialog window with a help
// page.
std::optional<enginekey> translatekey(int qtkey, uint8_t modifiers, bool dialoghelp);

// The character code of a key event that is no named key: `text` is the
// first character of the event's text (0 when it has none).  None when the
// event carries no character.
std::optional<int32_t> charactercode(int qtkey, uint32_t text, uint8_t modifiers);

int32_t wheelsteps(int32_t angledelta);

}  // namespace zm
