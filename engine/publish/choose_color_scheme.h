// ChooseColorScheme: the modal dialog "Choose Coloring Schemes" that the
// heat-map image publisher's Edit button opens: one check box per
// colouring scheme of the dataset, ticked as the publisher's scheme flags.
// The flags change only on OK or Enter (`StoreChoices`); Cancel, Escape and
// the close box leave them as they were.
//
// Size: 300 x (20 x schemes + 58); box i at (20, 28 + 20 i).
// Ownership: the dialog owns its widgets; the flags (one byte per scheme,
// `schemecount` of them) belong to the owner.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"

class ZMSaveHeatMap;

class ChooseColorScheme : public KvDialog {
public:
    // flags: `schemecount` bytes, 1 for a scheme drawn; the check boxes take
    // their labels from the dataset's colouring schemes.
    ChooseColorScheme(const char* title, int32_t width, int32_t height, int32_t schemecount, uint8_t* flags,
                      ZMSaveHeatMap* owner);
    ~ChooseColorScheme() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    int32_t MouseOk4Drag(int32_t x, int32_t y, uint8_t modifiers) override;

    // The state of check box i into flag i, for every scheme.
    void StoreChoices();

    // ---- state -------------------------------------------------------------------
    int32_t dragstart = 0;  // kept by MouseOk4Drag, not used further
    std::vector<std::unique_ptr<KvCheckBox>> boxes;
    std::unique_ptr<KvButton> ok, cancel;
    ZMSaveHeatMap* owner;
    int32_t schemecount;
    uint8_t* flags;
};
