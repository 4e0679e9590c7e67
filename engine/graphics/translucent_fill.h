// Inside of the drawing layer: the translucent software path behind
// `grrectangle` (fill styles 15..17) and the blend triangles, and the scan
// fill they share.  Painters use grenv.h; this header is for the layer and
// its tests.
//
// The software path copies a pixel rectangle out of the window bitmap
// through the host (`getgrrect`), mixes the fill colour into it in
// `grenv.pixbuf` and copies it back (`putgrrect`); inside an open batch it
// works on the batch's pixels only.
#pragma once

#include <cstdint>

// A convex polygon for `grscanfill`: vertices relative to the buffer
// origin; colour already a pixel of the buffer's format.
struct grblendpolygon {
    int32_t count;
    uint32_t colour;
    struct {
        int32_t x;
        int32_t y;
    } vertex[3];
};

// Mixes a convex polygon into a buffer of `width` x `height` pixels of
// `depth` (rows `width` pixels long).  Rows run from the top vertex down to,
// not including, the bottom one; on each row the pixels from the leftmost
// edge pixel up to, not including, the rightmost one are mixed, each once.
// Nothing is ever written outside the buffer's rectangle.
void grscanfill(void* buffer, int32_t width, int32_t height, uint8_t depth, const grblendpolygon& poly,
                int32_t level);

// `grrectangle` with a translucent fill style.
void grtranslucentrect(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The body of the export `setgrdepth16`: stores the depth and, when it
// changes, reallocates the pixel buffer at the same pixel capacity in the
// new pixel size (an open batch is dropped: its pixels are in the old
// format).
void grchangedepth(uint8_t depth);
