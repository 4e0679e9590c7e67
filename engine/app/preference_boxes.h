// The check boxes of a dialog whose states the preferences keep: each box
// with the field of `ZMPreferences` it is written into when the dialog
// stores its choices.
//
// Threads: the GUI thread, like the dialogs.
#pragma once

#include <cstdint>
#include <initializer_list>

class ZMPreferences;
class KvCheckBox;

// A box and its preference field.
template <class Field>
struct preferencebox {
    Field ZMPreferences::*field;
    const KvCheckBox* box;
};

// Each box's state (1 checked, 0 not) into its field of `prefs`.
void storeboxes(ZMPreferences& prefs, std::initializer_list<preferencebox<uint8_t>> boxes);
void storeboxes(ZMPreferences& prefs, std::initializer_list<preferencebox<int32_t>> boxes);
