#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/core/kvstring.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "engine/app/application_seams.h"
#include "engine/app/choose_axis.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;

uint32_t px(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// A result page whose markers and values are set by hand: `blocks` gives
// the marker count of each class block (class = block number), `value`
// the value of marker k for sample s.
struct pcaworld {
    explicit pcaworld(int32_t samples) {
        std::vector<std::string> names;
        for (int32_t s = 0; s < samples; ++s)
            names.push_back(std::string(s % 2 ? "B|" : "A|") + "s" + std::to_string(s));
        start(names);
    }
    explicit pcaworld(const std::vector<std::string>& names) { start(names); }
    void start(const std::vector<std::string>& names) {
        std::vector<float> row;
        for (size_t s = 0; s < names.size(); ++s) row.push_back(float(s * 3 % 7));
        w.prepare({row, row, row}, names);
        page = w.control()->NewResultTab();
        for (int32_t g = 0; g < page->classes.nbrclass; ++g)
            page->classes.classname[size_t(g)] = w.master().classes.classname[size_t(g)];
    }
    template <typename F>
    void setmarkers(const std::vector<int32_t>& blocks, F value) {
        Display3& p = *page;
        p.markers.marks.clear();
        p.markers.marksdata.clear();
        p.markers.clagrp.clear();
        for (size_t b = 0; b < blocks.size(); ++b) {
            cmclassblock blk;
            blk.first = int32_t(p.markers.marks.size());
            for (int32_t k = 0; k < blocks[b]; ++k) {
                markertype mk;
                mk.gene = uint32_t(p.markers.marks.size()) % 3u;
                mk.cls = int32_t(b);
                const int32_t idx = int32_t(p.markers.marks.size());
                p.markers.marks.push_back(mk);
                std::vector<float> v(size_t(p.samplecount()));
                for (int32_t s = 0; s < p.samplecount(); ++s) v[size_t(s)] = value(idx, s);
                p.markers.marksdata.push_back(v);
            }
            blk.last = int32_t(p.markers.marks.size()) - 1;
            p.markers.clagrp.push_back(blk);
        }
        for (int32_t g = 0; g < kv_maxpagegroups; ++g) p.classes.classes2c[size_t(g)] = g;  // as a result has them
        p.markers.nbrmarks = int32_t(p.markers.marks.size());
        p.markers.nbrclassifs = int32_t(p.markers.clagrp.size());
        p.view3d.pcavalid = 0;
    }
    viewworld w;
    Display3* page = nullptr;
};

// Deterministic values with enough spread for a full-rank covariance.
float spread(int32_t k, int32_t s) { return float(std::sin(0.7 * k + 1.3 * s + 0.01 * k * s) * (1 + k % 5)); }

TEST(Display3Pca, MarkerQuotaPerClassBlock) {
    struct row {
        std::vector<int32_t> blocks;
        int32_t pcadim;
        const char* line;  // the markers-per-group line, or null
    };
    const row rows[] = {
        {{79}, 79, nullptr},
        {{60, 20}, 60, "PCA Markers per group (40/60)\n"},
        {{70, 70, 60}, 78, "PCA Markers per group (26/78)\n"},
        // More blocks than the quota allows: one marker each.
        {std::vector<int32_t>(100, 1), 100, "PCA Markers per group (1/100)\n"},
    };
    for (const row& r : rows) {
        pcaworld w(12);
        w.setmarkers(r.blocks, spread);
        w.w.host.console.clear();
        w.page->Build3DData();
        EXPECT_EQ(w.page->view3d.pcadim, r.pcadim);
        const auto lines = w.w.host.linesstarting("PCA Markers per group");
        if (r.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], r.line);
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_TRUE(w.w.host.printed("PCA start\n", 0xFF0000));
        EXPECT_EQ(w.w.host.linesstarting("PCA computed [").size(), 1u);
        EXPECT_EQ(w.page->view3d.pcavalid, 1);
    }
    // With 60 / 20 the first 40 of block 0 are taken: a component never
    // weighs marker 40 or later of that block -- seen in the projections,
    // which ignore a change of marker 45.
    pcaworld w(12);
    w.setmarkers({60, 20}, spread);
    w.page->Build3DData();
    const float before = w.page->view3d.pcasamples[3].projections[0];
    w.page->markers.marksdata[45][3] += 100.0f;
    w.page->view3d.pcavalid = 0;
    w.page->Build3DData();
    EXPECT_FLOAT_EQ(w.page->view3d.pcasamples[3].projections[0], before);
}

