// EditAddOnsWindow: "Edit Program Properties", the editor of one add-on's
// description.  Three pages: Definition (texts, Java flags, colour),
// Input (whether it takes input, its context and the check list of input
// keys) and Output (whether it gives output back, and of which type).
//
// It works on a copy; Apply copies the copy into the registry's record
// (`OneAddOn::CopyFrom`, so the launcher's row keeps the same record) and
// rewrites the description file, and may run any number of times.
//
// GUI thread; modal, opened by the launcher.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/addons/addon_record.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"
#include "engine/graphics/kv_table.h"
#include "engine/graphics/tab_control.h"

class AddOnsWindow;
class EditAddOnsWindow;

struct InputStr {
    std::string key;
    std::string description;
    uint8_t checked = 0;
};

class EditInputTable : public KvTable {
public:
    EditInputTable(int32_t x, int32_t y, int32_t width, int32_t height, EditAddOnsWindow* window);
    int32_t MouseDown(int32_t x, int32_t y, int32_t* row) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;

    EditAddOnsWindow* window;
    KvCheckBox box;
};

class EditAddOnsWindow : public KvDialog {
public:
    enum : int32_t { definitionpage = 0, inputpage = 1, outputpage = 2 };
    static constexpr int32_t fieldcount = 6;

    // Edits row `row` of the launcher's registry.
    EditAddOnsWindow(const char* title, int32_t width, int32_t height, int32_t row, AddOnsWindow* launcher);
    ~EditAddOnsWindow() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void SpendTime() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    void Draw();
    void MarkInputKeys();
    void BuildKeyLists();
    void EnableOutputTypes();
    void EnableInputTypes();
    void EnableJavaFields();
    void SelectOutputType(int32_t n, bool redraw);
    void SelectInputType(int32_t n, bool redraw);
    void UpdateApplyButton();
    void CopyFieldsToAddOn();
    void FocusField(int32_t n);
    void Apply(int32_t flag);
    // The keys of the copy's input type (clustering for 0).
    std::array<InputStr, 20>& ShownKeys() { return copy.inputtype == 0 ? clkeys : cmkeys; }
    OneAddOn& Edited();

    KvButton apply, close, help, command;
    int32_t row;
    AddOnsWindow* launcher;  // not owned
    OneAddOn copy;
    KvTabControl tabs;
    std::array<std::unique_ptr<KvEditFieldJust>, fieldcount> fields;
    KvCheckBox javabox, userdirbox;
    std::array<InputStr, 20> clkeys, cmkeys;
    KvCheckBox hasinputbox;
    std::array<std::unique_ptr<KvCheckBox>, 2> inputtypes;
    std::unique_ptr<EditInputTable> keytable;
    KvCheckBox hasoutputbox;
    std::array<std::unique_ptr<KvCheckBox>, 5> outputtypes;

protected:
    // The drags go to the focused field of the Definition page, or to the
    // key table of the Input page while the add-on has input (which also
    // takes the wheel anywhere); after either the window is drawn again.
    std::vector<KvEditField*> ForwardFields() override;
    KvTable* ForwardTable() override;
    void DrawDialog() override;
};
