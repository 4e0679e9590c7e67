// The whole road of an add-on: a description file in the add-on folder,
// the launcher, the input file, the child fed through its standard input,
// the waiting window, the read-back and the dataset handed to the host.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/addons/addon_install.h"
#include "engine/addons/addon_launcher.h"
#include "engine/addons/addon_registry.h"
#include "engine/addons/addon_wait_window.h"
#include "engine/addons/spawner.h"
#include "engine/app/application_seams.h"
#include "engine/app/chip_application.h"
#include "engine/core/application.h"
#include "engine/core/user_paths.h"
#include "engine/korvexa.h"
#include "tests/engine/tree/tree_dialog_host.h"
#include "tests/support/chipindi_testkit.h"
#include "tests/support/model_host.h"

namespace {

using namespace zm_chip_test;

std::vector<std::string> toload;

TEST(AddOnRoad, AnAddOnRunsOnTheDataAndHandsBackADatasetThatLoads) {
    chipworld world;
    ASSERT_TRUE(world.loadprofiles({{1.0f, NAN, 3.0f}, {2.0f, 4.0f, 6.5f}, {-1.0f, 0.0f, 1.0f}, {5.0f, 1.0f, 0.5f}}, 2));
    zm_model_test::tempfolder settings, data;
    chipapplication app(settings.path());
    Kvapplication* savedapp = curapplication;
    curapplication = &app;
    zm_tree_test::dialoghost d;
    toload.clear();
    setsetfile2loadfunc([](const char* p) { toload.emplace_back(p ? p : ""); });
    const spawnwaitfn savedwaiter = spawnwaiter;
    installaddons();

    // The add-on: the test child, given the dataset as csv on its input,
    // answers with it.
    const std::string folder = data.path() + "/AddOns";
    std::filesystem::create_directory(folder);
    data.write("AddOns/copy.zmext", std::string("<ZelmarinthAddOn>\nDescription=Copy the data\nExecutable=") +
                                        ZM_ADDON_CHILD + "\nParameters=section \"CSV DATA\"\nhasinput=1\n"
                                        "CLInputStr=CLCSVFILE\nhasoutput=1\noutputtype=0\n</ZelmarinthAddOn>\n");
    setaddonregistry(new ExtAddOns(folder));
    d.scripts["External Program Launcher"] = [](intptr_t w) {
        auto* launcher = dynamic_cast<AddOnsWindow*>(reinterpret_cast<GADialogWindow*>(w));
        EXPECT_EQ(launcher->registry->contextword, "CLUSTERING");
        EXPECT_EQ(launcher->launch.style, kvbuttonnormal);
        dynwinKeyDown(w, 13, 0, 0, 0);
    };
    d.scripts["Waiting for an Add-on task"] = [](intptr_t w) {
        auto* wait = dynamic_cast<ExtAddOnRunFront*>(reinterpret_cast<GADialogWindow*>(w));
        while (!wait->ended->load()) std::this_thread::yield();
        dynwinSpendTime(w);
    };

    EXPECT_EQ(chipservices.runaddon(), 1);
    EXPECT_TRUE(d.host.messages.empty());
    ASSERT_EQ(toload.size(), 1u);
    const std::string returned = zm_model_test::readwhole(toload[0]);
    EXPECT_EQ(returned.substr(0, returned.find('\n')), "Name,Description,\"E0\",\"E1\",\"E2\"");
    // The run's private folder is gone.
    ExtAddOns* r = addonregistry();
    EXPECT_TRUE(r->runfolder.empty());
    EXPECT_FALSE(std::filesystem::exists(r->selected->inputfilepath));
    EXPECT_EQ(std::filesystem::path(r->selected->inputfilepath).parent_path().parent_path().string(),
              privatetempfolder());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(r->selected->inputfilepath).parent_path()));

    // The dataset handed back loads, with the same genes.
    ASSERT_TRUE(world.load(toload[0], 2)) << [&] { std::string t; for (auto& l : d.host.console) t += l; return t; }();
    EXPECT_EQ(world.master->nbrobj, 4u);
    EXPECT_EQ(curmatrix.nbrmeasures, 3u);
    EXPECT_EQ(curmatrix.objdata[1]->origdata[2], 6.5f);
    EXPECT_TRUE(ismissing(curmatrix.objdata[0]->origdata[1]));

    prgspawnshutdown();
    setaddonregistry(nullptr);
    spawnwaiter = savedwaiter;
    resetapplicationseams();
    curapplication = savedapp;
}

}  // namespace
