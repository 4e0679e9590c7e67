/*
 * Writes scenarios as numbered user filter files and checks their exact bytes, their listing and
 * their way back into a window. The fixture's window w holds the steps, and home.filters() is the
 * folder the files go to. WriteUserFilter stores a header section followed by the steps;
 * RefreshUserFilters or a new FilterDataset lists the headers; AddUserFilterSteps appends the
 * steps of the selected row. The writing calls return true on failure, with the reason in
 * ui.host.messages. Dialog tests act through ui.onshow, which runs while the dialog is shown.
 */
#include "engine/explorer/user_filter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/explorer/user_filter_dialogs.h"
#include "tests/engine/explorer/filter_fixture.h"

using namespace zm_filter_test;
using zm_model_test::readwhole;

namespace {

// The folder must bring its own trailing slash, since none is added.
std::string filterfile(const std::string& folder, int n) { return folder + "Filter" + std::to_string(n) + ".fil"; }

}  // namespace

TEST_F(Filtering, AUserFilterRoundTripsStepsParametersAndTexts) {
    add(FOLR, 0.0004f);
    add(MATC, 0);
    w.steps[1]->content->SetText("G0\n;G1\nG 4\n");
    add(STRI, 0);
    w.steps[2]->content->SetText("100% \"kin\"");
    add(MARE, 0);
    w.steps[3]->content->SetText("a\r\nb");
    add(STRO, 0);  // no text: no text section
    // Parameters are written with three decimals, so the 0.0004 of this step is stored as 0.000
    // and comes back as 0, while 2.5 survives as 2.500.
    w.steps[0]->content->param1 = 2.5f;
    ASSERT_FALSE(w.WriteUserFilter("Mine", "Fold\tand lists", 0x123456));
    const std::string file = filterfile(home.filters(), 0);
    // The tab in the description becomes a blank, and 0x123456 is written in decimal as 1193046. A
    // step's text gets its own KvStr section with its inner line breaks unchanged; one CRLF is
    // added before the closing line and taken off again when reading.
    EXPECT_EQ(readwhole(file),
              "<FilterParameter>\r\nName=Mine\r\nDescription=Fold and lists\r\nColor=1193046\r\nSteps=5\r\n"
              "</FilterParameter>\r\n"
              "<FilterStep0>\r\nfilterID=1380732742\r\nParam0=0.000\r\nParam1=2.500\r\n</FilterStep0>\r\n"
              "<FilterStep1>\r\nfilterID=1129595213\r\nParam0=0.000\r\nParam1=0.000\r\n</FilterStep1>\r\n"
              "<FilterStep1KvStr>\r\nG0\n;G1\nG 4\n\r\n</FilterStep1KvStr>\r\n"
              "<FilterStep2>\r\nfilterID=1230132307\r\nParam0=0.000\r\nParam1=0.000\r\n</FilterStep2>\r\n"
              "<FilterStep2KvStr>\r\n100% \"kin\"\r\n</FilterStep2KvStr>\r\n"
              "<FilterStep3>\r\nfilterID=1163018573\r\nParam0=0.000\r\nParam1=0.000\r\n</FilterStep3>\r\n"
              "<FilterStep3KvStr>\r\na\r\nb\r\n</FilterStep3KvStr>\r\n"
              "<FilterStep4>\r\nfilterID=1330795603\r\nParam0=0.000\r\nParam1=0.000\r\n</FilterStep4>\r\n");
    // The list shows it; appending its steps to another window's scenario.
    ASSERT_EQ(w.usertable->rowcount, 1);
    // A second window lists the folder when it is constructed, so the file is already in its
    // table. Its own scenario starts empty and ends up with the five steps alone.
    FilterDataset other("Dataset Filtering Window", 750, 580, path, "d.csv", nullptr);
    ASSERT_EQ(other.usertable->rowcount, 1);
    const FilterDirProjectMember* m = other.userfilters->Filter(0);
    EXPECT_EQ(m->filtername, "Mine");
    EXPECT_EQ(m->filterdescription, "Fold and lists");
    EXPECT_EQ(m->steps, 5);
    other.usertable->SelectRow(0);
    other.AddUserFilterSteps();
    ASSERT_EQ(other.stepcount, 5);
    const std::vector<const char*> texts = {"", "G0\n;G1\nG 4\n", "100% \"kin\"", "a\r\nb", ""};
    for (int32_t i = 0; i < 5; ++i) {
        const FilterClass& c = *other.steps[static_cast<size_t>(i)]->content;
        EXPECT_EQ(c.id, w.steps[static_cast<size_t>(i)]->content->id);
        EXPECT_STREQ(c.Text(), texts[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(c.colour, 0x123456u) << "the user filter's colour";
        EXPECT_EQ(c.name, w.steps[static_cast<size_t>(i)]->content->name);
    }
    EXPECT_EQ(other.steps[0]->content->param0, 0.f);
    EXPECT_EQ(other.steps[0]->content->param1, 2.5f);
    // Text() gives an empty string for this step as well, so the missing text object is checked on
    // its own.
    EXPECT_FALSE(other.steps[4]->content->text);
    EXPECT_TRUE(ui.host.messages.empty());
}

TEST_F(Filtering, NewFilesTakeTheSmallestFreeNumber) {
    add(FLOG, 0);
    home.folder.write("share/zelmarinth/Filter/Filter0.fil", "x");
    home.folder.write("share/zelmarinth/Filter/Filter2.fil", "x");
    ASSERT_FALSE(w.WriteUserFilter("a", "b", 1));
    EXPECT_TRUE(std::filesystem::exists(filterfile(home.filters(), 1)));
    EXPECT_EQ(readwhole(filterfile(home.filters(), 0)), "x") << "an existing file is never overwritten";
    // Numbers 3 to 999 fill the rest of the range. Empty files count as taken too, so with 0 to
    // 999 in use the next write fails.
    for (int n = 3; n < 1000; ++n) home.folder.write("share/zelmarinth/Filter/Filter" + std::to_string(n) + ".fil", "");
    EXPECT_TRUE(w.WriteUserFilter("a", "b", 1));
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"No more filters available"});
}