// Markers m0 = 1..5, m1 = 2 m0, m2 constant: covariance [[2,4,0],[4,8,0],
// [0,0,0]], one eigenvalue 10 with axis (1, 2, 0) / sqrt 5, the others 0.
TEST(Display3Pca, HandComputedThreeByFive) {
    pcaworld w(5);
    w.setmarkers({3}, [](int32_t k, int32_t s) { return k == 0 ? float(s + 1) : k == 1 ? float(2 * (s + 1)) : 1.0f; });
    Display3& p = *w.page;
    p.Build3DData();
    ASSERT_EQ(p.view3d.pcadim, 3);
    EXPECT_NEAR(p.view3d.pcadata[0].weight, 1.0, 1e-9);
    EXPECT_NEAR(p.view3d.pcadata[1].weight, 0.0, 1e-9);
    EXPECT_NEAR(p.view3d.pcadata[2].weight, 0.0, 1e-9);
    const float sign = p.view3d.pcadata[0].axis[0] > 0 ? 1.0f : -1.0f;
    EXPECT_NEAR(sign * p.view3d.pcadata[0].axis[0], 1 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(sign * p.view3d.pcadata[0].axis[1], 2 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(p.view3d.pcadata[0].axis[2], 0.0f, 1e-6);
    // Not centred: sample s lies at sqrt 5 (s + 1) on the first component.
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_NEAR(sign * p.view3d.pcasamples[size_t(s)].projections[0], std::sqrt(5.0f) * float(s + 1), 1e-4) << s;
    EXPECT_NEAR(p.view3d.pcarange[0], 5 * std::sqrt(5.0f), 1e-4);
    EXPECT_NEAR(p.view3d.pcarange[3], 5 * std::sqrt(5.0f), 1e-4);
    EXPECT_NEAR(p.view3d.pcarange[2], 290.0f / (5 * std::sqrt(5.0f)), 1e-3);
    // Marker ranges: values 1..10.
    EXPECT_EQ(p.view3d.normaxintensity, 10.0f);
    EXPECT_EQ(p.view3d.norminintensity, 1.0f);
    EXPECT_EQ(p.view3d.norhomot, 29.0f);
}

// With missing values each covariance entry is taken over the samples
// holding both values, the means over those holding each: the components
// are the eigenvectors of exactly that matrix, computed here on its own.
TEST(Display3Pca, MissingValuesAndAnEigenbasis) {
    pcaworld w(9);
    auto value = [](int32_t k, int32_t s) {
        if ((k == 1 && s == 4) || (k == 3 && s == 7)) return kv_missing;
        return spread(k, s);
    };
    w.setmarkers({2, 2}, value);
    Display3& p = *w.page;
    p.Build3DData();
    const int32_t d = 4, m = 9;
    ASSERT_EQ(p.view3d.pcadim, d);
    for (int32_t s = 0; s < m; ++s) EXPECT_EQ(p.view3d.pcasamples[size_t(s)].missing, s == 4 || s == 7 ? 1 : 0) << s;
    double mean[d], c[d][d];
    for (int32_t a = 0; a < d; ++a) {
        double sum = 0;
        int n = 0;
        for (int32_t s = 0; s < m; ++s)
            if (!ismissing(value(a, s))) sum += value(a, s), ++n;
        mean[a] = sum / n;
    }
    for (int32_t a = 0; a < d; ++a)
        for (int32_t b = 0; b < d; ++b) {
            double sum = 0;
            int n = 0;
            for (int32_t s = 0; s < m; ++s)
                if (!ismissing(value(a, s)) && !ismissing(value(b, s))) sum += double(value(a, s)) * value(b, s), ++n;
            c[a][b] = sum / n - mean[a] * mean[b];
        }
    double lambda[d], total = 0;
    for (int32_t k = 0; k < d; ++k) {
        const float* v = p.view3d.pcadata[size_t(k)].axis;
        double norm = 0;
        lambda[k] = 0;
        for (int32_t a = 0; a < d; ++a) {
            norm += double(v[a]) * v[a];
            for (int32_t b = 0; b < d; ++b) lambda[k] += v[a] * c[a][b] * v[b];
        }
        EXPECT_NEAR(norm, 1.0, 1e-5);
        for (int32_t j = 0; j < k; ++j) {
            double dot = 0;
            for (int32_t a = 0; a < d; ++a) dot += double(v[a]) * p.view3d.pcadata[size_t(j)].axis[a];
            EXPECT_NEAR(dot, 0.0, 1e-5);
        }
        // C v = lambda v.
        for (int32_t a = 0; a < d; ++a) {
            double cv = 0;
            for (int32_t b = 0; b < d; ++b) cv += c[a][b] * v[b];
            EXPECT_NEAR(cv, lambda[k] * v[a], 1e-4);
        }
        total += std::fabs(lambda[k]);
    }
    double sum = 0;
    for (int32_t k = 0; k < d; ++k) {
        EXPECT_NEAR(p.view3d.pcadata[size_t(k)].weight, std::max(0.0, lambda[k] / total), 1e-5);
        if (k) {
            EXPECT_LE(lambda[k], lambda[k - 1] + 1e-6);
        }
        sum += p.view3d.pcadata[size_t(k)].weight;
    }
    if (lambda[d - 1] >= 0) {
        EXPECT_NEAR(sum, 1.0, 1e-6);
    }
    // Sample 4's projection sums over its present values only.
    double expect = 0;
    for (int32_t a = 0; a < d; ++a)
        if (!ismissing(value(a, 4))) expect += value(a, 4) * p.view3d.pcadata[0].axis[a];
    EXPECT_NEAR(p.view3d.pcasamples[4].projections[0], expect, 1e-4);
}

TEST(Display3Pca, RangesAndDegenerateInputs) {
    // Values from -2 to 5: the largest absolute value 5 lands at 290.
    {
        pcaworld w(4);
        w.setmarkers({2}, [](int32_t k, int32_t s) { return k == 0 ? float(s) - 2.0f : float(5 - s); });
        w.page->Build3DData();
        EXPECT_EQ(w.page->view3d.norabsmaxintensity, 5.0f);
        EXPECT_EQ(w.page->view3d.norhomot, 58.0f);
    }
    struct row {
        const char* what;
        std::vector<int32_t> blocks;
        float value;
    };
    const row rows[] = {
        {"every value missing", {3}, kv_missing},
        {"every value zero", {3}, 0.0f},
        {"no marker", {}, 1.0f},
    };
    for (const row& r : rows) {
        pcaworld w(5);
        w.setmarkers(r.blocks, [&](int32_t, int32_t) { return r.value; });
        w.page->Build3DData();
        Display3& p = *w.page;
        EXPECT_TRUE(std::isfinite(p.view3d.norhomot)) << r.what;
        EXPECT_EQ(p.view3d.norhomot, 1.0f) << r.what;
        EXPECT_EQ(p.view3d.pcarange[2], 1.0f) << r.what;
        for (int32_t k = 0; k < p.view3d.pcadim; ++k) {
            EXPECT_FALSE(std::isnan(p.view3d.pcadata[size_t(k)].weight)) << r.what;
            EXPECT_EQ(p.view3d.pcadata[size_t(k)].weight, 0.0) << r.what;
            for (const cm3dsample& s : p.view3d.pcasamples)
                EXPECT_FALSE(std::isnan(s.projections[size_t(k)])) << r.what;
        }
    }
}

// Five samples: A a0..a3, B b0; a1 is neither used nor visible.  Markers
// G0, G1 of class A and G2 of class B; the largest value 2 gives scale 145.
struct sceneworld : pcaworld {
    sceneworld() : pcaworld(std::vector<std::string>{"A|a0", "A|a1", "A|a2", "A|a3", "B|b0"}) {
        static const float v[5][3] = {{1, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 2, 0}, {0, 0, 1}, {-1, -1, 2}};
        setmarkers({2, 1}, [](int32_t k, int32_t s) { return v[s][k]; });
        Display3& p = *page;
        p.sampleused = {1, 0, 1, 1, 1};
        p.ispersonvisible.fill(1);
        p.ispersonvisible[1] = 0;
        p.run.validationtag = {1, 1, 1, 0, 1};
        p.run.assignedclass.fill(-1);
        p.run.assignedclass[3] = 1;
        p.run.tcTask = 2;
        p.view3d.initpoints = p.view3d.inithulls = p.view3d.initlegend = 1;
        p.controls.showpointscb->checked = p.controls.showhullscb->checked = p.controls.showlegendcb->checked = 1;
    }
    std::string scene(bool names = false) {
        KvString text;
        page->Draw3DView(false, true, &text, names);
        return text.text();
    }
};

std::string colourline(int32_t i) {
    const uint32_t c = grpalette[i];
    return "COLOR " + std::to_string(i) + " " + std::to_string(c & 0xFF) + " " + std::to_string((c >> 8) & 0xFF) + " " +
           std::to_string((c >> 16) & 0xFF) + "\n";
}

TEST(Display3Scene, MarkerAxesPointsHullsAndLegend) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    const std::string text = w.scene();
    const std::string head = "MIN -2.00\n"
                             "A 0 2.00 \"G2 [B]\"\n"
                             "A 1 2.00 \"G1 [A]\"\n"
                             "A 2 2.00 \"G0 [A]\"\n"
                             "NBRCOLORS 2\n" +
                             colourline(0) + colourline(1) +
                             "NBRPOINTS 4\n"
                             "NBRLABELS 0\n"
                             "NBRFACETS 0\n"
                             "P 0 145.0 0.0 800.0\n"
                             "P 0 0.0 290.0 800.0\n"
                             "PTAR 3 1\n"
                             "P 0 0.0 0.0 945.0\n"
                             "P 1 -145.0 -145.0 1090.0\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // Class A's hull is the flat triangle of a0, a2, a3 -- points 0, 1, 2
    // (a1 has no point number) -- built before it is written, both sides.
    const std::string tail = "STATICLABELS 2\nSL 0 \"A\"\nSL 1 \"B\"\n";
    ASSERT_GE(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string faces = text.substr(head.size(), text.size() - head.size() - tail.size());
    ASSERT_EQ(faces.substr(0, 12), "NBRFACETS 2\n");
    faces = faces.substr(12);
    for (int i = 0; i < 2; ++i) {
        int cls = -1, a = -1, b = -1, c = -1, used = 0;
        ASSERT_EQ(std::sscanf(faces.c_str(), "F %d %d %d %d\n%n", &cls, &a, &b, &c, &used), 4) << faces;
        EXPECT_EQ(cls, 0);
        std::vector<int> corners = {a, b, c};
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, (std::vector<int>{0, 1, 2}));
        faces = faces.substr(size_t(used));
    }
    EXPECT_EQ(faces, "");
}

TEST(Display3Scene, SwitchesNamesAndComponents) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    Display3& p = *w.page;
    // Names: a quote inside becomes a blank.
    curmatrix.expnames[0] = "A|x\"y";
    p.view3d.initlegend = 0;
    p.view3d.inithulls = 0;
    std::string text = w.scene(true);
    EXPECT_NE(text.find("P 0 145.0 0.0 800.0 \"A|x y\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("P 1 -145.0 -145.0 1090.0 \"B|b0\"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("STATICLABELS"), std::string::npos);
    EXPECT_EQ(text.find("NBRFACETS 2"), std::string::npos);
    // Points off, hulls on: the hull's face count without the point part.
    p.view3d.initpoints = 0;
    p.view3d.inithulls = 1;
    text = w.scene();
    EXPECT_EQ(text.find("NBRPOINTS"), std::string::npos);
    EXPECT_EQ(text.find("P 0 "), std::string::npos);
    EXPECT_NE(text.find("NBRFACETS 2\nF 0 "), std::string::npos) << text;
    // Principal components: the component label in the axis line.
    p.controls.showpcaaxiscb->checked = 1;
    p.view3d.hull->Reset();
    text = w.scene();
    char expect[64];
    std::snprintf(expect, sizeof expect, "MIN -%.2f\nA 0 %.2f \"PCA 2 [ ", double(p.view3d.pcarange[3]),
                  double(p.view3d.pcarange[3]));
    EXPECT_EQ(text.substr(0, std::strlen(expect)), expect);
}

// The projection of a view point as the painter states it, with the
// camera the page's framing gives.
void project(Display3& p, float x, float y, float z, int32_t* sx, int32_t* sy) {
    const float t1 = p.view3d.teta1, t2 = p.view3d.teta2;
    const float yr = y * std::cos(t1) - (z - 800) * std::sin(t1);
    const float z1 = y * std::sin(t1) + (z - 800) * std::cos(t1);
    const float xr = x * std::cos(t2) - z1 * std::sin(t2);
    float depth = x * std::sin(t2) + z1 * std::cos(t2) + 800;
    if (p.view3d.perspective != 1.0f) depth = (depth - 800) * p.view3d.perspective + 800;
    const Display3::frame3d f = p.View3DFrame();
    *sx = int32_t(f.centrex + f.focal * xr / depth);
    *sy = int32_t(f.centrey + f.focal * yr / depth + float(p.View3DOffset()));
}

TEST(Display3View, SpherePositionsFollowTheProjection) {
    struct row {
        int32_t width, vframepos1;
        float t1, t2, persp, dscreen, centerx;
    };
    const row rows[] = {
        {600, 500, 3.1415927f, 0, 1, 600, 0},
        {800, 500, 3.1415927f, 0, 1, 600, 0},
        {599, 560, 2.5f, 0.7f, 1.3f, 900, -40},
        {700, 520, 0.3f, -1.1f, 0.6f, 450, 25},
    };
    for (const row& r : rows) {
        sceneworld w;
        zm_test::test_host host(r.width, 800);
        Display3& p = *w.page;
        p.layout.width = r.width;
        p.layout.vframepos1 = r.vframepos1;
        p.view3d.teta1 = r.t1, p.view3d.teta2 = r.t2, p.view3d.perspective = r.persp, p.view3d.dscreen = r.dscreen,
        p.view3d.centerx = r.centerx;
        p.Draw3DView(false, false, nullptr, false);
        const float s = p.view3d.norhomot;
        static const float v[5][3] = {{1, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 2, 0}, {0, 0, 1}, {-1, -1, 2}};
        for (int32_t smp = 0; smp < 5; ++smp) {
            if (!p.sampleused[size_t(smp)]) {
                EXPECT_EQ(p.view3d.pcapoints[size_t(smp)], 0u);
                continue;
            }
            int32_t x = 0, y = 0;
            project(p, s * v[smp][0], s * v[smp][1], s * v[smp][2] + 800, &x, &y);
            EXPECT_EQ(int16_t(p.view3d.pcapoints[size_t(smp)] & 0xFFFF), x) << r.width << " " << smp;
            EXPECT_EQ(int16_t(p.view3d.pcapoints[size_t(smp)] >> 16), y) << r.width << " " << smp;
        }
    }
    // With the splitter at 500 the offset is 24.
    sceneworld w;
    w.page->layout.vframepos1 = 500;
    EXPECT_EQ(w.page->View3DOffset(), 24);
}

// The camera fits the cube into the band (0, 148) - (width, splitter) less
// 12 pixels on the left for the Z axis's label and 4 on the other sides,
// and with the legend shown either beside the legend (6 pixels left of its
// swatches at width - 171) or under its rows (25 pixels each from y 150),
// whichever gives the larger picture.  In the default view the near wall
// (depth 500) is the cube's outline: 300 / 500 = 0.6 of the focal length on
// each side of the centre.
TEST(Display3View, TheCubeIsFittedIntoTheBandBesideOrUnderTheLegend) {
    struct row {
        const char* what;
        int32_t width, vframepos1;
        bool legend;
        float dscreen, focal, centrex, centrey;  // centre y with the offset added
    };
    const row rows[] = {
        // Beside: the box 12..423 x 152..496, half height 172 / 0.6; under
        // (from y 197) it would be 149.5 / 0.6.
        {"small page, beside the legend", 600, 500, true, 600, 172 / 0.6f, 217.5f, 324},
        {"wide page, beside the legend", 1200, 500, true, 600, 172 / 0.6f, 517.5f, 324},
        // Tall: beside, the width (205.5 / 0.6) limits; under, the box
        // 12..596 x 197..896 gives 292 / 0.6.
        {"tall page, under the legend", 600, 900, true, 600, 292 / 0.6f, 304, 546.5f},
        {"no legend", 600, 500, false, 600, 172 / 0.6f, 304, 324},
        {"zoomed in", 600, 500, false, 900, 1.5f * 172 / 0.6f, 304, 324},
    };
    for (const row& r : rows) {
        sceneworld w;
        Display3& p = *w.page;
        p.layout.width = r.width;
        p.layout.vframepos1 = r.vframepos1;
        p.view3d.initlegend = r.legend;
        p.view3d.dscreen = r.dscreen;
        const Display3::frame3d f = p.View3DFrame();
        EXPECT_NEAR(f.focal, r.focal, 0.01f) << r.what;
        EXPECT_FLOAT_EQ(f.centrex, r.centrex) << r.what;
        EXPECT_FLOAT_EQ(f.centrey + float(p.View3DOffset()), r.centrey) << r.what;
    }
    // At any angle and perspective the cube's eight corners, and so every
    // sample inside it, lie within the box beside the legend.
    const float angles[][3] = {{3.1415927f, 0, 1}, {2.5f, 0.7f, 1.3f}, {0.3f, -1.1f, 0.6f}, {4.0f, 2.2f, 1}};
    for (const auto& a : angles) {
        sceneworld w;
        Display3& p = *w.page;
        p.layout.width = 600;
        p.layout.vframepos1 = 500;
        p.view3d.teta1 = a[0], p.view3d.teta2 = a[1], p.view3d.perspective = a[2];
        for (int c = 0; c < 8; ++c) {
            int32_t x = 0, y = 0;
            project(p, c & 1 ? 300 : -300, c & 2 ? 300 : -300, c & 4 ? 1100 : 500, &x, &y);
            EXPECT_GE(x, 12) << a[0] << " " << a[1] << " corner " << c;
            EXPECT_LE(x, 423) << a[0] << " " << a[1] << " corner " << c;
            EXPECT_GE(y, 152) << a[0] << " " << a[1] << " corner " << c;
            EXPECT_LE(y, 496) << a[0] << " " << a[1] << " corner " << c;
        }
    }
}

TEST(Display3View, DefaultViewWallsAxesFlagsAndLegend) {
    sceneworld w;
    zm_test::test_host host(599, 800);
    Display3& p = *w.page;
    p.layout.width = 599;
    p.layout.vframepos1 = 500;
    w.w.control()->selectedcol = 0;
    p.view3d.inithulls = 0;
    p.Draw3DView(false, false, nullptr, false);
    auto& dc = host.dc(0);
    // Default view: depth = 1600 - z.  The X axis runs along y = -300 on the
    // wall z = 500, drawn in green.
    int32_t x = 0, y = 0;
    project(p, 100, -300, 500, &x, &y);
    EXPECT_EQ(dc.pixel(x, y), px(0x007F00));
    // The near wall z = 1100 is not drawn: where its grid line x = 100 would
    // pass lies background.
    project(p, 100, 50, 1100, &x, &y);
    EXPECT_EQ(dc.pixel(x, y), px(0xF0F0F0));
    // The far wall z = 500 is: its grid line y = 200 (parallel to x) in the
    // X tint, its line x = 200 in the Y tint.
    project(p, 150, 200, 500, &x, &y);
    EXPECT_EQ(dc.pixel(x, y), px(0xB0D0B0));
    project(p, 200, 150, 500, &x, &y);
    EXPECT_EQ(dc.pixel(x, y), px(0xD0B0B0));
    // The misclassified sample a3 carries a flag in its assigned class's
    // colour; a0 carries none.
    for (int32_t smp : {3, 0}) {
        const int32_t sx = int16_t(p.view3d.pcapoints[size_t(smp)] & 0xFFFF),
                      sy = int16_t(p.view3d.pcapoints[size_t(smp)] >> 16);
        int32_t fx = 0, fy = 0;
        const float s = p.view3d.norhomot;
        project(p, smp == 3 ? 0 : s, 0, smp == 3 ? s + 800 : 800, &fx, &fy);
        EXPECT_EQ(sx, fx);
        const int32_t k = int32_t(0.0125f * 600);
        const uint32_t flag = dc.pixel(fx + k + 5, fy - k - 5);
        if (smp == 3) EXPECT_EQ(flag, px(grpalette[1]));
        else EXPECT_NE(flag, px(grpalette[1]));
        (void)sy;
    }
    // The selected sample a0 has its red cross, 25 pixels right of it.
    const int32_t sx = int16_t(p.view3d.pcapoints[0] & 0xFFFF), sy = int16_t(p.view3d.pcapoints[0] >> 16);
    EXPECT_EQ(dc.pixel(sx + 25, sy), px(0x0000FF));
    // Legend row 1 on a page 599 wide: outline at x 428 .. 443, y 175 .. 190.
    EXPECT_EQ(dc.pixel(428, 182), px(0x404040));
    EXPECT_EQ(dc.pixel(443, 182), px(0x404040));
    EXPECT_EQ(dc.pixel(435, 175), px(0x404040));
    // A picture: white background and no cross.
    w.w.control()->pictureflag = 1;
    p.Draw3DView(false, false, nullptr, false);
    EXPECT_NE(dc.pixel(sx + 25, sy), px(0x0000FF));
    EXPECT_EQ(dc.pixel(5, 160), px(0xFFFFFF));
    w.w.control()->pictureflag = 0;
    if (const char* out = std::getenv("ZM_CMVIEW_PNG")) dc.write_png((std::string(out) + "/view3d.png").c_str());
}

TEST(Display3View, MissingCoordinateGreyMarkAndNoHullVertex) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    Display3& p = *w.page;
    p.layout.width = 600;
    p.layout.vframepos1 = 500;
    p.view3d.initlegend = 0;
    p.markers.marksdata[1][2] = kv_missing;  // a2's Y
    p.view3d.pcavalid = 0;
    p.Draw3DView(false, false, nullptr, false);
    // a2 lies at Y = 0 with a grey mark along Y, 40 units off the point.
    const float s = p.view3d.norhomot;
    int32_t x = 0, y = 0;
    project(p, 0, 0, 800, &x, &y);
    EXPECT_EQ(int16_t(p.view3d.pcapoints[2] & 0xFFFF), x);
    EXPECT_EQ(int16_t(p.view3d.pcapoints[2] >> 16), y);
    project(p, 0, 40, 800, &x, &y);
    EXPECT_EQ(host.dc(0).pixel(x, y), px(0xB0B0B0));
    (void)s;
    // Class A keeps two vertices (a0, a3): a2 left out.
    ASSERT_TRUE(p.view3d.hull);
    int32_t avertices = 0;
    for (int32_t i = 0; i < p.view3d.hull->vertexcount; ++i) {
        EXPECT_NE(p.view3d.hull->vertices[size_t(i)].object, 2);
        if (p.view3d.hull->vertices[size_t(i)].group == 0) ++avertices;
    }
    EXPECT_EQ(avertices, 2);
}

}  // namespace

