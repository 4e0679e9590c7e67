// Render3D: the software 3D renderer of the engine's 3D views.
//
// It turns points of a 3D scene into screen points and draws small shaded
// objects (markers, lines, wire globes) with the primitives of the drawing
// state.  There is no depth buffer: a painter asks `Depth` for each object,
// orders its objects far to near and draws them in that order.
//
// Coordinates.  The views keep their objects in a cube running from 0 to 600
// on each axis and hand the renderer view coordinates x - 300, y - 300 and
// z - 300 + 800, so that the centre of the cube lies at (0, 0, 800) and depth
// grows away from the viewer.  Screen coordinates are pixels of the current
// window, y growing downwards.
//
// View settings.  The owner sets the view fields directly before the first
// drawing (there are no setters); whoever changes an angle also stores its
// cosine and sine, which are all the operations read.  The constructor only
// puts a neutral view in place (angles 0, perspective 1, focal 800).
//
// Projection of a view point (x, y, z), single precision, D = depthcentre,
// F = focal, k = perspective:
//   d = z - D;  y' = y cosa - d sina;  z1 = d cosa + y sina;
//   x' = x cosb - z1 sinb;  depth = z1 cosb + x sinb + D;
//   when k != 1: depth = (depth - 800) k + 800;
//   depth 0 gives the screen point (0, 0), else s = F / depth and
//   screen = (s x' + centrex, s y' + centrey).
// Pixels are the screen coordinates truncated toward zero (the vertical offset
// of the scene added to y first) and clamped to the signed 16-bit range, so a
// point near the eye plane can never wrap around to the other side.
//
// Colour numbers of the drawing operations: 0 to 15 are `grpalette` colours,
// 16 to 47 the steps 0 to 31 of the green-to-red ramp.
//
// Threads: drawing runs on the thread that paints (the host's GUI thread);
// `Rotate`, `Depth` and the projection only read the object.
#pragma once

#include <cstdint>

class Render3D {
public:
    // Builds the shade tables from the current palette and the disc spans.
    Render3D();

    // View settings (set by the owner).
    float centrex = 0.0f;        // screen x of the projected view axis
    float centrey = 0.0f;        // screen y of the projected view axis
    float depthcentre = 800.0f;  // depth of the rotation centre
    float focal = 800.0f;        // focal length: a point at depth d is scaled by focal / d
    float anglea = 0.0f;         // rotation about the horizontal axis (radians)
    float angleb = 0.0f;         // rotation about the vertical axis
    float anglec = 0.0f;         // kept with its cosine and sine; no drawing uses it
    float cosa = 1.0f, cosb = 1.0f, cosc = 1.0f;
    float sina = 0.0f, sinb = 0.0f, sinc = 0.0f;
    float perspective = 1.0f;    // 1 = plain central projection
    // Scales the size of the markers (not their places): a view that fits
    // its scene into a small window keeps its markers large enough to see.
    float markersize = 1.0f;

    // Shade tables (COLORREF 0x00BBGGRR): each channel raised by 15, 45, 60, 90.
    uint32_t shades[16][4];      // of the 16 palette colours
    uint32_t rampshades[32][4];  // of the 32 ramp colours
    uint32_t ramp[32];           // green (step 0) to red: r = (255 i) >> 5, g = 255 - r
    // Half heights of filled discs: row = radius (1..29), column = horizontal
    // distance from the centre; row 0 and columns beyond the radius are 0.
    int16_t discspans[30][31];

    // Rebuilds `shades`, `ramp` and `rampshades` from `grpalette`.
    void BuildShades();

    // Rotated x, rotated y and depth of a view point (no perspective remapping,
    // no screen transform).
    void Rotate(float x, float y, float z, float* rx, float* ry, float* rdepth) const;
    // The depth alone, without the perspective remapping.
    float Depth(float x, float y, float z) const;

    // Screen point of a view point, before truncation and without offset.
    void ProjectScreen(float x, float y, float z, float* sx, float* sy) const;
    // Pixel of a view point: truncated, the vertical offset added to y first,
    // clamped to the signed 16-bit range.
    void Project(float x, float y, float z, int32_t voffset, int32_t* px, int32_t* py) const;
    // Truncation toward zero clamped to -32768..32767; NaN gives 0.
    static int32_t topixel(float v);

    // Filled disc in the current pen, drawn from `discspans` with vertical
    // lines for radii 2..29 (columns x - r + 1 .. x + r - 2); 30 and more is a
    // GDI circle in the current pen and brush; below 1 nothing.
    void FillDisc(int32_t x, int32_t y, int32_t radius) const;

    // Marker of one scene object, of kind 0 (wire octahedron, current pen),
    // 1 (shaded sphere), 2 (circle, grey outline, filled in the colour), 3 and
    // 4 (cross, current pen), 5 (black square), 6 (square in the colour); other
    // kinds draw nothing.  Squares take the fill style `filllevel` + 15
    // (0, 1, 2: translucent 1/2, 1/4, 1/8; -15 solid; -14 hollow).  For kinds
    // 1 to 6 the pixel position of the object is stored in *sx, *sy when sx is
    // given, and the result is true.  An object at depth 0 or behind the
    // viewer has no size: it draws and stores nothing.
    bool DrawMarker(int32_t colour, int32_t voffset, float x, float y, float z, int32_t kind,
                    int16_t* sx, int16_t* sy, int32_t filllevel) const;
    // Line between two view points in the current pen; with `halo`, first four
    // copies one pixel off in 0xB0B0B0, then the line in `colour` (the pen is
    // left in that colour).
    void DrawLine(int32_t voffset, bool halo, float x1, float y1, float z1, float x2, float y2,
                  float z2, uint32_t colour) const;
    // Wire globe of radius r around a view point: three axes, three great
    // circles (40 steps) and six smaller circles (20 steps), current pen.
    void DrawGlobe(float x, float y, float z, float r, int32_t voffset) const;
    // The same figure with a radius per axis.
    void DrawEllipsoid(float x, float y, float z, float rx, float ry, float rz,
                       int32_t voffset) const;

private:
    void WireFigure(float x, float y, float z, float rx, float ry, float rz, int32_t voffset) const;
    void Segment(float x1, float y1, float z1, float x2, float y2, float z2, int32_t voffset) const;
    void Sphere(int32_t colour, float sx, float sy, float s, int32_t voffset) const;
};

// The colour of a drawing colour number: palette colour for 0..15, ramp step
// for 16..47 (numbers outside are brought into that range).
uint32_t render3dcolour(const Render3D& r, int32_t colour);
