/*
 * Checks that a class marker view can be saved as a text project of sections and read back, and
 * that faulty input is refused without touching the view. A shared fixture builds one fixed view;
 * the tests save it, edit the saved text or the live view, load again and compare fields, messages
 * or a fresh save. The return values are opposite: SaveProject gives true on success, LoadProject
 * gives true when it refuses. An accepted load raises the revision in the file, while a save or a
 * refused load leaves it, so whole files can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/host_callbacks.h"
#include "engine/data/gene_matrix.h"
#include "engine/graphics/buttons.h"
#include "engine/stats/chipindi_hooks.h"
#include "tests/engine/classmarkerview/cmview_testkit.h"
#include "tests/support/project_damage.h"
#include "tests/support/test_host.h"

namespace {

using zm_cmview_test::viewworld;
using zm_model_test::readwhole;
using zm_model_test::tempfolder;

markertype marker(uint32_t gene, int32_t cls, int32_t cls2, double score) {
    markertype m;
    m.gene = gene;
    m.cls = cls;
    m.cls2 = cls2;
    m.score = score;
    return m;
}

// A master pane of five samples in classes A, B, C and one result tab with
// two class blocks (the first with three sub-blocks, the second with one).
struct projectworld {
    // The tests quote numbers from this setup: the classes start at samples 0, 2 and 3 and end at
    // 5, and the markers form blocks 0 to 2 and 3 to 3.
    projectworld() {
        w.prepare({{1, 5, 2, 9, 4}, {4, 1, 8, 2, 3}, {7, 3, 3, 1, 9}, {2, 2, 6, 5, 1}},
                  {"A|a1", "A|a2", "B|b1", "C|c1", "C|c2"});
        KvMainControl& c = *w.control();
        Display3* r = c.NewResultTab();
        // SetResult builds the tab's blocks and values from these markers, so they are set first.
        // They are listed by class, three for class 0 and one for class 1; the three differ in
        // their second class (1, 2, none), and each gets a sub-block of its own.
        w.inst->markers = {marker(0, 0, 1, 2.5), marker(1, 0, 2, 1.5), marker(2, 0, -1, 1.25), marker(3, 1, -1, 0.75)};
        r->SetResult();
        r->iscomputed = 1;
        r->run.tcTask = 2;
        r->run.quality = 0.875;
        r->run.hasvalidationtag = 1;
        r->run.validationtag = {1, 0, 1, 1, 1};
        r->run.assignedclass = {0, 1, 1, 2, 2};
        // Has to follow SetResult, which fills marksdata. The tests look for this one gap in the
        // file and after loading.
        r->markers.marksdata[1][3] = kv_missing;
        r->run.loghasbeenused = 1;
        r->run.rejectNAData = 0;
        r->run.uppervalthres = 100.0f;
        r->run.lowervalthres = -5.0f;
        r->run.minabsolutevar = 0.5f;
        r->run.minrelativevar = 2.0f;
        r->UpdateHeaderHeight();
        c.AddResultTab(r);
        // Drawn once, as a user sees it before saving.
        c.redrawpending = 1;
        c.Draw(false);
    }
    std::string save(const std::string& name) {
        const std::string path = folder.path() + "/" + name;
        EXPECT_TRUE(w.control()->SaveProject(path.c_str()));
        return readwhole(path);
    }
    viewworld w;
    // Built after w, which brings a host of its own; the tests read console lines and messages
    // from this later one.
    zm_test::test_host host{599, 799};
    tempfolder folder;
};

bool printed(const zm_test::test_host& host, const std::string& line) {
    return std::find(host.console.begin(), host.console.end(), line) != host.console.end();
}

// The lines between the start line of `section` and its end line.
std::string section(const std::string& file, const std::string& name) {
    const size_t a = file.find("<" + name + ">\r\n");
    const size_t b = file.find("</" + name + ">\r\n");
    if (a == std::string::npos || b == std::string::npos) return "";
    // The end line is included: it is five characters longer than the name, for the two brackets,
    // the slash and the line break, so 9 for Tab1.
    return file.substr(a, b - a + name.size() + 5);
}

TEST(CmProject, BlocksMarkersAndFileParamAsWritten) {
    projectworld p;
    ASSERT_TRUE(p.w.prepared);
    const Display3& r = *p.w.control()->page(1);
    ASSERT_EQ(r.markers.clagrp.size(), 2u);
    // A block is saved as its first marker, last marker and number of sub-blocks, followed by the
    // first and last marker of each sub-block. This one gives 0 2 3, then 0 0, 1 1 and 2 2.
    ASSERT_EQ(r.markers.clagrp[0].subs.size(), 3u);
    const std::string file = p.save("p.zmp");
    const std::string fileparam = section(file, "FileParam");
    EXPECT_NE(fileparam.find("\r\nfileversion=1.27\r\nhasclasspredictordata=1\r\ncomputecounter=1\r\ncurnbroftab=2\r\n"
                             "seltab=1\r\nhascoloringtab=0\r\n"),
              std::string::npos)
        << fileparam;
    EXPECT_NE(fileparam.find("\r\nNBROBJ=4\r\nnbrmeasures=5\r\npersonalversion=1.10\r\nOSused=1\r\n"
                             "  <array TabName size=2>\r\n0=Master\r\n1=Result 1\r\n  </array TabName>\r\n"),
              std::string::npos)
        << fileparam;
    // The blocks: size 2 declared, six lines under one running number.
    EXPECT_NE(file.find("  <array Tab1clagrp size=2>\r\n0=0 2 3\r\n1=0 0\r\n2=1 1\r\n3=2 2\r\n4=3 3 1\r\n5=3 3\r\n"
                        "  </array Tab1clagrp>\r\n"),
              std::string::npos);
    // Markers, and a missing value written as "N ".
    const std::string tab1 = section(file, "Tab1");
    EXPECT_NE(tab1.find("  <array Tab1marks size=4>\r\n0=0 0 1 -1 -1 2.500000 0 0\r\n"), std::string::npos) << tab1;
    const size_t data = tab1.find("  <array Tab1marksdata size=4>\r\n");
    ASSERT_NE(data, std::string::npos);
    std::string row1 = tab1.substr(tab1.find("\r\n1=", data) + 2);
    row1 = row1.substr(0, row1.find("\r\n"));
    char values[5][16];
    ASSERT_EQ(
        std::sscanf(row1.c_str(), "1=%15s %15s %15s %15s %15s", values[0], values[1], values[2], values[3], values[4]),
        5);
    EXPECT_STREQ(values[3], "N");
    EXPECT_EQ(row1.back(), ' ');
    // The master pane holds no marker arrays, and its filter block is the
    // instance's settings.
    const std::string tab0 = section(file, "Tab0");
    // Tab0marks is also the start of Tab0marksdata, so one search rules out both arrays.
    EXPECT_EQ(tab0.find("Tab0marks"), std::string::npos);
    EXPECT_NE(tab0.find("  <array Tab0clagrp size=0>\r\n  </array Tab0clagrp>\r\n"), std::string::npos);
    char expect[64];
    std::snprintf(expect, sizeof expect, "\r\nrejectNAData=%d\r\n", p.w.inst->cmparams.allownas ? 0 : 1);
    EXPECT_NE(tab0.find(expect), std::string::npos);
    // Sections in order, RawData last without an end line.
    const size_t a = file.find("<FileParam>"), b = file.find("<Tab0>"), c = file.find("<Tab1>"),
                 d = file.find("<RawData>\r\nName,Description,\"A|a1\"");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
    EXPECT_EQ(file.find("</RawData>"), std::string::npos);
    EXPECT_EQ(file.find("</Tab1>\r\n\r\n"), c + tab1.size() - 9);
}

TEST(CmProject, SaveLoadSaveGivesTheSameBytes) {
    projectworld p;
    const std::string first = p.save("a.zmp");
    KvMainControl& c = *p.w.control();
    Display3& r = *c.page(1);
    // Disturb what the file holds, then read it back.
    const std::vector<float> row = r.markers.marksdata[0];
    r.view3d.selectx = 2;
    r.run.tcTask = 3;
    r.markers.marksdata[0][0] = 42.0f;
    r.markers.clagrp.clear();
    // grminval has no check of its own below; if the load left 7 in place, the comparison of the
    // two files would show it.
    c.grminval = 7.0f;
    ASSERT_FALSE(c.LoadProject((p.folder.path() + "/a.zmp").c_str())) ;
    EXPECT_EQ(r.view3d.selectx, 0);
    EXPECT_EQ(r.run.tcTask, 2);
    ASSERT_EQ(r.markers.marksdata[0].size(), row.size());
    for (size_t s = 0; s < row.size(); ++s) EXPECT_NEAR(r.markers.marksdata[0][s], row[s], 5e-6);
    EXPECT_TRUE(ismissing(r.markers.marksdata[1][3]));
    EXPECT_EQ(r.markers.clagrp.size(), 2u);
    EXPECT_EQ(r.markers.clagrp[0].subs.size(), 3u);
    EXPECT_EQ(c.curnbroftab, 2);
    EXPECT_EQ(c.current, 1);
    std::string second = p.save("b.zmp");
    // The revision grows by 0.1 with each reload.
    const size_t v = second.find("personalversion=1.20\r\n");
    ASSERT_NE(v, std::string::npos);
    // The 20 characters are the key and its value without the line break. With the revision set
    // back, the files must agree byte for byte, which also covers fields not checked above.
    second.replace(v, 20, "personalversion=1.10");
    EXPECT_EQ(second, first);
    // Two saves without a reload write the same revision.
    EXPECT_NE(p.save("c.zmp").find("personalversion=1.20\r\n"), std::string::npos);
}

// A project read into a program that has not shown it yet scrolls as it
// did when it was saved: the result tab's bars span its class blocks and
// its samples again.
TEST(CmProject, AReadProjectScrollsAsSaved) {
    projectworld p;
    KvMainControl& c = *p.w.control();
    Display3& r = *c.page(1);
    const int32_t rows = r.vscroll->total, columns = r.hscroll->total;
    // With totals of 0 the bars reset below would already match, and the test would prove nothing.
    ASSERT_GT(rows, 0);
    ASSERT_GT(columns, 0);
    p.save("a.zmp");
    r.vscroll->SetTotal(0);
    r.hscroll->SetTotal(0);
    ASSERT_FALSE(c.LoadProject((p.folder.path() + "/a.zmp").c_str()));
    EXPECT_EQ(r.vscroll->total, rows);
    EXPECT_EQ(r.hscroll->total, columns);
}

TEST(CmProject, NotesQuotedAndReadBack) {
    projectworld p;
    // Static, so that the hooks below can use the strings without capturing them. The text
    // includes an empty line, a line like a section start and one like a comment.
    static std::string notes = "a\n\nb\n<FileParam>\n;comment\n", restored;
    chipviewhooks.notestext = [] { return notes; };
    chipviewhooks.noteswindowexists = [] { return true; };
    chipviewhooks.setnotestext = [](const std::string& t) { restored = t; };
    const std::string file = p.save("n.zmp");
    // The > in front keeps a note line from being taken for a section start or a comment.
    // Searching for the start line together with fileversion passes over the quoted FileParam line
    // and finds the real one.
    EXPECT_EQ(file.substr(0, file.find("<FileParam>\r\nfileversion")),
              "<ProjectNotes>\r\n>a\r\n> \r\n>b\r\n><FileParam>\r\n>;comment\r\n\r\n</ProjectNotes>\r\n");
    ASSERT_FALSE(p.w.control()->LoadProject((p.folder.path() + "/n.zmp").c_str()));
    // The empty line was written as > and a space, so it comes back holding one space.
    EXPECT_EQ(restored, "a\n \nb\n<FileParam>\n;comment\n");
    resetchipviewhooks();
}

TEST(CmProject, MarkerLines) {
    struct row {
        const char* text;
        // Expected return value: true when the text runs out before the eighth value, false when
        // all eight were read.
        bool ended;
        uint32_t gene;
        int32_t cls;
        double score;
        uint16_t couple;
        uint8_t negative;
    };
    // Class -5 is read as -1. In the last row the text stops after the score: couple becomes 0
    // while negative keeps its 3, so a reused record can end up with a mix of new and old fields.
    const row rows[] = {
        {"12 3 -1 -1 -1 1.500000 1 1", false, 12, 3, 1.5, 1, 1},
        {"12 -5 -1 -1 -1 0.250000 0 0", false, 12, -1, 0.25, 0, 0},
        // Five values: score and flags keep what the record had.
        {"7 2 1 -1 -1", true, 7, 2, 9.0, 4, 3},
        {"7 2 1 -1 -1 2.0", true, 7, 2, 2.0, 0, 3},
    };
    for (const row& r : rows) {
        markertype m;
        m.score = 9.0;
        m.couple = 4;
        m.negative = 3;
        EXPECT_EQ(KvMainControl::ReadMarkerLine(m, r.text), r.ended) << r.text;
        EXPECT_EQ(m.gene, r.gene) << r.text;
        EXPECT_EQ(m.cls, r.cls) << r.text;
        EXPECT_EQ(m.score, r.score) << r.text;
        EXPECT_EQ(m.couple, r.couple) << r.text;
        EXPECT_EQ(m.negative, r.negative) << r.text;
    }
}

TEST(CmProject, OlderFilesAreCompletedWithWarnings) {
    projectworld p;
    std::string file = p.save("a.zmp");
    // A result tab without its filter settings, without marker values and
    // sample names, and with the unknown flags written as 255.
    auto drop = [&](const std::string& from, const std::string& to) {
        const size_t a = file.find(from), b = file.find(to, a);
        ASSERT_NE(a, std::string::npos);
        file.erase(a, b - a);
    };
    const size_t t1 = file.find("<Tab1>");
    // Searching from t1 leaves the same key of the master pane alone. Only this line is cut, yet
    // the thresholds and rejectNAData are expected to be unknown too: without loghasbeenused the
    // load treats the whole group as not stored.
    const size_t log = file.find("loghasbeenused=", t1);
    file.erase(log, file.find("\r\n", log) + 2 - log);
    // The marker values have to go first, because the sample names array marks the end of that
    // cut. In the other order the end would not be found, and the erase would run on to the end of
    // the file.
    drop("  <array Tab1marksdata", "  <array Tab1tabattribname");
    drop("  <array Tab1tabattribname", "  <array Tab1clagrp");
    const std::string path = p.folder.write("old.zmp", file);
    p.host.console.clear();
    ASSERT_FALSE(p.w.control()->LoadProject(path.c_str()));
    const Display3& r = *p.w.control()->page(1);
    EXPECT_TRUE(ismissing(r.run.uppervalthres));
    EXPECT_TRUE(ismissing(r.run.minrelativevar));
    EXPECT_EQ(r.run.loghasbeenused, -1);
    EXPECT_EQ(r.run.rejectNAData, -1);
    EXPECT_TRUE(printed(p.host, "*** Warning : Additional Run Parameters not accessible for tab 1\n"));
    EXPECT_TRUE(printed(p.host, "*** Warning : Old File Version for Tab 1 will be fixed on next save\n"));
    EXPECT_TRUE(printed(p.host, "*** Warning : Old File Version for Tab 1 [2] will be fixed on next save\n"));
    // With the arrays gone, names and values come from the loaded data: sample 2 is B|b1, and
    // marker 3 belongs to gene 3.
    EXPECT_EQ(r.tabattribname[2], "B|b1");
    ASSERT_EQ(r.markers.marksdata.size(), 4u);
    EXPECT_EQ(r.markers.marksdata[3][0], curmatrix.objdata[3]->markerview[0]);
    // A signed byte of 255 reads back as -1.
    std::string flags = readwhole(p.folder.path() + "/a.zmp");
    // Starts from the intact saved file, since the other text was cut above. The 16 characters
    // replaced are loghasbeenused=1 in the result tab.
    const size_t at = flags.find("loghasbeenused=1", flags.find("<Tab1>"));
    flags.replace(at, 16, "loghasbeenused=255");
    ASSERT_FALSE(p.w.control()->LoadProject(p.folder.write("flags.zmp", flags).c_str()));
    EXPECT_EQ(r.run.loghasbeenused, -1);
}

// An entry holds a name, the text to find, its replacement and the expected reason. Where the
// present value is not spelled out, the replacement ends in a key named old, which takes up the
// former value and keeps the line well formed. Some numbers sit just past a limit: gene 4 where
// genes run from 0 to 3, or begclass ending at 4 with five samples. 4294967299 is 2^32 + 3 and
// would pass as the correct class count 3 if cut to 32 bits, so a range must be checked before
// narrowing.
TEST(CmProject, DamagedFilesChangeNothing) {
    projectworld p;
    const std::string good = p.save("good.zmp");
    // Each fault refused with one message: what (the path), where (section
    // and key or item) and why.
    const zm_project_test::damage damages[] = {
        {"11 tabs", "curnbroftab=2", "curnbroftab=11", "FileParam: curnbroftab is out of range."},
        {"selected tab beyond", "seltab=1", "seltab=2", "FileParam: seltab is out of range."},
        {"129 groups", "\r\nnbrclass=3\r\n", "\r\nnbrclass=129\r\n", "Tab0: nbrclass is out of range."},
        {"falling begclass", "  <array Tab0begclass size=4>\r\n0=0\r\n1=2\r\n2=3\r\n",
         "  <array Tab0begclass size=4>\r\n0=0\r\n1=3\r\n2=2\r\n", "Tab0: begclass is out of range."},
        {"begclass short of the samples", "\r\n3=5\r\n  </array Tab1begclass>", "\r\n3=4\r\n  </array Tab1begclass>",
         "Tab1: begclass is out of range."},
        {"marker gene past the end", "0=0 0 1 -1 -1 2.500000", "0=4 0 1 -1 -1 2.500000",
         "Tab1: item 0 of the array Tab1marks names a gene or class out of range."},
        {"marker gene 2^32 - 1", "0=0 0 1 -1 -1 2.500000 0 0", "0=4294967295 99 -7 -1 -1 nan 0 0",
         "Tab1: item 0 of the array Tab1marks names a gene or class out of range."},
        {"marker missing", "\r\n3=3 1 -1 -1 -1", "\r\n7=3 1 -1 -1 -1",
         "Tab1: item 0 of the array Tab1marks is missing."},
        {"too many sub-blocks", "\r\n0=0 2 3\r\n", "\r\n0=0 2 9\r\n", "Tab1: clagrp is out of range."},
        {"block past the markers", "\r\n4=3 3 1\r\n", "\r\n4=3 7 1\r\n", "Tab1: clagrp is out of range."},
        {"view mode 5", "\r\ndispmode=0\r\n", "\r\ndispmode=5\r\n", "Tab0: dispmode is out of range."},
        {"axis past the markers", "\r\nselectx=0\r\n", "\r\nselectx=9\r\n", "Tab0: selectx is out of range."},
        {"long title", "1=Result 1\r\n", "1=" + std::string(300, 'x') + "\r\n",
         "FileParam: tab name 1 is longer than 254 characters."},
        {"missing required key", "\r\ntcTask=2\r\n", "\r\n", "Tab1: the key tcTask is missing."},
        {"truncated", "<Tab1>", "<Tab1>\r\nmaxvalidation=0", "Tab1: the section is missing or not closed.", true},
        // Sizes of the view: a row height, cell width and zoom inside the
        // sliders' ranges, frame rows on a pane, the view's few states.
        {"row height 3e9", "\r\nslidey=", "\r\nslidey=3000000000\r\nold=", "Tab0: slidey is out of range."},
        {"row height 0", "\r\nslidey=", "\r\nslidey=0\r\nold=", "Tab0: slidey is out of range."},
        {"cell width nan", "\r\nslidex=", "\r\nslidex=nan\r\nold=", "Tab0: slidex is out of range."},
        {"cell width 51", "\r\nslidex=", "\r\nslidex=51\r\nold=", "Tab0: slidex is out of range."},
        {"frame row beyond 32 bits", "\r\nvframepos1=", "\r\nvframepos1=4294967396\r\nold=",
         "Tab0: vframepos1 is out of range."},
        {"frame row far above the pane", "\r\nvframepos0=", "\r\nvframepos0=-70000\r\nold=",
         "Tab0: vframepos0 is out of range."},
        {"splitter row 2^31 - 1", "\r\noldvertpos=", "\r\noldvertpos=2147483647\r\nold=",
         "Tab0: oldvertpos is out of range."},
        {"zoom beyond the slider", "\r\ndscreen=", "\r\ndscreen=1e39\r\nold=", "Tab0: dscreen is out of range."},
        {"angle not a number", "\r\nteta2=", "\r\nteta2=nan\r\nold=", "Tab0: teta2 is out of range."},
        {"max/min state 3", "\r\nmaxminstate=", "\r\nmaxminstate=3\r\nold=", "Tab0: maxminstate is out of range."},
        {"curve mode 2", "\r\ncurvemode=", "\r\ncurvemode=2\r\nold=", "Tab0: curvemode is out of range."},
        {"class count beyond 32 bits", "\r\nnbrclass=3\r\n", "\r\nnbrclass=4294967299\r\n",
         "Tab0: nbrclass is out of range."},
    };
    // The second function saves the view again and compares it with the first save. That also
    // covers the revision, which an accepted load would have raised from 1.10 to 1.20, so a load
    // must leave no trace until the whole file is accepted.
    zm_project_test::expectrefused(
        good, damages,
        [&](const std::string& text, zm_project_test::reading& r) {
            r.path = p.folder.write("bad.zmp", text);
            p.host.messages.clear();
            r.refused = p.w.control()->LoadProject(r.path.c_str());
            r.messages = p.host.messages;
        },
        [&] { EXPECT_EQ(p.save("after.zmp"), good); });
}

// An input without an end (a device, a FIFO nobody writes to) is refused
// at once, not read for ever; the view stays as it was.
TEST(CmProject, DevicesAndPipesAreNotRead) {
    projectworld p;
    const std::string good = p.save("good.zmp");
    const std::string fifo = p.folder.path() + "/pipe.zmp";
    // An ordinary open of a FIFO for reading waits until a writer appears, so the load has to
    // learn the kind of file before it gets that far.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/urandom"), std::string("/dev/null"), fifo}) {
        p.host.messages.clear();
        EXPECT_TRUE(p.w.control()->LoadProject(path.c_str())) << path;
        EXPECT_EQ(p.host.messages, std::vector<std::string>{"Unable to open Project\nCan't open " + path +
                                                            " for reading: not a regular file."});
        EXPECT_EQ(p.save("after.zmp"), good) << path;
    }
}

TEST(CmProject, SaveFailureKeepsTheOldFileAndCancelWritesNothing) {
    projectworld p;
    const std::string path = p.folder.write("keep.zmp", "old content");
    p.host.messages.clear();
    EXPECT_FALSE(p.w.control()->SaveProject((p.folder.path() + "/missing/dir/x.zmp").c_str()));
    ASSERT_FALSE(p.host.messages.empty());
    EXPECT_EQ(readwhole(path), "old content");
    // No path and the browser cancelled: nothing written, false.
    static int asked = 0;
    // The target arrives filled with a suggested name, and returning false stands for the user's
    // cancel. The static counter shows that the browser was asked exactly once.
    chipviewhooks.runsavebrowser = [](std::string* target, const char* ext, const char*, const char*) {
        ++asked;
        EXPECT_EQ(*target, "Project.zmp");
        EXPECT_STREQ(ext, "zmp");
        return false;
    };
    EXPECT_FALSE(p.w.control()->SaveProject(nullptr));
    EXPECT_EQ(asked, 1);
    resetchipviewhooks();
}

}  // namespace
