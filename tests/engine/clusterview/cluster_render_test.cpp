// A headless render of a small clustering (three well-separated clusters)
// into an off-screen device context, checked by the pixels the scene fixes
// and by a recording of what the painter asked of its host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/clusterview/cluster_scene.h"
#include "engine/clusterview/view_background.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/grenv.h"
#include "engine/graphics/render3d.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/scheme_testkit.h"
#include "tests/support/test_host.h"

#ifndef ZM_TEST_OUTPUT
// Without a folder from the build, the picture written by the last test goes to the working
// directory.
#define ZM_TEST_OUTPUT "."
#endif

namespace {

// The arguments of one clipping call, in call order. A release shows up as a record whose right
// and bottom are 0.
struct cliprecord {
    int32_t l, t, r, b;
};
// Null outside a running test. SetUp points it at the fixture's own vector, because a plain
// function used as a host callback has no object to write to.
std::vector<cliprecord>* clips = nullptr;
// The callback that was installed before recordclip took its place. It must be filled in before
// recordclip is stored, since recordclip calls it without a check.
kv_setgrclipping_fn hostclip = nullptr;

// Records the call and passes it on, so the host still clips and the tests that expect untouched
// pixels outside the scene keep their meaning.
void recordclip(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (clips) clips->push_back({l, t, r, b});
    hostclip(l, t, r, b);
}

// Pixel (0x00RRGGBB) of a COLORREF.
uint32_t px(uint32_t colorref) {
    // Swaps the low and high bytes and leaves green in place: COLORREF 0xB0B0D0 becomes pixel
    // 0xD0B0B0.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Gives every test the same camera, window and three-cluster scene. The painter reads its settings
// from globals, so SetUp saves them and TearDown puts them back. A test therefore changes them
// freely and states just the display switches it depends on.
class ClusterRender : public ::testing::Test {
protected:
    ClusterRender() : host(800, 800) {}
    void SetUp() override {
        // These three globals are copied whole before anything is changed, so a new setting in one
        // of them needs no extra line here.
        savedview = chipview;
        savedlayout = resultlayout;
        saveddisplay = clusterdisplay;
        // The half turn puts box z = 10 at the far side. Points with a large z are near the
        // viewer, such as cluster 0 at z 450.
        chipview.teta1 = 3.1415927f;
        chipview.teta2 = chipview.teta3 = 0.0f;
        chipview.perspec = 1.0f;
        chipview.deltax = chipview.deltay = 0.0f;
        // setupscenerender clamps this value to 120..3600 and stores it back; 600 lies inside the
        // range and stays as it is.
        chipview.dscreen = 600.0f;
        chipview.simplepoints = 1;
        chipview.selectedgene = -1;
        chipview.stripmovevisible = 0;
        resultlayout.drawwidth = 800;
        resultlayout.drawheight = 800;
        // The header decides where the scene starts. In 3D mode it is 132 pixels high, which is
        // the clip top and the base of the row numbers used in the tests.
        resultparts.header = std::make_unique<GraphHeader>(800);
        resultparts.header->mode2d = 2;
        // With the range 0..1 a value v lies at box coordinate 580 v + 10, so the box runs from 10
        // to 590. buildscene uses the inverse.
        setscenescaling(0.0f, 1.0f);
        resetclusterhull();
        // Read the old callback before storing the new one. In the other order recordclip would
        // find itself in hostclip and call itself without end.
        hostclip = hostcb.setgrclipping.get();
        clips = &recorded;
        hostcb.setgrclipping.store(recordclip);
        buildscene();
    }
    void TearDown() override {
        // The callback goes back while the host still exists, and before the recording vector is
        // destroyed together with the fixture.
        hostcb.setgrclipping.store(hostclip);
        clips = nullptr;
        chipview = savedview;
        resultlayout = savedlayout;
        clusterdisplay = saveddisplay;
        // The header is held by a unique_ptr and is not part of the saved copies, so it is
        // released here instead of restored.
        resultparts.header.reset();
        resetclusterhull();
    }

    // Three clusters of 12 genes around box points (150, 150, 450),
    // (470, 170, 200) and (180, 460, 250) (values = box / 580 - 10 / 580),
    // with identity numbers 9 (blue), 10 (green) and 12 (red).
    void buildscene() {
        const float centre[3][3] = {{150, 150, 450}, {470, 170, 200}, {180, 460, 250}};
        const int32_t ids[3] = {9, 10, 12};
        const char* names[3] = {"Blue group", "Green group", "Red group"};
        scene.nbrmeasures = 3;
        scene.experimentnames = {"ExpA", "ExpB", "ExpC"};
        scene.nomissing = true;
        values.clear();
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 12; ++i) {
                // A small cube of points: corners and face centres, 40 units out.
                const float d[12][3] = {{-40, -40, -40}, {40, -40, -40}, {-40, 40, -40}, {40, 40, -40},
                                        {-40, -40, 40},  {40, -40, 40},  {-40, 40, 40},  {40, 40, 40},
                                        {0, 0, -50},     {0, 0, 50},     {-50, 0, 0},    {50, 0, 0}};
                std::vector<float> v(3);
                // Turns a box coordinate into a data value. For centre 150 and offset -40 this is
                // (110 - 10) / 580 = 0.172, which the scene scaling maps back to 110.
                for (int a = 0; a < 3; ++a) v[size_t(a)] = (centre[c][a] + d[i][a] - 10.0f) / 580.0f;
                values.push_back(v);
            }
        scene.profiles.clear();
        // The scene holds bare pointers into values, so values has to outlive every draw. A test
        // that appends a gene must rebuild this list, or the new gene has no profile.
        for (auto& v : values) scene.profiles.push_back(v.data());
        scene.genenames.clear();
        for (size_t g = 0; g < values.size(); ++g) scene.genenames.push_back("gene" + std::to_string(g));
        scene.clusters.clear();
        for (int c = 0; c < 3; ++c) {
            scenecluster k;
            // Members are consecutive: genes 0..11, 12..23 and 24..35. The tests rely on this when
            // they take g / 12 as the cluster of gene g.
            for (uint32_t i = 0; i < 12; ++i) k.members.push_back(uint32_t(c) * 12 + i);
            k.id = ids[c];
            k.name = names[c];
            // The twelve offsets add up to zero on every axis, so the centre is the exact mean and
            // need not be summed from the members.
            for (int a = 0; a < 3; ++a) k.mean.push_back((centre[c][a] - 10.0f) / 580.0f);
            k.spread = 0.05f;
            scene.clusters.push_back(std::move(k));
        }
    }
    // Pixel of a box point under the default camera.
    void project(float bx, float by, float bz, int32_t* x, int32_t* y) {
        Render3D r;
        int32_t v = 0;
        // Uses the painter's own camera setup, so the expected pixel follows any change to the
        // global view settings. It also yields v, the vertical offset that keeps the scene below
        // the header.
        setupscenerender(r, &v);
        // Moves the box so that its middle (300, 300, 300) becomes (0, 0, 800), the point the
        // default camera puts at pixel (400, 468).
        r.Project(bx - 300, by - 300, bz + 500, v, x, y);
    }

    zm_test::test_host host;
    clusterscene scene;
    // Owns the numbers that scene.profiles points to.
    std::vector<std::vector<float>> values;
    std::vector<cliprecord> recorded;
    chipviewsettings savedview;
    resultlayouttype savedlayout;
    clusterdisplaytype saveddisplay;
};

TEST_F(ClusterRender, FarWallsAreDrawnAndTheNearWallIsNot) {
    // Everything that could cover the walls is switched off, so the probed pixels can hold nothing
    // but wall lines or background.
    chipview.showpoints = 0;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.showunass = 0;
    // Sizes on screen scale with 600 / depth. The far wall lies at depth 1100, so its half width
    // is 300 * 600 / 1100 = 163, which gives columns 236..563. Row 200 is 268 above the centre row
    // 468, so the ceiling is hit at depth 300 * 600 / 268 = 671, between the near wall (500) and
    // the far one.
    drawclusterscene(scene, 0, 1, 2, false);
    auto& dc = host.dc(0);
    // The ceiling wall (y = +300) runs a z-line at x = 0 up the screen
    // column 400; the near wall (z = 1100) would paint its y-line over it.
    EXPECT_EQ(dc.pixel(400, 200), px(0xB0B0D0));
    // The far wall (z = 500) spans 236..563 x 304..631: its y-line at x = 0.
    EXPECT_EQ(dc.pixel(400, 560), px(0xD0B0B0));
    // Header area is left alone (clipped), below the clip line as well.
    EXPECT_EQ(dc.pixel(400, 100), 0xFFFFFFu);
    // The scene's clip ends at row 780, so row 790 keeps the white background.
    EXPECT_EQ(dc.pixel(400, 790), 0xFFFFFFu);
}

TEST_F(ClusterRender, AxisMinimumIsRedWhenNegative) {
    chipview.showpoints = 0;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    Render3D r;
    int32_t v = 0;
    setupscenerender(r, &v);
    int32_t sx, sy;
    // This is box point (10, 10, 10), the corner where all three values are at their minimum. The
    // offset is passed as 0 here and added by hand in the lambda below.
    r.Project(-290, -290, 510, 0, &sx, &sy);
    // Counts pixels of one exact colour in a patch of 70 x 13 pixels just above the projected
    // corner, where the minimum is written. It reads the device context at call time, so it sees
    // the latest draw.
    auto count = [&](uint32_t rgb) {
        int n = 0;
        for (int32_t y = sy + v - 19; y < sy + v - 6; ++y)
            for (int32_t x = sx - 10; x < sx + 60; ++x) n += host.dc(0).pixel(x, y) == rgb;
        return n;
    };
    // The second pass paints over the first picture, so red left behind from the negative minimum
    // would fail it as well. Zero itself counts as not negative.
    for (auto [lo, red] : {std::pair{-1.0f, true}, {0.0f, false}}) {
        setscenescaling(lo, 1.0f);
        drawclusterscene(scene, 0, 1, 2, false);
        EXPECT_EQ(count(0xFF0000u) > 0, red) << lo;
        EXPECT_EQ(count(0x000000u) > 0, !red) << lo;
    }
}

TEST_F(ClusterRender, GeneMarkersLandAtTheirProjectionAndUndrawnGenesStayAtZero) {
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    drawclusterscene(scene, 0, 1, 2, false);
    // Two entries per gene, x at 2g and y at 2g + 1, for 36 genes. Stopping here on a wrong size
    // keeps the loop from reading past the end.
    ASSERT_EQ(clusterdisplay.screenpoints.size(), 72u);
    for (uint32_t g = 0; g < 36; ++g) {
        int32_t x, y;
        // Multiplying by 580 and adding 10 undoes the conversion in buildscene. The comparison is
        // exact, so the painter and this helper must round alike.
        project(values[g][0] * 580 + 10, values[g][1] * 580 + 10, values[g][2] * 580 + 10, &x, &y);
        EXPECT_EQ(clusterdisplay.screenpoints[2 * g], x) << g;
        EXPECT_EQ(clusterdisplay.screenpoints[2 * g + 1], y) << g;
    }
    // Opaque hulls without centres hide the genes of clusters of 3 or more.
    chipview.showhulls = 1;
    chipview.translucent3D = 0;
    // The positions from the first draw are still stored at this point, so the zeros below also
    // prove that a draw clears them for genes it leaves out.
    drawclusterscene(scene, 0, 1, 2, false);
    for (uint32_t g = 0; g < 36; ++g) {
        EXPECT_EQ(clusterdisplay.screenpoints[2 * g], 0) << g;
        EXPECT_EQ(clusterdisplay.screenpoints[2 * g + 1], 0) << g;
    }
}

TEST_F(ClusterRender, HullFacesShowEachClusterInItsColour) {
    chipview.showpoints = 1;
    chipview.showhulls = 1;
    chipview.translucent3D = 0;
    chipview.showcenters = 0;
    drawclusterscene(scene, 0, 1, 2, false);
    const float centre[3][3] = {{150, 150, 450}, {470, 170, 200}, {180, 460, 250}};
    for (int c = 0; c < 3; ++c) {
        int32_t x, y;
        // The middle of a cluster is inside its hull, so its projection is sure to fall on a face
        // of that hull.
        project(centre[c][0], centre[c][1], centre[c][2], &x, &y);
        const uint32_t p = host.dc(0).pixel(x, y);
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // COLORREF 0xFF0000 is blue, 0x00FF00 green, 0x0000FF red.
        const bool dominant = c == 0 ? (b > r && b > g) : c == 1 ? (g > r && g > b) : (r > g && r > b);
        // Only the strongest channel is compared, which leaves room for faces of different
        // brightness within one cluster.
        EXPECT_TRUE(dominant) << c << " " << std::hex << p;
    }
}

TEST_F(ClusterRender, DuringADragTheClustersAreHullsEvenWithHullsOff) {
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.translucent3D = 3;  // a drag with points shown draws them opaque anyway
    // The last argument marks the draw as part of a drag.
    drawclusterscene(scene, 0, 1, 2, true);
    const float centre[3][3] = {{150, 150, 450}, {470, 170, 200}, {180, 460, 250}};
    for (int c = 0; c < 3; ++c) {
        int32_t x, y;
        project(centre[c][0], centre[c][1], centre[c][2], &x, &y);
        const uint32_t p = host.dc(0).pixel(x, y);
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Asks for twice the other channels, stricter than in the test above. A pale tint over
        // white such as 0xC0C0FF has blue as its largest channel, but 255 is not above 2 * 192, so
        // it fails.
        const bool dominant = c == 0 ? (b > 2 * r && b > 2 * g) : c == 1 ? (g > 2 * r && g > 2 * b) : (r > 2 * g && r > 2 * b);
        EXPECT_TRUE(dominant) << c << " " << std::hex << p;
    }
    // No gene marker was drawn one by one.
    for (uint32_t g = 0; g < 36; ++g) EXPECT_EQ(clusterdisplay.screenpoints[2 * g], 0) << g;
}

TEST_F(ClusterRender, ClippingIsSetForTheSceneAndReleasedAtTheEnd) {
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 1;
    clusterdisplay.showclustersize = true;
    drawclusterscene(scene, 0, 1, 2, false);
    // Guards front() and back() and ensures that they are two different calls.
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded.front().l, 0);
    EXPECT_EQ(recorded.front().t, 132);
    EXPECT_EQ(recorded.front().r, 800);
    EXPECT_EQ(recorded.front().b, 780);
    // Right and bottom of 0 stand for no clipping, so a draw must end with this call or later
    // painting would stay confined to the scene.
    EXPECT_EQ(recorded.back().r, 0);
    EXPECT_EQ(recorded.back().b, 0);
    // One label per cluster: each clips to its 80-pixel box and restores.
    EXPECT_EQ(recorded.size(), 2u + 3u * 2u);
    // Of the eight records, 0 sets the scene clip and 7 releases it. Records 1, 3 and 5 are the
    // label boxes, and 2, 4 and 6 bring the scene clip back.
    for (size_t i = 1; i + 1 < recorded.size(); i += 2) EXPECT_EQ(recorded[i].r - recorded[i].l, 80);
}

