/*
 * Runs the preparation of a dataset without a real window and inspects what it leaves in the
 * instance and in the shared globals for matrix, prepared tables, layout and window parts. Each
 * test loads or builds a small matrix, calls preparechipdata and then reads those globals. Further
 * tests free the result, prepare a second time, switch on class marker mode, and go through the
 * hooks that reach the notes, comparison and colour schemes. The parts have to be installed before
 * any preparation, which the fixture's constructor does.
 */
#include "engine/clusterview/view_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/fitness.h"
#include "engine/core/host_callbacks.h"
#include "engine/graphics/task_curves.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/data/chipinstance.h"
#include "engine/stats/mean_profile.h"
#include "engine/stats/pca.h"
#include "engine/stats/profile_distance.h"
#include "engine/data/run_settings.h"
#include "engine/clusterview/graph_comperator.h"
#include "engine/stats/data_preparation.h"
#include "tests/support/pinned_palette.h"
#include "tests/support/preparation_testkit.h"
#include "tests/support/scheme_testkit.h"
#include "engine/data/chip_services.h"

namespace {

using zm_model_test::fixture;
using zm_scheme_test::genes;
using zm_scheme_test::name;
using zm_scheme_test::schemehost;

// The result window's parts are set up for each prepared dataset (once
// the recording host reset the window's services).
struct Preparation : zm_prep_test::preparationtest {
    // The base class is constructed before this body runs, so its reset cannot undo the
    // installation. Emptying resultparts first drops the parts an earlier test left behind.
    Preparation() {
        resultparts = {};
        installresultparts();
    }
};
// The preparation runs the attribute search: the sample names and the
// time course differ at every experiment and are passed over; the dose
// groups the experiments and its change is the one mark.
TEST_F(Preparation, TheExperimentsAreGroupedByTheFirstAttributeThatGroupsThem) {
    inst.paramsreadforload = 1;
    ASSERT_TRUE(inst.readfile(fixture("attributes_time_course_then_dose.csv").c_str(), 0, nullptr, 1));
    preparechipdata(inst, nullptr, 0);
    ASSERT_NE(resultparts.rawwindow, nullptr);
    ASSERT_EQ(curmatrix.attrnames.size(), 3u);
    EXPECT_EQ(curmatrix.attrnames[2], "Dose");
    // Index 2 is reached only after attributes 0 and 1 were tried and rejected, so the search did
    // move on from its start.
    EXPECT_EQ(resultparts.rawwindow->table.groupattribute, 2);
    EXPECT_EQ(resultparts.rawwindow->table.groupstart, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0}));
}

