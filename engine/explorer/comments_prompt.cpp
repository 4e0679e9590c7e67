/*
 * Adds a colour swatch to the text prompt: it is drawn after the base contents, and a successful
 * pick changes the colour and redraws the swatch alone in its own bracket, while clicks elsewhere
 * go to the base prompt.
 */
#include "engine/explorer/comments_prompt.h"

#include "engine/core/host_callbacks.h"
#include "engine/explorer/root_explorer.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

KvGetTextAndColor::KvGetTextAndColor(const char* title_, int32_t width, int32_t height, const char* label_,
                                     const char* initialtext_, int32_t colour_)
    : KvGetText(title_, width, height, label_, initialtext_), colour(colour_) {}

void KvGetTextAndColor::DrawSwatch() {
    const int32_t x = field->x;
    // Negative values count as no colour too; the swatch is then white, though the picker starts
    // from 0.
    const bool none = colour < 0 || colour >= kvnocolour;
    const uint32_t shown = none ? 0xFFFFFF : static_cast<uint32_t>(colour);
    grsetcolor(shown);
    grsetfill(grfillsolid, shown);
    grrectangle(x, 30, x + 16, 46);
    grbevel(x, 30, x + 16, 46);
}

void KvGetTextAndColor::DrawContents() {
    KvGetText::DrawContents();
    grsetcolor(0x000000);
    grouttext(10, 32, "Color");
    // Drawn again one pixel to the right to thicken the label.
    grouttext(11, 32, "Color");
    DrawSwatch();
}

void KvGetTextAndColor::MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) {
    const int32_t left = field->x;
    if (x > left && x < left + 16 && y > 30 && y < 46) {
        uint32_t chosen = 0;
        const uint32_t start = colour < 0 || colour >= kvnocolour ? 0 : static_cast<uint32_t>(colour);
        if (!hostcb.Ask4Color(start, &chosen)) return;
        // Keeping 24 bits holds the result below 16777216, so a picked colour never reads as none.
        colour = static_cast<int32_t>(chosen & 0xFFFFFF);
        BeginDraw();
        DrawSwatch();
        EndDraw();
        Repaint();
        return;
    }
    KvGetText::MouseDown(x, y, button, modifiers);
}
