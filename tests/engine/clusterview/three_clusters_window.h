// The result window's fixture on a small prepared clustering: twelve genes
// on three experiments in three clusters of four (genes 0..3, 4..7, 8..11;
// gene 11 in none when asked), in a world of four members, drawn on a test
// host of the test's size.  The view settings, the window's layout and its
// state as they were before the test are put back after it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace zm_cluster_test {

class threeclusterwindow : public ::testing::Test {
protected:
    // The set-up's first step (under ASSERT_NO_FATAL_FAILURE): the state
    // kept, the clustering loaded, the host made.
    void prepare(int32_t width, int32_t height, bool lastunassigned) {
        savedview = chipview;
        savedlayout = resultlayout;
        savedwindow = clusterwindow;
        const auto profiles = zm_chip_test::clusters({{1, 1, 1}, {9, 1, 1}, {1, 9, 9}}, 4, 0.2f, 7u);
        ASSERT_TRUE(world.loadprofiles(profiles, 3));
        std::vector<int32_t> classes = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, lastunassigned ? -1 : 2};
        ASSERT_TRUE(zm_chip_test::chipworld::setgroups(world.master, classes, nullptr, 3));
        paint = std::make_unique<zm_test::test_host>(width, height);
    }
    // The tear-down's last step: the kept state back.
    void restore() {
        chipview = savedview;
        resultlayout = savedlayout;
        clusterwindow = savedwindow;
    }

    zm_chip_test::runhost host;
    zm_chip_test::chipworld world{4, 0};
    std::unique_ptr<zm_test::test_host> paint;

private:
    chipviewsettings savedview;
    resultlayouttype savedlayout;
    clusterwindowstatetype savedwindow;
};

}  // namespace zm_cluster_test
