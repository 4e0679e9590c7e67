// ConvexHull3D: convex hulls around groups of points in the 3D views.
//
// The owner fills a display list with the points of every group, one group
// after the other (one run of consecutive vertices per group), and gives each
// run a palette colour.  The first `Draw` builds, for every run, a
// triangulated convex hull by incremental expansion from a seed triangle;
// the faces stay until `Reset`.  Drawing paints the faces far to near with
// the scene's objects and labels in between, so that no depth buffer is
// needed.  `GroupAt` answers which group lies under a screen point and
// `ExportFaces` writes the faces as facet lines of the 3D scene text.
//
// Coordinates.  Vertices are scene coordinates of the 600-unit cube; whenever
// one is rotated or projected it is first shifted to view coordinates
// (x - 300, y - 300, z - 300 + 800, see render3d.h).
//
// Orientation.  The outward normal of a face (a, b, c) is (C - A) x (B - A);
// a point P lies outside when (P - A) . n / |n| > 0.  A point is added to a
// hull only when it lies more than 1.0 unit outside the face being expanded,
// so points within one unit of the hull's surface are never hull vertices.
// A run whose points all lie within that unit of one plane gets a flat,
// double-sided hull: the outline of its points in that plane, every triangle
// also stored turned round.
//
// Capacity.  Faces of all runs share one array of `hullmaxfaces` records.
// Faces removed while a run is built stay in the array (marked invalid) until
// the run is finished and compacted.  A run whose hull does not fit gets no
// faces at all, never a hull with holes; so does a run that starts when the
// array is full.
//
// Ownership: the vertex and run lists and the faces belong to the object; the
// renderer and the label list are borrowed.  Threads: one painter at a time,
// on the painting thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/kvstring.h"
#include "engine/graphics/render3d.h"

constexpr int32_t hullmaxfaces = 5000;

struct hullvertex {
    float x, y, z;   // scene coordinates
    int32_t group;   // the owner's group number (cluster or class)
    int32_t object;  // gene or sample index
    uint8_t used;    // already a hull vertex of the run being built
};

struct hullrun {
    int32_t first;   // index of the run's first vertex
    int32_t count;   // vertices of the run
    int32_t colour;  // `grpalette` index
};

struct hullface {
    int32_t a, b, c;    // vertex indexes
    uint32_t shade;     // 0..255 when made; the shaded fill colour after a drawing
    uint32_t colour;    // `grpalette` colour of the run
    uint8_t valid;
    float depth;        // depth of the face centre (drawing)
    float facing;       // negated depth component of the rotated unit outward normal
    int32_t run;        // index of the run the face belongs to
    float viewcos;      // view facing: positive when the face turns towards the viewer
    int32_t cx, cy, cz; // centre in view coordinates (drawing)
    float nx, ny, nz;   // outward normal scaled to length 30 (drawing)
};

// A scene object handed to `Draw`: the list ends with object number -1 and is
// ordered far first.
struct hullitem {
    int32_t object;  // -1 ends the list
    float depth;     // as `Render3D::Depth` gives it
    float x, y, z;   // scene coordinates
    int16_t colour;  // `grpalette` index
};

// A group label of the 3D cluster view, ordered far first; painted by the
// label painter of the clustering window.
struct hull3dlabel {
    float depth;
    float x, y;          // screen position
    uint32_t colour;     // COLORREF
    const char* name;    // or null
    int32_t count;       // member count, -1 none
};

// Services of the clustering window that the hull painter calls.  Each starts
// as "nothing": no label painter, no active colouring scheme, no names.
using hulllabelpainter_fn = void (*)(const hull3dlabel* label);
// The group array of the active colouring scheme (one group per object), or
// null when no scheme is active.
using hullcolourscheme_fn = const int32_t* (*)();
// The name of an object (gene), or null.
using hullobjectname_fn = const char* (*)(int32_t object);
void sethulllabelpainter(hulllabelpainter_fn f);
void sethullcolourscheme(hullcolourscheme_fn f);
void sethullobjectname(hullobjectname_fn f);

// Working sets of one expansion step: the visible faces, the distinct points
// of those faces and the faces made in the step.
struct hullpointset {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t* points = nullptr;
};
// Appends a vertex unless it is in the set already; false when the set is full.
bool hullpointsetadd(hullpointset& set, int32_t vertex);

class ConvexHull3D {
public:
    // Room for `maxvertices` vertices and `maxruns` runs; the renderer may be
    // null until `SetRender`.
    ConvexHull3D(int32_t maxvertices, int32_t maxruns, Render3D* render, int32_t voffset);
    ~ConvexHull3D();
    ConvexHull3D(const ConvexHull3D&) = delete;
    ConvexHull3D& operator=(const ConvexHull3D&) = delete;

    int32_t maxvertices;
    int32_t maxruns;
    int32_t vertexcount = 0;
    std::unique_ptr<hullvertex[]> vertices;
    int32_t lastgroup = -1;
    std::unique_ptr<hullrun[]> runs;
    int32_t runcount = 0;
    Render3D* render;
    int32_t voffset;
    const hull3dlabel* labels = nullptr;
    int32_t labelcount = 0;
    std::unique_ptr<hullface[]> faces;  // hullmaxfaces records
    int32_t facecount = 0;
    uint8_t built = 0;
    uint8_t drawedges = 1;   // the owner sets it from "drawhulledges"
    // Blend level of the faces from the display setting "translucent3D"
    // (0 opaque, 1..3 = 1/2, 1/4, 1/8); the owner sets it before drawing.
    int32_t translucent = 0;

