/*
 * Runs the preferences object against real files in a temporary folder and compares what lands
 * there byte for byte. Constructing the object reads the main file, and destroying it writes both
 * the main and the explorer file, so many tests close an inner block before they look at the disk.
 * The explorer file is read only through LoadExpPrefs. Other tests store hand-written sections
 * first and check which values are taken, repaired or ignored. The temporary folder is declared
 * before the object, because the destructor still needs it.
 */
#include "engine/app/zm_preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/host_callbacks.h"
#include "engine/data/chipinstance.h"
#include "tests/support/model_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::recordinghost;
using zm_model_test::tempfolder;

// The last line gets its line end too, as in the stored files, so results can be joined and
// compared whole.
std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const std::string& l : ls) out += l + "\r\n";
    return out;
}

// A template, so it takes a palette of whatever integer type. The cast prints each entry as an
// unsigned decimal number. Nothing checks n against the array, so it must not exceed the array's
// length.
template <typename T>
std::string arraylines(const char* name, const T* values, int n) {
    std::vector<std::string> ls{"  <array " + std::string(name) + " size=" + std::to_string(n) + ">"};
    for (int i = 0; i < n; ++i) ls.push_back(std::to_string(i) + "=" + std::to_string(uint32_t(values[i])));
    ls.push_back("  </array " + std::string(name) + ">");
    return lines(ls);
}

// The file a program run writes when no preferences were stored: every
// section in its order, every default, "shmruns" written as 1 and no
// "proexppathname".  The two palettes are the live ones.
std::string defaultfile() {
    // The whole text is compared, so moving a section or key here fails the test even if the
    // values agree. Keys are part of the stored format: "smhslidelegend" differs in spelling from
    // its neighbours and must stay so, or values in existing files would no longer be found.
    return lines({"<SaveFullHTML>", "sfhtmlsizex=800", "sfhtmlsizey=400", "sfhtmlquality=2", "sfhtmlincludepict=1",
                  "sfhtmlincludepictindex=1", "sfhtmlinclude3dview=1", "sfhtmlincludenotes=1", "</SaveFullHTML>",
                  "<LastUpdateCheck>", "lastcheckday=0", "lastcheckmon=0", "lastcheckyea=0", "vercheckperiod=0",
                  "</LastUpdateCheck>", "<SaveHtml3D>", "sh3dpagetitle=My page title",
                  "sh3dapplettitle=My viewer title", "sh3ddatafilename=dataname", "sh3dappletsize=600",
                  "sh3dincludegeneID=0", "sh3dincludeannot=0", "sh3dautorotate=1", "</SaveHtml3D>",
                  "<ClassMarkingSaveDialog>", "scmdcsvincludeused=0", "scmdcsvincluderejected=0",
                  "scmdcsvusenormalized=1", "scmdincludeaddmarkers=0", "</ClassMarkingSaveDialog>",
                  "<ClassMarkingPrefsSection>", "cmprshowcmname=1", "cmprshowcmdesc=1", "cmprslidename=80",
                  "cmprslidedescr=160", "</ClassMarkingPrefsSection>", "<ClusteringPrefsSection>",
                  "prclshow3dclustersize=1", "prclshowcenters=1", "prclnbrofkmeans=5", "prclhorzsep=0.33",
                  "prclvertsep=0.33", "prclnonoiseallowed=0", "</ClusteringPrefsSection>", "<SaveHeatMapSection>",
                  "shmslidex=12", "shmslidey=12", "shmslidesep=5", "shmslidename=80", "shmslidedescr=200",
                  "smhslidelegend=200", "shmusegrid=1", "shmshowoutliers=1", "shmshowdescription=1", "shmshowname=1",
                  "shmusecolscheme=0", "shmshowcolschemelegend=1", "shmruns=1", "</SaveHeatMapSection>",
                  "<PaletteColor>"}) +
           arraylines("PaletteColorArray", heatpalette, 15) + lines({"</PaletteColor>", "<ClustersColor>"}) +
           arraylines("ClustersColorArray", grpalette, 15) + lines({"</ClustersColor>", "<CC2CCB>"}) +
           lines({"  <array CC2CCBArray size=11>", "0=1", "1=1", "2=1", "3=1", "4=1", "5=1", "6=1", "7=1", "8=0",
                  "9=0", "10=0", "  </array CC2CCBArray>", "</CC2CCB>", "<SaveClusterDialog>", "scdusecomma=0",
                  "scdusetab=1", "scdunasscb=1", "scdcbresults=1", "scdcbraw=1", "scdcbused=0",
                  "</SaveClusterDialog>", "<ExperimentTree>", "treeshowname=1", "treeshowclassname=1",
                  "treeshowgrid=1", "treeshoworfname=1", "treeshoworfdesc=1", "treehorzbar1=0.33",
                  "treehorzbar2=0.33", "treedistancemeasure=1", "  <array TreeSliderArray size=7>", "0=16", "1=16",
                  "2=100", "3=100", "4=100", "5=100", "6=100", "  </array TreeSliderArray>", "</ExperimentTree>",
                  "<ChooseCMPublish>", "ccmtreecb=1", "ccmheatcb=1", "ccmnamecb=1", "</ChooseCMPublish>",
                  "<FishPreferences>", "fishslideglobalangle=0", "fishslideglobdistance=200",
                  "fishslidesizename=50", "fishslidesizeclass=50", "fishshownamecb=1", "fishshowclasscb=1",
                  "</FishPreferences>", "<RawWinPrefs>", "rawwincb1=1", "rawwincb2=1", "rawwincurvesheight=200",
                  "</RawWinPrefs>", "<ProfileInspPrefs>", "profinuseorgdatacb=0", "profinshowaveragecb=1",
                  "profinshowkeepcb=0", "profinshowminmaxcb=1", "profinshowprofilescb=1", "</ProfileInspPrefs>",
                  "<ProjectExplorer>", "</ProjectExplorer>", "<SaveInOrganismPrefs>", "siosizex=600", "siosizey=300",
                  "</SaveInOrganismPrefs>"});
}