namespace {

// A press and release at (x, y).
void click(zm_test::test_host& host, int32_t x, int32_t y) {
    host.script_mouse({{int32_t(host.now_ms()), x, y, true}, {int32_t(host.now_ms()) + 20, x, y, false}});
}

TEST(Display3Controls, AxisArrowsWrapAndUsePcaResetsAxes) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    Display3& p = *w.page;
    p.Build3DData();
    ASSERT_EQ(p.view3d.pcadim, 3);
    // "Use PCA" checked: the axes become 0, 1, 2.
    p.view3d.selectx = 2, p.view3d.selecty = 0, p.view3d.selectz = 1;
    p.View3DHeaderMouseDown(110, 130);
    EXPECT_EQ(p.view3d.initpca, 1);
    EXPECT_EQ(p.controls.showpcaaxiscb->checked, 1);
    EXPECT_EQ(std::vector<int32_t>({p.view3d.selectx, p.view3d.selecty, p.view3d.selectz}),
              std::vector<int32_t>({0, 1, 2}));
    // The X row's left arrow from 0 gives the last component, the right
    // arrow from there 0 again.
    click(host, 390, 98);
    p.View3DHeaderMouseDown(390, 98);
    EXPECT_EQ(p.view3d.selectx, p.view3d.pcadim - 1);
    click(host, 514, 98);
    p.View3DHeaderMouseDown(514, 98);
    EXPECT_EQ(p.view3d.selectx, 0);
    // The Z row's right arrow.
    click(host, 514, 134);
    p.View3DHeaderMouseDown(514, 134);
    EXPECT_EQ(p.view3d.selectz, 0);
    // Unchecking keeps the axes; the hull's vertex list was emptied.
    p.view3d.selectx = 1;
    p.View3DHeaderMouseDown(110, 130);
    EXPECT_EQ(p.view3d.initpca, 0);
    EXPECT_EQ(p.view3d.selectx, 1);
    // "Show Hulls" follows its box.
    const uint8_t hulls = p.view3d.inithulls;
    p.View3DHeaderMouseDown(10, 130);
    EXPECT_NE(p.view3d.inithulls, hulls);
    // Above the controls nothing happens.
    p.view3d.selectx = 1;
    click(host, 390, 60);
    EXPECT_EQ(p.View3DHeaderMouseDown(390, 60), 0);
    EXPECT_EQ(p.view3d.selectx, 1);
}

