/*
 * Puts a gene list in the string viewer and lets the user replace it whole by pasting. Clicks,
 * keys and hints that none of the dialog's own controls take go on to `KvStringViewer`. A paste
 * changes the caller's text at once, not on Apply, and the lines must be cut again before the next
 * drawing.
 */
#include "engine/explorer/gene_list_dialog.h"

#include <cstring>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/messages.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/dialog_toolkit.h"

EditGeneMatcher::EditGeneMatcher(const char* title_, int32_t width, int32_t height, KvString* text_)
    : KvStringViewer(title_, width, height, text_),
      cancel(newbutton(width - 170, height - 21, 70, "Cancel (ESC)", "Cancel")),
      paste(newbutton(70, height - 21, 70, "Paste (ctrl-V)", "Paste")),
      help(newbutton(10, height - 21, 50, "Help", "Help")),
      edited(text_) {
    // The viewer's own close button serves as Apply, so its click stays with
    // `KvStringViewer::MouseDown`.
    std::snprintf(close->label, sizeof close->label, "Apply");
    close->measured = 0;
    SplitLines();
    SetMinSize(350, 200);
}

void EditGeneMatcher::Resize(int32_t w, int32_t h, uint8_t) {
    close->SetBounds(clientwidth - 90, clientheight - 21 - 1, 70, 16);
    cancel->SetBounds(w - 170, h - 21 - 1, 70, 16);
    paste->SetBounds(70, h - 21 - 1, 70, 16);
    help->SetBounds(10, h - 21 - 1, 50, 16);
    table->SetBounds(0, 0, clientwidth, clientheight - 30);
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}

void EditGeneMatcher::DrawContents() {
    KvStringViewer::DrawContents();
    cancel->Draw();
    paste->Draw();
    help->Draw();
}

void EditGeneMatcher::KeyDown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y) {
    // The modifiers are compared whole, so V with further modifier bits set goes to the viewer.
    if ((key == 'v' || key == 'V') && (modifiers == 8 || modifiers == 16)) PasteFromClipboard();
    else KvStringViewer::KeyDown(key, modifiers, x, y);
}

void EditGeneMatcher::MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    BeginDraw();
    KvButton* hit = Pressed({help.get(), cancel.get(), paste.get()}, x, y);
    if (!hit) {
        EndDraw();
        return KvStringViewer::MouseDown(x, y, button, modifiers);
    }
    if (hit == help.get()) hostcb.showhelp("ProjectExplorer/FilterListEdit.htm");
    else if (hit == cancel.get()) Close(0);
    else PasteFromClipboard();
}

const char* EditGeneMatcher::MouseHint(int32_t x, int32_t y) {
    if (const char* h = KvStringViewer::MouseHint(x, y)) return h;
    return buttonhint({help.get(), paste.get(), cancel.get()}, x, y);
}

void EditGeneMatcher::PasteFromClipboard() {
    std::vector<char> buffer(clipboardcapacity, '\0');
    const int32_t n = hostcb.clipboard2txt(buffer.data(), clipboardcapacity);
    // The limit leaves room for the zero byte written at `buffer[n]`: the largest n taken, 999998,
    // is inside the 1000000 bytes. On refusal the old list stays untouched.
    if (n > 999998 || n < 1) {
        showmsg(-1, "Too many or no data in clipboard");
        return;
    }
    buffer[static_cast<size_t>(n)] = '\0';
    edited->Clear();
    edited->Append(buffer.data());
    SplitLines();
    BeginDraw();
    DrawContents();
    EndDraw();
    Repaint();
}
