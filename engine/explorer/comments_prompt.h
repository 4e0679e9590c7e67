// KvGetTextAndColor: the prompt of an organism's comment and its colour.
//
// A `KvGetText` (label, one-line field, Save and Cancel) with a "Color"
// label and a colour swatch below the field: the swatch is the rectangle
// from (field x, 30) to (field x + 16, 46); a click strictly inside it asks
// the host's colour picker, starting from the current colour.  The colour
// 16777216 (no colour) shows an empty swatch.  After Show the owner reads
// `Text()` and `colour`.
//
// GUI thread.
#pragma once

#include <cstdint>

#include "engine/graphics/text_prompt.h"

class KvGetTextAndColor : public KvGetText {
public:
    KvGetTextAndColor(const char* title, int32_t width, int32_t height, const char* label, const char* initialtext,
                      int32_t colour);

    void MouseDown(int32_t x, int32_t y, int32_t button, uint8_t modifiers) override;
    void DrawContents() override;
    void DrawSwatch();

    int32_t colour;
};