    // ----- display list
    void Reset();
    bool IsBuilt() const { return built != 0; }
    void SetRender(Render3D* r, int32_t offset);
    // Starts a new run when the group differs from the last one.  A vertex
    // beyond the capacity, or one that would open a run beyond it, is dropped.
    void AddVertex(float x, float y, float z, int32_t group, int32_t object);
    // Colour (palette index) of the last run.
    void SetGroupColour(int32_t colour);

    // ----- construction
    // Builds the faces of every run unless they are built (what the first
    // `Draw` does); a scene export calls it before writing the faces.
    void Build();
    // Builds the hull of one run into the face array.
    void BuildHull(int32_t run);
    // Expands the hull of a run from one of its faces until no unused vertex of
    // the run lies more than 1.0 outside any face made on the way: the
    // farthest such vertex replaces the faces it sees by faces to their rim,
    // and the new faces are expanded in turn, depth first, newest first.
    void ExpandHull(int32_t face, int32_t run);
    // Makes the face (a, b, c) of a run with its facing and shade; false when
    // the face array is full.
    bool MakeFace(int32_t a, int32_t b, int32_t c, int32_t run);
    bool PushFace(const hullface& face);
    // Signed distance of P from the plane through A with unit normal n
    // (double precision, see convex_hull3d.cpp).
    static double PlaneSide(const hullvertex& a, const double n[3], const hullvertex& p);
    void ClearUsed(int32_t run);
    // Drops the invalid faces, keeping the order of the valid ones.
    void CompactFaces();

    // ----- drawing (convex_hull3d_render.cpp)
    // Builds every run on first use, then paints the faces that turn towards
    // the viewer far to near (solid, or blended at `translucent` unless
    // `opaque`), with the items (list ending with object -1, far first) and
    // labels (far first) in between: whatever lies deeper than a face is
    // painted before it.  Marker style 0..2: items as crosses; 3..5: squares
    // translucent at 1/2, 1/4, 1/8; an active colouring scheme colours them by
    // group.  The pixel position of each drawn item is stored in
    // screenpoints[2 * object], [2 * object + 1] when given; the selected
    // object gets cross hairs and its name.  Sorts the face array far first.
    void Draw(bool opaque, const hullitem* items, bool itemsenabled, const hull3dlabel* labellist,
              int32_t count, int16_t* screenpoints, int32_t markerstyle, int32_t selected);
    void RenderFaces(bool opaque, const hullitem* items, bool itemsenabled, int16_t* screenpoints,
                     int32_t markerstyle, int32_t selected);
    // Group of the nearest face under a screen point (faces turned away by
    // more than -0.1 left out; edges as `grpointintriangle` decides), or -1.
    // Sorts the face array near first.
    int32_t GroupAt(int32_t x, int32_t y);
    // Appends "NBRFACETS %d\n" and one "F %d %d %d %d\n" line per face
    // (colour, three point numbers) in the current face order.  Point numbers
    // are indexed by object number, colour numbers by group.
    void ExportFaces(KvString& out, const int32_t* pointnumbers,
                     const int32_t* colournumbers) const;
    // The same with the group number itself as the colour.
    void ExportFacesByGroup(KvString& out, const int32_t* pointnumbers) const;

private:
    void BuildFlatHull(int32_t run, int32_t seedface);
    void DrawItem(const hullitem& item, const int32_t* schemegroups, int16_t* screenpoints,
                  int32_t markerstyle, int32_t selected) const;

    bool overflow_ = false;  // the face array filled up while building a run
    // Working sets, sized so that they can never overflow.
    std::unique_ptr<int32_t[]> visible_;   // hullmaxfaces
    std::unique_ptr<int32_t[]> made_;      // hullmaxfaces
    std::unique_ptr<int32_t[]> pending_;   // hullmaxfaces: faces waiting to be expanded
    std::unique_ptr<int32_t[]> points_;    // 3 * hullmaxfaces
};

// Facing (negated depth component of the rotated unit outward normal) and
// shade (trunc(facing^2 * 255)) of the face (a, b, c) in the renderer's view;
// both 0 for a degenerate face and while `fastabortflag` is set.
void hullfaceshade(const Render3D& render, const hullvertex* vertices, int32_t a, int32_t b,
                   int32_t c, float* facing, uint32_t* shade);
// Centre (view coordinates, truncated) and outward normal scaled to 30 of a face.
void hullfacenormal(hullface& face, const hullvertex* vertices);
// Depth and view facing of a face whose centre and normal are set.
void hullfaceview(hullface& face, const Render3D& render, const hullvertex* vertices);
// Comparisons on the depth for `quicksort` (elements are hullface records):
// down puts far faces first, up near faces first; neither answers 0.
int hullcmpdepthdown(const void* a, const void* b);
int hullcmpdepthup(const void* a, const void* b);
// True when (x, y) lies inside the triangle or on its edges as the sign test
// decides (all three cross products positive, or none).
bool grpointintriangle(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t x3, int32_t y3);
