/*
 * Translates between the key-state word and the event modifier word, and tests or names keys. One
 * table drives both conversions and the modifier tests, so a changed bit has to be edited only
 * there.
 */
#include "engine/graphics/key_codes.h"

#include "engine/core/messages.h"
#include "engine/korvexa.h"

// The order is fixed: the three tests below index entries 0, 1 and 2 directly.
const kvmodifierentry kvmodifiermap[3] = {
    {"Shift", KV_MOD_SHIFT, kvevshift},
    {"Ctrl", KV_MOD_CTRL, kvevctrl | kvevcommand},
    {"Alt", KV_MOD_ALT, kvevalt},
};

const kvkeyentry kvnamedkeys[12] = {
    {"Home", kvkeyhome},        {"End", kvkeyend},           {"Backspace", kvkeybackspace},
    {"Tab", kvkeytab},          {"Page up", kvkeypageup},    {"Page down", kvkeypagedown},
    {"Enter", kvkeyenter},      {"Left", kvkeyleft},         {"Right", kvkeyright},
    {"Up", kvkeyup},            {"Down", kvkeydown},         {"Delete", kvkeydelete},
};

bool kvevhasshift(uint32_t modifiers) { return (modifiers & kvmodifiermap[0].eventbits) != 0; }
bool kvevhasctrl(uint32_t modifiers) { return (modifiers & kvmodifiermap[1].eventbits) != 0; }
bool kvevhasalt(uint32_t modifiers) { return (modifiers & kvmodifiermap[2].eventbits) != 0; }

// `x & -x` keeps the lowest set bit, so Ctrl's 24 becomes 8. Key state 3 (Shift and Ctrl) gives 2
// | 8 = 10.
uint8_t kveventmodifiers(uint32_t keystate) {
    uint8_t out = 0;
    for (const auto& m : kvmodifiermap) {
        // Ctrl maps to its first event bit (8), not to the command bit.
        if (keystate & m.keystate) out |= static_cast<uint8_t>(m.eventbits & -m.eventbits);
    }
    return out;
}

uint32_t kvkeystatemodifiers(uint32_t modifiers) {
    uint32_t out = 0;
    for (const auto& m : kvmodifiermap) {
        if (modifiers & m.eventbits) out |= m.keystate;
    }
    return out;
}

uint8_t kvheldeventmodifiers() { return kveventmodifiers(getmodifierkeys()); }

bool kviscommandletter(uint32_t key, uint32_t modifiers, char letter) {
    if (!kvevhasctrl(modifiers)) return false;
    // Only the low byte of the key is compared. A non-letter has equal `upper` and `lower`, so it
    // must match exactly.
    const uint32_t k = key & 0xFFu;
    const uint32_t l = static_cast<unsigned char>(letter);
    const uint32_t upper = (l >= 'a' && l <= 'z') ? l - 32 : l;
    const uint32_t lower = (l >= 'A' && l <= 'Z') ? l + 32 : l;
    return k == upper || k == lower;
}

const char* kvkeyname(uint32_t code) {
    for (const auto& k : kvnamedkeys) {
        if (k.code == code) return k.name;
    }
    return nullptr;
}