TEST_F(Filtering, OnlyReadableFilFilesAreListed) {
    const std::string good = "<FilterParameter>\r\nName=n\r\nDescription=d\r\nColor=255\r\nSteps=0\r\n</FilterParameter>\r\n";
    // The extension is matched without regard to case, so Filter1.FIL is listed beside
    // Filter0.fil. A file needs the FilterParameter section but not its full set of keys: the one
    // with just a name is listed. The .txt file, the file without a section and the folder named
    // like a filter are left out.
    home.folder.write("share/zelmarinth/Filter/Filter0.fil", good);
    home.folder.write("share/zelmarinth/Filter/Filter1.FIL", good);
    home.folder.write("share/zelmarinth/Filter/Filter2.txt", good);
    home.folder.write("share/zelmarinth/Filter/Filter3.fil", "no section");
    home.folder.write("share/zelmarinth/Filter/Filter4.fil", "<FilterParameter>\nName=only a name\n</FilterParameter>\n");
    std::filesystem::create_directory(home.filters() + "Filter5.fil");
    w.RefreshUserFilters();
    ASSERT_EQ(w.usertable->rowcount, 2);
    std::vector<std::string> names;
    for (int32_t r = 0; r < 2; ++r) names.push_back(w.userfilters->Filter(r)->filtername);
    // The order in which a folder is read is not fixed, so the names are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"n", "only a name"}));
}

TEST_F(Filtering, AppendingStopsAtTheStepLimitAndAtADamagedStep) {
    std::string text = "<FilterParameter>\r\nName=n\r\nDescription=d\r\nColor=255\r\nSteps=5\r\n</FilterParameter>\r\n";
    for (int i = 0; i < 5; ++i)
        text += "<FilterStep" + std::to_string(i) + ">\r\nfilterID=1196379206\r\nParam0=1.000\r\n</FilterStep" +
                std::to_string(i) + ">\r\n";
    home.folder.write("share/zelmarinth/Filter/Filter0.fil", text);
    w.RefreshUserFilters();
    w.filtertable->SelectRow(0);
    while (w.stepcount < 126) w.AddFilterStep();
    // 126 steps plus the five in the file would make 131. Two reach the limit of 128, and the
    // other three are refused one by one with a message each.
    w.usertable->SelectRow(0);
    w.AddUserFilterSteps();
    EXPECT_EQ(w.stepcount, 128);
    EXPECT_EQ(ui.host.messages, std::vector<std::string>(3, "Too many filtering steps"));
    struct damaged {
        std::string step1;
        const char* message;
    };
    // An absent section cannot be opened; one without a filterID, or with the unknown id 12,
    // cannot be decoded. The sound step 2 behind it is not appended either, since reading stops at
    // the first damage.
    const std::vector<damaged> cases = {
        {"", "Can't open section FilterStep1."},
        {"<FilterStep1>\r\nParam0=1\r\n</FilterStep1>\r\n", "Can't decode section FilterStep1."},
        {"<FilterStep1>\r\nfilterID=12\r\n</FilterStep1>\r\n", "Can't decode section FilterStep1."},
    };
    for (const damaged& c : cases) {
        home.folder.write("share/zelmarinth/Filter/Filter0.fil",
                          "<FilterParameter>\r\nSteps=3\r\n</FilterParameter>\r\n<FilterStep0>\r\nfilterID=1380732742\r\n"
                          "</FilterStep0>\r\n" + c.step1 + "<FilterStep2>\r\nfilterID=1380732742\r\n</FilterStep2>\r\n");
        // The window is made after the file is written because its constructor fills the list; a
        // new one also starts each case without steps.
        FilterDataset f("Dataset Filtering Window", 750, 580, path, "d.csv", nullptr);
        f.usertable->SelectRow(0);
        ui.host.messages.clear();
        f.AddUserFilterSteps();
        EXPECT_EQ(f.stepcount, 1) << "the steps before the damage stay";
        EXPECT_EQ(ui.host.messages, std::vector<std::string>{c.message});
    }
}

