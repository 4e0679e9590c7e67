// ChooseFilterParam: the modal dialog "Filtering parameters" (260 x 140)
// for the four gene-filter thresholds of the class-marker view, in this
// order: threshold maximum, threshold minimum, minimum fold change, minimum
// absolute change.
//
// Each field starts with its value as "%.2f".  After every edit the fields
// are read as numbers (C locale): the minimum turns red when it is not below
// the maximum, either change when negative.  Apply is enabled while at least
// one value differs from what its field showed at opening and nothing is
// red; Apply (or Enter) reads the four results and closes with 1, Cancel
// closes with 0.  Tab moves the focus to the next field (with a modifier the
// previous one), round the four.
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"

class ChooseFilterParam : public KvDialog {
public:
    static constexpr const char* helptopic = "Interface/CMFilter.htm";
    static constexpr int32_t fieldcount = 4;

    // view: the class-marker view (not used by the dialog; the opener takes
    // the results); focus: the field to focus, -1 for the first.
    ChooseFilterParam(const char* title, int32_t width, int32_t height, void* view, const float initial[4],
                      int32_t focus);
    ~ChooseFilterParam() override;

    void FormCreate() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Reads the fields, colours errors red and enables Apply (see above).
    void Validate();
    // The number in field i (0 when it holds none).
    float FieldValue(int32_t i) const;
    // The focused field.
    int32_t Focus() const;

    void* view;  // not owned
    float initial[4];
    float shown[4];   // the initial values as their fields showed them
    float results[4] = {};
    std::unique_ptr<KvButton> apply, cancel, help;
    std::unique_ptr<KvEditFieldJust> fields[4];

private:
    void setfocus(int32_t i);
    void readresults();
    void drawfields();
};
