// Pictures and classification export of a class-marker page: the
// operations are members of `Display3` (display3.h), defined in
// cm_pictures.cpp.  Here: the seam through which the 3D publishing dialog,
// built by a later layer, is reached.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Display3;

// The class-marker 3D publishing dialog ("Generate 3D"), run modally for
// a page: 1 when the user asked for the picture (the caller renders it),
// 2 after the dialog wrote the web page itself, 0 on cancel.  Until the
// publishing layer fills it, the default answers 1, so the page saves its
// picture.
struct cm3dpublishhooks {
    int32_t (*publish)(const char* title, int32_t width, int32_t height, Display3* page);
};
extern cm3dpublishhooks cm3dpublish;
void resetcm3dpublish();

// A name as an item of the 3D scene text or a classification line: a
// double quote, tab, CR or LF would end the item, so each becomes a blank.
std::string cmplainname(std::string_view text);
