// Quickhull outline of screen points.
#include "engine/graphics/convex_hull2d.h"

#include "engine/graphics/grenv.h"

// For an edge from (0,0) to (10,0) and a point at (5,-3) this gives 30: above a rightward edge on
// the screen is outside.
int64_t ConvexHull::Distance(const int16_t* screen, int32_t a, int32_t b, int32_t p) {
    int64_t ax = screen[2 * a], ay = screen[2 * a + 1];
    int64_t bx = screen[2 * b], by = screen[2 * b + 1];
    int64_t px = screen[2 * p], py = screen[2 * p + 1];
    return (px - ax) * (by - ay) - (py - ay) * (bx - ax);
}

void ConvexHull::Segment(int16_t qx, int16_t qy) {
    // The triangles share the bottom point as apex and fan out over the convex hull without
    // overlapping, so no area is blended twice.
    if (fill_ != 0) {
        const int16_t x[3] = {apexx, qx, curx}, y[3] = {apexy, qy, cury};
        grblendtriangle(x, y, 3, fill_);
    }
    grline(curx, cury, qx, qy);
    grline(curx + 1, cury, qx + 1, qy);
    grline(curx - 1, cury, qx - 1, qy);
    grline(curx, cury + 1, qx, qy + 1);
    grline(curx, cury - 1, qx, qy - 1);
}

void ConvexHull::Edge(int32_t a, int32_t b) {
    // Happens when one point is extreme in two directions, such as top and right; the outline
    // stays where it is.
    if (a == b) return;
    int32_t far = -1;
    // Starting at 0 with a strict test leaves out points on the line and duplicates of its ends,
    // which also lets the recursion finish.
    int64_t best = 0;
    for (uint32_t i = 0; i < count_; ++i) {
        int32_t p = list_[i];
        if (p == a || p == b) continue;
        int64_t m = Distance(screen_, a, b, p);
        if (m > best) {
            best = m;
            far = p;
        }
    }
    if (far >= 0) {
        // The half nearer a must come first, because Segment joins each point to the one reached
        // before it.
        Edge(a, far);
        Edge(far, b);
        return;
    }
    Segment(screen_[2 * a], screen_[2 * a + 1]);
    curx = screen_[2 * a];
    cury = screen_[2 * a + 1];
}

void ConvexHull::Draw(const int32_t* points, uint32_t count, const int16_t* screen,
                      uint8_t filllevel) {
    if (count < 3 || !points || !screen) return;
    list_ = points;
    count_ = count;
    screen_ = screen;
    fill_ = filllevel;
    int32_t bottom = points[0], top = points[0], right = points[0], left = points[0];
    for (uint32_t i = 1; i < count; ++i) {
        int32_t p = points[i];
        if (screen[2 * p + 1] > screen[2 * bottom + 1]) bottom = p;
        if (screen[2 * p + 1] < screen[2 * top + 1]) top = p;
        if (screen[2 * p] > screen[2 * right]) right = p;
        if (screen[2 * p] < screen[2 * left]) left = p;
    }
    apexx = screen[2 * bottom];
    apexy = screen[2 * bottom + 1];
    curx = screen[2 * top];
    cury = screen[2 * top + 1];
    // This order runs clockwise on the screen, the direction for which Distance is positive
    // outside; reversed, it would pick inner points.
    Edge(top, right);
    Edge(right, bottom);
    Edge(bottom, left);
    Edge(left, top);
    Segment(screen[2 * top], screen[2 * top + 1]);
    curx = screen[2 * top];
    cury = screen[2 * top + 1];
    // Both arrays belong to the caller, so no pointer to them is kept after the call.
    list_ = nullptr;
    screen_ = nullptr;
}