TEST(ZMPreferences, AFirstRunWritesEveryDefaultInOrder) {
    recordinghost host;
    tempfolder dir;
    {
        ZMPreferences prefs(dir.path());
        // A missing file still counts as loaded; the defaults simply stay in place.
        EXPECT_TRUE(prefs.loaded);
        EXPECT_EQ(prefs.prefspath(), dir.path() + "/ZelmarinthPrefs.ini");
        EXPECT_EQ(prefs.expprefspath(), dir.path() + "/ZelmarinthExpPrefs.ini");
    }
    // Both files are read after the block closes, since the destructor is what writes them.
    EXPECT_EQ(readwhole(dir.path() + "/ZelmarinthPrefs.ini"), defaultfile());
    EXPECT_EQ(readwhole(dir.path() + "/ZelmarinthExpPrefs.ini"), "<ProjectExplorer>\r\n</ProjectExplorer>\r\n");
    EXPECT_TRUE(host.console.empty());
}

// A round trip: the text of a changed object is compared with the text of a second object that
// read the stored file. The counter is written as one more than the member holds, so 0 is stored
// as 1, read back as 1 and then written as 2.
TEST(ZMPreferences, EveryKeyComesBackAndTheSaveCounterCounts) {
    recordinghost host;
    tempfolder dir;
    std::string first;
    {
        ZMPreferences prefs(dir.path());
        // The values set here differ from the defaults, so a key that is not written or not read
        // back shows up as a difference.
        prefs.sfhtmlsizex = 1024, prefs.sfhtmlquality = 0, prefs.sfhtmlincludenotes = 0;
        prefs.lastcheckday = 27, prefs.lastcheckmon = 7, prefs.lastcheckyea = 2024, prefs.vercheckperiod = 1;
        prefs.sh3dpagetitle = "Yeast\tcell cycle\r\nrun 2";  // a tab and a line break become blanks
        prefs.sh3dappletsize = 450, prefs.sh3dautorotate = 0, prefs.sh3dincludegeneID = 1;
        prefs.scmdcsvusenormalized = 0, prefs.cmprslidename = 250, prefs.cmprshowcmdesc = 0;
        prefs.prclnbrofkmeans = 12, prefs.prclhorzsep = 0.25f, prefs.prclvertsep = 0.75f;
        prefs.prclnonoiseallowed = 1, prefs.prclshowcenters = 0;
        prefs.shmslidex = 3, prefs.smhslidelegend = 900, prefs.shmusecolscheme = 1;
        // The first and last slots are flipped against their defaults of 1 and 0, which covers
        // both ends of the array.
        prefs.cc2ccb[0] = 0, prefs.cc2ccb[10] = 1;
        prefs.scdusecomma = 1, prefs.scdusetab = 0;
        prefs.treeshowgrid = 0, prefs.treehorzbar1 = 0.5f, prefs.treedistancemeasure = 2, prefs.treeslider[6] = 7;
        prefs.ccmheatcb = 0, prefs.fishslideglobalangle = 360, prefs.fishshowclasscb = 0;
        prefs.rawwincurvesheight = 120, prefs.rawwincb2 = 0, prefs.profinshowkeepcb = 1;
        prefs.siosizex = 900, prefs.siosizey = 700;
        prefs.proexppathname = "/data/yeast/";
        // Taken while the object still lives. Producing the text leaves the counter member alone,
        // so the destructor's save also stores 1.
        first = preferencestext(prefs);
    }
    ZMPreferences again(dir.path());
    // The tab gives one blank and the two-byte line break gives two. Left as it was, the break
    // would split the title over two lines of a format that holds one key per line.
    EXPECT_EQ(again.sh3dpagetitle, "Yeast cell cycle  run 2");
    EXPECT_EQ(again.shmruns, 1);
    EXPECT_TRUE(again.palettecolorread);
    EXPECT_TRUE(again.clusterscolorread);
    for (int i = 0; i < 15; ++i) {
        // Palettes that were read sit in arrays of the object's own, each with a flag saying that
        // it was read. Here they equal the live palettes, which the first object wrote.
        EXPECT_EQ(again.palettecolor[i], heatpalette[i]);
        EXPECT_EQ(again.clusterscolor[i], grpalette[i]);
    }
    // The main file's explorer folder is written for the record, never read.
    EXPECT_EQ(again.proexppathname, "");
    // Set again by hand because it was not read back; otherwise the second text would lack this
    // line and differ from the first.
    again.proexppathname = "/data/yeast/";
    std::string second = preferencestext(again);
    ASSERT_NE(second.find("shmruns=2\r\n"), std::string::npos);
    // The counter is the one difference expected, so it is set back before comparing; 9 is the
    // length of "shmruns=2". The check above must stop the test when the text is absent, as
    // replace would throw on npos.
    second.replace(second.find("shmruns=2"), 9, "shmruns=1");
    EXPECT_EQ(second, first);
}