TEST_F(ClusterRender, DensityPointsBlendInOneBufferReadAndWrittenOnce) {
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.simplepoints = 3;
    drawclusterscene(scene, 0, 1, 2, false);
    // The host is new for this test, so the lists hold the calls of this one draw. Reading the
    // screen per gene would give 36 entries.
    ASSERT_EQ(host.getrect_calls.size(), 1u);
    ASSERT_EQ(host.putrect_calls.size(), 1u);
    // The buffer covers the same rows as the scene clip, 132 to 780.
    EXPECT_EQ(host.getrect_calls[0].top, 132);
    EXPECT_EQ(host.getrect_calls[0].bottom, 780);
}

TEST_F(ClusterRender, FitColourMarkersTakeTheRampShadeOfTheirFit) {
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.simplepoints = 2;  // flat circles filled in the marker colour
    chipview.showvalactivities = 1;
    // Cluster 0 fits perfectly (shade 16, green), cluster 1 badly (47),
    // cluster 2 halfway (shade 32: ramp step 16).
    std::vector<uint32_t> colours(36);
    std::vector<int32_t> shades(36);
    const int32_t shade[3] = {16, 47, 32};
    for (uint32_t g = 0; g < 36; ++g) {
        shades[g] = shade[g / 12];
        // All genes get the same colour here while their shades differ, so the result shows that
        // the shade decides.
        colours[g] = 0x00FF00;
    }
    // The scene keeps bare pointers, so both vectors must live until the last draw of this test.
    scene.fitcolours = colours.data();
    scene.fitshades = shades.data();
    drawclusterscene(scene, 0, 1, 2, false);
    Render3D r;
    // Ramp step i: red (255 i) >> 5, green 255 - red (COLORREF).
    const uint32_t want[3] = {0x00FF00, 0x0008F7, 0x00807F};
    for (uint32_t g = 0; g < 36; g += 5) {
        // Checks the ramp before the pixel. Shade 47 is step 31: red is 255 * 31 >> 5 = 247 (F7)
        // and green 255 - 247 = 8, so the colour is 0x0008F7.
        ASSERT_EQ(render3dcolour(r, shade[g / 12]), want[g / 12]);
        const int32_t x = clusterdisplay.screenpoints[2 * g], y = clusterdisplay.screenpoints[2 * g + 1];
        EXPECT_EQ(host.dc(0).pixel(x, y), px(want[g / 12])) << g;
    }
    // Off: the cluster colours again (identity 9: palette 9, blue).
    chipview.showvalactivities = 0;
    // The fit arrays are still attached to the scene, so the switch alone has to bring the cluster
    // colours back.
    drawclusterscene(scene, 0, 1, 2, false);
    EXPECT_EQ(host.dc(0).pixel(clusterdisplay.screenpoints[0], clusterdisplay.screenpoints[1]), px(0xFF0000));
}

