/*
 * Draws a two-section dialog and turns a click on one of its buttons into an answer code. The
 * constructor fixes the mode and places the buttons, FormCreate paints the headings and texts for
 * that mode, and MouseDown passes the chosen code to Close, which colschemetoclipdialog hands back
 * through Show. Help is the one button that leaves the dialog open.
 */
#include "engine/app/col_scheme_to_clip.h"

#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

struct linetext {
    int32_t y;
    const char* text[2];  // mode 0, mode 1
};

// The binary section's heading at y 10, the multiple one's at y 95.
constexpr const char* headings[2][2] = {
    {"Create a binary coloring scheme", "Create a binary classification"},
    {"Create a multiple coloring scheme", "Create a multiple clusters classification"},
};
// The y value also assigns a line to its section: below 95 it belongs to the binary one, otherwise
// to the multiple one.
constexpr linetext lines[7] = {
    {23, {"This option will generate a two colors sheme.", "This option will generate a two clusters classification."}},
    {39, {"Copy a list of genes in the clipboard and hit the", "Copy a list of genes in the clipboard and hit the"}},
    {55, {"'Create Scheme' button.", "'Create Scheme' button."}},
    {108,
     {"This option will generate a multiple group coloring",
      "This option will generate a multiple clusters classification."}},
    {124,
     {"scheme.Copy a list of genes in the clipboard separate",
      "Copy a list of genes in the clipboard separate the list with"}},
    {140, {"the list with a >>NAMEOFGROUP line and hit the", "a >>NAMEOFGROUP line and hit the"}},
    {156, {"'Create Scheme' button.", "'Create Scheme' button."}},
};

}  // namespace

// A mode other than 1 becomes 0, because mode later indexes the two-column text tables without a
// check.
ColSchemeToClip::ColSchemeToClip(const char* title_, int32_t width, int32_t height, int32_t mode_)
    : KvDialog(title_, width, height, nullptr), mode(mode_ == 1 ? 1 : 0) {
    const int32_t w = width, h = height;
    // Both variants leave 10 pixels at the right edge: in mode 1, w - 140 plus a width of 130 ends
    // at w - 10.
    if (mode == 0) {
        binary = newbutton(w - 100, 59, 90, "Create a binary color scheme", "Create Scheme");
        multiple = newbutton(w - 100, 160, 90, "Create a multiple group color scheme", "Create Scheme");
    } else {
        binary = newbutton(w - 140, 59, 130, "Create a binary classification", "Create Classification");
        multiple = newbutton(w - 140, 160, 130, "Create a multiple clusters classification", "Create Classification");
    }
    cancel = newbutton(w - 60, h - 24, 50, "Close the dialog (ESC)", " Cancel");
    help = newbutton(10, h - 24, 40, "Show Help", " Help");
    hintbuttons = {help.get(), cancel.get(), binary.get(), multiple.get()};
}

ColSchemeToClip::~ColSchemeToClip() = default;

void ColSchemeToClip::FormCreate() {
    BeginDraw();
    grgradientpanel(0, 0, clientwidth, clientheight);
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t y = s == 0 ? 10 : 95;
        grsetcolor(0x000000);
        grsetfill(grfillsolid, 0x000000);
        grcircle(10, y + 4, 5);
        grhalotext(20, y, headings[s][mode], true);
        grsetcolor(0x000000);
        // For s = 0 this picks the lines at 23, 39 and 55, for s = 1 those from 108 to 156.
        for (const linetext& l : lines)
            if ((l.y < 95) == (s == 0)) grouttext(30, l.y, l.text[mode]);
        (s == 0 ? binary : multiple)->Draw();
    }
    cancel->Draw();
    help->Draw();
    EndDraw();
    Repaint();
}

void ColSchemeToClip::KeyDown(uint8_t, uint8_t, int32_t, int32_t) {}

void ColSchemeToClip::MouseDown(int32_t x, int32_t y, int32_t, uint8_t) {
    BeginDraw();
    const struct {
        KvButton* button;
        int32_t code;  // -1: help
    } choices[4] = {{help.get(), -1}, {cancel.get(), 0}, {binary.get(), 1}, {multiple.get(), 2}};
    // The first button hit wins. The drawing bracket is closed before help or Close runs, and the
    // sign is tested before the cast, since -1 as uint8_t would be 255.
    for (const auto& c : choices) {
        if (!c.button->Click(x, y)) continue;
        c.button->Draw();
        EndDraw();
        Repaint();
        if (c.code < 0)
            hostcb.showhelp(helptopic);
        else
            Close(static_cast<uint8_t>(c.code));
        return;
    }
    EndDraw();
}

// The width is chosen by the same test as the constructor's, so an unexpected mode gets the
// 300-pixel window together with the mode 0 texts.
int32_t colschemetoclipdialog(int32_t mode) {
    ColSchemeToClip dialog("Choose clipboard format", mode == 1 ? 330 : 300, 230, mode);
    return dialog.Show();
}