struct repaircase {
    const char* section;
    const char* key;
    const char* value;
    // Returns double so that one table can serve float and integer members alike.
    std::function<double(const ZMPreferences&)> field;
    double expected;
};

TEST(ZMPreferences, ReadingRepairsOnlyTheListedValues) {
    // A repaired value is not always the default: prclvertsep falls back to 0.5 though a new file
    // says 0.33, and a siosizex of 100 becomes 400, not 600. The limits are tight, as 0.95 is kept
    // for a tree bar and 0.96 is not. A distance measure of 258 gives 2, its low byte (258 - 256),
    // while 3 and -1 give 0. Whole numbers may have leading blanks and a plus sign, end at the
    // first other character, and are 0 without digits.
    const std::vector<repaircase> cases{
        {"ClusteringPrefsSection", "prclhorzsep", "1.5", [](auto& p) { return p.prclhorzsep; }, 0.33f},
        {"ClusteringPrefsSection", "prclhorzsep", "0.9", [](auto& p) { return p.prclhorzsep; }, 0.9f},
        {"ClusteringPrefsSection", "prclvertsep", "-1", [](auto& p) { return p.prclvertsep; }, 0.5f},
        {"ExperimentTree", "treehorzbar2", "0.96", [](auto& p) { return p.treehorzbar2; }, 0.33f},
        {"ExperimentTree", "treehorzbar1", "0.95", [](auto& p) { return p.treehorzbar1; }, 0.95f},
        {"ExperimentTree", "treedistancemeasure", "3", [](auto& p) { return p.treedistancemeasure; }, 0},
        {"ExperimentTree", "treedistancemeasure", "-1", [](auto& p) { return p.treedistancemeasure; }, 0},
        {"ExperimentTree", "treedistancemeasure", "258", [](auto& p) { return p.treedistancemeasure; }, 2},
        {"SaveInOrganismPrefs", "siosizex", "100", [](auto& p) { return p.siosizex; }, 400},
        {"SaveInOrganismPrefs", "siosizey", "150", [](auto& p) { return p.siosizey; }, 200},
        // Out-of-range values with no repair of their own are taken as read.
        {"SaveHeatMapSection", "shmslidex", "-40", [](auto& p) { return p.shmslidex; }, -40},
        {"SaveHeatMapSection", "shmslidey", "  +17 cells", [](auto& p) { return p.shmslidey; }, 17},
        {"SaveHeatMapSection", "shmslidesep", "none", [](auto& p) { return p.shmslidesep; }, 0},
    };
    recordinghost host;
    for (const repaircase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // A new folder for each case, because destroying the object rewrites the file.
        tempfolder dir;
        dir.write("ZelmarinthPrefs.ini",
                  "<" + std::string(c.section) + ">\r\n" + c.key + "=" + c.value + "\r\n</" + c.section + ">\r\n");
        ZMPreferences prefs(dir.path());
        // Both sides go back to float, since 0.33 as a float and as a double are different
        // numbers.
        EXPECT_FLOAT_EQ(static_cast<float>(c.field(prefs)), static_cast<float>(c.expected));
    }
}

