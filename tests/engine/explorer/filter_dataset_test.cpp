/*
 * Drives the dataset filtering window through its scenario of steps. Tests add steps, run a
 * preview that fills the window's matrix, and then read the rejection counts, the button states,
 * the saved text, the gene lists or the drawn pixels. A preview has to come before anything that
 * reads a result, and ScenarioChanged throws that result away, putting the counts back to -1. The
 * window, its dataset of seven genes and the scripted host come from the Filtering fixture, so the
 * expected counts depend on that data.
 */
#include "engine/explorer/filter_dataset.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/dataset_reader.h"
#include "engine/data/gene_matrix.h"
#include "engine/explorer/filtered_save.h"
#include "engine/explorer/merger_save_dialog.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/explorer/filter_fixture.h"

using namespace zm_filter_test;
using zm_model_test::readwhole;

// With no preview run there is nothing to save, and with no steps there is no scenario to save, so
// Preview is the one button emphasised here. The user filter buttons stay disabled while the user
// table is empty.
TEST_F(Filtering, AFreshWindow) {
    EXPECT_EQ(w.filtertable->rowcount, 20);
    EXPECT_EQ(w.filtertable->GetSelectedRow(), 0);
    EXPECT_EQ(w.save->style, kvbuttondisabled);
    EXPECT_EQ(w.preview->style, kvbuttonemphasised);
    EXPECT_EQ(w.savescenario->style, kvbuttondisabled);
    for (KvButton* b : {w.adduserfilter.get(), w.edituserfilter.get(), w.deleteuserfilter.get()})
        EXPECT_EQ(b->style, kvbuttondisabled);
    EXPECT_EQ(w.usertable->rowcount, 0);
    EXPECT_TRUE(std::filesystem::is_directory(home.filters())) << "the filter folder is made when the window opens";
    w.Resize(500, 300, 0);
    // Both tables keep their left edge at 330 even in a window 500 wide, so the scenario view has
    // to end before it or the two would overlap.
    EXPECT_EQ(w.filtertable->left, 330);
    EXPECT_EQ(w.usertable->left, 330);
    EXPECT_LT(w.view->x + w.view->width, 330);
}