TEST_F(Preparation, AFixtureDatasetIsPreparedHeadless) {
    loadfixture();
    preparechipdata(inst, nullptr, 0);

    // Unique names, weights, messages.
    EXPECT_EQ(name(0), "A_Dup2");
    // Genes 0, 2 and 4 end up as a family of A names: the last keeps the plain name and the suffix
    // numbers grow towards the front.
    EXPECT_EQ(name(2), "A_Dup1");
    EXPECT_EQ(name(4), "A");
    EXPECT_EQ(host.questions.size(), 2u);
    for (uint32_t g = 0; g < 5; ++g) EXPECT_EQ(curmatrix.objdata[g]->weight, 1.0f);
    EXPECT_TRUE(host.printed("Preparing the data...", 0));
    EXPECT_TRUE(host.printed("5 items.\n", 0x1000000));
    EXPECT_TRUE(host.printed("N/A value(s) present in the data.\n", 0x10000FF));
    EXPECT_TRUE(host.printed("Extreme original data are -1 and 5.\n", 0));
    EXPECT_TRUE(host.printed("Data ready.\n", 0));
    EXPECT_EQ(completedata, 0);

    // Scales from the values -1 .. 5.
    EXPECT_FLOAT_EQ(inst.datascale, 580.0f / 6.0f);
    // Value times scale plus offset puts the data between 10 and 590: the scale is about 96.67 and
    // the offset about 106.67, so -1 lands on 10 and 5 on 590.
    EXPECT_FLOAT_EQ(inst.dataoffset, 10.0f + 580.0f / 6.0f);
    EXPECT_FLOAT_EQ(inst.datamin, -1.0f);
    EXPECT_FLOAT_EQ(inst.datamax, 5.0f);
    EXPECT_FLOAT_EQ(inst.profilerange, 3.25f * 5.0f);
    // The factor 1.05 leaves a margin: the largest value 5 is scaled to 5 / 5.25, about 0.952, and
    // stays below 1.
    for (float s : inst.profilescale) EXPECT_FLOAT_EQ(s, 1.0f / (1.05f * 5.0f));
    EXPECT_TRUE(std::isfinite(inst.pcascale));
    EXPECT_EQ(resultview.smalldataset, 1);
    EXPECT_EQ(profilelinewidth, 10);
    EXPECT_EQ(profilepointsize, 3);
    EXPECT_EQ(inst.stampsize, 5u * 4 + 8);
    EXPECT_EQ(inst.prepunitnorm, 0);

    // Tables.
    ASSERT_NE(instwrkdata, nullptr);
    ASSERT_NE(instwrkdata4mean, nullptr);
    for (uint32_t g = 0; g < 5; ++g) {
        // These are pointer comparisons: the working rows are the matrix's own rows and not
        // copies, so a write through either table changes the data.
        EXPECT_EQ(instwrkdata[g], curmatrix.objdata[g]->data);
        EXPECT_EQ(instwrkdata4mean[g], curmatrix.objdata[g]->data);
    }
    // Bytes needed per gene in each work array; for five genes the third one must hold 12 * 5 = 60
    // bytes.
    const size_t bytes[6] = {8, 8, 12, 8, 8, 16};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(chipprepared.genework[k].size(), bytes[k] * 5);
    for (const auto& a : chipprepared.geneindex) EXPECT_EQ(a.size(), 5u);
    for (const auto& a : chipprepared.genebytes) EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(chipprepared.closestobj.size(), 5u);
    EXPECT_NE(inst.objwork, nullptr);
    ASSERT_EQ(globalmean.length, 3u);
    EXPECT_FLOAT_EQ(globalmean.mean[0], 1.0f);   // (1 + 2 - 1 + 0 + 3) / 5
    // One gene has no value here, so it is left out of the sum and of the divisor: 5 / 4, where
    // counting it as zero would give 1.
    EXPECT_FLOAT_EQ(globalmean.mean[1], 1.25f);  // (2 + 0 + 1 + 2) / 4
    EXPECT_FLOAT_EQ(globalmean.mean[2], 3.0f);   // (3 + 4 + 5 + 2 + 1) / 5

    // Charts, hulls, schemes.
    ASSERT_NE(inst.taskcurves[0], nullptr);
    EXPECT_EQ(inst.taskcurves[0]->curvecount(), 1);
    EXPECT_EQ(inst.taskcurves[1]->curvecount(), 3);
    EXPECT_EQ(inst.taskcurves[2]->curvecount(), 2);
    ASSERT_NE(chipprepared.hull3dlist, nullptr);
    EXPECT_EQ(chipprepared.hull3dlist->maxvertices, 5);
    EXPECT_EQ(chipprepared.hull3dlist->maxruns, 3);
    EXPECT_NE(chipprepared.hull2d, nullptr);
    ASSERT_NE(chipprepared.colorschemes, nullptr);
    EXPECT_EQ(chipprepared.colorschemes->objcount, 5u);
    EXPECT_EQ(chipprepared.colorschemes->curnbrofschemes, 0);

    // The result window's parts and layout.
    EXPECT_EQ(resultlayout.splitx, 136);
    EXPECT_EQ(resultlayout.splity, 425);
    EXPECT_EQ(resultview.displaymode, 3);
    EXPECT_EQ(resultview.selectedword, -1);
    EXPECT_EQ(resultview.axes[2], 2);
    for (uint8_t f : inst.viewflags) EXPECT_EQ(f, 1);
    // Either outcome is accepted, as long as the flag agrees with the presence of the component
    // table.
    EXPECT_EQ(resultview.pcaavailable, pcatable ? 1 : 0);
    ASSERT_NE(resultparts.header, nullptr);
    EXPECT_EQ(resultparts.header->Height(), 110);
    EXPECT_EQ(resultparts.footer->Height(), 20);
    const KvHScrollBar& bar = *resultparts.genescroll;
    // The bar fills the strip left of the vertical split: its right edge is splitx, its top the
    // header height 110, and its bottom 710 is also the bottom of the gene table.
    EXPECT_EQ(bar.x1, 120);
    EXPECT_EQ(bar.y1, 110);
    EXPECT_EQ(bar.x2, 136);
    EXPECT_EQ(bar.y2, 710);
    ASSERT_EQ(gmixnoisemode, 1) << "the read switched the noise group on";
    // The + 1 is the noise group, which is why its mode is asserted first. The total is 104 + 15 +
    // 10 = 129; without that group it would be 26 less.
    EXPECT_EQ(bar.total, (3 + 1) * 26 + 3 * 5 + 10);
    EXPECT_EQ(bar.linesize, 50);
    const KvZMTable& table = *resultparts.genetable;
    EXPECT_EQ(table.columncount, 6);
    // The table starts 5 beyond both splits, 136 + 5 and 425 + 5, and its width takes it to 141 +
    // 459 = 600.
    EXPECT_EQ(table.left, 141);
    EXPECT_EQ(table.top, 430);
    EXPECT_EQ(table.width, 459);
    EXPECT_EQ(table.height, 280);
    EXPECT_EQ(resultparts.rawwindow->table.rowcount, 3);
    ASSERT_NE(resultparts.comperator, nullptr);
    EXPECT_EQ(resultparts.comperator->genecount, 5u);

    // The windows beside it.
    ASSERT_NE(resultparts.infotabs, nullptr);
    EXPECT_EQ(resultparts.infotabs->inst, &inst);
    ASSERT_NE(resultparts.searchtab, nullptr);
    ASSERT_NE(resultparts.searchtab->querytable, nullptr);
    // The query table holds a plain pointer to the database that chipprepared owns, so it must not
    // be used after that database is released.
    EXPECT_EQ(resultparts.searchtab->querytable->db, chipprepared.annotdb.get());
    EXPECT_EQ(resultparts.searchtab->querytable->rowcount, 0);
    EXPECT_NE(chipprepared.exptree, nullptr);
    EXPECT_NE(chipprepared.notes, nullptr);
    ASSERT_NE(chipprepared.annotdb, nullptr);
    EXPECT_EQ(chipprepared.annotdb->genecount, 5u);
}