TEST(Display3Controls, SamplePickAndSplitterButtons) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    Display3& p = *w.page;
    p.layout.height = 800;
    p.layout.vframepos1 = 500;
    p.view3d.pcapoints.assign(5, 0);
    // Two spheres within 4 pixels of the press: the lower index wins.
    p.view3d.pcapoints[3] = uint32_t(300) | (uint32_t(302) << 16);
    p.view3d.pcapoints[2] = uint32_t(303) | (uint32_t(300) << 16);
    EXPECT_STREQ(p.View3DMouseDown(301, 301), "A|a2");
    EXPECT_EQ(w.w.control()->selectedcol, 2);
    EXPECT_EQ(p.View3DMouseDown(320, 301), nullptr);
    // Maximise twice: back where it was.
    const int32_t rest = p.layout.vframepos1;
    click(host, 10, rest + 8);
    p.View3DMouseDown(10, rest + 8);
    EXPECT_EQ(p.layout.maxminstate, 1);
    const int32_t maximised = p.layout.vframepos1;
    EXPECT_GT(maximised, rest);
    click(host, 10, maximised + 8);
    p.View3DMouseDown(10, maximised + 8);
    EXPECT_EQ(p.layout.maxminstate, 0);
    EXPECT_EQ(p.layout.vframepos1, rest);
    // Maximise, then minimise: state 2, and leaving it restores the resting
    // position, not the maximised one.
    click(host, 10, rest + 8);
    p.View3DMouseDown(10, rest + 8);
    click(host, 25, p.layout.vframepos1 + 8);
    p.View3DMouseDown(25, p.layout.vframepos1 + 8);
    EXPECT_EQ(p.layout.maxminstate, 2);
    click(host, 25, p.layout.vframepos1 + 8);
    p.View3DMouseDown(25, p.layout.vframepos1 + 8);
    EXPECT_EQ(p.layout.maxminstate, 0);
    EXPECT_EQ(p.layout.vframepos1, rest);
}

}  // namespace

