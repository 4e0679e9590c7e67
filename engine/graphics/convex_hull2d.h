// ConvexHull: the outline of a group of points in the flat scatter view.
//
// Given the screen points of one cluster's genes, `Draw` draws their convex
// hull as a three-pixel-wide outline in the current pen and, when asked,
// fills it translucently in the fill colour of the drawing state.  The hull
// is found by quickhull from the four extreme points and drawn while the
// recursion walks it, without being stored: each outline segment is drawn
// one edge late, the first having length 0, and the last is drawn by the
// closing step.
//
// Screen points are pairs of signed 16-bit x, y (y grows downwards), indexed
// by point number; the caller owns them and the list of point numbers.  One
// object serves all clusters of a dataset.  Threads: the painting thread.
#pragma once

#include <cstdint>

class ConvexHull {
public:
    int16_t curx = 0, cury = 0;    // the last point the outline reached
    int16_t apexx = 0, apexy = 0;  // bottom-most hull point: apex of the fill fan

    // Draws the hull of the `count` listed points.  The caller selects the pen
    // and a solid fill in the cluster colour first.  Fill level 0: outline
    // only; 1 to 3: the hull is also blended in at 1/2, 1/4, 1/8.  Fewer than
    // 3 points draw nothing.
    void Draw(const int32_t* points, uint32_t count, const int16_t* screen, uint8_t filllevel);
    // Outside measure of point p for the directed edge from point a to point
    // b (point numbers into `screen`; positive outside):
    // (P.x - A.x)(B.y - A.y) - (P.y - A.y)(B.x - A.x), in 64 bits so that
    // any two 16-bit points are measured without overflow.
    static int64_t Distance(const int16_t* screen, int32_t a, int32_t b, int32_t p);

private:
    // One quickhull step for the directed edge a -> b of the hull being drawn:
    // recurses on the farthest listed point outside the edge (the first one on
    // ties), else draws the pending segment up to a.
    void Edge(int32_t a, int32_t b);
    void Segment(int16_t qx, int16_t qy);

    const int32_t* list_ = nullptr;
    uint32_t count_ = 0;
    const int16_t* screen_ = nullptr;
    uint8_t fill_ = 0;
};
