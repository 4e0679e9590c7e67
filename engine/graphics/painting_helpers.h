// Painting helpers: the small routines from which the engine's windows,
// widgets and views build their look - halo text, gradient panels and bars,
// bevels, the button face and its press loop, filled arrow triangles and
// diagonal hatching.
//
// They draw on the current drawing device through grenv.h, in device pixels
// (y down), with COLORREF colours 0x00BBGGRR; clipping, the mouse and
// repainting go through the host callbacks.  GUI thread only (grenv.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/host_callbacks.h"

// A coordinate in floating point rounded to the nearest pixel (halves away
// from zero).
inline int32_t roundint(double v) { return static_cast<int32_t>(std::lround(v)); }

// The host's clip rectangle, kept while a painter clips to its own area and
// given back when it goes out of scope.
struct savedclip {
    int32_t l = 0, t = 0, r = 0, b = 0;
    savedclip() { hostcb.getgrclipping(&l, &t, &r, &b); }
    ~savedclip() { hostcb.setgrclipping(l, t, r, b); }
    savedclip(const savedclip&) = delete;
    savedclip& operator=(const savedclip&) = delete;
};

// Text with a one-pixel halo: the halo in 0xC0C0C0 (light) or 0x404040
// (dark), then the text twice, one pixel apart, in black (light) or white
// (dark), around (x, y - 3).
void grhalotext(int32_t x, int32_t y, const char* text, bool light);

// Sixteen solid bands from 0xEBE3DD down in steps of 0x020202, framed in
// 0xADA095.  The fifth argument is accepted and ignored.
void grgradientpanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ignored = 0);
// The same from 0xABA39D.
void grgradientpaneldark(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// bar false: `grgradientpanel`.  bar true: four bands from y1 + 3, each
// (y2 - y1 - 2) / 6 high, from 0xEBE3DD in steps of 0x080808, no frame.
void grgradientbar(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool bar);
// Nine lines along the top and nine along the bottom edge, dark blue at the
// edge, lighter inwards.
void grgradientbands(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// A one-pixel bevel inside (x1, y1, x2, y2): dark left and bottom, light top
// and right (`grbevelinverse`: the other way round).  Nothing when
// y2 - y1 < 4.
void grbevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void grbevelinverse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Button styles of `grbuttonface`.
enum : int32_t { grbuttondefault = 0, grbuttonnormal = 1, grbuttondisabled = 2, grbuttonpressed = 3 };

// A button face with chamfered corners whose right edge is x = right and
// left edge right - width; the face spans y - 5 .. y + height - 6.  text may
// be null (no text); with textoffset <= 0 the text is clipped to the face.
// The host's clip rectangle is restored afterwards.  Unknown styles draw
// nothing.
void grbuttonface(int32_t right, int32_t y, int32_t width, const char* text, int32_t style, int32_t height,
                  uint32_t textcolour, int32_t textoffset);

// An arrow label for `grbuttonpress`: a label whose first byte is 1..4 is
// read as this record (1 arrow pointing left, 2 right, 3 and 4 no arrow);
// any other label is the face text.
struct grarrowlabel {
    char kind;
    char unused[3];
    uint32_t colour;  // COLORREF of the arrow
};

// The press loop of a button drawn by `grbuttonface` with the same geometry.
// When (pressx, pressy) lies on the button (strictly inside right - width ..
// right and y - 5 .. y + height - 5) the face is drawn pressed and followed
// while the left button stays down, polling every 10 ms: pressed while the
// pointer is over it, normal when not.  Returns whether the button was
// released over it (false at once for a press off the button).  Blocks the
// calling (GUI) thread until the release.
bool grbuttonpress(int32_t right, int32_t y, int32_t width, int32_t pressx, int32_t pressy, const char* label,
                   int32_t height, int32_t textoffset);

// The wait between two polls of `grbuttonpress` (and of any other press
// loop): the host handles its window messages (`processwinmsgs`), then the
// thread sleeps.  Tests install one that advances a scripted clock; null
// restores the real wait.
using grpollsleep_fn = void (*)(int32_t milliseconds);
void setgrpollsleep(grpollsleep_fn f);
void grpollsleep(int32_t milliseconds);

// A filled isosceles triangle of `colour` as a fan of lines from the apex
// (ax, ay) to a base of 2 * (width >> 1) + 1 pixels centred on (bx, by):
// horizontal for `grfantriangleh`, vertical for `grfantrianglev`.  The base
// pixels themselves stay undrawn.
void grfantriangleh(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t width, uint32_t colour);
void grfantrianglev(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t width, uint32_t colour);

// Diagonal hatching (slope +1, lines 8 pixels apart along x) of the inside
// x1..x2-1, y1..y2-1 in the current pen.  Mode 0 aligns the lines to the
// corner (x1, y1); mode 1 to the device origin (x - y a multiple of 8), so
// that neighbouring areas continue one pattern.  useline2 draws with
// `grline2` instead of `grline`; with `grline` a mode-1 area narrower than
// 8 pixels or with y2 - y1 below 9 is hatched in mode 0.  Nothing for
// another mode or an inside of 2 x 2 pixels or less.
void grhatch(int32_t mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool useline2);
