// The engine's drawing state and drawing primitives.
//
// Every painter of the engine (widgets, dialog windows, views, the 3D
// renderer, the progress charts) draws only through this interface, on the
// device context the host hands over with the export `pushgrenv`.
//
// Coordinates are pixels of the current window, origin top left, y down,
// signed.  Colours are COLORREF values 0x00BBGGRR; colour numbers 0..15
// index `grpalette` (engine/core/host_callbacks.h).
//
// Threads: `grenv` is one process-wide set of values without a lock.  All
// painting runs on the host's GUI thread (or on a thread that holds the same
// one-painter-at-a-time discipline).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gdi/device_context.h"

// Fill style codes of `grsetfill` / `grenv.fillstyle`.
enum : int32_t {
    grfillsolid = 0,
    grfillhollow = 1,
    grfillhorizontal = 2,  // hatched: horizontal lines
    grfillvertical = 3,
    grfillfdiagonal = 4,  // forward diagonal, down to the right
    grfillbdiagonal = 5,  // backward diagonal, up to the right
    grfillcross = 6,
    grfilldiagcross = 7,  // any other code not listed here: cross-hatched
    grfillhalf = 15,      // translucent, 1/2 of the new colour (rectangles only)
    grfillquarter = 16,   // translucent, 1/4
    grfilleighth = 17,    // translucent, 1/8
};

// `grenv.pencolor` when no pen of a known colour is selected: the next
// `grsetcolor` creates one whatever its colour.
constexpr uint32_t grnocolor = 0xFF000000u;

// An open pixel batch: the window rectangle whose pixels `grenv.pixbuf` holds
// (columns left..right-1, rows top..bottom-1; row length right - left).
// Owned by the painter that opens the batch.
struct grbatcharea {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

// The shared drawing state.
struct grenvtype {
    // Pixel format of the software path: 0 = 32-bit 0x00RRGGBB (4 bytes);
    // 15 = 5-5-5 (2 bytes); any other value = 5-6-5 (2 bytes, the colour's 5
    // green bits in the upper 5 of the 6-bit field).  Set by `setgrdepth16`.
    uint8_t depth = 0;
    // The reusable software pixel buffer (malloc'ed, owned here).  The host's
    // pixel-rectangle callbacks receive the address of this field.
    void* pixbuf = nullptr;
    // Capacity of `pixbuf` in pixels of the current depth (2 or 4 bytes each).
    uint32_t pixbufsize = 0;
    // The open batch, or null.
    grbatcharea* batcharea = nullptr;
    uint32_t fillcolor = 0;
    int32_t fillstyle = grfillsolid;
    // Current drawing window: 0 main graphics window, 1..24 the others,
    // 255 none.
    uint8_t device = 0;
    // The device context all drawing goes to (the host's; never owned).
    plat::gdi::device_context* hdc = nullptr;
    // Pen and brush the engine last selected into `hdc` (empty before any).
    std::optional<plat::gdi::pen> pen;
    std::optional<plat::gdi::brush> brush;
    // Colour of `pen` and of text, or `grnocolor`.
    uint32_t pencolor = grnocolor;
};

extern grenvtype grenv;

// ---- State operations ------------------------------------------------------

// Makes `window` the current drawing device: the host selects it (and hands
// its device context through `pushgrenv`); the pen cache is forgotten and
// `grenv.device` set.
void grselectdevice(uint8_t window);
// Selects a one-pixel pen of `colour` and makes it the text colour; does
// nothing when the colour is already current.
void grsetcolor(uint32_t colour);
// Stores the fill and selects its brush (a new brush at every call; none for
// the translucent styles 15..17, which leave the previous brush selected).
void grsetfill(int32_t style, uint32_t colour);
// Writes the 8-bit text with its top-left corner at (x, y), transparently, in
// the pen colour and the device context's font.
void grouttext(int32_t x, int32_t y, const char* text);
// `grouttext` at each of `count` corners (x[k], y[k]) in turn.
void grouttextcopies(const int32_t* x, const int32_t* y, int32_t count, const char* text);

// ---- Primitives ------------------------------------------------------------

// Line from (x1, y1) to (x2, y2) in the pen; the end point is not painted.
void grline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void grline2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Columns left..right-1, rows top..bottom-1: outline in the pen, inside in
// the brush; for fill styles 15..17 the translucent rectangle (no outline,
// only inside the host's clip rectangle or the open batch).
void grrectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Ellipse in the box (x - r, y - r, x + r, y + r), outline and inside.
void grcircle(int32_t x, int32_t y, int32_t r);
// Closed polygon of at most `grmaxpolygon` points (more are cut), alternate
// fill; nothing for count <= 0.
constexpr int32_t grmaxpolygon = 10;
void grpolygon(const int16_t* x, const int16_t* y, int32_t count);
// Translucent triangle in `grenv.fillcolor`, blend level 1 (1/2), 2 (1/4) or
// 3 (1/8), clipped against the host's clip rectangle.  count must be >= 3;
// only the first three vertices are used.
void grblendtriangle(const int16_t* x, const int16_t* y, int32_t count, int32_t level);
// The same for a triangle known to lie inside the clip rectangle (or inside
// the open batch).  Pixels are never written outside the copied box / batch.
void grblendtrianglenoclip(const int16_t* x, const int16_t* y, int32_t level);

// ---- Batches and the pixel buffer ------------------------------------------

// Opens a batch: reads the host's clip rectangle into `area`, copies that
// rectangle of the window into the pixel buffer and makes every translucent
// rectangle and triangle work on the buffer only.  False (and nothing open)
// when a batch is already open, `area` is null or the buffer cannot be grown.
bool grbeginbatch(grbatcharea* area);
// Copies the batch back into the window and closes it; nothing when none is
// open.
void grendbatch();

// Grows the pixel buffer to hold at least `pixels` pixels (never inside an
// open batch).  The old contents are not kept.  False, with buffer and
// capacity unchanged, when the allocation fails.
bool grgrowpixbuf(uint32_t pixels);
// Reallocates the pixel buffer to exactly `pixels` pixels (the main window
// was resized; the problem instance starts it at 1).  False, with buffer
// and capacity unchanged, when the allocation fails or a batch is open.
bool grsetpixbufsize(uint32_t pixels);
// Releases the pixel buffer (capacity 0).
void grfreepixbuf();

// ---- Pixel formulas of the software path ------------------------------------

// A COLORREF as a pixel of `depth` (see grenvtype::depth).
uint32_t grpixelfromcolor(uint32_t colour, uint8_t depth);
// Mixes `colour` (already a pixel of `depth`) into `old` at blend level
// `level` (<= 1: 1/2, 2: 1/4, >= 3: 1/8), channel by channel.
uint32_t grmixpixel(uint32_t old, uint32_t colour, int32_t level, uint8_t depth);