namespace {

void runtaskthenresult(intptr_t, int32_t job, intptr_t object) {
    classmarkerseam.runtask(job, object);
    classmarkerseam.showcmresult(job, object);
}

// The classed demonstration dataset after a cross-validation: the result
// tab's 3D view on marker axes and on principal components, with hulls,
// saved as pictures to look at.
TEST(Display3View, DemoDatasetThreeDPictures) {
    viewworld w;
    ASSERT_TRUE(w.loaddemo(std::string(ZM_DEMO_DATA) + "/demo_classes.csv")) << "run data/make_demo.py";
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    zm_test::test_host host(599, 799);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    c.ResizeAll(599, 799, false);
    ASSERT_EQ(w.master().KeyDown('C', 0, 0, 0), 1);
    ASSERT_EQ(c.curnbroftab, 2);
    Display3& r = *c.page(1);
    r.SetViewMode(3, false);
    r.view3d.inithulls = r.controls.showhullscb->checked = 1;
    for (int pca = 0; pca < 2; ++pca) {
        r.controls.showpcaaxiscb->checked = r.view3d.initpca = uint8_t(pca);
        if (r.view3d.hull) r.view3d.hull->Reset();
        c.redrawpending = 1;
        c.Draw(false);
        host.dc(0).write_png(pca ? ZM_TEST_OUTPUT "/cm_result3d_pca.png" : ZM_TEST_OUTPUT "/cm_result3d.png");
        // Every used sample got a sphere; each class has its hull.
        for (int32_t s = 0; s < r.samplecount(); ++s) {
            if (r.sampleused[size_t(s)]) {
                EXPECT_NE(r.view3d.pcapoints[size_t(s)], 0u) << s;
            }
        }
        ASSERT_TRUE(r.view3d.hull);
        EXPECT_EQ(r.view3d.hull->runcount, 3) << pca;
        EXPECT_GT(r.view3d.hull->facecount, 0) << pca;
    }
    EXPECT_GT(r.view3d.pcadata[0].weight, r.view3d.pcadata[1].weight);
    hostcb.runthreadcall.reset();
}

// The demonstration's Cross-val in the main window's size: on the three
// Liver markers the Liver samples lie at the cube's near top right corner.
// Every sample's sphere, and so every hull over them, lies inside the view
// band and clear of the legend's column, at the default view and turned.
TEST(Display3View, DemoLiverSamplesLieInsideTheBandAndClearOfTheLegend) {
    viewworld w;
    ASSERT_TRUE(w.loaddemo(std::string(ZM_DEMO_DATA) + "/demo_classes.csv")) << "run data/make_demo.py";
    ASSERT_TRUE(w.inst->prepareclassmarker(nullptr));
    zm_test::test_host host(600, 730);
    setrunthreadcallfunc(&runtaskthenresult);
    KvMainControl& c = *w.control();
    c.ResizeAll(600, 730, false);
    ASSERT_EQ(w.master().KeyDown('C', 0, 0, 0), 1);
    ASSERT_EQ(c.curnbroftab, 2);
    Display3& r = *c.page(1);
    r.SetViewMode(3, false);
    r.view3d.inithulls = r.controls.showhullscb->checked = 1;
    ASSERT_GE(r.markers.nbrclassifs, 3);
    ASSERT_STREQ(r.ClassLabel(r.markers.marks[0].cls), "Liver");
    const int32_t width = r.layout.width, bottom = r.layout.vframepos1;
    const int32_t legendleft = width - 171;
    for (const float turn : {0.0f, 0.6f, -0.9f}) {
        r.view3d.teta2 = turn;
        c.redrawpending = 1;
        c.Draw(false);
        int32_t drawn = 0;
        for (int32_t s = 0; s < r.samplecount(); ++s) {
            if (!r.sampleused[size_t(s)]) continue;
            const uint32_t pt = r.view3d.pcapoints[size_t(s)];
            const int32_t x = int16_t(pt & 0xFFFF), y = int16_t(pt >> 16);
            // A sphere's radius is at most 7 x 600 / 500 pixels.
            EXPECT_GE(x - 9, 0) << "sample " << s << " turn " << turn;
            EXPECT_LT(x + 9, legendleft) << "sample " << s << " turn " << turn;
            EXPECT_GE(y - 9, 148) << "sample " << s << " turn " << turn;
            EXPECT_LT(y + 9, bottom) << "sample " << s << " turn " << turn;
            ++drawn;
        }
        EXPECT_GT(drawn, 20);
        // The spheres are not dots: a pixel either side of every centre
        // lies sphere, not background.
        for (int32_t s = 0; s < r.samplecount() && turn == 0.0f; ++s) {
            const uint32_t pt = r.view3d.pcapoints[size_t(s)];
            if (!pt) continue;
            for (const int32_t dx : {-1, 1})
                EXPECT_NE(host.dc(0).pixel(int16_t(pt & 0xFFFF) + dx, int16_t(pt >> 16)), px(0xF0F0F0)) << s;
        }
    }
    hostcb.runthreadcall.reset();
}

}  // namespace