// Three sizes against the slots: 20 entries for 11 slots fill the slots and the rest is passed
// over; 6 entries for the 7 sliders are ignored as a whole; 2 palette entries are taken although a
// palette has 15.
TEST(ZMPreferences, ArraysAreReadUpToTheirSlotsAndOnlyWhenWhole) {
    recordinghost host;
    tempfolder dir;
    std::string cc2ccb = "<CC2CCB>\r\n  <array CC2CCBArray size=20>\r\n";
    // Alternating 0 and 1 differs from the default of eight ones and three zeros, so slots that
    // kept their defaults would be noticed.
    for (int i = 0; i < 20; ++i) cc2ccb += std::to_string(i) + "=" + (i % 2 ? "1" : "0") + "\r\n";
    cc2ccb += "  </array CC2CCBArray>\r\n</CC2CCB>\r\n";
    const std::string tree =
        "<ExperimentTree>\r\n  <array TreeSliderArray size=6>\r\n0=1\r\n1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n"
        "  </array TreeSliderArray>\r\n</ExperimentTree>\r\n";
    const std::string palette = "<PaletteColor>\r\n  <array PaletteColorArray size=2>\r\n0=255\r\n1=65280\r\n"
                                "  </array PaletteColorArray>\r\n</PaletteColor>\r\n";
    dir.write("ZelmarinthPrefs.ini", cc2ccb + tree + palette);
    ZMPreferences prefs(dir.path());
    for (int i = 0; i < 11; ++i) EXPECT_EQ(prefs.cc2ccb[i], i % 2) << i;
    // These are the defaults. None of the stored 1 to 6 may show, not even in the first six
    // sliders.
    const int32_t sliders[7] = {16, 16, 100, 100, 100, 100, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(prefs.treeslider[i], sliders[i]) << i;
    EXPECT_TRUE(prefs.palettecolorread);
    // The file has no ClustersColor section, so its flag stays false and tells a caller that
    // nothing was stored.
    EXPECT_FALSE(prefs.clusterscolorread);
    EXPECT_EQ(prefs.palettecolor[0], 255u);
    EXPECT_EQ(prefs.palettecolor[1], 65280u);
}

TEST(ZMPreferences, ALaterLoadKeepsWhatADialogChanged) {
    recordinghost host;
    tempfolder dir;
    dir.write("ZelmarinthPrefs.ini", "<ClusteringPrefsSection>\r\nprclnbrofkmeans=9\r\n</ClusteringPrefsSection>\r\n");
    ZMPreferences prefs(dir.path());
    EXPECT_EQ(prefs.prclnbrofkmeans, 9);
    // Plays the part of a dialog that changes a value in memory without saving it.
    prefs.prclnbrofkmeans = 4;
    // Once loaded, a plain Load reports success without reading again, so the 4 survives. Passing
    // true forces a read and brings back the stored 9, dropping unsaved changes.
    EXPECT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.prclnbrofkmeans, 4);
    EXPECT_TRUE(prefs.Load(true));
    EXPECT_EQ(prefs.prclnbrofkmeans, 9);
    // "prclnonoiseallowed" is put back to 0 when a read section lacks it.
    prefs.prclnonoiseallowed = 1;
    prefs.Load(true);
    EXPECT_EQ(prefs.prclnonoiseallowed, 0);
}