TEST_F(ClusterRender, ClusterColoursRepeatEveryFifteenIdentities) {
    // Fixes the palette, so the colours listed below do not depend on what other tests did to it.
    zm_test::pinned_palette palette;
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.showlines = 0;
    chipview.simplepoints = 2;  // flat circles filled in the marker colour
    // The palette entry is the identity modulo 15: 15 and 30 give entry 0, 16 gives 1, 47 gives 2,
    // and 14, 29 and 44 all give 14.
    struct {
        int32_t ids[3];
        uint32_t colours[3];  // COLORREF
    } cases[] = {
        {{15, 16, 29}, {0x000000, 0x7F0000, 0x00FFFF}},
        {{30, 44, 47}, {0x000000, 0x00FFFF, 0x007F00}},
        {{9, 10, 14}, {0xFF0000, 0x00FF00, 0x00FFFF}},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k) scene.clusters[size_t(k)].id = c.ids[k];
        drawclusterscene(scene, 0, 1, 2, false);
        // Steps of 7 pick genes 0, 7, 14, 21, 28 and 35, two from each cluster.
        for (uint32_t g = 0; g < 36; g += 7) {
            const int32_t x = clusterdisplay.screenpoints[2 * g], y = clusterdisplay.screenpoints[2 * g + 1];
            EXPECT_EQ(host.dc(0).pixel(x, y), px(c.colours[g / 12])) << "identity " << c.ids[g / 12];
        }
    }
}