namespace {

ChooseAxis* shownchooser = nullptr;
std::vector<std::string> chooseritems;
std::vector<uint32_t> choosercolours;

// The host's dialog form for the axis chooser: records what it offers,
// then applies rows 2, 0, 1.
void installchooserhost() {
    setCreateDialogWindowfunc(
        [](intptr_t dialog, const char* title, int32_t w, int32_t h, intptr_t*, const char*) -> int32_t {
            EXPECT_STREQ(title, "Choose graph axes");
            EXPECT_EQ(w, 600);
            EXPECT_EQ(h, 400);
            shownchooser = reinterpret_cast<ChooseAxis*>(dialog);
            return 5;
        });
    setShowDialogWindowfunc([](int32_t) -> int32_t {
        ChooseAxis& d = *shownchooser;
        chooseritems = d.itemnames;
        choosercolours = d.itemcolours;
        const int32_t rows[3] = {2, 0, 1};
        for (int32_t t = 0; t < 3; ++t) d.tables[size_t(t)]->SelectRow(std::min(rows[t], d.itemcount - 1));
        return 1;
    });
}

TEST(Display3Controls, AxisChooserOffersMarkersOrComponents) {
    sceneworld w;
    zm_test::test_host host(600, 800);
    installchooserhost();
    Display3& p = *w.page;
    p.Build3DData();
    // Markers: each with its class label and class colour.
    click(host, 460, 98);
    p.View3DHeaderMouseDown(460, 98);
    EXPECT_EQ(chooseritems, (std::vector<std::string>{"G0 A", "G1 A", "G2 B"}));
    EXPECT_EQ(choosercolours, (std::vector<uint32_t>{grpalette[0], grpalette[0], grpalette[1]}));
    EXPECT_EQ(std::vector<int32_t>({p.view3d.selectx, p.view3d.selecty, p.view3d.selectz}),
              std::vector<int32_t>({2, 0, 1}));
    hostcb.CreateDialogWindow.reset();
    hostcb.ShowDialogWindow.reset();
}

TEST(Display3Controls, AxisChooserOffersTwentyComponents) {
    pcaworld many(40);
    zm_test::test_host host(600, 800);
    installchooserhost();
    many.setmarkers({35}, spread);
    Display3& q = *many.page;
    q.Build3DData();
    ASSERT_EQ(q.view3d.pcadim, 35);
    q.controls.showpcaaxiscb->checked = 1;
    click(host, 460, 116);
    q.View3DHeaderMouseDown(460, 116);
    ASSERT_EQ(chooseritems.size(), 20u);
    char first[64];
    std::snprintf(first, sizeof first, "PCA 0 [ %.1f %% ]", 100.0 * q.view3d.pcadata[0].weight);
    EXPECT_EQ(chooseritems[0], first);
    hostcb.CreateDialogWindow.reset();
    hostcb.ShowDialogWindow.reset();
}

}  // namespace

