// The tree inside a clustering project: data preparation loads it into the
// real tree window, and the project writer's hook writes it back.
#include <gtest/gtest.h>

#include "engine/clustering/exptree_events.h"
#include "engine/clusterview/cluster_display.h"
#include "engine/data/chipinstance.h"
#include "engine/data/run_settings.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/stats/data_preparation.h"
#include "engine/tree/tree_layer.h"
#include "tests/engine/tree/tree_testkit.h"
#include "tests/support/scheme_testkit.h"

using namespace zm_tree_test;
using zm_scheme_test::genes;
using zm_scheme_test::schemehost;

// Saves a small computed tree as text, embeds that text after an unrelated section in a project
// file, and has preparechipdata load it through the installed tree window. The writer's hook must
// then return exactly the same bytes. The hooks and run settings used here are global, so
// installing comes before preparing and the hooks are put back at the end.
TEST(ExpTreeProject, PreparedDataLoadTheProjectsTreeAndWriteItBack) {
    zm_model_test::tempfolder dir;
    std::string sections;
    {
        // This host lives only for the block, so it is gone before schemehost is created.
        zm_model_test::recordinghost quiet;
        auto t = maketree({{1, 2}, {1.5f, 2}, {9, 8}, {9, 9}}, 1);
        t->ComputeTree();
        FILE* f = std::tmpfile();
        ASSERT_EQ(t->SaveTree(f), 0);
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) sections += char(c);
        std::fclose(f);
    }
    const std::string project = dir.write("p.zmg", "<Other>\r\nx=1\r\n</Other>\r\n" + sections);
    runsettings.zeromean = 0;
    runsettings.unitnorm = 0;
    runsettings.logfirst = 0;
    schemehost host;
    chipinstance inst;
    genes data({"a", "b"});
    inst.nbrobj = 2;
    inst.clusteringprojectpath = project;
    installexperimenttree();
    preparechipdata(inst, nullptr, 0);
    ExpTreeWindow* t = currentexptree();
    ASSERT_NE(t, nullptr);
    // Four leaves and three merges: 4 + 3 = 7.
    EXPECT_EQ(t->nodecount, 7);
    EXPECT_EQ(t->measurecount, 4);
    EXPECT_EQ(t->distancemeasure, 1);
    FILE* out = std::tmpfile();
    EXPECT_TRUE(chipviewhooks.writeexperimenttree(out));
    std::rewind(out);
    std::string back;
    for (int c; (c = std::fgetc(out)) != EOF;) back += char(c);
    std::fclose(out);
    EXPECT_EQ(back, sections);
    inst.clusteringprojectpath.clear();
    // The prepared tree is null after this call, so t must not be used from here on.
    inst.freedata();
    EXPECT_EQ(chipprepared.exptree, nullptr);
    // Later tests in the same process get the plain section holder again instead of the real
    // window.
    makeexptreewindow = [](int32_t w) { return std::unique_ptr<ExpTreeHolder>(std::make_unique<ExpTreeSections>(w)); };
    exptreeevents = {};
    resetclusterwindowhooks();
    resetchipviewhooks();
}