TEST_F(ClusterRender, AfterADataPreparationClusterZeroTakesThePreparedColour) {
    zm_test::pinned_palette palette;
    {
        // A prepared dataset of its own; the scene below draws its own genes.
        zm_scheme_test::genes data({"a", "b", "c", "d"}, {{0, 1, 2}, {1, 2, 3}, {2, 0, 1}, {3, 3, 0}});
        chipinstance inst;
        inst.nbrobj = 4;
        preparechipdata(inst, nullptr, 0);
        inst.freedata();
    }
    // The preparation has rewritten entry 0, which is black in the pinned palette. Without this
    // check a wrong pixel below could not be told from a palette that was never changed.
    ASSERT_EQ(grpalette[0], 0x0080FFu);
    // Preparation laid out a window of its own: back to this scene's.
    host.dc(0).resize(800, 800);
    // The view values of SetUp are set again from here on, because the preparation may have
    // changed them. The copies TearDown restores are untouched.
    host.select(0);
    chipview.teta1 = 3.1415927f;
    chipview.teta2 = chipview.teta3 = 0.0f;
    chipview.perspec = 1.0f;
    chipview.deltax = chipview.deltay = 0.0f;
    chipview.dscreen = 600.0f;
    chipview.selectedgene = -1;
    chipview.stripmovevisible = 0;
    chipview.showpoints = 1;
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.showlines = 0;
    chipview.showvalactivities = 0;
    chipview.simplepoints = 2;
    resultlayout.drawwidth = 800;
    resultlayout.drawheight = 800;
    resultparts.header = std::make_unique<GraphHeader>(800);
    resultparts.header->mode2d = 2;
    setscenescaling(0.0f, 1.0f);
    resetclusterhull();

    // Identity 0 leads to palette entry 0, the one the preparation changed.
    scene.clusters[0].id = 0;
    drawclusterscene(scene, 0, 1, 2, false);
    for (uint32_t g = 0; g < 12; g += 3) {
        const int32_t x = clusterdisplay.screenpoints[2 * g], y = clusterdisplay.screenpoints[2 * g + 1];
        EXPECT_EQ(host.dc(0).pixel(x, y), px(0x0080FF)) << "gene " << g << " of cluster 0";
    }
}

