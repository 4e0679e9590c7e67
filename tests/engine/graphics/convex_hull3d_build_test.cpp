// Hull construction of ConvexHull3D, checked against a brute-force oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/convex_hull3d.h"

namespace {

struct pt {
    float x, y, z;
};

// Builds one hull (every run, compacted after each) the way the first drawing does.
void buildall(ConvexHull3D& h) {
    for (int32_t r = 0; r < h.runcount; ++r) {
        h.BuildHull(r);
        h.CompactFaces();
    }
}

// Puts each group into the hull under its own group number, while object numbers run on across all
// groups. Building starts only after the last group has been added. The hull is sized for exactly
// the points given, and render may stay null because nothing is drawn.
std::unique_ptr<ConvexHull3D> hullof(const std::vector<std::vector<pt>>& groups,
                                     Render3D* render = nullptr) {
    size_t total = 0;
    for (const auto& g : groups) total += g.size();
    auto h = std::make_unique<ConvexHull3D>(static_cast<int32_t>(total),
                                            static_cast<int32_t>(groups.size()), render, 0);
    int32_t object = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (const pt& p : groups[g]) h->AddVertex(p.x, p.y, p.z, static_cast<int32_t>(g), object++);
        // The remainder keeps the colour index within 0 to 15 for any number of groups.
        h->SetGroupColour(static_cast<int32_t>(g % 16));
    }
    buildall(*h);
    return h;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// When degenerate is set, n stays zero and must not be used as a direction.
struct dface {
    double a[3], n[3];  // first corner, unit outward normal
    bool degenerate;
};

dface geometry(const ConvexHull3D& h, const hullface& f) {
    const hullvertex &A = h.vertices[f.a], &B = h.vertices[f.b], &C = h.vertices[f.c];
    // The normal is (C - A) x (B - A), the reverse of the more usual order, because that is the
    // side the faces turn outward. For A (0,0,0), B (1,0,0) and C (0,1,0) it is (0,0,-1). Widening
    // to double first keeps the check's own rounding far below its tolerance.
    double ca[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
    double ba[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
    double n[3] = {ca[1] * ba[2] - ca[2] * ba[1], ca[2] * ba[0] - ca[0] * ba[2],
                   ca[0] * ba[1] - ca[1] * ba[0]};
    double len = std::sqrt(dot(n, n));
    // Written as a negated comparison so that a length that is not a number also counts as
    // degenerate.
    dface d{{A.x, A.y, A.z}, {0, 0, 0}, !(len > 1e-9)};
    if (!d.degenerate) {
        for (int i = 0; i < 3; ++i) d.n[i] = n[i] / len;
    }
    return d;
}

// Area vector (C - A) x (B - A) of a face.
void areavector(const ConvexHull3D& h, const hullface& f, double n[3]) {
    const hullvertex &A = h.vertices[f.a], &B = h.vertices[f.b], &C = h.vertices[f.c];
    double ca[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
    double ba[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
    // The length is left as it is, twice the face's area, so that in a sum of these vectors large
    // faces outweigh slivers.
    n[0] = ca[1] * ba[2] - ca[2] * ba[1];
    n[1] = ca[2] * ba[0] - ca[0] * ba[2];
    n[2] = ca[0] * ba[1] - ca[1] * ba[0];
}

// Whether P, projected along the unit normal n, falls into the projected
// triangle of a face, up to `tol` units.
bool inprojection(const ConvexHull3D& h, const hullface& f, const hullvertex& p, const double n[3],
                  double tol) {
    const hullvertex* v[3] = {&h.vertices[f.a], &h.vertices[f.b], &h.vertices[f.c]};
    double area[3];
    areavector(h, f, area);
    // A flat hull holds each face in both directions; the sign lets the same edge test serve both.
    double side = dot(area, n) > 0 ? 1.0 : -1.0;  // orientation of the face about n
    for (int e = 0; e < 3; ++e) {
        const hullvertex &u = *v[e], &w = *v[(e + 1) % 3];
        // With A (0,0,0), B (1,0,0), C (0,1,0) and n (0,0,-1), edge AB gives out = (0,-1,0), which
        // points away from C as it should.
        double edge[3] = {double(w.x) - u.x, double(w.y) - u.y, double(w.z) - u.z};
        double rel[3] = {double(p.x) - u.x, double(p.y) - u.y, double(p.z) - u.z};
        // n x edge is the in-plane normal of the edge; for a face whose area
        // vector points along n it points out of the triangle.
        double out[3] = {n[1] * edge[2] - n[2] * edge[1], n[2] * edge[0] - n[0] * edge[2],
                         n[0] * edge[1] - n[1] * edge[0]};
        double len = std::sqrt(dot(out, out));
        // An edge without length, or one parallel to n, has no outward direction, so such a face
        // covers no point.
        if (len == 0.0) return false;
        // Dividing by len turns the product into a distance, so tol is in the units of the points.
        if (side * dot(rel, out) / len > tol) return false;
    }
    return true;
}

// Whether all points lie within `tol` of the line through the first point and
// the farthest point from it.
bool collinearrun(const ConvexHull3D& h, const hullrun& run, double tol) {
    const hullvertex& a = h.vertices[run.first];
    int32_t far = run.first;
    double best = 0.0;
    for (int32_t i = run.first; i < run.first + run.count; ++i) {
        const hullvertex& b = h.vertices[i];
        double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        if (dot(d, d) > best) best = dot(d, d), far = i;
    }
    // All points coincide. Returning here also keeps dot(u, u) from being zero in the division
    // below.
    if (best == 0.0) return true;
    // The farthest point gives the longest base line, and with it the direction least disturbed by
    // rounding.
    const hullvertex& b = h.vertices[far];
    double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    for (int32_t i = run.first; i < run.first + run.count; ++i) {
        const hullvertex& c = h.vertices[i];
        double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // The length of u x v over the length of u is the distance from the line: u (10,0,0) and v
        // (5,3,0) give sqrt(900 / 100) = 3.
        if (std::sqrt(dot(n, n) / dot(u, u)) > tol) return false;
    }
    return true;
}

// The oracle.  For each run: every face uses the run's points and the faces
// form a closed surface (each directed edge has its reverse).  A solid hull
// has every point inside or within one unit (the construction's tolerance)
// of every face's plane.  A flat hull (every face also stored turned round)
// covers every point when seen along its normal.  Only points on one line
// may end with degenerate faces alone.  Returns the first problem, or "".
std::string checkhull(const ConvexHull3D& h) {
    // One unit is what the construction itself allows; the extra thousandth is for rounding in
    // this check.
    const double tol = 1.0 + 1e-3;
    for (int32_t r = 0; r < h.runcount; ++r) {
        const hullrun& run = h.runs[r];
        std::vector<const hullface*> fs;
        // The faces of all runs share one array, so those of this run are picked out by their run
        // number.
        for (int32_t i = 0; i < h.facecount; ++i) {
            if (h.faces[i].run == r) fs.push_back(&h.faces[i]);
        }
        std::string where = "run " + std::to_string(r) + ": ";
        if (run.count < 3) {
            if (!fs.empty()) return where + "faces for fewer than 3 points";
            continue;
        }
        // Even a flat hull needs a front and a back.
        if (fs.size() < 2) return where + "fewer than 2 faces";
        // Counts how often each directed edge and each turned triangle occurs, since coinciding
        // faces may use the same one more than once.
        std::map<std::pair<int, int>, int> edges;
        std::map<std::tuple<int, int, int>, int> triangles;
        bool alldegenerate = true;
        for (const hullface* f : fs) {
            if (!f->valid) return where + "invalid face left";
            for (int v : {f->a, f->b, f->c}) {
                // Each run owns a contiguous range of vertices, and a face reaching outside it
                // would join two groups.
                if (v < run.first || v >= run.first + run.count) return where + "foreign vertex";
            }
            ++edges[{f->a, f->b}];
            ++edges[{f->b, f->c}];
            ++edges[{f->c, f->a}];
            // Rotated to start at the smallest index, so turned faces compare.
            int t[3] = {f->a, f->b, f->c};
            std::rotate(t, std::min_element(t, t + 3), t + 3);
            ++triangles[{t[0], t[1], t[2]}];
            alldegenerate = alldegenerate && geometry(h, *f).degenerate;
        }
        for (const auto& [e, n] : edges) {
            auto back = edges.find({e.second, e.first});
            // The counts have to match, not just exist: an edge used twice one way must be used
            // twice the other way too.
            if (back == edges.end() || back->second != n) {
                return where + "open edge " + std::to_string(e.first) + "-" +
                       std::to_string(e.second);
            }
        }
        // Without a single usable normal the plane tests below mean nothing, so the points
        // themselves must justify the result.
        if (alldegenerate) {
            if (!collinearrun(h, run, 1e-2)) return where + "only degenerate faces";
            continue;
        }
        bool flat = true;
        for (const auto& [t, n] : triangles) {
            auto [a, b, c] = t;
            // Swapping the last two corners turns a face round. The face (5, 2, 7) is stored as
            // (2, 7, 5) and its reverse (5, 7, 2) as (2, 5, 7), which is the key looked up here.
            flat = flat && triangles.count({a, c, b}) == 1;
        }
        if (flat) {
            double ref[3], n[3] = {0, 0, 0};
            areavector(h, *fs[0], ref);
            for (const hullface* f : fs) {
                double area[3];
                areavector(h, *f, area);
                // Only faces turned the same way as the first are added; with front and back
                // together the sum would cancel to zero.
                if (dot(area, ref) > 0) {
                    for (int i = 0; i < 3; ++i) n[i] += area[i];
                }
            }
            double len = std::sqrt(dot(n, n));
            for (double& c : n) c /= len;
            // It is enough that one face covers the point. This checks the outline only: the
            // distance from the plane drops out in the projection.
            for (int32_t i = run.first; i < run.first + run.count; ++i) {
                bool covered = false;
                for (const hullface* f : fs) {
                    covered = covered || inprojection(h, *f, h.vertices[i], n, 1e-3);
                }
                if (!covered) return where + "point " + std::to_string(i) + " outside the flat hull";
            }
            continue;
        }
        for (const hullface* f : fs) {
            dface d = geometry(h, *f);
            if (d.degenerate) continue;
            for (int32_t i = run.first; i < run.first + run.count; ++i) {
                const hullvertex& p = h.vertices[i];
                double pp[3] = {p.x - d.a[0], p.y - d.a[1], p.z - d.a[2]};
                // The distance is signed and positive outside, so a point may lie any depth inside
                // and only the outer side is limited.
                double dist = dot(pp, d.n);
                if (dist > tol) {
                    return where + "point " + std::to_string(i) + " lies " + std::to_string(dist) +
                           " outside face " + std::to_string(f->a) + "," + std::to_string(f->b) +
                           "," + std::to_string(f->c);
                }
            }
        }
    }
    return "";
}

using generator = std::function<std::vector<pt>(std::mt19937&)>;

// The distribution is made anew for each call, so nothing carries over between calls except the
// state of g.
float uni(std::mt19937& g, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(g);
}

std::vector<pt> uniformcube(std::mt19937& g, int n) {
    std::vector<pt> p;
    // Braces evaluate their items from left to right, so x, y and z take their random numbers in a
    // fixed order.
    for (int i = 0; i < n; ++i) p.push_back({uni(g, 0, 600), uni(g, 0, 600), uni(g, 0, 600)});
    return p;
}

// A dense cloud around a random centre: most points end up inside, which exercises the discarding
// of points.
std::vector<pt> blob(std::mt19937& g, int n) {
    std::normal_distribution<float> d(0.0f, 40.0f);
    float cx = uni(g, 100, 500), cy = uni(g, 100, 500), cz = uni(g, 100, 500);
    std::vector<pt> p;
    for (int i = 0; i < n; ++i) p.push_back({cx + d(g), cy + d(g), cz + d(g)});
    return p;
}

// Scaling a normally distributed vector to length 200 spreads the directions evenly. With all
// points on the surface, hardly any can be dropped and the hull gets many faces.
std::vector<pt> sphere(std::mt19937& g, int n) {
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<pt> p;
    for (int i = 0; i < n; ++i) {
        float x = d(g), y = d(g), z = d(g), l = std::sqrt(x * x + y * y + z * z);
        p.push_back({300 + 200 * x / l, 300 + 200 * y / l, 300 + 200 * z / l});
    }
    return p;
}

// Each coordinate is one of 100, 200, 300, 400 and 500, which leaves 125 places. Sets are full of
// points on common planes and lines, and above 125 points some must coincide.
std::vector<pt> grid(std::mt19937& g, int n) {
    std::uniform_int_distribution<int> d(0, 4);
    std::vector<pt> p;
    for (int i = 0; i < n; ++i) {
        p.push_back({100.0f * d(g) + 100, 100.0f * d(g) + 100, 100.0f * d(g) + 100});
    }
    return p;
}

std::vector<pt> coplanar(std::mt19937& g, int n) {
    // A tilted plane through the cube's centre.
    std::vector<pt> p;
    for (int i = 0; i < n; ++i) {
        float s = uni(g, -200, 200), t = uni(g, -200, 200);
        // The height depends only on s and t: 200 and -200 give 300 + 100 + 50 = 450. Rounding to
        // float leaves the points very slightly off the plane.
        p.push_back({300 + s, 300 + t, 300 + 0.5f * s - 0.25f * t});
    }
    return p;
}

std::vector<pt> duplicates(std::mt19937& g, int n) {
    std::vector<pt> base = uniformcube(g, 6), p;
    p.push_back(base[0]);
    p.push_back(base[0]);  // the first two points coincide
    // At most six places occur, however large n is. For n = 3 the last pick may repeat the first
    // point, leaving three points in one place.
    for (int i = 2; i < n; ++i) p.push_back(base[std::uniform_int_distribution<int>(0, 5)(g)]);
    return p;
}

// Ignores the requested size and makes 1 to 4 points, to cover both sides of the limit of 3 below
// which a run has no faces.
std::vector<pt> fewpoints(std::mt19937& g, int) {
    return uniformcube(g, std::uniform_int_distribution<int>(1, 4)(g));
}

std::vector<pt> collinear(std::mt19937& g, int n) {
    std::vector<pt> p;
    for (int i = 0; i < n; ++i) {
        float t = uni(g, 0, 1);
        // After rounding to float the points are only nearly on one line, which is why
        // collinearrun is given a tolerance of 0.01.
        p.push_back({100 + 400 * t, 200 + 200 * t, 500 - 300 * t});
    }
    return p;
}

std::vector<pt> slab(std::mt19937& g, int n) {
    // Almost flat: within half a unit of a plane, except for one point.
    std::vector<pt> p = coplanar(g, n);
    for (auto& q : p) q.z += uni(g, -0.5f, 0.5f);
    // The raised point stands far beyond the one unit of tolerance, so the hull may not treat such
    // a set as flat. Smaller sets stay without it.
    if (n > 10) p[n / 2].z += 30.0f;
    return p;
}

// A named way of making points and the number of random sets to try with it.
struct buildcase {
    const char* name;
    generator make;
    int sets;
};

class HullBuildOracle : public ::testing::TestWithParam<buildcase> {};

TEST_P(HullBuildOracle, EveryPointInsideEveryFaceAndSurfaceClosed) {
    const buildcase& c = GetParam();
    for (int s = 0; s < c.sets; ++s) {
        // Each set has its own seed, 17, 1017, 2017 and so on, so a reported failure can be
        // repeated without running the sets before it.
        uint32_t seed = 1000u * static_cast<uint32_t>(s) + 17u;
        std::mt19937 g(seed);
        std::vector<std::vector<pt>> groups;
        // Several groups in one hull also test that the runs stay apart. The number of groups is
        // drawn before any point.
        int ngroups = std::uniform_int_distribution<int>(1, 3)(g);
        for (int k = 0; k < ngroups; ++k) groups.push_back(c.make(g));
        auto h = hullof(groups);
        std::string problem = checkhull(*h);
        ASSERT_EQ(problem, "") << c.name << " seed " << seed;
    }
}

// Draws the set size, both limits included, from the same generator as the points, so the seed
// fixes that too.
std::vector<pt> n20(std::mt19937& g, std::vector<pt> (*f)(std::mt19937&, int), int lo, int hi) {
    return f(g, std::uniform_int_distribution<int>(lo, hi)(g));
}

// The sizes start at 4, or at 3 where the points may fall on one line or in one place. The last
// function supplies the test names, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    RandomSets, HullBuildOracle,
    ::testing::Values(
        buildcase{"uniform", [](std::mt19937& g) { return n20(g, uniformcube, 4, 300); }, 60},
        buildcase{"blob", [](std::mt19937& g) { return n20(g, blob, 4, 800); }, 60},
        buildcase{"sphere", [](std::mt19937& g) { return n20(g, sphere, 4, 400); }, 30},
        buildcase{"grid", [](std::mt19937& g) { return n20(g, grid, 4, 200); }, 60},
        buildcase{"coplanar", [](std::mt19937& g) { return n20(g, coplanar, 4, 100); }, 60},
        buildcase{"slab", [](std::mt19937& g) { return n20(g, slab, 4, 100); }, 60},
        buildcase{"duplicates", [](std::mt19937& g) { return n20(g, duplicates, 3, 60); }, 60},
        buildcase{"fewpoints", [](std::mt19937& g) { return fewpoints(g, 0); }, 60},
        buildcase{"collinear", [](std::mt19937& g) { return n20(g, collinear, 3, 30); }, 30}),
    [](const ::testing::TestParamInfo<buildcase>& i) { return std::string(i.param.name); });

}  // namespace
