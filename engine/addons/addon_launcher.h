// AddOnsWindow: the "External Program Launcher", in which the user picks the
// add-on to run and manages the add-ons (launch, edit, delete, add).  Its
// table lists every add-on of the registry with its colour dot,
// description, vendor, kind tags and file name; add-ons that cannot run in
// the current context are grey, broken description files struck through.
//
// Launching prepares the run (`ExtAddOns::PrepareRun`) and closes the
// window with 1; the runner then starts the program.
//
// GUI thread; modal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class ExtAddOns;
class AddOnsWindow;

class AddOnsTable : public KvTable {
public:
    AddOnsTable(int32_t columns, int32_t x, int32_t y, int32_t width, int32_t height, AddOnsWindow* window);
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // A white tag on a coloured box, centred in the cell.
    void DrawTag(const char* text, uint32_t colour, int32_t x, int32_t y, int32_t cellwidth, int32_t rowheight);

    AddOnsWindow* window;
};

class AddOnsWindow : public KvDialog {
public:
    AddOnsWindow(const char* title, int32_t width, int32_t height, ExtAddOns* registry);
    ~AddOnsWindow() override;

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Paints everything (inside the caller's bracket); also after the table
    // took a drag, a drop or the wheel (wherever the pointer lies).
    void DrawDialog() override;
    void UpdateButtons();
    // With 1: prepares the selected add-on's run, true.  Otherwise false.
    bool Launch(int32_t flag);
    // 0 deleted, 1 the user said No, 2 no row selected.
    int32_t DeleteProgram();
    // 0.
    int32_t AddProgram();
    // Opens the editor on the selected row.
    void EditProgram();

    KvButton launch, close, help, edit, remove, add;
    std::unique_ptr<AddOnsTable> table;
    ExtAddOns* registry;  // not owned
};
