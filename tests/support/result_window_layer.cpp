// Linked into the tests of the folders above the result window: every test
// starts with data preparation installed and the result window's parts set
// up for each prepared dataset, as start-up installs them in the program
// (engine/analysis_layers.cpp), whatever an earlier test of the same
// process reset.
#include <gtest/gtest.h>

#include "engine/clusterview/view_parts.h"
#include "engine/stats/data_preparation.h"

namespace {

class resultwindowlayer : public ::testing::EmptyTestEventListener {
    // Runs before the test's fixture is made.
    void OnTestStart(const ::testing::TestInfo&) override {
        installdatapreparation();
        installresultparts();
    }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new resultwindowlayer);
    return true;
}();

}  // namespace