// Save and SaveExpPrefs return true on failure and false on success, the reverse of Load.
TEST(ZMPreferences, AFailedSaveKeepsWhatWasThereAndSaysSo) {
    recordinghost host;
    tempfolder dir;
    const std::string stored = "<ClusteringPrefsSection>\r\nprclnbrofkmeans=9\r\n</ClusteringPrefsSection>\r\n";
    dir.write("ZelmarinthPrefs.ini", stored);
    {
        ZMPreferences prefs(dir.path());
        // The explorer file's place is taken by a folder: that save fails.
        std::filesystem::create_directory(prefs.expprefspath());
        // The main file can still be written, so Save succeeds while SaveExpPrefs, whose target is
        // now a folder, fails.
        EXPECT_FALSE(prefs.Save());
        EXPECT_TRUE(prefs.SaveExpPrefs());
    }
    // The block's end saved once more through the destructor, and the folder in the way was
    // neither removed nor replaced.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/ZelmarinthExpPrefs.ini"));
    ASSERT_FALSE(host.console.empty());
    EXPECT_NE(host.console.back().text.find("Could not write the preferences file"), std::string::npos);
    // The message names the file, so a user can tell which of the two was not written.
    EXPECT_NE(host.console.back().text.find("ZelmarinthExpPrefs.ini"), std::string::npos);
    // A folder that cannot be made at all: nothing is written, the save says so.
    ZMPreferences nowhere(dir.path() + "/ZelmarinthPrefs.ini/sub");
    EXPECT_TRUE(nowhere.Save());
    // The stored 9 is still there after the failed saves as well as the good one.
    EXPECT_NE(readwhole(dir.path() + "/ZelmarinthPrefs.ini").find("prclnbrofkmeans=9"), std::string::npos);
}

