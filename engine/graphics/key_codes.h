// Key codes and modifier bits of the engine's windows: the one place where
// they are named.
//
// The host delivers a key as a character code: printable characters as
// themselves, the named keys below as small control codes, and Ctrl with a
// letter as the upper-case letter with the Ctrl bit set.
//
// Two modifier encodings meet in the engine:
// - the modifier word of mouse and key events (dynwin* exports, widget
//   handlers): 2 Shift, 4 Alt, 8 Ctrl; 16 (the command key) counts as Ctrl
//   wherever Ctrl is tested;
// - the key-state query `getmodifierkeys` (engine/core/messages.h), fed by
//   the host's `setinputstate`: 1 Shift, 2 Ctrl, 4 Alt (KV_MOD_* of
//   korvexa.h).
// `kvmodifiermap` relates the two; code converts only through the functions
// below.
//
// Pure functions and constant tables: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Codes of the named keys in key events.
enum kvkeycode : uint8_t {
    kvkeyhome = 1,
    kvkeyend = 4,
    kvkeybackspace = 8,
    kvkeytab = 9,
    kvkeypageup = 11,
    kvkeypagedown = 12,
    kvkeyenter = 13,
    kvkeyleft = 28,
    kvkeyright = 29,
    kvkeyup = 30,
    kvkeydown = 31,
    kvkeydelete = 127,
};

// Bits of the modifier word of events.
enum kveventmodifier : uint8_t {
    kvevshift = 2,
    kvevalt = 4,
    kvevctrl = 8,
    kvevcommand = 16,  // accepted wherever kvevctrl is tested
};

// One modifier key in both encodings.
struct kvmodifierentry {
    const char* name;     // "Shift", "Ctrl", "Alt"
    uint32_t keystate;    // bit of getmodifierkeys / setinputstate
    uint8_t eventbits;    // bit(s) of the event modifier word that mean it
};

// Shift, Ctrl, Alt.  For Ctrl the event bits are kvevctrl | kvevcommand.
extern const kvmodifierentry kvmodifiermap[3];

// One named key.
struct kvkeyentry {
    const char* name;  // "Home", "End", "Page up", ...
    uint8_t code;
};

// Every kvkeycode with its name, in code order.
extern const kvkeyentry kvnamedkeys[12];

// Tests of the event modifier word.
bool kvevhasshift(uint32_t modifiers);
bool kvevhasalt(uint32_t modifiers);
bool kvevhasctrl(uint32_t modifiers);  // 8 or 16

// The event modifier word for a key-state word (1 Shift, 2 Ctrl, 4 Alt);
// Ctrl becomes 8.  Unknown bits are dropped.
uint8_t kveventmodifiers(uint32_t keystate);
// The key-state word for an event modifier word (8 and 16 both become 2).
uint32_t kvkeystatemodifiers(uint32_t modifiers);

// The event modifier word of the keys held right now (`getmodifierkeys`).
uint8_t kvheldeventmodifiers();

// True when the event is Ctrl (or command) with `letter`, in either case:
// a keyboard Ctrl+C arrives as 'C' with 8, some callers pass 'c'.
bool kviscommandletter(uint32_t key, uint32_t modifiers, char letter);

// The name of a named key, or null.
const char* kvkeyname(uint32_t code);
