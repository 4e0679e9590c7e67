/*
 * Runs a modal form with two text fields and a colour square, and hands the three values to a
 * virtual Apply when the user saves. Save and Return both end in saveandclose, which closes with 1
 * only if Apply reports success. The base Apply writes a new file through the FilterDataset, while
 * the derived dialog rewrites the header of an existing one. Edits to the fields go through
 * UpdateSaveButton, whose button style also decides whether Return may save.
 */
#include "engine/explorer/user_filter_dialogs.h"

#include "engine/core/host_callbacks.h"
#include "engine/explorer/filter_dataset.h"
#include "engine/explorer/user_filter_file.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

NewUserFilter::NewUserFilter(const char* title_, int32_t width, int32_t height, FilterDataset* owner_, int32_t focus)
    : KvDialog(title_, width, height, nullptr),
      save(newbutton(width - 80, height - 24, 70, "Apply changes (Return)", "Save")),
      cancel(newbutton(width - 160, height - 24, 70, "Close and discard (ESC)", "Cancel")),
      help(newbutton(10, height - 24, 40, "Show help", "Help")),
      name(std::make_unique<KvEditFieldJust>(120, 3, 320, 20, "Type a string")),
      description(std::make_unique<KvEditFieldJust>(120, 25, 320, 20, "Type a string")),
      owner(owner_) {
    name->focusmanaged = description->focusmanaged = 1;
    forwardfields = {name.get(), description.get()};
    name->SetText("My filter");
    description->SetText("My description");
    SetFocusField(focus == 1 ? 1 : 0);
    hintbuttons = {save.get(), cancel.get()};
}

NewUserFilter::~NewUserFilter() = default;

// Exactly one field has the focus afterwards; an index other than 1 means the name. The newly
// focused text is selected whole, so typing replaces it.
void NewUserFilter::SetFocusField(int32_t index) {
    name->focused = index == 0 ? 1 : 0;
    description->focused = index == 1 ? 1 : 0;
    (index == 1 ? description : name)->SelectAll();
}

void NewUserFilter::UpdateSaveButton() {
    save->style = name->TextLength() > 0 && description->TextLength() > 0 ? kvbuttonnormal : kvbuttondisabled;
}

void NewUserFilter::DrawColour() {
    grsetcolor(colour);
    grsetfill(grfillsolid, colour);
    grrectangle(120, 52, 136, 68);
    grbevel(120, 52, 136, 68);
}

void NewUserFilter::DrawContents() {
    grgradientpanel(0, 0, clientwidth, clientheight);
    for (KvButton* b : {save.get(), cancel.get(), help.get()}) b->Draw();
    name->Draw();
    description->Draw();
    hostcb.fontstyle(1);
    grsetcolor(0);
    grouttext(10, 5, "Filter Name");
    grouttext(10, 27, "Filter Description");
    grouttext(10, 49, "Filter Color");
    hostcb.fontstyle(0);
    DrawColour();
}

void NewUserFilter::DrawDialog() { DrawContents(); }

// WriteUserFilter returns true on failure, hence the negation. Without an owner nothing is written
// and the result is false, which keeps the dialog open.
bool NewUserFilter::Apply() { return owner && !owner->WriteUserFilter(name->text, description->text, static_cast<int32_t>(colour)); }

void NewUserFilter::saveandclose() {
    if (Apply()) Close(1);
}

void NewUserFilter::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 9) {
        SetFocusField(name->focused ? 1 : 0);
    } else if (key == 10) {
        return;
    } else if (key == 13) {
        // Return does not pass through the button's own click test, so the disabled state has to
        // be checked here.
        if (save->style != kvbuttondisabled) saveandclose();
        return;
    } else if (!name->KeyDown(key, modifiers, x, y) && !description->KeyDown(key, modifiers, x, y)) {
        return;
    }
    UpdateSaveButton();
    BeginDraw();
    name->Draw();
    description->Draw();
    save->Draw();
    EndDraw();
    Repaint();
}

// Drawing is ended before anything that closes the dialog, opens help or the colour picker, or
// repaints, so none of these runs inside an open BeginDraw.
void NewUserFilter::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    if (save->Click(x, y)) {
        save->Draw();
        EndDraw();
        saveandclose();
        return;
    }
    if (help->Click(x, y)) {
        help->Draw();
        EndDraw();
        hostcb.showhelp("Interface/CMFilter.htm");
        return;
    }
    if (cancel->Click(x, y)) {
        cancel->Draw();
        EndDraw();
        Close(0);
        return;
    }
    bool changed = false;
    // A click on the field without the focus moves the focus and selects the whole text. Only a
    // click that does not change the focus reaches the field's own MouseDown.
    if (name->HitWithoutFocus(x, y)) {
        SetFocusField(0);
        changed = true;
    } else if (description->HitWithoutFocus(x, y)) {
        SetFocusField(1);
        changed = true;
    } else if (name->MouseDown(x, y) || description->MouseDown(x, y)) {
        changed = true;
    }
    if (changed) {
        name->Draw();
        description->Draw();
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
    if (x >= 121 && x <= 135 && y >= 53 && y <= 67) {
        uint32_t chosen = 0;
        if (!hostcb.Ask4Color(colour, &chosen)) return;
        // Only the low 24 bits are kept, so a result of 0x0100007F is stored as 0x00007F.
        colour = chosen & 0xFFFFFF;
        BeginDraw();
        DrawColour();
        EndDraw();
        Repaint();
    }
}

EditUserFilterWin::EditUserFilterWin(const char* title_, int32_t width, int32_t height, FilterDataset* owner_,
                                     int32_t focus, FilterDirProjectMember* member_, const std::string& path_)
    : NewUserFilter(title_, width, height, owner_, focus), member(member_), path(path_) {
    // The stored values replace the defaults set by the base constructor. Either text may be empty
    // in the file, so the Save button is brought up to date at the end.
    name->SetText(member->filtername.c_str());
    description->SetText(member->filterdescription.c_str());
    name->SelectAll();
    description->SelectAll();
    colour = static_cast<uint32_t>(member->colour);
    UpdateSaveButton();
}

// The member is read again here for its step count, so it must stay alive until the dialog has
// closed. The owner is not used on this path.
bool EditUserFilterWin::Apply() {
    return !rewriteuserfilterheader(path, name->text, description->text, static_cast<int32_t>(colour), member->steps);
}
