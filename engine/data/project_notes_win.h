// ProjectNotesWin: the pane of graphics window 6 "Project Notes", in which
// the user writes free notes about the current project.  A two-line header
// over a multi-line text editor; not a dialog window.  Data preparation
// creates it for window 6 and frees it with the dataset; the application
// object keeps a pointer to it; the clustering view forwards the window's
// resize and events to it.
//
// The notes are stored only inside project files (section "ProjectNotes"):
// `QuoteLines` and `UnquoteLines` convert between the editor's text and the
// section's lines, every line of which starts with ">" so that no note line
// can be taken for a section tag.
//
// Geometry: the header takes rows 0..35; the editor fills the rest, 16
// pixels less than the window on the right and below (its bars).
//
// GUI thread only (built on the run thread before any view shows it).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/kvstring.h"
#include "engine/graphics/text_editor.h"

class ProjectNotesWin {
public:
    // A 400 x 400 pane whose editor holds the line "Notes", 120 columns wide.
    explicit ProjectNotesWin(int32_t window);

    // Header and editor on the window's device; with `repaint` the host
    // shows them at once.
    void Draw(bool repaint);
    // The new size; the editor is laid out again and everything drawn and
    // repainted.  `interim` is set while the user still drags the frame.
    void Resize(int32_t width, int32_t height, bool interim);
    // The editing keys (key codes and modifier bits of key_codes.h).
    void KeyDown(uint8_t key, uint8_t modifiers);
    void MouseDown(int32_t x, int32_t y, bool shift);
    bool MouseOk4Drag(int32_t x, int32_t y);
    void MouseDrag(int32_t x0, int32_t y0, int32_t x, int32_t y);
    void MouseDrop(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // Three lines per wheel step.
    void MouseWheel(int32_t x, int32_t y, int32_t delta);

    // ">" before the first character (an empty text becomes ">") and after
    // every line feed that is not the last character.
    static void QuoteLines(KvString& text);
    // Removes the ">" at the start of the text and after every line feed.
    static void UnquoteLines(KvString& text);
    // The notes held by a "ProjectNotes" section text as `secreadnext`
    // collects it (its lines, each followed by a line feed, the end line
    // last): the lines before the end line, unquoted, without the line end
    // the writer puts in front of the end line.  Whatever line ends the file
    // had, no character of the notes is lost.
    static std::string NotesOfSection(const KvString& section);

    int32_t window;
    int32_t width = 400, height = 400;
    KvTextEditComponent editor;

private:
    void selectdevice();
};
