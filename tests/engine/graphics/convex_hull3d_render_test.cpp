// Drawing, hit test and facet lines of ConvexHull3D.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/graphics/convex_hull3d.h"
#include "scene_canvas.h"

namespace {

using scenetest::box;

// The corners of an axis-aligned box in scene coordinates.
std::vector<std::array<float, 3>> cuboid(float x0, float x1, float y0, float y1, float z0, float z1) {
    std::vector<std::array<float, 3>> c;
    for (int i = 0; i < 8; ++i) {
        c.push_back({i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0});
    }
    return c;
}

void addgroup(ConvexHull3D& h, const std::vector<std::array<float, 3>>& pts, int32_t group,
              int32_t colour) {
    for (const auto& p : pts) h.AddVertex(p[0], p[1], p[2], group, h.vertexcount);
    h.SetGroupColour(colour);
}

std::vector<int32_t> labelcalls;       // label counts, in painting order
std::vector<uint32_t> labelbackdrop;   // canvas pixel at (200, 200) when each was painted
plat::gdi::device_context* labeldc = nullptr;
void recordlabel(const hull3dlabel* l) {
    labelcalls.push_back(l->count);
    labelbackdrop.push_back(plat::gdi::colorref_from_rgb(labeldc->pixel(200, 200)));
}

std::vector<int32_t> namesasked;
const char* nameof(int32_t object) {
    namesasked.push_back(object);
    return "GENE";
}

std::vector<int32_t> schemegroups;
const int32_t* activescheme() { return schemegroups.data(); }

class HullRender : public scenetest::Canvas {
protected:
    void SetUp() override {
        Canvas::SetUp();
        r.centrex = 200.0f;
        r.centrey = 200.0f;
        labelcalls.clear();
        labelbackdrop.clear();
        namesasked.clear();
        labeldc = dc;
    }
    void TearDown() override {
        sethulllabelpainter(nullptr);
        sethullobjectname(nullptr);
        sethullcolourscheme(nullptr);
        Canvas::TearDown();
    }

    // A cube of side 200 around the centre of the scene cube, colour 1
    // (0x7F0000): only its front face (view z 700) turns towards the viewer.
    void CentreCube(ConvexHull3D& h) { addgroup(h, cuboid(200, 400, 200, 400, 200, 400), 0, 1); }

    Render3D r;
    // The front face of the centre cube lit head on: 0x7F0000 + 255 / 2.
    static constexpr uint32_t frontlit = 0xFE7F7F;
    static constexpr box frontbox{85, 85, 314, 314};
};

TEST_F(HullRender, PaintsOnlyTheFacesTurnedTowardsTheViewer) {
    ConvexHull3D h(20, 2, &r, 0);
    CentreCube(h);
    h.drawedges = 0;
    h.Draw(false, nullptr, false, nullptr, 0, nullptr, 0, -1);
    EXPECT_TRUE(h.IsBuilt());
    EXPECT_EQ(h.facecount, 12);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{frontlit}));
    EXPECT_EQ(Bounds(), frontbox);
    // Sorted far first: the two front triangles come last.
    EXPECT_FLOAT_EQ(h.faces[0].depth, 900.0f);
    EXPECT_FLOAT_EQ(h.faces[11].depth, 700.0f);
    EXPECT_GT(h.faces[11].viewcos, 29.0f);
}

TEST_F(HullRender, EdgesTakeTheRunColour) {
    ConvexHull3D h(20, 2, &r, 0);
    CentreCube(h);
    h.Draw(false, nullptr, false, nullptr, 0, nullptr, 0, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{frontlit, grpalette[1]}));
    EXPECT_EQ(Bounds(grpalette[1]), frontbox);
}

TEST_F(HullRender, TranslucentFacesAreBlendedAndTheirEdgesLightened) {
    ConvexHull3D h(20, 2, &r, 0);
    CentreCube(h);
    h.translucent = 2;
    h.Draw(false, nullptr, false, nullptr, 0, nullptr, 0, -1);
    // 1/4 of 0xFE7F7F over white; edges halfway from 0x7F0000 to white.
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0xFEDFDF, 0xBF7F7F}));
    EXPECT_EQ(Bounds(0xBF7F7F), frontbox);

    // The opaque flag overrides the setting.
    dc->clear(white);
    h.Draw(true, nullptr, false, nullptr, 0, nullptr, 0, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{frontlit, grpalette[1]}));
}