TEST_F(Filtering, EditingAHeaderKeepsTheStepsByteForByte) {
    add(MATC, 0);
    w.steps[0]->content->SetText("x\ny\n");
    ASSERT_FALSE(w.WriteUserFilter("old", "old d", 5));
    const std::string file = filterfile(home.filters(), 0);
    const std::string before = readwhole(file);
    // What follows the header must be carried over unchanged, bare LFs in the text included. The
    // rewritten file has one CRLF after it.
    const std::string steps = before.substr(before.find("<FilterStep0>"));
    w.usertable->SelectRow(0);
    // Runs inside EditUserFilter while the dialog is open: it checks the fields taken from the
    // header, changes the name and accepts with Return (13).
    ui.onshow = [&](GADialogWindow* d) {
        auto* e = dynamic_cast<EditUserFilterWin*>(d);
        ASSERT_TRUE(e);
        EXPECT_STREQ(e->name->text, "old");
        EXPECT_EQ(e->colour, 5u);
        e->name->SetText("new");
        e->KeyDown(13, 0, 0, 0);
    };
    w.EditUserFilter();
    EXPECT_EQ(ui.titles.back(), "Edit User Filter (Filter0.fil)");
    EXPECT_EQ(readwhole(file),
              "<FilterParameter>\r\nName=new\r\nDescription=old d\r\nColor=5\r\nSteps=1\r\n</FilterParameter>\r\n" +
                  steps + "\r\n");
    EXPECT_EQ(w.userfilters->Filter(0)->filtername, "new");
}

TEST_F(Filtering, RewritingADamagedFileLeavesItAsItWas) {
    const std::string folder = home.filters();
    // A rewrite needs the header's closing line and something other than line ends after it. A
    // missing closing line gives FD-AC0; nothing, or just line ends, behind it gives FD-AC2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<FilterParameter>\r\nName=a\r\n", "Internal Error (FD-AC0)"},
        {"<FilterParameter>\r\nName=a\r\n</FilterParameter>", "Internal Error (FD-AC2)"},
        {"<FilterParameter>\r\n</FilterParameter>\r\n\r\n\n", "Internal Error (FD-AC2)"},
    };
    for (const auto& [text, message] : cases) {
        const std::string file = home.folder.write("share/zelmarinth/Filter/Filter7.fil", text);
        ui.host.messages.clear();
        EXPECT_TRUE(rewriteuserfilterheader(file, "n", "d", 1, 0));
        EXPECT_EQ(ui.host.messages, std::vector<std::string>{message});
        EXPECT_EQ(readwhole(file), text);
    }
    ui.host.messages.clear();
    EXPECT_TRUE(rewriteuserfilterheader(folder + "missing.fil", "n", "d", 1, 0));
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Can't open " + folder + "missing.fil for reading."});
}

