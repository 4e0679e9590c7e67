// The fixture of the tests of the whole data preparation: the run settings
// they start from, a recording host and an instance over the three-gene
// fixture with one missing value; everything the preparation installed is
// reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/run_settings.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/stats/result_window_parts.h"
#include "tests/support/scheme_testkit.h"

namespace zm_prep_test {

struct preparationtest : ::testing::Test {
    preparationtest() {
        runsettings.zeromean = 0;
        runsettings.unitnorm = 0;
        runsettings.forceeuclid = 1;
        runsettings.logfirst = 0;
        runsettings.nbrclusters = 3;
        chipprepared.keepweights = 0;
        installdatapreparation();
    }
    ~preparationtest() override {
        inst.freedata();
        resetchipviewhooks();
        resetchipservices();
        resetresultwindowservices();
        resultlayout = resultlayouttype{};
        chipview.mode2d = 0;
    }
    zm_scheme_test::schemehost host;
    chipinstance inst;

    void loadfixture() {
        inst.paramsreadforload = 1;  // the run settings set by the test are the load's
        ASSERT_TRUE(inst.readfile(zm_model_test::fixture("prepare_three_a_one_na.csv").c_str(), 0, nullptr, 1));
        ASSERT_EQ(inst.nbrobj, 5u);
        host.console.clear();
    }
};

}  // namespace zm_prep_test