TEST(ZMPreferences, TheExplorerFileKeepsAFolderAndAnOrganism) {
    struct pathcase {
        const char* stored;
        const char* folder;
    };
    // The stored path is cut after its last separator and backslashes become slashes, so
    // "C:\Data\Yeast\x.zmg" gives "C:/Data/Yeast/". A path that already ends in a separator stays
    // whole, and a bare file name leaves an empty folder.
    const std::vector<pathcase> cases{
        {"/data/yeast/run1.csv", "/data/yeast/"},
        {"/data/yeast/", "/data/yeast/"},
        {"C:\\Data\\Yeast\\x.zmg", "C:/Data/Yeast/"},
        {"nofolder.csv", ""},
    };
    recordinghost host;
    for (const pathcase& c : cases) {
        SCOPED_TRACE(c.stored);
        tempfolder dir;
        dir.write("ZelmarinthExpPrefs.ini", std::string("<ProjectExplorer>\r\nproexppathname=") + c.stored +
                                                "\r\nproexpselectedorganism=Yeast\r\n</ProjectExplorer>\r\n");
        ZMPreferences prefs(dir.path());
        EXPECT_EQ(prefs.proexppathname, "");  // read only when the explorer asks
        // True here means that stored explorer settings were found, unlike the save functions,
        // where true means failure.
        EXPECT_TRUE(prefs.LoadExpPrefs());
        EXPECT_EQ(prefs.proexppathname, c.folder);
        EXPECT_EQ(prefs.proexpselectedorganism, "Yeast");
    }
    tempfolder dir;
    {
        ZMPreferences prefs(dir.path());
        // No explorer file exists yet, so the load returns false. The values set next are still
        // written when the block ends.
        EXPECT_FALSE(prefs.LoadExpPrefs());
        prefs.proexppathname = "/home/u/data/";
        prefs.proexpselectedorganism = "Human";
    }
    EXPECT_EQ(readwhole(dir.path() + "/ZelmarinthExpPrefs.ini"),
              "<ProjectExplorer>\r\nproexppathname=/home/u/data/\r\nproexpselectedorganism=Human\r\n"
              "</ProjectExplorer>\r\n");
}

// LoadExpPrefs is not called in this run, so the members are empty at the end. Writing them out
// would wipe the stored folder and organism; an existing explorer file is therefore left as it
// was. The first-run test shows the other case, where no file exists and an empty section is
// written.
TEST(ZMPreferences, ARunWithoutTheExplorerKeepsItsStoredFolder) {
    recordinghost host;
    tempfolder dir;
    const std::string stored =
        "<ProjectExplorer>\r\nproexppathname=/data/\r\nproexpselectedorganism=Yeast\r\n</ProjectExplorer>\r\n";
    dir.write("ZelmarinthExpPrefs.ini", stored);
    { ZMPreferences prefs(dir.path()); }
    EXPECT_EQ(readwhole(dir.path() + "/ZelmarinthExpPrefs.ini"), stored);
}

TEST(ZMPreferences, TheKeptProfileBandIsACopy) {
    recordinghost host;
    tempfolder dir;
    ZMPreferences prefs(dir.path());
    std::vector<float> a{1, 2, 3}, b{4, 5, 6};
    // The six pointers fill kept[0] to kept[5] in order, so a lands in the even slots and b in the
    // odd ones. The length of 3 applies to all six, and each array must hold at least that many
    // values.
    prefs.KeepCurves(a.data(), b.data(), a.data(), b.data(), a.data(), b.data(), 3, "cluster 2");
    // Changing the source afterwards must not reach the kept band, as the caller's arrays may
    // change or go away while it is still in use.
    a[0] = 99;
    EXPECT_EQ(prefs.keptlength, 3);
    EXPECT_EQ(prefs.kept[0], (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(prefs.kept[5], (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(prefs.keptlabel, "cluster 2");
    // A second call replaces the band instead of adding to it: length 2 leaves {4, 5}. A null
    // label is allowed and clears haskeptlabel, so that flag, not the text, tells whether there is
    // a label.
    prefs.KeepCurves(b.data(), b.data(), b.data(), b.data(), b.data(), b.data(), 2, nullptr);
    EXPECT_EQ(prefs.kept[0], (std::vector<float>{4, 5}));
    EXPECT_FALSE(prefs.haskeptlabel);
    // Freeing empties the curves and sets the length to 0 together, so a loop over keptlength
    // never runs into an empty curve.
    prefs.FreeKeptCurves();
    EXPECT_EQ(prefs.keptlength, 0);
    EXPECT_TRUE(prefs.kept[3].empty());
}

}  // namespace
