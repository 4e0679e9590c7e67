/*
 * Lets the user choose a path to save under, by typing a name beside a folder table or through the
 * system's own dialog. A typed name passes ValidateName, which builds result; the regular dialog
 * fills result itself. Both then end in Finish, which stores the preferences and closes with 1.
 * Selecting a file in the table copies its name into the field, and the focus value decides
 * whether keys go to the field or to the base browser. runsavebrowser wraps all this in one call
 * and writes the path back.
 */
#include "engine/explorer/save_browser.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/explorer/explorer_painting.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"
#include "engine/graphics/dialog_toolkit.h"

SaveBrowser::SaveBrowser(const char* title_, int32_t width, int32_t height, const char* label_, const char* initialtext,
                         const char* extension)
    : DataBrowser(title_, width, height),
      name(std::make_unique<KvEditFieldJust>(0, 9, 200, 20, "Type a value")),
      label(label_ ? label_ : "File to save"),
      initialpath(initialtext ? initialtext : "*.*"),
      save(newbutton(80, "Save File", "Save")),
      regular(newbutton(80, "Save File using windows\nregular dialog box", "Regular")),
      cancel(newbutton(80, "Close (ESC)", "Cancel")),
      help(newbutton(80, "Help", "Help")) {
    tabletop = 77;
    focus = namefocus;
    name->focusmanaged = 1;
    name->limit = namelimit;
    if (extension) SetExtension(extension);
    if (initialtext) {
        name->SetText(initialtext);
        name->SelectAll();
    }
    // Needs the field's starting text, so it runs after SetText; with no text the Save button
    // starts disabled.
    UpdateSave();
    hintbuttons.insert(hintbuttons.begin(), {help.get(), save.get(), regular.get(), cancel.get()});
    forwardfields = {name.get()};
}

SaveBrowser::~SaveBrowser() = default;

// The name field is offered only while it has the focus; otherwise the list is empty.
std::vector<KvEditField*> SaveBrowser::ForwardFields() {
    if (focus == namefocus) return forwardfields;
    return {};
}

void SaveBrowser::UpdateSave() {
    save->style = folderexplorer && name->text[0] ? kvbuttonnormal : kvbuttondisabled;
}

// Checks the typed name, completes it and leaves the full path in result. That path is set before
// the overwrite question, so result counts only when this returns true.
bool SaveBrowser::ValidateName() {
    if (!name->text[0] || !folderexplorer) return false;
    std::string text = name->text;
    if (text.find_first_of(":/\\%") != std::string::npos) {
        // The message is a format string, so the doubled sign shows as a single one.
        showmsg(-1, "Characters : / \\ %% are not allowed");
        return false;
    }
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            showmsg(-1, "File name must not hold control characters");
            return false;
        }
    }
    if (text[0] == '.') {
        showmsg(-1, "File name must not begin with '.'");
        return false;
    }
    // The limit applies before the extension is added, so the finished name can be longer than
    // namelimit by the suffix.
    if (text.size() > static_cast<size_t>(namelimit)) {
        text.resize(namelimit);
        name->SetText(text.c_str());
    }
    if (!wantedextension.empty()) {
        const std::string suffix = "." + wantedextension;
        // The match is exact, including case. With "csv" wanted, "run" becomes "run.csv",
        // "run.csv" stays, and "run.txt" becomes "run.txt.csv".
        const bool ends = text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!ends) text += suffix;
    }
    result = FolderPath() + text;
    struct stat st;
    // A failing stat is taken to mean that the name is free, so no question is asked.
    if (stat(result.c_str(), &st) != 0) return true;
    return askyesno(-1, "File already exists. Overwrite ?");
}

bool SaveBrowser::RunRegularDialog() {
    std::string buffer = initialpath;
    // The host dialog edits this buffer in place, so it is brought to a fixed 4096 bytes,
    // zero-filled after the starting path. The last byte is zeroed again afterwards to guarantee
    // an end for the string.
    buffer.resize(4096, '\0');
    if (!hostcb.fname2write(buffer.data(), wantedextension.empty() ? "*.*" : wantedextension.c_str())) return false;
    buffer.back() = '\0';
    result = std::string(buffer.c_str()).substr(0, 1023);
    return true;
}

void SaveBrowser::Finish() {
    if (ZMPreferences* p = currentpreferences()) p->SaveExpPrefs();
    Close(1);
}

// Takes over the selected file's full name, extension included, and moves the focus to the field.
// Nothing is saved yet; that takes another Enter or the Save button.
bool SaveBrowser::UseSelectedFile() {
    const DirProjectMember* m = SelectedFile();
    if (!m || !m->HasName()) return false;
    name->SetText(m->name.c_str());
    focus = namefocus;
    name->SelectAll();
    UpdateSave();
    DrawContents();
    return true;
}

void SaveBrowser::FileChosen(const std::string& file) {
    // Only the last extension is removed: "run.v2.csv" fills the field with "run.v2", and
    // ValidateName later adds the wanted extension. A name without a dot leaves the field alone
    // and disables Save.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        name->SetText(file.substr(0, dot).c_str());
        name->SelectAll();
        UpdateSave();
    } else {
        save->style = kvbuttondisabled;
    }
    DrawContents();
}

// At a client height of 300 the table is 163 high and, starting at 77, ends at 240; the bottom
// panel begins 25 below that, at 265.
void SaveBrowser::LayoutTables() { tableheight = clientheight - 137; }