TEST_F(ClusterRender, UnassignedGenesAloneAreBlackDensitySquaresEvenWithAScheme) {
    // A gene in no cluster at the centre of the box.
    values.push_back({290.0f / 580.0f, 290.0f / 580.0f, 290.0f / 580.0f});
    // Gene 36 needs a profile too. Its value 0.5 on each axis is box point 300, the centre of the
    // view.
    scene.profiles.clear();
    for (auto& v : values) scene.profiles.push_back(v.data());
    scene.unassigned = {36};
    // One entry per gene, 37 with the added one. The scheme is attached in both cases, so
    // showpoints alone makes the difference.
    std::vector<int32_t> groups(37, 2);  // scheme colour 2: 0x007F00
    scene.schemegroups = groups.data();
    chipview.showhulls = 0;
    chipview.showcenters = 0;
    chipview.showunass = 1;
    chipview.simplepoints = 3;
    struct {
        int32_t showpoints;
        bool greener;  // kind 6 in the scheme colour, else kind 5 in black
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        chipview.showpoints = c.showpoints;
        drawclusterscene(scene, 0, 1, 2, false);
        // Entries 72 and 73 are x and y of gene 36.
        const uint32_t p = host.dc(0).pixel(clusterdisplay.screenpoints[72], clusterdisplay.screenpoints[73]);
        const uint32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF;
        EXPECT_NE(p, 0xFFFFFFu) << c.showpoints;
        // Black laid over white darkens red and green alike, so green is not larger. The scheme
        // colour 0x007F00 leaves green above red.
        EXPECT_EQ(green > red, c.greener) << c.showpoints << " " << std::hex << p;
    }
}