TEST_F(Preparation, FreeingTheDataReleasesEverythingPreparationMade) {
    loadfixture();
    preparechipdata(inst, nullptr, 0);
    inst.freedata();
    EXPECT_EQ(chipprepared.colorschemes, nullptr);
    EXPECT_EQ(chipprepared.hull3dlist, nullptr);
    EXPECT_EQ(resultparts.header, nullptr);
    EXPECT_EQ(resultparts.comperator, nullptr);
    EXPECT_EQ(resultparts.genetable, nullptr);
    EXPECT_EQ(chipprepared.annotdb, nullptr);
    EXPECT_EQ(chipprepared.notes, nullptr);
    EXPECT_EQ(instwrkdata, nullptr);
    EXPECT_EQ(instwrkdata4mean, nullptr);
    EXPECT_TRUE(chipprepared.closestobj.empty());
    EXPECT_EQ(globalmean.mean, nullptr);
    EXPECT_EQ(inst.taskcurves[0], nullptr);
    // A second call finds everything already released and must return without freeing it again; no
    // expectation follows, as a crash would be the failure.
    inst.freedata();
}

TEST_F(Preparation, ARepeatedPreparationIsQuietAndKeepsTheComparison) {
    loadfixture();
    preparechipdata(inst, nullptr, 0);
    // Kept only to compare addresses after the second run; the object still belongs to
    // resultparts.
    GraphComperator* comparison = resultparts.comperator.get();
    // Without this the messages of the first run would still be in the record and the check for
    // silence would fail.
    host.console.clear();
    preparechipdata(inst, nullptr, 2);
    EXPECT_TRUE(host.linesstarting("Extreme original data").empty());
    EXPECT_EQ(resultparts.comperator.get(), comparison);
    EXPECT_EQ(name(0), "A_Dup2") << "names already unique stay";
}

TEST_F(Preparation, ClassMarkerModeSkipsTheComponentsAndTheMean) {
    genes data({"a", "b", "c"});
    // No file is read here, so the gene count of the instance has to be set by hand to match the
    // matrix.
    inst.nbrobj = 3;
    classmarkermode = 1;
    preparechipdata(inst, nullptr, 0);
    // The mode is global; it is reset directly after the call so that later tests prepare their
    // data in the ordinary way.
    classmarkermode = 0;
    EXPECT_EQ(resultview.displaymode, 9);
    EXPECT_EQ(resultview.pcaavailable, 0);
    EXPECT_EQ(globalmean.mean, nullptr);
    EXPECT_EQ(resultparts.infotabs->tabcount, 1);
}

TEST_F(Preparation, TheClusteringIndividualReachesThePreparedObjects) {
    genes data({"a", "b"});
    inst.nbrobj = 2;
    // The comparison's entries come from its own unit, as the composition
    // root installs them.
    installcomparison();
    preparechipdata(inst, nullptr, 0);
    EXPECT_TRUE(chipviewhooks.comparisonexists());
    // Values go in through one hook and come back through two others, which shows that the setter
    // and both getters reach the same comparison.
    chipviewhooks.setcomparisonsettings(2, 0.5f);
    EXPECT_EQ(chipviewhooks.shownoiseval(), 2);
    EXPECT_FLOAT_EQ(chipviewhooks.filterval(), 0.5f);
    EXPECT_TRUE(chipviewhooks.noteswindowexists());
    chipviewhooks.setnotestext("a note\n");
    EXPECT_EQ(chipviewhooks.notestext(), "a note\n");
    // One group number per gene, so the array must be as long as the matrix has genes.
    const int32_t groups[2] = {0, 1};
    chipprepared.colorschemes->AddScheme(groups, "s", nullptr, false);
    FILE* f = std::tmpfile();
    EXPECT_TRUE(chipviewhooks.writecolorschemes(f));
    std::rewind(f);
    // With the scheme deleted from memory, the count of 1 at the end can only come from reading
    // the file back.
    chipprepared.colorschemes->DeleteCurrent();
    KvString text;
    EXPECT_TRUE(chipviewhooks.readcolorschemes(f, text));
    std::fclose(f);
    EXPECT_EQ(chipprepared.colorschemes->curnbrofschemes, 1);
}


}  // namespace