TEST_F(Filtering, DeletingAUserFilter) {
    add(FLOG, 0);
    ASSERT_FALSE(w.WriteUserFilter("a", "b", 1));
    w.usertable->SelectRow(0);
    w.UpdateButtons(false);
    EXPECT_NE(w.deleteuserfilter->style, kvbuttondisabled);
    ui.host.answers = {"no"};
    press(*w.deleteuserfilter);
    EXPECT_EQ(ui.host.prompts.back(), "Are you sure to want to delete the selected filter ?");
    EXPECT_TRUE(std::filesystem::exists(filterfile(home.filters(), 0)));
    ui.host.answers = {"yes"};
    press(*w.deleteuserfilter);
    EXPECT_FALSE(std::filesystem::exists(filterfile(home.filters(), 0)));
    EXPECT_EQ(w.usertable->rowcount, 0);
    EXPECT_EQ(w.deleteuserfilter->style, kvbuttondisabled);
    // Nothing selected: the internal errors.
    for (auto op : {&FilterDataset::DeleteUserFilter, &FilterDataset::EditUserFilter, &FilterDataset::AddUserFilterSteps}) {
        ui.host.messages.clear();
        (w.*op)();
        ASSERT_EQ(ui.host.messages.size(), 1u);
        // Just the start of the message is compared: rfind with position 0 can match nowhere else,
        // so 0 means the prefix is there.
        EXPECT_EQ(ui.host.messages[0].rfind("Internal Error FD-", 0), 0u);
    }
}

TEST_F(Filtering, TheNewUserFilterDialog) {
    add(FLOG, 0);
    add(FOLA, 1);
    w.UpdateButtons(false);
    ui.onshow = [&](GADialogWindow* d) {
        auto* n = dynamic_cast<NewUserFilter*>(d);
        ASSERT_TRUE(n);
        EXPECT_STREQ(n->name->text, "My filter");
        EXPECT_TRUE(n->name->focused);
        EXPECT_EQ(n->name->selend, 9) << "the whole name selected";
        n->KeyDown('Z', 0, 0, 0);
        EXPECT_STREQ(n->name->text, "Z") << "typing replaces it";
        n->KeyDown(9, 0, 0, 0);
        EXPECT_TRUE(n->description->focused);
        // One Backspace (8) empties the description, so moving there with Tab has selected its
        // whole text. An empty description turns Save off, and Return has no effect until q is
        // typed.
        n->KeyDown(8, 0, 0, 0);
        EXPECT_STREQ(n->description->text, "");
        EXPECT_EQ(n->save->style, kvbuttondisabled);
        n->KeyDown(13, 0, 0, 0);  // Return does nothing now
        EXPECT_TRUE(ui.closes.empty());
        n->KeyDown('q', 0, 0, 0);
        EXPECT_NE(n->save->style, kvbuttondisabled);
        n->KeyDown(13, 0, 0, 0);
    };
    press(*w.savescenario);
    EXPECT_EQ(ui.titles.back(), "New User Filter");
    EXPECT_EQ(ui.closes, std::vector<int32_t>{1});
    // 127 is the colour the dialog starts with, as none was chosen; the two steps are the ones
    // added at the top.
    EXPECT_NE(readwhole(filterfile(home.filters(), 0)).find("Name=Z\r\nDescription=q\r\nColor=127\r\nSteps=2\r\n"),
              std::string::npos);
    EXPECT_EQ(w.usertable->rowcount, 1);
    // A colour chosen, then Cancel: nothing written.
    setAsk4Colorfunc([](uint32_t, uint32_t* chosen) -> int32_t {
        *chosen = 0xABCDEF;
        return 1;
    });
    ui.onshow = [&](GADialogWindow* d) {
        auto* n = static_cast<NewUserFilter*>(d);
        ui.click(128, 60);
        n->MouseDown(128, 60, 1, 0);
        EXPECT_EQ(n->colour, 0xABCDEFu);
        ui.click(n->cancel->x + 5, n->cancel->y + 5);
        n->MouseDown(n->cancel->x + 5, n->cancel->y + 5, 1, 0);
    };
    press(*w.savescenario);
    EXPECT_EQ(ui.closes.back(), 0);
    // Filter0.fil was taken by the first save, so a file from the second dialog would have been
    // Filter1.fil.
    EXPECT_FALSE(std::filesystem::exists(filterfile(home.filters(), 1)));
}

TEST_F(Filtering, AFailedWriteKeepsTheNewFilterDialogOpen) {
    add(FLOG, 0);
    // The folder gone does not exist, so opening the file for writing fails. Name and description
    // still have their starting texts, which lets Return try to save; the failure is reported and
    // no close is recorded.
    w.filterfolder = home.folder.path() + "/gone/";
    NewUserFilter n("New User Filter", 450, 100, &w, 0);
    n.KeyDown(13, 0, 0, 0);
    EXPECT_TRUE(ui.closes.empty());
    EXPECT_EQ(ui.host.messages, std::vector<std::string>{"Can't open " + w.filterfolder + "Filter0.fil for writing."});
}
