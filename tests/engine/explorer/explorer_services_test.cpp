#include "engine/explorer/explorer_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/app/application_seams.h"
#include "engine/core/startup_settings.h"
#include "engine/graphics/key_codes.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/explorer/explorer_host.h"

namespace {

using zm_explorer_test::explorerhost;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

// A program in <tree>/build/frontend/ with its shipped demonstration data
// in <tree>/build/share/zelmarinth/data, beside a source tree's data/demo.csv
// that it must not take, and the user's data folder inside the same tree.
struct Installed : ::testing::Test {
    tempfolder tree;
    std::string olddata, oldstart;
    bool hadxdg = false;
    Installed() {
        std::filesystem::create_directories(tree.path() + "/build/frontend");
        std::filesystem::create_directories(tree.path() + "/data");
        tree.write("data/demo.csv", "Name,Description,t0\r\nsource,d,1\r\n");
        std::filesystem::create_directories(tree.path() + "/build/share/zelmarinth/data");
        tree.write("build/share/zelmarinth/data/demo.csv", "Name,Description,t0\r\ng,d,1\r\n");
        if (const char* v = std::getenv("XDG_DATA_HOME")) hadxdg = true, olddata = v;
        setenv("XDG_DATA_HOME", (tree.path() + "/share").c_str(), 1);
        oldstart = startdirectory;
        startdirectory = tree.path() + "/build/frontend/zelmarinth";
    }
    ~Installed() override {
        startdirectory = oldstart;
        if (hadxdg)
            setenv("XDG_DATA_HOME", olddata.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        resetchipviewhooks();
        resetapplicationseams();
    }
    std::string root() const { return tree.path() + "/share/zelmarinth/Data/"; }
};

TEST_F(Installed, TheDefaultRootIsMadeOnceWithTheDemonstrationOrganism) {
    EXPECT_EQ(demodatasetpath(), tree.path() + "/build/frontend/../share/zelmarinth/data/demo.csv");
    EXPECT_EQ(defaultdataroot(), root());
    EXPECT_EQ(readwhole(root() + "Demo/demo.csv"), "Name,Description,t0\r\ng,d,1\r\n");
    EXPECT_EQ(readwhole(root() + "Demo/ZMComments.txt"),
              "<OrganismComments>\r\nComments=Demonstration data: six profile shapes\r\nColor=32512\r\n"
              "</OrganismComments>\r\n");
    // A root that exists is the user's: nothing is added again.
    std::filesystem::remove_all(root() + "Demo");
    EXPECT_EQ(defaultdataroot(), root());
    EXPECT_FALSE(std::filesystem::exists(root() + "Demo"));
}

TEST_F(Installed, TheExplorerCommandOpensTheChosenDataset) {
    explorerhost eh;
    installexplorer();
    EXPECT_TRUE(explorerseam.available());
    eh.onshow = [](intptr_t dialog) {
        dynwinKeyDown(dialog, kvkeydown, 0, 0, 0);   // the first organism
        dynwinKeyDown(dialog, kvkeyenter, 0, 0, 0);  // its projects
        dynwinKeyDown(dialog, kvkeydown, 0, 0, 0);   // the first file
        dynwinKeyDown(dialog, 'O', kvevctrl, 0, 0);
    };
    EXPECT_STREQ(RunProjectExplorer(), (root() + "Demo/demo.csv").c_str());
    EXPECT_EQ(eh.shown.back(), "Project Explorer");
    // The root and the organism are kept for the next time.
    EXPECT_EQ(readwhole(eh.settings.path() + "/ZelmarinthExpPrefs.ini"),
              "<ProjectExplorer>\r\nproexppathname=" + root() + "\r\nproexpselectedorganism=Demo\r\n</ProjectExplorer>\r\n");

    // Closed without opening: nothing.
    eh.onshow = nullptr;
    EXPECT_EQ(RunProjectExplorer(), nullptr);
}

}  // namespace