TEST_F(HullRender, HullAroundTheEyeDrawsNoFaceButItsItemsAndLabels) {
    // The viewer sits at scene (300, 300, -500): every face turns away.
    ConvexHull3D h(20, 2, &r, 0);
    addgroup(h, cuboid(200, 400, 200, 400, -600, -400), 0, 1);
    sethulllabelpainter(recordlabel);
    const hull3dlabel labels[1] = {{5000.0f, 0, 0, 0, nullptr, 42}};
    const hullitem items[2] = {{0, 800.0f, 300, 300, 300, 2}, {-1, 0, 0, 0, 0, 0}};
    h.Draw(false, items, true, labels, 1, nullptr, 0, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x0000FF})) << "a red cross, nothing else";
    EXPECT_EQ(Bounds(), (box{195, 195, 204, 204}));
    EXPECT_EQ(labelcalls, (std::vector<int32_t>{42}));
}

TEST_F(HullRender, ItemsAndLabelsAreDrawnBetweenTheFaces) {
    ConvexHull3D h(20, 2, &r, 0);
    CentreCube(h);
    h.drawedges = 0;
    sethulllabelpainter(recordlabel);
    // Labels far first: one behind the front face, one before it.
    const hull3dlabel labels[2] = {{750.0f, 0, 0, 0, nullptr, 1}, {650.0f, 0, 0, 0, nullptr, 2}};
    h.Draw(false, nullptr, false, labels, 2, nullptr, 0, -1);
    EXPECT_EQ(labelcalls, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(labelbackdrop, (std::vector<uint32_t>{white, frontlit}));

    // An item at the front face's depth is drawn after it; one a unit
    // behind it is hidden by it.
    for (auto [depth, visible] : {std::pair{700.0f, true}, std::pair{701.0f, false}}) {
        dc->clear(white);
        const hullitem items[2] = {{0, depth, 300, 300, 200, 2}, {-1, 0, 0, 0, 0, 0}};
        h.Draw(false, items, true, nullptr, 0, nullptr, 0, -1);
        EXPECT_EQ(Bounds(0x0000FF).empty(), !visible) << depth;
        // Items are left alone when not enabled.
        dc->clear(white);
        h.Draw(false, items, false, nullptr, 0, nullptr, 0, -1);
        EXPECT_TRUE(Bounds(0x0000FF).empty()) << depth;
    }
}

TEST_F(HullRender, ItemsStoreTheirPositionAndTheSelectedOneIsMarked) {
    ConvexHull3D h(1, 1, &r, 0);
    sethullobjectname(nameof);
    const hullitem items[3] = {{1, 800.0f, 300, 300, 300, 2}, {3, 800.0f, 250, 320, 300, 2},
                               {-1, 0, 0, 0, 0, 0}};
    int16_t points[8] = {0};
    h.Draw(false, items, true, nullptr, 0, points, 0, 1);
    EXPECT_EQ(points[2], 200);
    EXPECT_EQ(points[3], 200);
    EXPECT_EQ(points[6], 150);
    EXPECT_EQ(points[7], 220);
    EXPECT_EQ(namesasked, (std::vector<int32_t>{1}));
    EXPECT_EQ(Bounds(0xB0B0B0), (box{171, 171, 230, 230}));
    EXPECT_EQ(Bounds(0x0000FF).left, 145) << "the unselected cross";
    EXPECT_EQ(Bounds(0x0000FF).top, 170);
}

TEST_F(HullRender, MarkerStyleAndColouringSchemeChooseTheMarker) {
    ConvexHull3D h(1, 1, &r, 0);
    const hullitem items[2] = {{0, 800.0f, 300, 300, 300, 2}, {-1, 0, 0, 0, 0, 0}};
    // Style 3: black squares at 1/2 over white.
    h.Draw(false, items, true, nullptr, 0, nullptr, 3, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0x7F7F7F}));
    EXPECT_EQ(Bounds(), (box{195, 195, 204, 204}));

    // A colouring scheme: the object's group (18 & 15 = 2) gives the colour.
    schemegroups = {18};
    sethullcolourscheme(activescheme);
    dc->clear(white);
    h.Draw(false, items, true, nullptr, 0, nullptr, 0, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{grpalette[2]})) << "a cross in the group colour";
    dc->clear(white);
    h.Draw(false, items, true, nullptr, 0, nullptr, 5, -1);
    EXPECT_EQ(Colours(), (std::set<uint32_t>{0xDFEFDF})) << "the group colour at 1/8";
}

