// ChooseAxis: the engine's modal dialog for choosing one item in each of
// one to three side-by-side lists - typically the X, Y and Z axes of a
// graph (clustering header bar, class-marker 3D view), or the grouping
// attribute of the raw-value window.  Each list is a `KvAxesTable`; every
// list holds the same items.
//
// Apply starts disabled and is enabled while any list's selection differs
// from the item preselected at opening (`UpdateApplyButton`); Apply or
// Enter then closes with 1, Cancel with 0.  A double click closes a
// one-list dialog with 1.  The caller names the items (and may colour
// them) before `Show` and reads each table's `GetSelectedRow` after it.
//
// Layout (w x h, n lists): list i at (i x (w / n) + 5, 30), w / n - 10 wide;
// Apply (w - 70, h - 24), Cancel (w - 130, h - 24); the prompt at (20, 10).
// The window is resizable, at least 200 x 200.
//
// Subclasses (the hull-mode dialog) refine `DrawContents` and
// `UpdateApplyButton` by calling the base first, and `MouseDown` and
// `Resize` by handling their own controls and then calling the base.
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/kv_table.h"

class ChooseAxis;

// One list of the dialog: one column, single selection, the selected row
// in its axis colour, the preselected item in bold.
class KvAxesTable : public KvTable {
public:
    KvAxesTable(ChooseAxis* owner, int32_t index, int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawRow(int32_t row, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // Closes a one-list dialog with 1 (1); with several lists nothing (0).
    int32_t DoubleClick(int32_t x, int32_t y) override;
    void ColumnHint(int32_t column, char* text) override;

    ChooseAxis* owner;
    int32_t index;  // 0, 1 or 2
};

class ChooseAxis : public KvDialog {
public:
    static constexpr const char* defaultprompt = "Choose the graphic axes in the following tables.";
    static constexpr uint32_t axiscolours[3] = {0x007F00, 0x7F0000, 0x00007F};

    // tables: 1..3; initial: the preselected item of each list.
    ChooseAxis(const char* title, int32_t width, int32_t height, int32_t tables, int32_t items, int32_t initialx,
               int32_t initialy, int32_t initialz);
    ~ChooseAxis() override;

    void SetItemName(int32_t item, const char* text);
    // The first colour set gives every item a dot (black until set).
    void SetItemColor(int32_t item, uint32_t colour);
    void SetTableTitle(int32_t table, const char* text);
    void SetPrompt(const char* text);

    void Resize(int32_t width, int32_t height, uint8_t flag) override;
    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    // A list that took a drop may have changed what Apply offers.
    void TableDropped(KvTable& table) override;

    // Apply enabled when any list left its initial item; true when none did.
    virtual bool UpdateApplyButton();
    // Panel, prompt, buttons and lists on the current device.
    virtual void DrawContents();

    // ---- state ----------------------------------------------------------------
    std::unique_ptr<KvButton> apply, cancel;
    std::vector<std::unique_ptr<KvAxesTable>> tables;
    int32_t tablecount;
    int32_t itemcount;
    std::vector<std::string> itemnames;
    std::vector<uint32_t> itemcolours;  // empty until the first colour is set
    int32_t initial[3];
    std::string prompt;  // empty: the default prompt
};
