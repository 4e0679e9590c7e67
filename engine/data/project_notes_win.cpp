/*
 * Draws a two-line heading above a text editor, hands keyboard and mouse input to that editor, and
 * converts notes to and from their quoted form. Drawing goes to whichever device is selected, so
 * the methods that draw select this window's device first and ask the host to repaint afterwards.
 * The quoting functions are static and work on the text passed in, not on the editor.
 */
#include "engine/data/project_notes_win.h"

#include <string>

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

ProjectNotesWin::ProjectNotesWin(int32_t window_) : window(window_), editor(10, 10, 400, 400) {
    editor.columns = 120;
    editor.SetText("Notes");
    editor.cornerpanel = 1;
}

void ProjectNotesWin::selectdevice() {
    // Selecting forgets the cached pen: the window's device context may be
    // another one than the pen was made for.
    grselectdevice(static_cast<uint8_t>(window));
}

void ProjectNotesWin::Draw(bool repaint) {
    selectdevice();
    grgradientpanel(0, 0, width, 36);
    grsetcolor(0x000000);
    grouttext(5, 3, "Use this window to add notes to the current project.");
    // The same text one pixel further right thickens the strokes, so the line looks bold.
    grouttext(6, 3, "Use this window to add notes to the current project.");
    grsetcolor(0x00007F);
    grouttext(5, 17,
              "The notes will only be saved if you use a project file format (.zmg or .zmp) in the save dialog.");
    editor.Draw(false);
    if (repaint) hostcb.repaint();
}

void ProjectNotesWin::Resize(int32_t w, int32_t h, bool) {
    width = w;
    height = h;
    // The 52 is the 36 header rows plus the 16 pixels left free below: a 400 x 400 window gives
    // 384 and 348.
    editor.SetBounds(0, 36, w - 16, h - 52);
    Draw(true);
}

void ProjectNotesWin::KeyDown(uint8_t key, uint8_t modifiers) {
    if (!editor.KeyDown(key, modifiers)) return;
    selectdevice();
    editor.Draw(false);
    hostcb.repaint();
}

void ProjectNotesWin::MouseDown(int32_t x, int32_t y, bool shift) {
    selectdevice();
    if (editor.MouseDown(x, y, shift) == 2) editor.Draw(false);
    hostcb.repaint();
}

bool ProjectNotesWin::MouseOk4Drag(int32_t x, int32_t y) { return editor.MouseOk4Drag(x, y); }

void ProjectNotesWin::MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    selectdevice();
    if (editor.MouseDrag(x0, y0, x, y)) hostcb.repaint();
}

void ProjectNotesWin::MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y) {
    selectdevice();
    if (editor.MouseDrop(x0, y0, x, y)) hostcb.repaint();
}

void ProjectNotesWin::MouseWheel(int32_t x, int32_t y, int32_t delta) {
    selectdevice();
    if (editor.MouseWheel(x, y, 3 * delta)) hostcb.repaint();
}

void ProjectNotesWin::QuoteLines(KvString& text) {
    const std::string old(text.text(), static_cast<size_t>(text.length()));
    std::string out;
    out.reserve(old.size() + old.size() / 8 + 1);
    out += '>';
    for (size_t i = 0; i < old.size(); ++i) {
        out += old[i];
        // A final line feed gets no mark, as no line follows it: "a\nb\n" becomes ">a\n>b\n".
        if (old[i] == '\n' && i + 1 < old.size()) out += '>';
    }
    text.Clear();
    text.Append(out.c_str());
}

void ProjectNotesWin::UnquoteLines(KvString& text) {
    const std::string old(text.text(), static_cast<size_t>(text.length()));
    std::string out;
    out.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) {
        const bool linestart = i == 0 || old[i - 1] == '\n';
        // The line start is judged on the old text, so just one mark goes per line: ">>a" becomes
        // ">a", and a note that itself begins with ">" survives the round trip.
        if (linestart && old[i] == '>') continue;
        out += old[i];
    }
    text.Clear();
    text.Append(out.c_str());
}

std::string ProjectNotesWin::NotesOfSection(const KvString& section) {
    std::string all(section.text(), static_cast<size_t>(section.length()));
    // The end line is the last line: cut at its start.
    if (!all.empty() && all.back() == '\n') all.pop_back();
    // With an end line E, ">a\n>b\nE\n" is cut to ">a\n>b" and unquoted to "a\nb". When the end
    // line stands alone there is no earlier break, and the notes are empty.
    const size_t lastbreak = all.rfind('\n');
    all.resize(lastbreak == std::string::npos ? 0 : lastbreak);
    KvString text;
    text.Append(all.c_str());
    UnquoteLines(text);
    return std::string(text.text(), static_cast<size_t>(text.length()));
}
