// The result window's fixtures.
//
// `resultwindowtest`: a clustering world of four members drawn on a test
// host, with the view settings, the window's layout and its state as they
// were before the test put back after it.
//
// `threeclusterwindow`: that world holding a small prepared clustering,
// twelve genes on three experiments in three clusters of four (genes 0..3,
// 4..7, 8..11; gene 11 in none when asked), on a host of the test's size.
// `loadthreeclusters` loads the same clustering into any world.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/clusterview/cluster_display.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/test_host.h"

namespace zm_cluster_test {

// The three clusters loaded into `w` and grouped as `classes` (which it
// fills) says, the clusters named by `names` when given.
inline ::testing::AssertionResult loadthreeclusters(zm_chip_test::chipworld& w, bool lastunassigned,
                                                     std::vector<int32_t>& classes,
                                                     const char* const* names = nullptr) {
    const auto profiles = zm_chip_test::clusters({{1, 1, 1}, {9, 1, 1}, {1, 9, 9}}, 4, 0.2f, 7u);
    if (!w.loadprofiles(profiles, 3)) return ::testing::AssertionFailure() << "the profiles did not load";
    classes = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, lastunassigned ? -1 : 2};
    if (!zm_chip_test::chipworld::setgroups(w.master, classes, names, 3))
        return ::testing::AssertionFailure() << "the clusters were not set";
    return ::testing::AssertionSuccess();
}

class resultwindowtest : public ::testing::Test {
protected:
    // The set-up's first step.
    void keep() {
        savedview = chipview;
        savedlayout = resultlayout;
        savedwindow = clusterwindow;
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

class threeclusterwindow : public resultwindowtest {
protected:
    // The set-up's first step (under ASSERT_NO_FATAL_FAILURE): the state
    // kept, the clustering loaded, the host made.
    void prepare(int32_t width, int32_t height, bool lastunassigned) {
        keep();
        std::vector<int32_t> classes;
        ASSERT_TRUE(loadthreeclusters(world, lastunassigned, classes));
        paint = std::make_unique<zm_test::test_host>(width, height);
    }
};

}  // namespace zm_cluster_test
