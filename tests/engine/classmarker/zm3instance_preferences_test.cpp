// The class-marker instance takes the user's colours and view settings from
// the preferences at each preparation and gives the show-centres setting back.
#include <gtest/gtest.h>

#include "engine/app/chip_application.h"
#include "engine/app/zm_preferences.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "tests/engine/classmarker/cm_testkit.h"
#include "tests/support/model_host.h"
#include "tests/support/pinned_palette.h"

namespace {

using zm_cm_test::cmworld;
using zm_model_test::tempfolder;

TEST(Zm3Preferences, OnlyTheArraysReadFromTheFileReplaceTheColours) {
    zm_test::pinned_palette pinned;
    // takepreferences writes to the global heat colours, so they are copied here and put back at
    // the end, after the instance and the application are gone.
    uint32_t heatbefore[15];
    std::copy(heatpalette, heatpalette + 15, heatbefore);
    uint32_t clustersbefore[15];
    std::copy(grpalette, grpalette + 15, clustersbefore);

    tempfolder dir;
    // Sets entries 0 and 14 of one array and both view settings, and names no other array. It must
    // exist before the application is given the folder.
    dir.write("ZelmarinthPrefs.ini",
              "<PaletteColor>\r\n  <array PaletteColorArray size=15>\r\n0=255\r\n14=65280\r\n"
              "  </array PaletteColorArray>\r\n</PaletteColor>\r\n"
              "<ClusteringPrefsSection>\r\nprclshow3dclustersize=0\r\nprclshowcenters=0\r\n"
              "</ClusteringPrefsSection>\r\n");
    {
        zm3application app(dir.path());
        cmworld w;
        w.inst->takepreferences();
        // Only the heat scale came from the file.
        EXPECT_EQ(heatpalette[0], 255u);
        EXPECT_EQ(heatpalette[14], 65280u);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(grpalette[i], clustersbefore[i]) << i;
        EXPECT_EQ(w.inst->show3dclustersize, 0);
        EXPECT_EQ(w.inst->showcenters, 0);
        // Now the way back: the file's 0 went into the instance, which is changed to 1, and
        // freedata must carry that 1 to the preferences.
        w.inst->showcenters = 1;
        w.inst->freedata();
        EXPECT_EQ(app.preferences().prclshowcenters, 1);
    }
    std::copy(heatbefore, heatbefore + 15, heatpalette);
}

TEST(Zm3Preferences, AnInstanceNeverPreparedLeavesTheSettingAlone) {
    tempfolder dir;
    zm3application app(dir.path());
    app.preferences().prclshowcenters = 1;
    {
        cmworld w;
        // takepreferences was not called here, so freedata has no setting to give back and the 1
        // above must stand.
        w.inst->freedata();
    }
    EXPECT_EQ(app.preferences().prclshowcenters, 1);
}

}  // namespace