void SaveBrowser::DrawContents() {
    const int32_t w = clientwidth, h = clientheight;
    // A negative width means not yet measured, so the label is measured only on the first
    // painting.
    if (labelwidth < 0) labelwidth = hostcb.getstringwidth(hostcb.getgrdevice(), label.c_str()) + 5;
    DataBrowser::DrawContents();
    name->focused = focus == namefocus ? 1 : 0;
    // Label and field are centred as one block: with a width of 600 and a label width of 80, the
    // label starts at 160 and the field at 240.
    name->x = labelwidth + (w - labelwidth - 200) / 2;
    name->y = 9;
    name->width = 200;
    name->height = 20;
    grgradientpanel(0, 0, w, tabletop - 20);
    name->Draw();
    // Drawing the label twice, one pixel apart, makes it look bold.
    for (int32_t dx : {0, 1}) drawtext((w - labelwidth - 200) / 2 + dx, 12, label, 0x000000);
    drawtext(10, 35, "File path :", 0x000000, true);
    if (folderexplorer) drawtext(70, 35, FolderPath(), 0x000000);
    grgradientpanel(0, tabletop + tableheight + 25, w, h);
    for (KvButton* b : {save.get(), regular.get(), cancel.get(), help.get()}) b->Draw();
}

void SaveBrowser::Resize(int32_t width, int32_t height, uint8_t flag) {
    save->SetBounds(width - 95, height - 24, 80, 16);
    regular->SetBounds(width - 185, height - 24, 80, 16);
    cancel->SetBounds(width - 275, height - 24, 80, 16);
    help->SetBounds(10, height - 24, 80, 16);
    DataBrowser::Resize(width, height, flag);
}

// Copies the name only when the selected row changed; otherwise every key or click passed to the
// base browser would overwrite what the user typed.
void SaveBrowser::followselection(int32_t before) {
    if (folder->selectedrow == before) return;
    if (const DirProjectMember* m = SelectedFile(); m && m->HasName()) FileChosen(m->name);
}

void SaveBrowser::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    if (key == 9) {
        // Tab steps through three focus values and wraps round. Adding 2 modulo 3 is one step
        // back, so any modifier turns 0 into 2.
        focus = modifiers ? (focus + 2) % 3 : (focus + 1) % 3;
        BeginDraw();
        DrawContents();
        EndDraw();
        Repaint();
        return;
    }
    // Enter in the file table takes the selected name. With no usable file selected, the key goes
    // on to the base browser below.
    if (focus == folderfocus && key == 13) {
        BeginDraw();
        const bool used = UseSelectedFile();
        EndDraw();
        if (used) {
            Repaint();
            return;
        }
    }
    // While the field has the focus, the base browser sees none of the keys, whether the field
    // used them or not.
    if (focus == namefocus) {
        if (key == 13) {
            if (ValidateName()) Finish();
            return;
        }
        BeginDraw();
        const bool took = name->KeyDown(key, modifiers, x, y);
        if (took) {
            UpdateSave();
            name->Draw();
            save->Draw();
        }
        EndDraw();
        if (took) Repaint();
        return;
    }
    // Remembered before the base class acts, since it may move the selection that followselection
    // compares with.
    const int32_t before = folder->selectedrow;
    DataBrowser::KeyDown(key, modifiers, x, y);
    BeginDraw();
    followselection(before);
    EndDraw();
    Repaint();
}

void SaveBrowser::MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    BeginDraw();
    if (Pressed(*help, x, y)) {
        hostcb.showhelp("ProjectExplorer/POSaveDialog.htm");
        return;
    }
    if (cancel->Click(x, y)) {
        EndDraw();
        Close(0);
        return;
    }
    if (regular->Click(x, y)) {
        EndDraw();
        if (RunRegularDialog()) Finish();
        return;
    }
    if (save->Click(x, y)) {
        // Drawing ends before ValidateName, which may put up a message or the overwrite question.
        EndDraw();
        if (ValidateName()) Finish();
        return;
    }
    // A click that brings the focus back is used up here; the branch below handles clicks only
    // when the field already has the focus.
    if (name->HitWithoutFocus(x, y)) {
        focus = namefocus;
        DrawContents();
        EndDraw();
        Repaint();
        return;
    }
    if (focus == namefocus && name->MouseDown(x, y)) {
        name->Draw();
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
    const int32_t before = folder->selectedrow;
    DataBrowser::MouseDown(x, y, button, modifiers);
    BeginDraw();
    followselection(before);
    EndDraw();
    Repaint();
}

// A null path gives the browser no starting text, while an empty string counts as a text. The
// window size comes from the preferences, or is 600 by 300 without them.
int32_t runsavebrowser(std::string* path, const char* extension, const char* title, const char* label) {
    ZMPreferences* p = currentpreferences();
    const int32_t w = p ? p->siosizex : 600, h = p ? p->siosizey : 300;
    const std::string initial = path ? *path : std::string();
    SaveBrowser browser(title ? title : "", w, h, label, path ? initial.c_str() : nullptr, extension);
    const int32_t code = browser.Show();
    // The size is remembered after a cancel too.
    if (p && browser.clientwidth > 0) {
        p->siosizex = browser.clientwidth;
        p->siosizey = browser.clientheight;
    }
    // Only a nonzero low byte of the code counts as a choice; after a cancel the caller's path is
    // unchanged.
    if ((code & 0xFF) && path) *path = browser.result;
    return code;
}
