// The heat-map colour rule of the class-marker view and the shared scale
// state its painters read.  The page painters themselves are operations of
// `Display3` (display3.h), defined in display3_draw.cpp.
//
// Colour rule for a display value x (the caller's scaling, e.g. 6 times the
// view value) with contrast c and factor k = 7 / c: 1e30 gives the
// missing-value colour; x > 0 gives 14 from c on, else 7 + int(x k + 0.5);
// otherwise 0 from -c down, else 7 + int(x k - 0.5) (truncated towards
// zero).  Each colour covers a band c / 7 wide; colour 7 covers
// (-c / 14, +c / 14).
#pragma once

#include <cstdint>

struct cmheatscale {
    float contrast = 8.0f;
    float factor = 7.0f / 8.0f;
};
// Set by every header drawing from the instance's contrast.  GUI thread.
extern cmheatscale cmheat;

// Index 0..14 of the scale for a value that is not missing.
int32_t cmheatindex(float x);
// The colour: main scale, or the grey scale of hidden samples.
uint32_t cmheatcolour(float x, bool grey);
uint32_t cmmissingcolour();

// The label band beside the heat maps: gene names and descriptions and the
// widths of their bands, from the user's preferences (shown, 80 and 160
// pixels without preferences).
struct cmlabelprefs {
    bool showname = true, showdesc = true;
    int32_t namewidth = 80, descwidth = 160;
};
cmlabelprefs cmlabelpreferences();
