// PublishHTMLFull: the modal "Save as website" dialog (400 x 232) in which
// the user chooses what the cluster web site holds: large pictures (size
// 200 to 1200 pixels each way, quality Low, Medium or High), small index
// pictures, the 3D page and the project-notes page; and whether to save to
// a folder or preview.  Show returns 0 (Cancel, close box), 1 (Preview) or
// 2 (Save); `choice` is then 2 or 1.  Save and Preview are enabled only
// while both size fields hold whole numbers 200 to 1200 (whatever "Include
// Pictures" says).  The settings come from and go back to the preferences
// (section "SaveFullHTML"), the latter only on Save or Preview.
//
// `editfieldgroup` is the focus, key and mouse routing of a dialog's
// one-line fields that this dialog and the 3D page dialog share.
//
// Threads: the host's GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/buttons.h"
#include "engine/graphics/dialog_toolkit.h"
#include "engine/graphics/edit_field.h"

class PublishHTMLclusters;

// The edit fields of a dialog, one of them focused (Tab moves on, with a
// modifier back, wrapping).  Calls that draw expect the dialog's drawing
// bracket open; each returns whether something was drawn.
class editfieldgroup {
public:
    void add(KvEditFieldJust* field);
    int32_t Focus() const;
    void SetFocus(int32_t i);
    void Tab(uint8_t modifiers);
    void Draw();
    // The key to the focused field; true when taken.
    bool KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    // A click on a field without focus focuses it; else the click goes to
    // the active field (caret).
    bool MouseDown(int32_t x, int32_t y);
    // Field i's text read as a whole number; false when it is empty or
    // holds anything else.
    bool Number(int32_t i, int32_t* value) const;
    std::vector<KvEditFieldJust*> fields;
};

class PublishHTMLFull : public KvDialog {
public:
    static constexpr const char* helptopic = "Dialogs/SaveClustersInHTML.htm";

    PublishHTMLFull(const char* title, int32_t width, int32_t height, PublishHTMLclusters* publisher);
    ~PublishHTMLFull() override;

    // The first image and `Redraw` paint `DrawContents`.
    void DrawDialog() override;
    void KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) override;
    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    virtual void SetPreviewChoice() { choice = 2; }

    void SetSaveChoice() { choice = 1; }
    void Validate();
    void StorePreferences();
    void SetFocus(int32_t field) { edits.SetFocus(field); }
    void DrawContents();
    // Size field i (0 width, 1 height) as a number, 0 when not one.
    int32_t FieldValue(int32_t i) const;
    // The checked quality box (0 Low, 1 Medium, 2 High), 0 when none.
    int32_t Quality() const;

    PublishHTMLclusters* publisher;  // not owned
    std::unique_ptr<KvButton> save, cancel, preview, help;
    std::unique_ptr<KvEditFieldJust> sizex, sizey;
    std::unique_ptr<KvCheckBox> pictures, indexpictures, view3d, notes;
    int32_t choice = -1;
    std::unique_ptr<KvCheckBox> quality[3];
    editfieldgroup edits;

private:
    void enablepicturecontrols();
};