// The header band of the 3D view: the current view tab, the axis rows'
// arrow heads in their axis colours, a marker axis's class dot, and the
// check boxes; nothing of the heat-map header is left in it.
TEST(Display3View, HeaderBandAxesTabsAndBoxes) {
    sceneworld w;
    zm_test::test_host host(599, 800);
    Display3& p = *w.page;
    p.layout.width = 599;
    p.layout.vframepos1 = 500;
    p.iscomputed = 1;
    p.dispmode = 3;
    p.controls.showpcaaxiscb->checked = false;
    const uint32_t cls = uint32_t(p.markers.marks[size_t(p.view3d.selectx)].cls) % 15u;
    const uint32_t kept = grpalette[cls];
    grpalette[cls] = 0x3366CC;
    p.DrawClassBar();
    auto& dc = host.dc(0);
    // Left step arrows point left from x 384: their tips in the axis colours.
    EXPECT_EQ(dc.pixel(386, 98), px(0x007F00));
    EXPECT_EQ(dc.pixel(386, 116), px(0x7F0000));
    EXPECT_EQ(dc.pixel(386, 134), px(0x00007F));
    // Right step arrows point right, to x 519.
    EXPECT_EQ(dc.pixel(517, 98), px(0x007F00));
    // A marker axis shows its class colour at (409, row + 3).
    EXPECT_EQ(dc.pixel(409, 98), px(0x3366CC));
    // With "Use PCA" the dot gives way to the button face.
    p.controls.showpcaaxiscb->checked = true;
    p.DrawClassBar();
    EXPECT_NE(dc.pixel(409, 98), px(0x3366CC));
    grpalette[cls] = kept;
    if (const char* out = std::getenv("ZM_CMVIEW_PNG")) dc.write_png((std::string(out) + "/view3d_header.png").c_str());
}