TEST_F(HullRender, GroupAtFindsTheNearestFaceUnderThePoint) {
    ConvexHull3D h(20, 2, &r, 0);
    addgroup(h, cuboid(200, 400, 200, 400, 100, 200), 7, 1);  // near: view z 600..700
    addgroup(h, cuboid(250, 450, 250, 450, 300, 400), 9, 2);  // far: view z 800..900
    // (270, 240) lies in the front faces of both cubes, off their diagonals.
    EXPECT_EQ(h.GroupAt(270, 240), -1) << "nothing built yet";
    h.Draw(false, nullptr, false, nullptr, 0, nullptr, 0, -1);
    EXPECT_EQ(h.GroupAt(270, 240), 7);
    EXPECT_EQ(h.GroupAt(345, 345), 9);
    EXPECT_EQ(h.GroupAt(10, 10), -1);
    EXPECT_FLOAT_EQ(h.faces[0].depth, 600.0f) << "left sorted near first";

    // Faces turned away by more than -0.1 do not count.
    for (int32_t i = 0; i < h.facecount; ++i) {
        if (h.faces[i].run == 0) h.faces[i].facing = -0.2f;
    }
    EXPECT_EQ(h.GroupAt(270, 240), 9);
    for (int32_t i = 0; i < h.facecount; ++i) {
        if (h.faces[i].run == 0) h.faces[i].facing = -0.05f;
    }
    EXPECT_EQ(h.GroupAt(270, 240), 7);
}

struct insidecase {
    const char* what;
    int32_t x, y;
    std::array<int32_t, 6> t;
    bool inside;
};

TEST(GrPointInTriangle, SignTestOfTheThreeCorners) {
    const insidecase cases[] = {
        {"inside, one winding", 2, 2, {0, 0, 10, 0, 0, 10}, true},
        {"inside, other winding", 2, 2, {0, 0, 0, 10, 10, 0}, true},
        {"outside", 8, 8, {0, 0, 10, 0, 0, 10}, false},
        // On the edge y = 0 the edge's product is 0: inside only when no
        // other product is positive.
        {"on an edge, positive others", 5, 0, {0, 0, 10, 0, 0, 10}, false},
        {"on an edge, negative others", 5, 0, {0, 0, 0, 10, 10, 0}, true},
        // Products of 65535 x 65535 overflow 32 bits.
        {"wide triangle", 0, 0, {-32768, -32768, 32767, -32768, 0, 32767}, true},
        {"outside a wide triangle", -32000, 32000, {-32768, -32768, 32767, -32768, 0, 32767}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grpointintriangle(c.x, c.y, c.t[0], c.t[1], c.t[2], c.t[3], c.t[4], c.t[5]), c.inside)
            << c.what;
    }
}

TEST(HullDepthOrder, ComparisonsNeverAnswerZero) {
    hullface a{}, b{};
    a.depth = 5.0f;
    b.depth = 5.0f;
    EXPECT_EQ(hullcmpdepthdown(&a, &b), -1);
    EXPECT_EQ(hullcmpdepthup(&a, &b), 1);
    b.depth = 6.0f;
    EXPECT_EQ(hullcmpdepthdown(&a, &b), 1);
    EXPECT_EQ(hullcmpdepthup(&a, &b), -1);
}

TEST(HullFacets, NeverDrawnHullWritesNoFacet) {
    ConvexHull3D h(10, 2, nullptr, 0);
    addgroup(h, cuboid(0, 1, 0, 1, 0, 1), 0, 1);
    KvString out;
    h.ExportFaces(out, nullptr, nullptr);
    EXPECT_STREQ(out.text(), "NBRFACETS 0\n");
}

TEST(HullFacets, LinesNameColourAndPointsOfEachFace) {
    ConvexHull3D h(10, 2, nullptr, 0);
    const float p[4][3] = {{100, 100, 100}, {200, 100, 100}, {100, 200, 100}, {100, 100, 200}};
    for (int i = 0; i < 4; ++i) h.AddVertex(p[i][0], p[i][1], p[i][2], 2, 10 + i);
    h.BuildHull(0);
    h.CompactFaces();
    // Faces (0 1 2) (3 0 2) (3 2 1) (3 1 0); objects 10..13 are scene points 5..8.
    int32_t points[14] = {0};
    for (int i = 0; i < 4; ++i) points[10 + i] = 5 + i;
    const int32_t colours[3] = {0, 0, 3};
    KvString out;
    out.Append("POINTS\n");
    h.ExportFaces(out, points, colours);
    EXPECT_STREQ(out.text(),
                 "POINTS\nNBRFACETS 4\nF 3 5 6 7\nF 3 8 5 7\nF 3 8 7 6\nF 3 8 6 5\n");
    KvString bygroup;
    h.ExportFacesByGroup(bygroup, points);
    EXPECT_STREQ(bygroup.text(), "NBRFACETS 4\nF 2 5 6 7\nF 2 8 5 7\nF 2 8 7 6\nF 2 8 6 5\n");
}

}  // namespace