TEST_F(Filtering, EveryFilterNameAndDescriptionFitsItsCell) {
    w.FormCreate();
    KvTable& t = *w.filtertable;
    // The cells as the rows are drawn: the table's width less the scroll bar.
    const float cell = static_cast<float>(t.width - 16 - 1);
    // The column widths are shares of the row, not pixels, so they are multiplied by the drawn
    // width and cut to whole pixels.
    const int32_t namecell = static_cast<int32_t>(cell * t.columnwidths[0]);
    const int32_t desccell = static_cast<int32_t>(cell * t.columnwidths[1]);
    const intptr_t device = hostcb.getgrdevice();
    for (int32_t i = 0; i < w.filtercount; ++i) {
        const FilterClass& f = w.filters[static_cast<size_t>(i)];
        SCOPED_TRACE(f.name);
        EXPECT_LE(hostcb.getstringwidth(device, f.name.c_str()) + 4, namecell);
    }
    // The descriptions keep most of the row.
    EXPECT_GE(desccell, static_cast<int32_t>(cell * 0.7f));
    // The user table takes the same column split, so names and descriptions line up in both
    // tables.
    EXPECT_FLOAT_EQ(w.usertable->columnwidths[0], t.columnwidths[0]);
    // At 750 pixels, in the program's font, the longest descriptions (Text
    // Matcher, Text Rejecter) are wider than their cell: each is wrapped at
    // its words, every line inside the cell, and the rows are tall enough
    // for all its lines.
    auto wrapped = [&](const FilterClass& f) {
        // The wrapped lines joined by single spaces must give back the description exactly, which
        // catches a lost or split word. The first line is covered by rowheight and each further
        // one adds descriptionline; the sum has to stay within rowpitch, the one height shared by
        // the rows.
        const std::vector<std::string> lines = wrapdescription(f.description, desccell - descriptionmargin);
        std::string whole;
        for (const std::string& line : lines) {
            EXPECT_LE(hostcb.getstringwidth(device, line.c_str()) + descriptionmargin, desccell) << line;
            whole += (whole.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(whole, f.description) << "no word is lost";
        EXPECT_LE(KvTable::rowheight + descriptionline * static_cast<int32_t>(lines.size() - 1), t.rowpitch);
        return lines.size();
    };
    size_t most = 0;
    for (int32_t i = 0; i < w.filtercount; ++i) {
        SCOPED_TRACE(w.filters[static_cast<size_t>(i)].name);
        most = std::max(most, wrapped(w.filters[static_cast<size_t>(i)]));
    }
    // Proves both sides: at least one description does wrap at this width, and none needs a third
    // line.
    EXPECT_EQ(most, 2u);
    // The filter is taken by position, so its name is checked first; a reordered filter list fails
    // here rather than in the width check below.
    const FilterClass& matcher = w.filters[18];
    EXPECT_EQ(matcher.name, "Text Matcher");
    EXPECT_GT(hostcb.getstringwidth(device, matcher.description.c_str()) + descriptionmargin, desccell);
    // A window wide enough for every description keeps one-line rows.
    w.clientwidth = 1200;
    w.Resize(1200, 580, 0);
    EXPECT_EQ(w.filtertable->rowpitch, KvTable::rowheight);
}

TEST_F(Filtering, PreviewCountsPerStepAndRestartsFromTheValuesRead) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.UpdateButtons(false);
    EXPECT_NE(w.savescenario->style, kvbuttondisabled);
    press(*w.preview);
    ASSERT_TRUE(w.matrix);
    EXPECT_EQ(w.matrix->genecount, 7);
    EXPECT_EQ(w.matrix->rejectedatload, 1);
    // One gene was already rejected at load, so the total is 1 + 1 + 2 + 1 = 5 of 7. The load
    // rejection is kept apart from the counts of the steps.
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(w.matrix->rejectedtotal, 5);
    EXPECT_EQ(w.save->style, kvbuttonemphasised);
    EXPECT_EQ(w.preview->style, kvbuttonnormal);
    // A second preview from the values as read gives the same result.
    const std::vector<float> first = w.matrix->genes[0].work;
    // Taking the logarithm of values already logged would change both the counts and the work
    // values, so equality shows that the preview starts again from the values read.
    w.RunPreview();
    EXPECT_EQ(counts(), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(w.matrix->genes[0].work, first);
    // Moving the NA rule first: it now counts G6 and G2, the fold G1.
    w.MoveStepUp(2);
    // The rule climbs one place per call, from index 2 to 1 and then to 0.
    w.MoveStepUp(1);
    w.ScenarioChanged();
    EXPECT_EQ(names(), (std::vector<std::string>{"Reject NAs", "Logarithm", "Absolut Fold"}));
    EXPECT_EQ(counts(), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(w.matrix->rejectedtotal, -1);
    EXPECT_EQ(w.save->style, kvbuttondisabled);
    w.RunPreview();
    // A gene counts for the first step that rejects it. A new order therefore moves genes between
    // the counts, while the total stays 1 + 2 + 1 + 1 = 5.
    EXPECT_EQ(counts(), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(w.matrix->rejectedtotal, 5);
}

TEST_F(Filtering, EveryChangeInvalidatesTheResult) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(SIGN, 1);
    // The order of the changes matters. The first two swap steps 0 and 1 and swap them back, so
    // that the edit at index 1 meets the fold step, which has a parameter to prompt for. The
    // fourth adds a step at index 3, and the fifth removes that same step.
    const std::vector<std::function<void()>> changes = {
        [&] { w.MoveStepDown(0); },
        [&] { w.MoveStepUp(1); },
        [&] { ui.host.answers = {}; w.EditStep(1); },  // a cancelled prompt too
        [&] { w.filtertable->SelectRow(0); w.AddFilterStep(); },
        [&] { w.RemoveStep(3); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // A fresh preview in each pass gives the change a result to lose; without it the checks
        // below would pass on a window that had none.
        w.RunPreview();
        ASSERT_TRUE(w.HasResult());
        ASSERT_NE(w.save->style, kvbuttondisabled);
        changes[i]();
        w.ScenarioChanged();
        EXPECT_FALSE(w.HasResult()) << i;
        EXPECT_EQ(w.save->style, kvbuttondisabled) << i;
        for (int32_t c : counts()) EXPECT_EQ(c, -1) << i;
    }
    // The five changes leave three steps again, so the scroll range is 138 + 90 * 3 = 408.
    EXPECT_EQ(w.view->vbar->total, 138 + 90 * 3);
}

TEST_F(Filtering, RemovingAndTheStepLimit) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.RemoveStep(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Logarithm", "Reject NAs"}));
    // Removal closes the gap: the third step moves into slot 1 and the slot it left becomes null.
    EXPECT_EQ(w.steps[1]->content->id, REJE);
    EXPECT_FALSE(w.steps[2]);
    w.filtertable->SelectRow(0);
    while (w.stepcount < 128) w.AddFilterStep();
    // Filling up to 128 steps raises no message. The next attempt is refused with one and leaves
    // the count as it was.
    EXPECT_TRUE(ui.host.messages.empty());
    w.AddFilterStep();
    EXPECT_EQ(w.stepcount, 128);
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Too many filtering steps"});
}

TEST_F(Filtering, SaveStaysDisabledWhenEveryGeneIsRejectedAndWithoutSteps) {
    // A scenario without steps is still a valid preview: six of the seven genes remain, so Save is
    // enabled.
    w.RunPreview();
    EXPECT_EQ(w.matrix->rejectedtotal, 1) << "no steps: the genes valid at load";
    EXPECT_NE(w.save->style, kvbuttondisabled);
    // With this bound the filter rejects the six genes left, which brings the total to 7 of 7 and
    // leaves nothing to save.
    add(RHIG, -1000);
    w.RunPreview();
    EXPECT_EQ(w.matrix->rejectedtotal, 7);
    EXPECT_EQ(w.save->style, kvbuttondisabled);
}

TEST_F(Filtering, FewerThanTwoGenesGiveNoResult) {
    // A single data row, a file without text and binary bytes all end in the same message, so
    // unreadable content is treated as too few genes and not as a failure to open.
    for (const std::string& text : {std::string("h,d,e\r\ng,d,1\r\n"), std::string(), std::string("\x01\x02garbage")}) {
        const std::string one = home.folder.write("one.csv", text);
        FilterDataset f("Dataset Filtering Window", 750, 580, one, "one.csv", nullptr);
        ui.host.messages.clear();
        f.RunPreview();
        EXPECT_FALSE(f.HasResult());
        EXPECT_EQ(f.save->style, kvbuttondisabled);
        EXPECT_EQ(ui.host.messages, std::vector<std::string>{"The dataset one.csv holds fewer than two genes: nothing to filter."});
    }
    // A file that is absent gets a message of its own, with the full path instead of the short
    // name.
    FilterDataset gone("Dataset Filtering Window", 750, 580, home.folder.path() + "/gone.csv", "gone.csv", nullptr);
    ui.host.messages.clear();
    gone.RunPreview();
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Could not open " + home.folder.path() + "/gone.csv for reading"});
}

TEST_F(Filtering, TheFilteredTextAndItsSave) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.RunPreview();
    // The values are natural logarithms with four decimals: 10 gives 2.3026, 100 gives 4.6052 and
    // 0.5 gives -0.6931. Lines end in a plain newline here, while the saved file further down has
    // carriage returns as well.
    const std::string text = filtereddatasettext(*w.matrix);
    EXPECT_EQ(text,
              "\"Name\",\"Description\",\"E1\",\"E2\",\"E3\"\n"
              "G0,\"kinase A\",0.0000,2.3026,4.6052\n"
              "G 4,d,-0.6931,1.3863,2.0794\n");
    // Saved as a csv file through the save options; the file loads.
    chipviewhooks.runsavebrowser = hostsavebrowser;
    const std::string target = home.folder.path() + "/out.csv";
    // Runs while the options dialog is shown. The path is queued before ToCsvFile because the save
    // browser needs its answer during that call.
    ui.onshow = [&](GADialogWindow* d) {
        if (auto* options = dynamic_cast<ExpFilteredSaveDialog*>(d)) {
            ui.savepaths.push_back(target);
            options->ToCsvFile();
        }
    };
    press(*w.save);
    resetchipviewhooks();
    EXPECT_EQ(ui.titles.back(), "Save Filtered Dataset Option");
    EXPECT_EQ(ui.sizes.back(), (std::pair<int32_t, int32_t>{360, 220}));
    EXPECT_EQ(readwhole(target),
              "\"Name\",\"Description\",\"E1\",\"E2\",\"E3\"\r\n"
              "G0,\"kinase A\",0.0000,2.3026,4.6052\r\n"
              "G 4,d,-0.6931,1.3863,2.0794\r\n");
    genematrix m;
    datareadresult result;
    datareadsettings settings;
    // Centring and scaling are switched off so that the reader takes the saved values as they
    // stand.
    settings.zeromean = settings.unitnorm = false;
    ASSERT_TRUE(readexprdata(target.c_str(), datasetfile, settings, m, result));
    EXPECT_EQ(m.nbrmeasures, 3u);
    EXPECT_STREQ(m.objdata[1]->name, "G 4");
    m.release();
}

TEST_F(Filtering, FilteringAFilteredFileReadsNegativeZeroAsZero) {
    // -0.00001 is too small for four decimals and is written as -0.0000, a text the second load
    // has to accept. The quoted key with its comma and doubled quotes goes out unchanged and is
    // decoded again on loading.
    const std::string first = home.folder.write("z.csv", "N,D,a,b\r\n\"x,\"\"y\"\"\",\"q\",-0.00001,NA\r\nw,,2,3\r\n");
    FilterDataset f("Dataset Filtering Window", 750, 580, first, "z.csv", nullptr);
    f.RunPreview();
    const std::string text = filtereddatasettext(*f.matrix);
    EXPECT_EQ(text, "N,D,a,b\n\"x,\"\"y\"\"\",\"q\",-0.0000,NA\nw,,2.0000,3.0000\n");
    const std::string second = home.folder.write("z2.csv", text);
    ExtDatasetInterpreter again;
    ASSERT_EQ(again.Load(second.c_str(), 0), 0);
    again.BuildMatrix();
    ASSERT_EQ(again.genecount, 2);
    EXPECT_STREQ(again.genes[0].line->key, "x,\"y\"");
    // Negative and positive zero compare equal, so this holds for either sign. The gene stays
    // valid although its other value is NA.
    EXPECT_EQ(again.genes[0].read[0], 0.f);
    EXPECT_TRUE(again.genes[0].validatload);
}

TEST_F(Filtering, TheListInspector) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.RunPreview();
    struct listcase {
        bool rejected;
        int32_t rows;
        std::string copied;
    };
    // The two lists split the seven genes into 2 kept and 5 rejected, and the gene rejected at
    // load is among the latter. A row without a description keeps its tab, and no newline follows
    // the last row.
    const std::vector<listcase> cases = {
        {false, 2, "G0\tkinase A\nG 4\t"},
        {true, 5, "G1\tkinase B\nG2\tplain\nG3\t\nG5\t\nG6\t"},
    };
    for (const listcase& c : cases) {
        FilterListInspector in("List inspector", 600, 400, &w, c.rejected);
        EXPECT_EQ(in.table->rowcount, c.rows);
        in.CopyList();
        EXPECT_EQ(ui.host.clipboard, c.copied);
        EXPECT_EQ(ui.host.messages.back(), "Clipboard filled");
    }
    // A description of one character shows nothing (as does "d" above).
    EXPECT_EQ(inspecteddescription("a,\"x\",1"), "x");
    EXPECT_EQ(inspecteddescription("a,\"\",1"), "");
}

TEST_F(Filtering, TheScenarioViewTexts) {
    // Before a preview: "N/A" everywhere, the result box red, lists disabled.
    add(FHIG, 60000);
    // Three steps have four connectors, numbered 0 to 3, because one stands before the first step.
    add(MATC, 0);
    add(STRI, 0);
    char label[64];
    for (int32_t i = 0; i <= 3; ++i) {
        w.view->ConnectorLabel(i, label, sizeof label);
        EXPECT_STREQ(label, "N/A");
    }
    struct textcase {
        int32_t id;
        float p;
        const char* text;
        int32_t listsize;
        const char* caption;
        const char* value;
        bool red;
    };
    // Large values switch to exponent form, 60000 to 6e+04. 0.25 lies halfway and comes out as
    // 0.2, and 2.9 sign changes are cut to 2, not rounded. A list size of -1 means not counted yet
    // and shows N/A. The percent sign in 50% must come through as text, not as a format.
    const std::vector<textcase> cases = {
        {FHIG, 60000, nullptr, -1, "Threshold", "6e+04", false},
        {FOLA, 100, nullptr, -1, "Fold Change", "1e+02", false},
        {FOLR, 3, nullptr, -1, "Fold Change", "3.00", false},
        {FRNA, 0.25f, nullptr, -1, "Replace NA by", "0.2", false},
        {SIGN, 2.9f, nullptr, -1, "Sign changes", "2", false},
        {REJE, 2, nullptr, -1, "Max NAs", "2", false},
        {MATC, 0, nullptr, -1, "No gene list", "", true},
        {MARE, 0, "a\nb", -1, "Number of genes", "N/A", false},
        {MARE, 0, "a\nb", 2, "Number of genes", "2", false},
        {STRO, 0, "", -1, "String Pattern", "N/A", false},
        {STRI, 0, "50%", -1, "String Pattern", "50%", false},
        {STRI, 0, nullptr, -1, "No string pattern", "", true},
    };
    for (const textcase& c : cases) {
        FilterClass f;
        // The builtin settings are filled in first, so that the parameter, text and list size of
        // the case replace them. A null text leaves the filter as it was built.
        makebuiltinfilter(builtinfilterindex(c.id), f);
        f.param0 = c.p;
        if (c.text) f.SetText(c.text);
        f.listsize = c.listsize;
        char caption[64], value[300];
        bool red = false;
        ZMFilterView::ParameterText(f, caption, sizeof caption, value, sizeof value, &red);
        EXPECT_STREQ(caption, c.caption);
        EXPECT_STREQ(value, c.value) << c.caption;
        EXPECT_EQ(red, c.red);
    }
}

TEST_F(Filtering, TheWindowAfterAPreview) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.FormCreate();
    EXPECT_EQ(ui.pixel(30, 10 + 88 + 90 * 3 + 10), 0xC0C0FFu) << "the result box is red before a preview";
    press(*w.preview);
    char label[64];
    // Connector 0 has no step in front of it, so it stays N/A after the preview although one gene
    // was rejected at load.
    const std::vector<std::string> expected = {"N/A", "1 rejected genes", "2 rejected genes", "1 rejected genes"};
    for (int32_t i = 0; i <= 3; ++i) {
        w.view->ConnectorLabel(i, label, sizeof label);
        EXPECT_EQ(label, expected[static_cast<size_t>(i)]);
    }
    // Drawn again, because the pixels read next would otherwise still be those from before the
    // preview.
    w.FormCreate();
    const int32_t r = 10 + 88 + 90 * 3;
    EXPECT_EQ(ui.pixel(30, r + 10), 0xC0FFC0u) << "the result box is green";
    EXPECT_NE(w.validgenes->style, kvbuttondisabled);
    EXPECT_NE(w.rejectedgenes->style, kvbuttondisabled);
    // Each connector's label is drawn between the boxes: ink right of its bar.
    for (int32_t i = 1; i <= 3; ++i) {
        // A connector starts 30 pixels above the box of its step: for step 1 that is 10 + 58 + 90
        // = 158, with the box top at 188.
        const int32_t y = 10 + 58 + 90 * i;
        int32_t ink = 0;
        // Counts black pixels in the strip right of the bar; more than 20 of them are taken as a
        // drawn label.
        for (int32_t x = 110; x < 200; ++x)
            for (int32_t dy = 9; dy < 22; ++dy) ink += ui.pixel(x, y + dy) == 0 ? 1 : 0;
        EXPECT_GT(ink, 20) << "connector " << i;
    }
    ui.savepng("filter_dataset_window", 750, 580);
    // A click on Rejected genes opens the inspector of the five rejected genes.
    int32_t rows = -1;
    // rows stays -1 if no inspector opens, so the check below also fails when the button shows
    // nothing or another dialog.
    ui.onshow = [&](GADialogWindow* d) {
        if (auto* in = dynamic_cast<FilterListInspector*>(d)) rows = in->table->rowcount;
    };
    press(*w.rejectedgenes);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(ui.titles.back(), "List inspector");
}

TEST_F(Filtering, StepButtonsInTheView) {
    add(FLOG, 0);
    add(FOLA, 1);
    add(REJE, 0);
    w.FormCreate();
    // Step 1's Up button: at (view left + 15, box top + 20), box top 10 + 88 + 90.
    const int32_t boxtop = 10 + 88 + 90;
    // The click is scripted before MouseDown is called, here and in the cases below. The extra 5
    // pixels put it inside the button: x = 30, y = 188 + 20 + 5 = 213.
    ui.click(10 + 15 + 5, boxtop + 20 + 5);
    w.MouseDown(10 + 15 + 5, boxtop + 20 + 5, 1, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Absolut Fold", "Logarithm", "Reject NAs"}));
    // Where Edit would stand on Logarithm (no parameter): nothing.
    ui.host.prompts.clear();
    ui.click(10 + 72 + 5, boxtop + 40 + 5);
    w.MouseDown(10 + 72 + 5, boxtop + 40 + 5, 1, 0);
    EXPECT_TRUE(ui.host.prompts.empty());
    // Remove on step 0.
    ui.click(10 + 72 + 5, 10 + 88 + 20 + 5);
    // Step 0 has its box top at 10 + 88 = 98, so Remove is hit at y = 98 + 20 + 5 = 123.
    w.MouseDown(10 + 72 + 5, 10 + 88 + 20 + 5, 1, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Logarithm", "Reject NAs"}));
    // Edit on Reject NAs, now step 1.
    ui.host.answers = {"3"};
    ui.click(10 + 72 + 5, boxtop + 40 + 5);
    // The same point did nothing while Logarithm stood here; Reject NAs has a parameter, so now
    // the prompt opens.
    w.MouseDown(10 + 72 + 5, boxtop + 40 + 5, 1, 0);
    EXPECT_EQ(ui.host.prompts, std::vector<std::string>{"Maximum number of NAs:"});
    EXPECT_EQ(w.steps[1]->content->param0, 3.f);
}

TEST_F(Filtering, DoubleClickingAFilterAddsAStep) {
    w.RunPreview();
    ASSERT_TRUE(w.HasResult());
    // Unlike the direct calls in the tests above, the double click drops the old result itself,
    // with no separate call of ScenarioChanged.
    w.filtertable->DoubleClick(0, 0);
    EXPECT_EQ(names(), std::vector<std::string>{"Logarithm"});
    EXPECT_FALSE(w.HasResult());
}
