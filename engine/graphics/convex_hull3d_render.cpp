// Drawing, hit test and facet export of ConvexHull3D.
#include <cmath>

#include "engine/core/engine_flags.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/quicksort.h"
#include "engine/graphics/convex_hull3d.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/painting_helpers.h"

namespace {

// Scene to view coordinates.
constexpr float viewshiftxy = -300.0f;
// Moves the centre of the scene cube, (300, 300, 300), to (0, 0, 800), straight ahead of a viewer
// at the origin.
constexpr float viewshiftz = -300.0f + 800.0f;

// One set of services is shared by all hull objects. Each pointer may be null, so every use below
// tests it first.
hulllabelpainter_fn labelpainter = nullptr;
hullcolourscheme_fn colourscheme = nullptr;
hullobjectname_fn objectname = nullptr;

// Each channel of a COLORREF raised by `add`, capped at 255.
uint32_t raise(uint32_t colour, uint32_t add) {
    // Channels are summed one at a time so that a carry cannot spill into the next colour: 0xF0 +
    // 0x20 gives 0x110, which is stored as 0xFF.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = ((colour >> shift) & 0xFF) + add;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Each channel halfway to white.
uint32_t halfwhite(uint32_t colour) {
    // A channel of 0 becomes 127, 128 becomes 191 and 255 stays 255.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) out |= ((((colour >> shift) & 0xFF) + 255) / 2) << shift;
    return out;
}

// Both painting and the hit test place corners through this helper, so a click is tested against
// the same positions that were drawn.
void projectvertex(const Render3D& r, const hullvertex& v, int32_t voffset, int32_t* x, int32_t* y) {
    r.Project(v.x + viewshiftxy, v.y + viewshiftxy, v.z + viewshiftz, voffset, x, y);
}

}  // namespace

void sethulllabelpainter(hulllabelpainter_fn f) { labelpainter = f; }
void sethullcolourscheme(hullcolourscheme_fn f) { colourscheme = f; }
void sethullobjectname(hullobjectname_fn f) { objectname = f; }

void hullfacenormal(hullface& face, const hullvertex* vertices) {
    const hullvertex &a = vertices[face.a], &b = vertices[face.b], &c = vertices[face.c];
    float ax = a.x + viewshiftxy, ay = a.y + viewshiftxy, az = a.z + viewshiftz;
    float bx = b.x + viewshiftxy, by = b.y + viewshiftxy, bz = b.z + viewshiftz;
    float cx = c.x + viewshiftxy, cy = c.y + viewshiftxy, cz = c.z + viewshiftz;
    face.cx = Render3D::topixel((ax + bx + cx) / 3.0f);
    face.cy = Render3D::topixel((ay + by + cy) / 3.0f);
    face.cz = Render3D::topixel((az + bz + cz) / 3.0f);
    float ux = cx - ax, uy = cy - ay, uz = cz - az;  // C - A
    float vx = bx - ax, vy = by - ay, vz = bz - az;  // B - A
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A triangle without area has a zero cross product. Dividing by 1 then leaves a zero normal
    // instead of NaN.
    if (!(len > 0.0f)) len = 1.0f;
    face.nx = nx / len * 30.0f;
    face.ny = ny / len * 30.0f;
    face.nz = nz / len * 30.0f;
}

void hullfaceview(hullface& face, const Render3D& render, const hullvertex*) {
    float px, py, pz, qx, qy, qz;
    float cx = static_cast<float>(face.cx), cy = static_cast<float>(face.cy),
          cz = static_cast<float>(face.cz);
    render.Rotate(cx, cy, cz, &px, &py, &pz);
    // The tip of the normal is rotated as a point of its own; subtracting it from the rotated
    // centre gives the negated normal in the rotated view. For a centre at (0, 0, 800) with normal
    // (0, 0, -30) the tip lies at depth 770, and viewcos becomes 800 * 30 / 800 = 30, facing the
    // viewer.
    render.Rotate(cx + face.nx, cy + face.ny, cz + face.nz, &qx, &qy, &qz);
    face.depth = pz;
    float len = std::sqrt(px * px + py * py + pz * pz);
    if (!(len > 0.0f)) len = 1.0f;
    // -30 times the cosine between the viewing ray and the outward normal.
    face.viewcos = (px * (px - qx) + py * (py - qy) + pz * (pz - qz)) / len;
}

int hullcmpdepthdown(const void* a, const void* b) {
    // Equal depths answer -1 whichever way round the pair is passed; hullcmpdepthup answers 1 for
    // them.
    return static_cast<const hullface*>(a)->depth >= static_cast<const hullface*>(b)->depth ? -1 : 1;
}

int hullcmpdepthup(const void* a, const void* b) {
    return static_cast<const hullface*>(a)->depth < static_cast<const hullface*>(b)->depth ? -1 : 1;
}

bool grpointintriangle(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       int32_t x3, int32_t y3) {
    // 64-bit products: screen coordinates span the whole 16-bit range.
    auto turn = [x, y](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
        return (ax - x) * (by - y) - (ay - y) * (bx - x);
    };
    int64_t c1 = turn(x1, y1, x2, y2), c2 = turn(x2, y2, x3, y3), c3 = turn(x3, y3, x1, y1);
    // For the triangle (0,0), (10,0), (0,10) and the point (2,2) the products are 20, 60 and 20,
    // so it is inside. A zero product fits only the second test: the edge point (5,0) gives 0, 50,
    // 50 and is refused, but with the corners in reverse order it is accepted.
    bool all = c1 > 0 && c2 > 0 && c3 > 0;
    bool none = c1 <= 0 && c2 <= 0 && c3 <= 0;
    return all || none;
}

void ConvexHull3D::Build() {
    if (built) return;
    // Compacting after each run gives the room of its discarded faces back before the next run
    // starts to fill the shared array.
    for (int32_t r = 0; r < runcount; ++r) {
        BuildHull(r);
        CompactFaces();
    }
    // Set even when some run got no faces, so such a run is not tried again while the flag stays
    // set.
    built = 1;
}

void ConvexHull3D::Draw(bool opaque, const hullitem* items, bool itemsenabled,
                        const hull3dlabel* labellist, int32_t count, int16_t* screenpoints,
                        int32_t markerstyle, int32_t selected) {
    // The list is not copied: the member still points to the caller's array after the drawing. A
    // null list forces the count to 0, which keeps the label loop from reading it.
    labels = labellist;
    labelcount = labellist ? count : 0;
    Build();
    RenderFaces(opaque, items, itemsenabled, screenpoints, markerstyle, selected);
}

void ConvexHull3D::DrawItem(const hullitem& item, const int32_t* schemegroups,
                            int16_t* screenpoints, int32_t markerstyle, int32_t selected) const {
    float x = item.x + viewshiftxy, y = item.y + viewshiftxy, z = item.z + viewshiftz;
    // The mask keeps the palette index within 0..15, so 17 becomes 1.
    int32_t colour = item.colour & 15;
    int16_t px = 0, py = 0;
    bool placed;
    // An active scheme overrides the item's own colour and is indexed by object number, so it
    // needs an entry for every object in the list. In all three branches the last argument is
    // markerstyle - 3: styles 3..5 pass the blend step 0..2, while styles 0..2 pass a negative
    // value.
    if (schemegroups) {
        int32_t c = schemegroups[item.object] & 15;
        grsetcolor(grpalette[c]);
        grsetfill(grfillsolid, grpalette[c]);
        placed = render->DrawMarker(c, voffset, x, y, z, markerstyle > 2 ? 6 : 4, &px, &py,
                                    markerstyle - 3);
    } else if (markerstyle > 2) {
        placed = render->DrawMarker(colour, voffset, x, y, z, 5, &px, &py, markerstyle - 3);
    } else {
        grsetcolor(0x0000FF);
        grsetfill(grfillsolid, grpalette[colour]);
        placed = render->DrawMarker(colour, voffset, x, y, z, 4, &px, &py, markerstyle - 3);
    }
    // An item that could not be placed keeps whatever its screenpoints entries held before, and
    // gets no cross hairs even when selected.
    if (!placed) return;
    if (screenpoints) {
        // Object 7 writes elements 14 and 15, so the array must hold two elements for every object
        // number up to the highest.
        screenpoints[2 * item.object] = px;
        screenpoints[2 * item.object + 1] = py;
    }
    if (item.object != selected) return;
    const int32_t X = px, Y = py;
    // The grey copy is painted first and one pixel to the lower right, so that the red cross hairs
    // on top of it seem to cast a shadow.
    grsetcolor(0xB0B0B0);
    grsetfill(grfillhollow, 0xB0B0B0);
    grcircle(X + 1, Y + 1, 20);
    grline(X - 29, Y + 1, X + 31, Y + 1);
    grline(X + 1, Y - 29, X + 1, Y + 31);
    grsetcolor(0x0000FF);
    grsetfill(grfillhollow, 0x0000FF);
    grcircle(X, Y, 20);
    grline(X - 30, Y, X + 30, Y);
    grline(X, Y - 30, X, Y + 30);
    const char* name = objectname ? objectname(item.object) : nullptr;
    if (name) grhalotext(X + 20, Y - 20, name, false);
}

void ConvexHull3D::RenderFaces(bool opaque, const hullitem* items, bool itemsenabled,
                               int16_t* screenpoints, int32_t markerstyle, int32_t selected) {
    if (!render) return;
    const Render3D& r = *render;
    for (int32_t i = 0; i < facecount; ++i) {
        hullface& f = faces[i];
        if (!f.valid) continue;
        float facing;
        uint32_t shade;
        hullfaceshade(r, vertices.get(), f.a, f.b, f.c, &facing, &shade);
        // The order matters: hullfaceview reads the centre and normal that hullfacenormal stores.
        // Both are worked out again at every drawing because the view may have been turned since.
        hullfacenormal(f, vertices.get());
        hullfaceview(f, r, vertices.get());
        // Half the shade, at most 127, is added to each channel of the run's colour. The field now
        // holds a colour, so the next drawing must start from a fresh shade and not from this
        // value.
        f.shade = raise(grpalette[runs[f.run].colour & 15], shade >> 1);
        f.facing = facing;
    }
    // Whole records are moved, so a face index taken before the sort may name another face after
    // it.
    quicksort(faces.get(), static_cast<size_t>(facecount), sizeof(hullface), hullcmpdepthdown);

    const int32_t* scheme = colourscheme ? colourscheme() : nullptr;
    const bool useitems = items && itemsenabled;
    int32_t item = 0, label = 0;
    // Merges the items into the faces: the cursor only moves forward, so an item is painted once.
    // With items at 900 and 700 and faces at 800 and 600 the order is 900, 800, 700, 600. An item
    // exactly as deep as a face waits until after it.
    auto drawitems = [&](bool all, float depth) {
        if (!useitems) return;
        for (; items[item].object != -1 && (all || items[item].depth > depth); ++item) {
            DrawItem(items[item], scheme, screenpoints, markerstyle, selected);
        }
    };
    // The cursor advances even when no label painter is set.
    auto drawlabels = [&](bool all, float depth) {
        for (; label < labelcount && (all || labels[label].depth > depth); ++label) {
            if (labelpainter) labelpainter(&labels[label]);
        }
    };

    const bool blend = !opaque && translucent != 0;
    for (int32_t i = 0; i < facecount; ++i) {
        const hullface& f = faces[i];
        // The negated comparison also drops a face whose viewcos is NaN. Skipped faces do not
        // flush items; those wait for the next painted face or for the calls after the loop.
        if (!f.valid || !(f.viewcos >= 0.0f)) continue;
        drawitems(false, f.depth);
        drawlabels(false, f.depth);
        int16_t px[3], py[3];
        const int32_t corner[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k) {
            int32_t x, y;
            projectvertex(r, vertices[corner[k]], voffset, &x, &y);
            px[k] = static_cast<int16_t>(x);
            py[k] = static_cast<int16_t>(y);
        }
        grsetcolor(f.shade);
        grsetfill(grfillsolid, f.shade);
        if (blend) {
            grblendtriangle(px, py, 3, translucent);
        } else {
            grpolygon(px, py, 3);
        }
        if (drawedges) {
            // Edges take the unshaded run colour, so they stand out from the fill. At blend levels
            // 2 and 3 they are lightened to match the paler faces.
            uint32_t edge = grpalette[runs[f.run].colour & 15];
            if (translucent >= 2 && !opaque) edge = halfwhite(edge);
            grsetcolor(edge);
            const hullvertex &a = vertices[f.a], &b = vertices[f.b], &c = vertices[f.c];
            // Lines follow the fill of their own face at once, so that nearer faces painted later
            // cover them.
            auto line = [&](const hullvertex& p, const hullvertex& q) {
                r.DrawLine(voffset, false, p.x + viewshiftxy, p.y + viewshiftxy, p.z + viewshiftz,
                           q.x + viewshiftxy, q.y + viewshiftxy, q.z + viewshiftz, edge);
            };
            line(a, b);
            line(a, c);
            line(b, c);
        }
    }
    // Paints what lies no deeper than the last painted face, or everything when no face was
    // painted. The depth is ignored because `all` is set.
    drawitems(true, 0.0f);
    drawlabels(true, 0.0f);
}

int32_t ConvexHull3D::GroupAt(int32_t x, int32_t y) {
    if (!render) return -1;
    // The depths are those of the last RenderFaces, while the corners are projected with the
    // present view. The answer therefore matches the screen only if the hull was drawn since the
    // view last changed.
    quicksort(faces.get(), static_cast<size_t>(facecount), sizeof(hullface), hullcmpdepthup);
    for (int32_t i = 0; i < facecount; ++i) {
        const hullface& f = faces[i];
        // The margin keeps faces seen almost edge-on: a facing of -0.05 is still tested, -0.2 is
        // not.
        if (!f.valid || !(f.facing >= -0.1f)) continue;
        int32_t x1, y1, x2, y2, x3, y3;
        projectvertex(*render, vertices[f.a], voffset, &x1, &y1);
        projectvertex(*render, vertices[f.b], voffset, &x2, &y2);
        projectvertex(*render, vertices[f.c], voffset, &x3, &y3);
        // Near faces come first, so the first hit is the nearest. Any corner would do for the
        // group, since a run holds one group only.
        if (grpointintriangle(x, y, x1, y1, x2, y2, x3, y3)) return vertices[f.a].group;
    }
    return -1;
}

void ConvexHull3D::ExportFaces(KvString& out, const int32_t* pointnumbers,
                               const int32_t* colournumbers) const {
    // The count and the loop both cover every record without testing `valid`, so Build must have
    // run before: its compaction leaves only valid faces.
    out.Printf("NBRFACETS %d\n", facecount);
    for (int32_t i = 0; i < facecount; ++i) {
        const hullface& f = faces[i];
        // Each corner goes from vertex to object number to point number, so pointnumbers needs an
        // entry for every object used by a face.
        out.Printf("F %d %d %d %d\n", colournumbers[vertices[f.c].group],
                   pointnumbers[vertices[f.a].object], pointnumbers[vertices[f.b].object],
                   pointnumbers[vertices[f.c].object]);
    }
}

void ConvexHull3D::ExportFacesByGroup(KvString& out, const int32_t* pointnumbers) const {
    out.Printf("NBRFACETS %d\n", facecount);
    for (int32_t i = 0; i < facecount; ++i) {
        const hullface& f = faces[i];
        out.Printf("F %d %d %d %d\n", vertices[f.c].group, pointnumbers[vertices[f.a].object],
                   pointnumbers[vertices[f.b].object], pointnumbers[vertices[f.c].object]);
    }
}
