// The expression-data instance's rerun with the statistics layer's data
// preparation installed.
#include <gtest/gtest.h>

#include "engine/data/chip_services.h"
#include "engine/data/chipinstance.h"
#include "engine/data/gene_matrix.h"
#include "engine/data/run_settings.h"
#include "engine/stats/data_preparation.h"
#include "tests/support/chip_host.h"

namespace {

using zm_model_test::chiphost;

struct ChipInstancePreparation : ::testing::Test {
    chiphost host;
    chipinstance inst;
};

TEST_F(ChipInstancePreparation, ARerunPreparesAgainOnlyWhenANormalisationChanged) {
    // Storing the current settings as those of the last preparation makes beforeload() find no
    // difference.
    inst.preplogfirst = runsettings.logfirst;
    inst.prepzeromean = runsettings.zeromean;
    inst.prepunitnorm = runsettings.unitnorm;
    inst.nbrobj = 0;
    curmatrix.nbrmeasures = 4;

    inst.beforeload(1);
    EXPECT_TRUE(host.printed("Reloading the instance.\n", 0x17F7F00));
    EXPECT_EQ(samesettings, 1);
    installdatapreparation();
    // Zeroed as a probe: a rerun that prepares must fill it again.
    inst.stampsize = 0;
    inst.rerun(nullptr);
    EXPECT_EQ(inst.stampsize, 0u);  // not prepared

    // One changed setting out of the three is enough to make the rerun prepare.
    runsettings.logfirst = 1;
    inst.beforeload(1);
    EXPECT_EQ(samesettings, 0);
    curmatrix.unitnormactive = 0;
    inst.rerun(nullptr);
    EXPECT_EQ(inst.stampsize, 8u);  // prepared: 4 x 0 objects + 8
    EXPECT_EQ(curmatrix.unitnormactive, 1);

    // Set to 1 first, so the 0 below can only come from the call.
    samesettings = 1;
    inst.beforeload(0);
    EXPECT_EQ(samesettings, 0);
    curmatrix.nbrmeasures = 0;
    // The installed preparation is shared state and would stay for later tests.
    resetchipservices();
}

}  // namespace
