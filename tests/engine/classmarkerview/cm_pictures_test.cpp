/*
 * Saves a result page's heat map, curves, 3D view and classification file through a host whose
 * answers are scripted. pictureworld builds one page with three markers; installhost routes the
 * size dialog, questions, surfaces, area saves and file prompt to a picturehost, which records
 * what was asked. The tests then compare the saved rectangles with the layout, and check that the
 * page's own geometry is back after a picture, accepted or not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/classmarkerview/cm_pictures.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/scroll_bar.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// What the host was asked, and how it answers.
struct picturehost {
    // One call of the size dialog: the limits and the proposed size, noted before the answer
    // overwrites them.
    struct dialog {
        int32_t minw, maxw, minh, maxh, w, h;
    };
    std::vector<dialog> dialogs;
    std::vector<std::vector<int32_t>> saved;  // window, x1, y1, x2, y2
    std::vector<std::vector<int32_t>> surfaces;
    std::vector<std::string> questions;
    bool accept = true, yes = true;
    int32_t answerw = -1, answerh = -1;  // -1: the proposed value less 1
    std::string path;                    // the file prompt's answer, empty: cancelled
};
picturehost* ph = nullptr;

// The callbacks capture nothing and reach h through ph, so h must outlive the calls. Tests clear
// it by assigning a new picturehost to the same object, which keeps ph valid.
void installhost(picturehost& h) {
    ph = &h;
    setgetsavegrwinareadatafunc([](int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t* w, int32_t* h,
                                   const char* help) -> int32_t {
        EXPECT_STREQ(help, "HowTo/HowToSaveImagesPC.htm");
        ph->dialogs.push_back({minw, maxw, minh, maxh, *w, *h});
        // The dialog hands back the chosen size less 1.
        *w = (ph->answerw < 0 ? *w : ph->answerw) - 1;
        *h = (ph->answerh < 0 ? *h : ph->answerh) - 1;
        // The sizes have been overwritten even when the answer is 0, so a cancelled dialog still
        // leaves changed values with the caller.
        return ph->accept ? 1 : 0;
    });
    setsavegrwinareafunc([](int32_t w, int32_t l, int32_t t, int32_t r, int32_t b) {
        ph->saved.push_back({w, l, t, r, b});
    });
    setGrOffScreenAllocfunc([](int32_t w, int32_t x, int32_t y) { ph->surfaces.push_back({w, x, y}); });
    setynfunc([](const char* text, const char*) -> uint8_t {
        ph->questions.emplace_back(text);
        return ph->yes ? 1 : 0;
    });
    // The buffer comes in with the pattern *.zmc and goes out with the path; an empty path answers
    // 0 and leaves the pattern.
    setfname2writefunc([](char* buffer, const char* ext) -> int32_t {
        EXPECT_STREQ(buffer, "*.zmc");
        EXPECT_STREQ(ext, "zmc");
        if (ph->path.empty()) return 0;
        std::strcpy(buffer, ph->path.c_str());
        return 1;
    });
}

// Page values that must survive a picture. The floats are compared exactly, so scaling by 1199 /
// 600 and dividing back could fail in the last bits where a saved copy does not.
struct geometry {
    int32_t width, height, vframepos1, voffset, hoffset;
    float dscreen, centerx, centery;
    bool operator==(const geometry&) const = default;
};
geometry geometryof(const Display3& p) {
    return {p.layout.width,      p.layout.height,  p.layout.vframepos1, p.vscroll->Offset(),
            p.hscroll->Offset(), p.view3d.dscreen, p.view3d.centerx,    p.view3d.centery};
}

// The steps depend on their order: the pages get their size first, and the markers are in the
// instance before SetResult groups them for the page.
struct pictureworld {
    pictureworld() {
        std::vector<std::vector<float>> genes;
        for (int g = 0; g < 40; ++g)
            genes.push_back({float(g % 7), float(g % 5), float(g % 3), float(g % 11), float(g % 4)});
        w.prepare(genes, {"A|a1", "A|a2", "B|b1", "C|c1", "C|c2"});
        installhost(h);
        KvMainControl& c = *w.control();
        c.ResizeAll(600, 800, false);
        page = c.NewResultTab();
        markertype a, b, s;
        a.gene = 0, a.cls = 0, a.score = 2;
        b.gene = 1, b.cls = 1, b.score = 1;
        // A separator for classes 1 and 2, marked by couple. Class 2 has no marker of its own,
        // which leaves two classification blocks, with the separator and b sharing block 1.
        s.gene = 2, s.cls = 1, s.cls2 = 2, s.couple = 1, s.score = 0.5;
        w.inst->markers = {a, b, s};
        page->SetResult();
        page->iscomputed = 1;
        c.AddResultTab(page);
        // Values away from zero, so a centre that is not restored shows up. The total of 3000
        // fixes the content height that the heat map test computes with.
        page->view3d.centerx = 10, page->view3d.centery = -6;
        page->vscroll->SetTotal(3000);
    }
    viewworld w;
    zm_test::test_host host{600, 800};
    picturehost h;
    Display3* page = nullptr;
};

TEST(CmPictures, GeometryIsRestoredWhateverTheAnswer) {
    struct row {
        const char* what;
        bool accept, yes;
        int32_t answerw;
    };
    const row rows[] = {
        {"accepted", true, true, -1},
        {"cancelled", false, true, -1},
        {"wide 3D picture", true, true, 1200},
        {"clipping refused", true, false, -1},
    };
    for (const row& r : rows) {
        pictureworld p;
        p.h.accept = r.accept, p.h.yes = r.yes, p.h.answerw = r.answerw;
        const geometry before = geometryof(*p.page);
        p.page->SaveHeatMapImage();
        EXPECT_EQ(geometryof(*p.page), before) << r.what;
        p.page->SaveCurvesImage();
        EXPECT_EQ(geometryof(*p.page), before) << r.what;
        p.page->Save3DImage();
        EXPECT_EQ(geometryof(*p.page), before) << r.what;
        EXPECT_EQ(p.w.control()->pictureflag, 0) << r.what;
    }
}

TEST(CmPictures, HeatMapSizeAndClipping) {
    pictureworld p;
    Display3& r = *p.page;
    // Full content: 3000 + vframepos0 + 1 high.
    const int32_t hh = 3000 + r.layout.vframepos0 + 1;
    EXPECT_TRUE(r.SaveHeatMapImage());
    ASSERT_EQ(p.h.dialogs.size(), 1u);
    // Equal limits leave just the width to choose. The picture starts at 109, so its height is hh
    // - 109 and it ends at hh.
    EXPECT_EQ(p.h.dialogs[0].minh, hh - 109);
    EXPECT_EQ(p.h.dialogs[0].maxh, hh - 109);
    ASSERT_EQ(p.h.saved.size(), 1u);
    EXPECT_EQ(p.h.saved[0][2], 109);
    EXPECT_EQ(p.h.saved[0][4], hh);
    EXPECT_TRUE(p.h.questions.empty());
    // 9000 high: logged in full, clipped to 8109 once the user agrees;
    // refused, nothing is saved.
    r.vscroll->SetTotal(9000);
    p.h = picturehost{};
    p.h.yes = false;
    EXPECT_FALSE(r.SaveHeatMapImage());
    EXPECT_EQ(p.h.questions.size(), 1u);
    EXPECT_TRUE(p.h.saved.empty());
    p.h.yes = true;
    EXPECT_TRUE(r.SaveHeatMapImage());
    ASSERT_EQ(p.h.saved.size(), 1u);
    // The picture is cut at 8000 high: 109 + 8000 = 8109.
    EXPECT_EQ(p.h.saved[0][4], 8109);
}

TEST(CmPictures, CurvesHeightAndThreeDScale) {
    pictureworld p;
    Display3& r = *p.page;
    p.h.answerh = 301;  // 300 after the dialog's minus one
    EXPECT_TRUE(r.SaveCurvesImage());
    ASSERT_EQ(p.h.saved.size(), 1u);
    EXPECT_EQ(p.h.saved[0][2], 109);
    EXPECT_EQ(p.h.saved[0][4] - p.h.saved[0][2], 300);
    // A 3D picture 1200 wide of a 600-wide page: distance and centre scaled
    // by 1199 / 600 while painted; the 3D area keeps its proportions.
    p.h = picturehost{};
    p.h.answerw = 1200;
    const int32_t area = r.layout.vframepos1 - 148;
    EXPECT_TRUE(r.Save3DImage());
    ASSERT_EQ(p.h.dialogs.size(), 1u);
    EXPECT_EQ(p.h.dialogs[0].minw, 400);
    EXPECT_EQ(p.h.dialogs[0].maxw, 2000);
    // The fixed height shown is the 3D area's at the proposed width 800.
    EXPECT_EQ(p.h.dialogs[0].minh, int32_t(float(area) * (800.0f / 600.0f)));
    EXPECT_EQ(p.h.dialogs[0].maxh, p.h.dialogs[0].minh);
    ASSERT_EQ(p.h.saved.size(), 1u);
    // The dialog turns 1200 into 1199, so the scale is 1199 / 600, about 1.998, and the scaled
    // height is cut to a whole number.
    const int32_t b = int32_t(float(area) * (1199.0f / 600.0f));
    EXPECT_EQ(p.h.saved[0], (std::vector<int32_t>{0, 0, 148, 1199, b + 148}));
    ASSERT_EQ(p.h.surfaces.size(), 1u);
    // The off-screen surface reaches 50 beyond the saved corner both ways: 1199 + 50 and b + 148 +
    // 50.
    EXPECT_EQ(p.h.surfaces[0], (std::vector<int32_t>{0, 1199 + 50, b + 198}));
    // Generate 3D without a publishing dialog: the picture is saved.
    p.h = picturehost{};
    EXPECT_TRUE(r.Generate3D());
    EXPECT_EQ(p.h.saved.size(), 1u);
    cm3dpublish.publish = [](const char* title, int32_t w, int32_t h, Display3*) {
        EXPECT_STREQ(title, "Generate 3D");
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 250);
        return 2;
    };
    EXPECT_FALSE(r.Generate3D());
    // With the hook answering 2 no picture is saved: the one entry is from the call before.
    EXPECT_EQ(p.h.saved.size(), 1u);
    resetcm3dpublish();
}

TEST(CmPictures, ClassificationFile) {
    pictureworld p;
    tempfolder folder;
    Display3& r = *p.page;
    ASSERT_EQ(r.markers.nbrclassifs, 2);
    ASSERT_EQ(r.markers.clagrp[1].subs.size(), 2u);
    curmatrix.objdata[1]->name[0] = '"';  // a quote in a name becomes a blank
    // Cancelled prompt: false, nothing asked further.
    EXPECT_FALSE(r.SaveClassification(true));
    p.h.path = folder.path() + "/c.zmc";
    EXPECT_TRUE(r.SaveClassification(true));
    // The labels are asked from the page, so the expected text follows its wording. A line holds
    // the gene name, the block number, 1.0, 0 and the label, parted by tabs.
    const std::string a = r.ClassLabel(0), b = r.ClassLabel(1);
    // Block 1: the separator G2's sub-block, then G1's.
    EXPECT_EQ(readwhole(p.h.path), "G0\t0\t1.0\t0\t" + a + "\nG2\t1\t1.0\t0\t" + b + "\n 1\t1\t1.0\t0\t" + b + "\n");
    // Without additional markers the sub-block starting with the separator
    // writes nothing.
    ASSERT_EQ(r.markers.clagrp[1].subs[0].firstseparator, 1);
    EXPECT_TRUE(r.SaveClassification(false));
    EXPECT_EQ(readwhole(p.h.path), "G0\t0\t1.0\t0\t" + a + "\n 1\t1\t1.0\t0\t" + b + "\n");
    // A folder that does not exist: said, false.
    p.h.path = folder.path() + "/none/c.zmc";
    p.host.messages.clear();
    EXPECT_FALSE(r.SaveClassification(true));
    ASSERT_FALSE(p.host.messages.empty());
    EXPECT_EQ(p.host.messages.back(), "Can't open " + p.h.path + " for writing.");
}

}  // namespace
