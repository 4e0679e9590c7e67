// A clustering to publish as a heat map: 31 genes over 40 experiments in
// a cluster of 25 genes, one of 3, a single gene and 2 unclassified genes,
// loaded through the engine, with a headless dialog host (dialogs get
// window 7, the picture is drawn on window 0), preferences in a private
// folder and the engine palette pinned.  The host's image saver is played
// here: it records what it was asked and keeps the saved area's pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clustering/chipindi.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/data/gene_matrix.h"
#include "engine/korvexa.h"
#include "engine/stats/cluster_statistics.h"
#include "engine/stats/data_preparation.h"
#include "engine/clusterview/view_parts.h"
#include "tests/engine/app/engine_dialog_host.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/pinned_palette.h"

namespace zm_heatmap_test {

constexpr uint32_t experiments = 40;
constexpr uint32_t genecount = 31;

// What the image saver was asked and given.
struct imagesaver {
    struct request {
        int32_t minw, maxw, minh, maxh;
    };
    std::vector<request> requests;
    std::vector<std::pair<int32_t, int32_t>> offscreen;  // sizes allocated for window 0
    std::vector<plat::gdi::rect> saved;                  // areas saved
    int32_t frees = 0;
    bool accept = true;
};

class heatmapworld : public ::testing::Test {
protected:
    void SetUp() override {
        saver() = &save;
        savedwindow = clusterwindow;
        std::vector<std::vector<float>> profiles(genecount, std::vector<float>(experiments, 0.0f));
        for (uint32_t i = 0; i < genecount; ++i)
            for (uint32_t e = 0; e < experiments; ++e) profiles[i][e] = float((i * 7 + e * 3) % 11) - 5.0f;
        ASSERT_TRUE(world.loadprofiles(profiles, 3));
        std::vector<int32_t> classes(genecount, 0);
        for (uint32_t i = 25; i < 28; ++i) classes[i] = 1;
        classes[28] = 2;
        classes[29] = classes[30] = -1;
        ASSERT_TRUE(zm_chip_test::chipworld::setgroups(world.master, classes, nullptr, 3));
        for (uint32_t p = 0; p < world.master->groupcount; ++p)
            if (chipinfo* info = world.master->infoat(p)) info->visible = 1;
        clusterwindow.contrast = 1.0f;
        clusterwindow.contrastfactor = 7.0f;
        clusterwindow.currentcluster = -1;
        resultparts.rawwindow.reset();
        setgetsavegrwinareadatafunc([](int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t* w, int32_t* h,
                                       const char*) -> int32_t {
            saver()->requests.push_back({minw, maxw, minh, maxh});
            if (w) *w = maxw;
            if (h) *h = maxh;
            return saver()->accept ? 1 : 0;
        });
        setGrOffScreenAllocfunc([](int32_t window, int32_t w, int32_t h) {
            if (window == 0) saver()->offscreen.push_back({w, h});
        });
        setGrOffScreenFreefunc([](int32_t window) { saver()->frees += window == 0; });
        setsavegrwinareafunc([](int32_t window, int32_t l, int32_t t, int32_t r, int32_t b) {
            if (window == 0) saver()->saved.push_back({l, t, r, b});
        });
    }
    void TearDown() override {
        resultparts.rawwindow.reset();
        clusterwindow = savedwindow;
        saver() = nullptr;
    }

    // The group of the given size (the fixture's sizes are distinct).
    const group* groupofsize(uint32_t size) const {
        for (uint32_t p = 0; p < world.master->groupcount; ++p)
            if (const group* g = world.master->groupat(p); g->count == size) return g;
        return nullptr;
    }
    // Sets gene g's working value at experiment e.
    static void setvalue(uint32_t gene, uint32_t e, float v) { curmatrix.objdata[gene]->data[e] = v; }
    // Separator marks before the listed experiments.
    static void markseparators(const std::vector<uint32_t>& before) {
        resultparts.rawwindow = std::make_unique<RawWindow>(1);
        resultparts.rawwindow->table.groupstart.assign(experiments, 0);
        for (uint32_t e : before) resultparts.rawwindow->table.groupstart[e] = 1;
    }
    // Adds a colouring scheme whose groups run 0 .. highest over the genes.
    static void addscheme(const char* name, int32_t highest) {
        std::vector<int32_t> groups(genecount);
        for (uint32_t i = 0; i < genecount; ++i) groups[i] = int32_t(i) % (highest + 1);
        ASSERT_TRUE(chipprepared.colorschemes);
        ASSERT_TRUE(chipprepared.colorschemes->AddScheme(groups.data(), name, nullptr, false));
    }
    // A pixel of window 0 as COLORREF.
    uint32_t pixel(int32_t x, int32_t y) { return plat::gdi::colorref_from_rgb(dialogs.host.dc(0).pixel(x, y)); }

    static imagesaver*& saver() {
        static imagesaver* s = nullptr;
        return s;
    }

    // The world first: making it sets host services of its own, which the
    // dialog host then replaces.
    zm_chip_test::chipworld world{4, 0};
    zm_dialog_test::dialoghost dialogs{1000, 800};
    zm_test::pinned_palette palette;
    zm_dialog_test::preferencesworld prefs;
    imagesaver save;
    clusterwindowstatetype savedwindow;
};

}  // namespace zm_heatmap_test