TEST_F(ClusterRender, RotationPaneShowsTheHeldButton) {
    chipview.showpoints = 0;
    chipview.showhulls = 0;
    chipview.stripmovevisible = 1;
    const int32_t c = 132 + 35;  // middle row of the buttons below the 3D header
    // Button 3 is the left arrow: held it is green, and with no button held it is black. Column 97
    // lies between its apex and its base.
    for (auto [held, colour] : {std::pair{3, 0x007F00u}, {0, 0x000000u}}) {
        clusterdisplay.rotationbutton = held;
        clusterdisplay.rotationstep = 8;
        drawclusterscene(scene, 0, 1, 2, false);
        // The left arrow: apex (90, c), base at x 100.
        EXPECT_EQ(host.dc(0).pixel(97, c), px(colour)) << held;
    }
}

TEST_F(ClusterRender, MainGraphicsWindowIsWrittenAsImage) {
    chipview.showpoints = 1;
    chipview.showhulls = 1;
    chipview.translucent3D = 1;
    chipview.drawhulledges = 1;
    chipview.showcenters = 1;
    chipview.showunass = 1;
    // Turned away from the default camera, so that the picture shows the box at an angle.
    chipview.teta1 = 3.1415927f - 0.35f;
    chipview.teta2 = 0.5f;
    clusterdisplay.showclustersize = true;
    installclusterview();
    grsetcolor(0x808080);
    grsetfill(grfillsolid, 0xE0E0E0);
    // Painted by hand, because the scene leaves the rows above 132 alone.
    grrectangle(0, 0, 800, 132);  // where the header bar goes
    drawclusterscene(scene, 0, 1, 2, false);
    const std::string path = std::string(ZM_TEST_OUTPUT) + "/cluster_main_window.png";
    // The hooks are global and are removed before the assertion below. ASSERT leaves the test at
    // once on failure, and hooks still installed would reach the next tests.
    sethulllabelpainter(nullptr);
    sethullcolourscheme(nullptr);
    sethullobjectname(nullptr);
    resetchipviewhooks();
    // Checks that the file could be written; its content is not compared.
    ASSERT_TRUE(host.dc(0).write_png(path.c_str())) << path;
}

}  // namespace
