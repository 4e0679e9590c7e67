// The two small dialogs of the dataset filtering window's user filters.
//
// `NewUserFilter` asks the name ("My filter"), description ("My
// description") and colour (0x00007F) under which the current scenario is
// written as a new user filter file.  `EditUserFilterWin` edits those three
// values of an existing file (its steps stay byte for byte).
//
// Layout (client pixels, width W, height H): labels "Filter Name",
// "Filter Description" and "Filter Color" at x = 10; the name field at
// (120, 3) and the description field at (120, 25), 320 x 20; the colour
// square from (120, 52) to (136, 68) (a click strictly inside asks the
// host's colour picker); Save at (W - 80, H - 24), Cancel at (W - 160,
// H - 24), Help at (10, H - 24).  Tab moves the focus between the fields;
// Save is enabled while both texts are non-empty.
//
// Show returns 1 after a save, 0 after Cancel.  A save that fails is
// reported and keeps the dialog open, so nothing unwritten counts as saved.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"

class FilterDataset;
class FilterDirProjectMember;

class NewUserFilter : public KvDialog {
public:
    // `focus` -1 or 0: the name field; 1: the description field.
    NewUserFilter(const char* title, int32_t width, int32_t height, FilterDataset* owner, int32_t focus);
    ~NewUserFilter() override;

    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;

    // Writes; true when written.
    virtual bool Apply();
    void UpdateSaveButton();
    void SetFocusField(int32_t index);
    void DrawContents();
    void DrawColour();

    std::unique_ptr<KvButton> save, cancel, help;
    std::unique_ptr<KvEditFieldJust> name, description;
    FilterDataset* owner;
    uint32_t colour = 0x00007F;

private:
    void saveandclose();
};

class EditUserFilterWin : public NewUserFilter {
public:
    // `path` the member's file.
    EditUserFilterWin(const char* title, int32_t width, int32_t height, FilterDataset* owner, int32_t focus,
                      FilterDirProjectMember* member, const std::string& path);
    // Rewrites the file's header with the step count the last scan read.
    bool Apply() override;

    FilterDirProjectMember* member;
    std::string path;
};
