// Headless renders of the information tabs (window 7) and the search tab
// (window 8) written as PNG files beside the test program for a look by eye
// ("window7_general.png", "window7_advanced.png", "window8_find.png",
// "window8_similarity.png"), probed at cells the pages fix.
#include <gtest/gtest.h>

#include <string>

#include "engine/clusterview/search_tables.h"
#include "engine/data/chipinstance.h"
#include "engine/clusterview/view_parts.h"
#include "engine/graphics/buttons.h"
#include "engine/graphics/edit_field.h"
#include "platform/gdi/device_context.h"
#include "tests/engine/clusterview/search_fixture.h"
#include "tests/support/test_host.h"

#ifndef ZM_TEST_OUTPUT
#define ZM_TEST_OUTPUT "."
#endif

namespace {

using plat::gdi::rgb_from_colorref;

std::string outpath(const char* name) { return std::string(ZM_TEST_OUTPUT) + "/" + name; }

TEST(ClusterTabsPng, InformationPages) {
    zm_test::test_host host(400, 280);
    chipinstance inst;
    inst.nbrobj = 600;
    inst.rejectedcount = 3;
    inst.datafilename = "demo.csv";
    inst.datafolder = "/data/sets";
    inst.counters[0] = 40;
    inst.counters[1] = 300;
    inst.counters[2] = 120;
    KvZMTabControl tabs(7, 2, 0, 0, 400, 280);
    tabs.Bind(&inst, nullptr);
    const struct {
        int32_t tab;
        const char* file;
    } pages[] = {{0, "window7_general.png"}, {1, "window7_advanced.png"}};
    for (const auto& p : pages) {
        tabs.current = uint8_t(p.tab);
        tabs.redrawpending = 1;
        tabs.Draw(false);
        ASSERT_TRUE(host.dc(7).write_png(outpath(p.file).c_str()));
        // The first label cell of every page: "File" and "Database size".
        EXPECT_EQ(host.dc(7).pixel(12, 24 + 27), rgb_from_colorref(0xB3A190)) << p.file;
    }
}

TEST(ClusterTabsPng, SearchPages) {
    zm_test::test_host host(600, 600);
    zm_search_test::geneset data({{"YAL001C", "TFIIIC subunit"}, {"YAL002W", "vacuolar protein"}, {"ACT1", "actin"}},
                                 {0.0f, 3.0f, 1.0f});
    chipinstance inst;
    inst.nbrobj = 3;
    KvZMTabControlSearch tab(8, 3, 0, 0, 600, 600);
    tab.Bind(&inst, nullptr);
    tab.searchfield->SetText("YAL");
    tab.SearchText("YAL", nullptr);
    tab.findtable->SelectRow(1);
    tab.Redraw();
    ASSERT_TRUE(host.dc(8).write_png(outpath("window8_find.png").c_str()));
    // Body rows from y 116: row 0 unselected, row 1 selected (Name column).
    EXPECT_EQ(host.dc(8).pixel(200, 116 + 12), rgb_from_colorref(0xF0F0F0));
    EXPECT_EQ(host.dc(8).pixel(200, 130 + 12), rgb_from_colorref(0xA06060));
    tab.current = 2;
    tab.refgene = 0;
    tab.SearchSimilar();
    tab.Redraw();
    ASSERT_TRUE(host.dc(8).write_png(outpath("window8_similarity.png").c_str()));
    EXPECT_EQ(tab.simtable->rowcount, 3);
    // The count box.
    EXPECT_EQ(host.dc(8).pixel(60, 24 + 20), rgb_from_colorref(0xD0D0D0));
}

}  // namespace
