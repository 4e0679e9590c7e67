// Display list and hull construction of ConvexHull3D.
#include "engine/graphics/convex_hull3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"

namespace {

// Plane tests run in double precision: the differences and products of the
// single-precision coordinates are then (nearly) exact, so that points on a
// common plane - grids, repeated values - are not split by rounding.
struct vec3 {
    double x, y, z;
};

vec3 sub(const hullvertex& p, const hullvertex& q) {
    return {double(p.x) - q.x, double(p.y) - q.y, double(p.z) - q.z};
}

vec3 cross(const vec3& u, const vec3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double length(const vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Unit outward normal (C - A) x (B - A) of a face; zero when the face is
// degenerate or normals are not computed (quick abort).
void unitnormal(const hullvertex& a, const hullvertex& b, const hullvertex& c, double n[3]) {
    n[0] = n[1] = n[2] = 0.0;
    if (fastabortflag.load(std::memory_order_relaxed)) return;
    vec3 v = cross(sub(c, a), sub(b, a));
    double len = length(v);
    if (!(len > 0.0)) return;
    n[0] = v.x / len;
    n[1] = v.y / len;
    n[2] = v.z / len;
}

bool isnull(const double n[3]) { return n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0; }

// A point counts as outside a face (for visibility and for the rim test) only
// beyond this distance, far above the rounding of the plane tests and far
// below anything visible.
constexpr double planeeps = 1e-6;
// A seed's third point must lie this far from the line through the first two.
constexpr double seedeps = 1e-3;

// Scene to view coordinates.
constexpr float viewshiftxy = -300.0f;
constexpr float viewshiftz = -300.0f + 800.0f;

}  // namespace

bool hullpointsetadd(hullpointset& set, int32_t vertex) {
    for (int32_t i = 0; i < set.count; ++i) {
        if (set.points[i] == vertex) return true;
    }
    if (set.count >= set.capacity) return false;
    set.points[set.count++] = vertex;
    return true;
}

ConvexHull3D::ConvexHull3D(int32_t maxverts, int32_t maxrunsarg, Render3D* r, int32_t offset)
    : maxvertices(maxverts < 0 ? 0 : maxverts),
      maxruns(maxrunsarg < 0 ? 0 : maxrunsarg),
      vertices(new hullvertex[static_cast<size_t>(maxvertices) + 1]),
      runs(new hullrun[static_cast<size_t>(maxruns) + 1]),
      render(r),
      voffset(offset),
      faces(new hullface[hullmaxfaces]),
      visible_(new int32_t[hullmaxfaces]),
      made_(new int32_t[hullmaxfaces]),
      pending_(new int32_t[hullmaxfaces]),
      points_(new int32_t[3 * static_cast<size_t>(hullmaxfaces)]) {
    Reset();
}

ConvexHull3D::~ConvexHull3D() = default;

void ConvexHull3D::Reset() {
    vertexcount = 0;
    runcount = 0;
    lastgroup = -1;
    facecount = 0;
    built = 0;
}

void ConvexHull3D::SetRender(Render3D* r, int32_t offset) {
    render = r;
    voffset = offset;
}

void ConvexHull3D::AddVertex(float x, float y, float z, int32_t group, int32_t object) {
    if (vertexcount >= maxvertices) return;
    if (group != lastgroup || runcount == 0) {
        if (runcount >= maxruns) return;
        runs[runcount] = {vertexcount, 0, 0};
        ++runcount;
        lastgroup = group;
    }
    ++runs[runcount - 1].count;
    vertices[vertexcount++] = {x, y, z, group, object, 0};
}

void ConvexHull3D::SetGroupColour(int32_t colour) {
    if (runcount > 0) runs[runcount - 1].colour = colour;
}

double ConvexHull3D::PlaneSide(const hullvertex& a, const double n[3], const hullvertex& p) {
    return (double(p.x) - a.x) * n[0] + (double(p.y) - a.y) * n[1] + (double(p.z) - a.z) * n[2];
}

void ConvexHull3D::ClearUsed(int32_t run) {
    const hullrun& r = runs[run];
    for (int32_t i = 0; i < r.count; ++i) vertices[r.first + i].used = 0;
}

bool ConvexHull3D::PushFace(const hullface& face) {
    if (facecount >= hullmaxfaces) return false;
    faces[facecount++] = face;
    return true;
}

void hullfaceshade(const Render3D& render, const hullvertex* vertices, int32_t a, int32_t b,
                   int32_t c, float* facing, uint32_t* shade) {
    *facing = 0.0f;
    *shade = 0;
    double n[3];
    unitnormal(vertices[a], vertices[b], vertices[c], n);
    if (isnull(n)) return;
    const hullvertex& va = vertices[a];
    float ax = va.x + viewshiftxy, ay = va.y + viewshiftxy, az = va.z + viewshiftz;
    float rx, ry, d0, d1;
    render.Rotate(ax, ay, az, &rx, &ry, &d0);
    render.Rotate(ax + float(n[0]), ay + float(n[1]), az + float(n[2]), &rx, &ry, &d1);
    *facing = d0 - d1;
    *shade = static_cast<uint32_t>(std::clamp(*facing * *facing * 255.0f, 0.0f, 255.0f));
}

bool ConvexHull3D::MakeFace(int32_t a, int32_t b, int32_t c, int32_t run) {
    float facing = 0.0f;
    uint32_t shade = 0;
    if (render) hullfaceshade(*render, vertices.get(), a, b, c, &facing, &shade);
    int32_t colour = runs[run].colour;
    hullface f{};
    f.a = a;
    f.b = b;
    f.c = c;
    f.shade = shade;
    f.colour = grpalette[colour & 15];
    f.valid = 1;
    f.depth = 0.0f;
    f.facing = facing;
    f.run = run;
    return PushFace(f);
}

void ConvexHull3D::BuildHull(int32_t run) {
    const hullrun& r = runs[run];
    if (facecount >= hullmaxfaces || r.count < 3) return;
    ClearUsed(run);
    const int32_t first = r.first, end = r.first + r.count;
    const int32_t runstart = facecount;
    const bool quick = fastabortflag.load(std::memory_order_relaxed) != 0;

    // Seed: A, then the first point apart from A, then the first point off the
    // line through both.  (Taking the second vertex blindly would give a flat
    // seed whenever the first two points coincide, and no hull at all.)
    int32_t a = first, b = first + 1, c = first + 1;
    if (!quick) {
        double ablen = 0.0;
        for (int32_t i = first + 1; i < end; ++i) {
            ablen = length(sub(vertices[i], vertices[a]));
            if (ablen > 0.0) {
                b = i;
                break;
            }
        }
        for (int32_t i = b + 1; i < end && ablen > 0.0; ++i) {
            vec3 n = cross(sub(vertices[b], vertices[a]), sub(vertices[i], vertices[a]));
            if (length(n) / ablen > seedeps) {
                c = i;
                break;
            }
        }
        if (c == first + 1 && b != first + 1) c = b;  // all points on one line
    }
    vertices[a].used = vertices[b].used = vertices[c].used = 1;
    if (!MakeFace(a, b, c, run) || !MakeFace(a, c, b, run)) {
        facecount = runstart;
        return;
    }
    overflow_ = false;
    ExpandHull(runstart, run);
    if (faces[runstart + 1].valid) ExpandHull(runstart + 1, run);
    if (!overflow_ && !quick && c != b) {
        bool grown = false;
        for (int32_t i = first; i < end && !grown; ++i) {
            grown = vertices[i].used && i != a && i != b && i != c;
        }
        if (!grown) BuildFlatHull(run, runstart);
    }
    // A hull that did not fit would have holes: the run gets none.
    if (overflow_) facecount = runstart;
}

void ConvexHull3D::ExpandHull(int32_t face, int32_t run) {
    const hullrun& r = runs[run];
    const int32_t first = r.first, end = r.first + r.count;
    // Faces of this run follow all faces of earlier runs (each run is
    // compacted when it is finished), so the scan for visible faces starts at
    // the first face whose run is this one.
    int32_t runstart = face;
    while (runstart > 0 && faces[runstart - 1].run == run) --runstart;

    // Depth-first, newest face first: the order a recursion over the faces
    // made in each step would take, without its depth limit.
    int32_t npending = 0;
    pending_[npending++] = face;
    while (npending > 0) {
        const hullface cur = faces[pending_[--npending]];
        if (!cur.valid) continue;
        double n[3];
        unitnormal(vertices[cur.a], vertices[cur.b], vertices[cur.c], n);

        // The farthest unused vertex more than one unit outside; the first wins ties.
        int32_t p = -1;
        double best = 1.0;
        if (!isnull(n)) {
            for (int32_t i = first; i < end; ++i) {
                if (vertices[i].used) continue;
                double dist = PlaneSide(vertices[cur.a], n, vertices[i]);
                if (dist > best) {
                    best = dist;
                    p = i;
                }
            }
        }
        if (p < 0 || p == cur.a || p == cur.b || p == cur.c) continue;
        vertices[p].used = 1;
        const hullvertex& vp = vertices[p];

        // Faces of the run that P sees, and their corners.
        int32_t nvisible = 0;
        hullpointset set{0, 3 * hullmaxfaces, points_.get()};
        for (int32_t i = runstart; i < facecount; ++i) {
            const hullface& f = faces[i];
            if (!f.valid || f.run != run) continue;
            double fn[3];
            unitnormal(vertices[f.a], vertices[f.b], vertices[f.c], fn);
            if (PlaneSide(vertices[f.a], fn, vp) > planeeps) {
                visible_[nvisible++] = i;
                hullpointsetadd(set, f.a);
                hullpointsetadd(set, f.b);
                hullpointsetadd(set, f.c);
            }
        }

        // Replace the visible faces by faces from P to their edges; an edge
        // gets a face only when no corner of the visible faces lies outside
        // it, which keeps exactly the edges of the visible region's rim.
        int32_t nmade = 0;
        for (int32_t v = 0; v < nvisible; ++v) {
            hullface& f = faces[visible_[v]];
            f.valid = 0;
            const int32_t edges[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
            for (const auto& e : edges) {
                double cn[3];
                unitnormal(vp, vertices[e[0]], vertices[e[1]], cn);
                bool ok = true;
                for (int32_t k = 0; k < set.count && ok; ++k) {
                    int32_t q = set.points[k];
                    if (q == p || q == e[0] || q == e[1]) continue;
                    ok = !(PlaneSide(vp, cn, vertices[q]) > planeeps);
                }
                for (int32_t k = 0; k < nmade && ok; ++k) {
                    const hullface& m = faces[made_[k]];
                    ok = !(m.a == p && m.b == e[0] && m.c == e[1]);
                }
                if (!ok) continue;
                if (!MakeFace(p, e[0], e[1], run)) {
                    overflow_ = true;
                    return;
                }
                made_[nmade++] = facecount - 1;
            }
        }
        for (int32_t k = 0; k < nmade; ++k) pending_[npending++] = made_[k];
    }
}

void ConvexHull3D::BuildFlatHull(int32_t run, int32_t seedface) {
    // Every point lies within one unit of the seed plane: outline the points
    // in that plane and store each triangle of the outline from both sides.
    const hullface& seed = faces[seedface];
    const hullvertex& va = vertices[seed.a];
    double n[3];
    unitnormal(va, vertices[seed.b], vertices[seed.c], n);
    vec3 ab = sub(vertices[seed.b], va);
    double len = length(ab);
    if (!(len > 0.0) || isnull(n)) return;
    const double u[3] = {ab.x / len, ab.y / len, ab.z / len};
    const double w[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                         n[0] * u[1] - n[1] * u[0]};  // n x u: (u, w) is counter-clockwise about n

    struct flat {
        double s, t;
        int32_t index;
    };
    const hullrun& r = runs[run];
    std::vector<flat> pts;
    pts.reserve(static_cast<size_t>(r.count));
    for (int32_t i = r.first; i < r.first + r.count; ++i) {
        double dx = vertices[i].x - va.x, dy = vertices[i].y - va.y, dz = vertices[i].z - va.z;
        pts.push_back({dx * u[0] + dy * u[1] + dz * u[2], dx * w[0] + dy * w[1] + dz * w[2], i});
    }
    std::stable_sort(pts.begin(), pts.end(), [](const flat& p, const flat& q) {
        return p.s < q.s || (p.s == q.s && p.t < q.t);
    });
    auto turn = [](const flat& o, const flat& p, const flat& q) {
        return (p.s - o.s) * (q.t - o.t) - (p.t - o.t) * (q.s - o.s);
    };
    // Monotone chain, counter-clockwise, points on an edge left out.
    std::vector<flat> outline(2 * pts.size() + 1);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && turn(outline[k - 2], outline[k - 1], pts[i]) <= 0) --k;
        outline[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(outline[k - 2], outline[k - 1], pts[i]) <= 0) --k;
        outline[k++] = pts[i];
    }
    outline.resize(k - 1);
    if (outline.size() < 3) return;
    if (outline.size() == 3) {
        bool seedonly = true;
        for (const flat& f : outline) {
            seedonly = seedonly && (f.index == seed.a || f.index == seed.b || f.index == seed.c);
        }
        if (seedonly) return;
    }
    faces[seedface].valid = 0;
    faces[seedface + 1].valid = 0;
    // A counter-clockwise triangle (p, q, s) about n has the outward normal -n;
    // the one facing like the seed comes first, then its reverse.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        int32_t p = outline[0].index, q = outline[i].index, s = outline[i + 1].index;
        if (!MakeFace(p, s, q, run) || !MakeFace(p, q, s, run)) {
            overflow_ = true;
            return;
        }
    }
}

void ConvexHull3D::CompactFaces() {
    int32_t kept = 0;
    for (int32_t i = 0; i < facecount; ++i) {
        if (faces[i].valid) faces[kept++] = faces[i];
    }
    facecount = kept;
}
