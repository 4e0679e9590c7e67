/*
 * Checks how one add-on description is written, read, compared and enabled, and how a folder of
 * them is scanned into a registry. OneAddOn reads its file in the constructor and writes it
 * through Write; ExtAddOns scans in its constructor as well, so the files, modes and umask a test
 * needs must be in place before the object is made. The tests work on real files in a temporary
 * folder. The test host collects the messages, by which a refused file or folder makes itself
 * known.
 */
#include "engine/addons/addon_record.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "engine/addons/addon_registry.h"
#include "tests/support/model_host.h"
#include "tests/support/test_host.h"

namespace {

using zm_model_test::readwhole;
using zm_model_test::tempfolder;

OneAddOn readfrom(const tempfolder& f, const std::string& text) {
    const std::string path = f.write("a.zmext", text);
    return OneAddOn(path, "a.zmext");
}

TEST(AddOnFile, TheWriterPutsTheKeysInTheirOrderAndLeavesOutEmptyOnes) {
    zm_test::test_host host;
    tempfolder f;
    OneAddOn fresh;
    fresh.path = f.path() + "/new.zmext";
    fresh.description = "New Program";
    fresh.executable = "$ZMEXTHOME\\Ext Add Ons\\MyExe.exe";
    // Write returns true on failure, so false here is success. The file has CR LF line ends; the
    // Java, Color and ForceUserDir lines are there even for untouched fields, while empty texts
    // and unused input and output are left out.
    EXPECT_FALSE(fresh.Write());
    EXPECT_EQ(readwhole(fresh.path),
              "<ZelmarinthAddOn>\r\nJava=No\r\nColor=255\r\nForceUserDir=No\r\nDescription=New Program\r\n"
              "Executable=$ZMEXTHOME\\Ext Add Ons\\MyExe.exe\r\n</ZelmarinthAddOn>\r\n");

    OneAddOn full;
    full.path = f.path() + "/full.zmext";
    full.java = full.forceuserdir = 1;
    // Written in decimal: 255 * 65536 + 128 * 256 + 64 = 16744512.
    full.color = 0x00FF8040;
    full.description = "d";
    full.vendor = "v";
    full.classpath = "cp";
    full.executable = "Main";
    full.parameters = "-p $ZMEXTAPPTMP";
    full.javaparameters = "-j";
    full.hasoutput = 1;
    full.outputtype = 3;
    full.hasinput = 1;
    full.inputtype = 1;
    full.clinputstr = "CLORF";
    full.cminputstr = "CMORF+CMDESCR";
    EXPECT_FALSE(full.Write());
    EXPECT_EQ(readwhole(full.path),
              "<ZelmarinthAddOn>\r\nJava=Yes\r\nColor=16744512\r\nForceUserDir=Yes\r\nDescription=d\r\nVendor=v\r\n"
              "ClassPath=cp\r\nExecutable=Main\r\nParameters=-p $ZMEXTAPPTMP\r\nJavaParameters=-j\r\n"
              "hasoutput=1\r\noutputtype=3\r\nhasinput=1\r\ninputtype=1\r\nCLInputStr=CLORF\r\n"
              "CMInputStr=CMORF+CMDESCR\r\n</ZelmarinthAddOn>\r\n");
    // Read back, the record is the same.
    OneAddOn back(full.path, "full.zmext");
    EXPECT_TRUE(back.fileread && back.valid);
    EXPECT_TRUE(back.IsSame(full));
    back.parameters += "x";
    EXPECT_FALSE(back.IsSame(full));
}

TEST(AddOnFile, AWriteThatFailsSaysSoAndKeepsNothing) {
    zm_test::test_host host;
    tempfolder f;
    OneAddOn a;
    a.path = f.path() + "/no/folder/a.zmext";
    EXPECT_TRUE(a.Write());
    EXPECT_EQ(host.messages, std::vector<std::string>{"Can't open " + a.path + " for writing."});
}

TEST(AddOnFile, TheReaderTakesEachKeyFromItsOwnLine) {
    zm_test::test_host host;
    tempfolder f;
    struct readcase {
        const char* name;
        std::string text;
        // Set apart from fileread, which is true for every text here: valid also needs the section
        // and a non-empty executable in it.
        bool valid;
        uint8_t java;
        uint32_t color;
        std::string executable, parameters, javaparameters, description;
        int32_t outputtype;
    };
    // Numbers are taken from their leading digits: 12abc gives 12 and red gives 0, whereas a
    // missing Color line leaves the default 255. A key counts only at the start of its line, so
    // Executable= inside a description or Parameters= inside JavaParameters= is not taken for the
    // key itself.
    const std::vector<readcase> cases{
        {"any order, lower-case y", "<ZelmarinthAddOn>\nExecutable=/bin/x\nJava=yes\nColor=12abc\noutputtype=4 \n</ZelmarinthAddOn>\n",
         true, 1, 12, "/bin/x", "", "", "", 4},
        {"no leading digits: black", "<ZelmarinthAddOn>\nColor=red\nExecutable=x\nJava=No\n</ZelmarinthAddOn>\n", true, 0, 0,
         "x", "", "", "", 0},
        {"missing colour keeps red", "<ZelmarinthAddOn>\nExecutable=x\nJava=\n</ZelmarinthAddOn>\n", true, 0, 255, "x", "",
         "", "", 0},
        {"carriage returns only", "<ZelmarinthAddOn>\rExecutable=x y\rColor=7\r</ZelmarinthAddOn>\r", true, 0, 7, "x y", "",
         "", "", 0},
        {"a value naming a key decides nothing",
         "<ZelmarinthAddOn>\nDescription=Executable=/bin/evil\nExecutable=/bin/good\n</ZelmarinthAddOn>\n", true, 0, 255,
         "/bin/good", "", "", "Executable=/bin/evil", 0},
        {"Java parameters are not parameters", "<ZelmarinthAddOn>\nExecutable=M\nJavaParameters=-Xmx1g\n</ZelmarinthAddOn>\n",
         true, 0, 255, "M", "", "-Xmx1g", "", 0},
        {"the first line of a key counts", "<ZelmarinthAddOn>\nExecutable=one\nExecutable=two\n</ZelmarinthAddOn>\n", true, 0,
         255, "one", "", "", "", 0},
        {"no executable", "<ZelmarinthAddOn>\nDescription=d\n</ZelmarinthAddOn>\n", false, 0, 255, "", "", "", "d", 0},
        {"empty executable", "<ZelmarinthAddOn>\nExecutable=\n</ZelmarinthAddOn>\n", false, 0, 255, "", "", "", "", 0},
        {"no section", "Executable=x\n", false, 0, 255, "", "", "", "", 0},
    };
    for (const readcase& c : cases) {
        SCOPED_TRACE(c.name);
        const OneAddOn a = readfrom(f, c.text);
        EXPECT_TRUE(a.fileread);
        EXPECT_EQ(a.valid, c.valid);
        EXPECT_EQ(a.java, c.java);
        EXPECT_EQ(a.color, c.color);
        EXPECT_EQ(a.executable, c.executable);
        EXPECT_EQ(a.parameters, c.parameters);
        EXPECT_EQ(a.javaparameters, c.javaparameters);
        EXPECT_EQ(a.description, c.description);
        EXPECT_EQ(a.outputtype, c.outputtype);
    }
    const OneAddOn missing(f.path() + "/none.zmext", "none.zmext");
    EXPECT_FALSE(missing.fileread);
    EXPECT_FALSE(missing.valid);
    // Neither a malformed nor a missing file is reported by the reader; callers learn of it
    // through the two flags.
    EXPECT_TRUE(host.messages.empty());
}

TEST(AddOnFile, TextsCompareWithEmptyAsMissing) {
    EXPECT_EQ(addontextcompare("", ""), 0);
    // One empty side gives 1 in both directions, so the result tells whether two texts differ but
    // gives no order once one of them is empty.
    EXPECT_EQ(addontextcompare("", "a"), 1);
    EXPECT_EQ(addontextcompare("a", ""), 1);
    EXPECT_LT(addontextcompare("a", "b"), 0);
    EXPECT_EQ(addontextcompare("b", "b"), 0);
}

TEST(AddOnContext, InputAndOutputDecideWhetherAnAddOnCanRun) {
    struct contextcase {
        uint8_t hasinput;
        int32_t inputtype;
        uint8_t hasoutput;
        int32_t outputtype;
        bool nodata, clustering, classmarking;
    };
    // Both needs must be met: in the last row the notes allow either kind of data, but the
    // class-marking input rules out clustering.
    const std::vector<contextcase> cases{
        {0, 0, 0, 0, true, true, true},     // neither input nor output
        {1, 0, 0, 0, false, true, false},   // clustering input
        {1, 1, 0, 0, false, false, true},   // class-marking input
        {1, 7, 0, 0, false, false, true},   // any other input type reads a class-marker result
        {0, 0, 1, 4, false, true, true},    // notes need data
        {0, 0, 1, 3, true, true, true},     // a log line needs nothing
        {1, 1, 1, 4, false, false, true},
    };
    for (const contextcase& c : cases) {
        // The int casts keep the uint8_t flags from being printed as characters.
        SCOPED_TRACE(testing::Message() << int(c.hasinput) << " " << c.inputtype << " " << int(c.hasoutput) << " "
                                        << c.outputtype);
        OneAddOn a;
        a.hasinput = c.hasinput;
        a.inputtype = c.inputtype;
        a.hasoutput = c.hasoutput;
        a.outputtype = c.outputtype;
        a.SetContext("NODATA");
        EXPECT_EQ(a.enabled != 0, c.nodata);
        // The same record goes through all three contexts, so SetContext must decide afresh each
        // time: the clustering input goes from off to on and off again.
        a.SetContext("CLUSTERING");
        EXPECT_EQ(a.enabled != 0, c.clustering);
        a.SetContext("CLASSMARKING");
        EXPECT_EQ(a.enabled != 0, c.classmarking);
    }
}

TEST(AddOnRegistry, TheScanTakesExactlyTheDescriptionFilesOfAFolderItCreates) {
    zm_test::test_host host;
    tempfolder f;
    const std::string folder = f.path() + "/AddOns";
    {
        // Made for the user alone, even under a umask that lets the group
        // write.
        const mode_t saved = ::umask(002);
        // The constructor makes the missing folder. The umask belongs to the whole process, so it
        // is put back straight after.
        ExtAddOns empty(folder);
        ::umask(saved);
        EXPECT_EQ(empty.Count(), 0);
        EXPECT_EQ(empty.folder, folder + "/");
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(host.messages.empty());
    }
    const std::string body = "<ZelmarinthAddOn>\nExecutable=x\n</ZelmarinthAddOn>\n";
    // An ending in capitals, a further ending, a leading dot and, below, a folder with the right
    // ending all keep an entry out. Broken content does not: broken.zmext is listed though it
    // describes nothing.
    for (const char* name : {"one.zmext", "two.ZMEXT", "three.zmext.bak", ".hidden.zmext", "broken.zmext"})
        f.write(std::string("AddOns/") + name, std::string(name) == "broken.zmext" ? "nothing" : body);
    ::mkdir((folder + "/dir.zmext").c_str(), 0700);
    ExtAddOns r(folder);
    std::vector<std::string> names;
    for (const auto& a : r.entries) names.push_back(a->filename);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken.zmext", "one.zmext"}));
    EXPECT_TRUE(host.messages.empty());
}

// A description that others can change is refused with a message naming
// the file, the reason and the command that fixes it: group-writable (the
// umask 002 of a user-private group; refused all the same), writable by
// everyone, owned by another user.  A folder others can change refuses all.
TEST(AddOnRegistry, FilesOthersCanChangeAreRefusedWithTheFix) {
    zm_test::test_host host;
    tempfolder f;
    const std::string folder = f.path() + "/AddOns";
    const std::string body = "<ZelmarinthAddOn>\nExecutable=x\n</ZelmarinthAddOn>\n";
    ::mkdir(folder.c_str(), 0700);
    // Two files that must be taken: one as the helper leaves it and one that others may read but
    // not write.
    f.write("AddOns/good.zmext", body);
    ::chmod(f.write("AddOns/readable.zmext", body).c_str(), 0644);
    struct filecase {
        const char* name;
        mode_t mode;
        bool otheruser;  // owned by another user (needs root to make)
        // Must follow the path directly in the message; the fix may stand further on.
        std::string because;
        std::string fix;
    };
    // chmod go-w turns 0664 and 0666 into 0644. It cannot help with a file owned by someone else,
    // so there install makes a copy of the user's own and mv puts it in place. The quote in the
    // name is written as '\'' for the shell: close the quotes, an escaped quote, open them again.
    const std::vector<filecase> cases{
        {"group.zmext", 0664, false, " can be changed by other users: the members of its group ",
         "To use it, run: chmod go-w '" + folder + "/group.zmext'"},
        {"everyone.zmext", 0666, false, " can be changed by other users: everyone may write to it.\n",
         "To use it, run: chmod go-w '" + folder + "/everyone.zmext'"},
        {"other's.zmext", 0644, true, " can be changed by other users: it belongs to user ",
         "To use it, replace it with your own copy:\ninstall -m 644 '" + folder + "/other'\\''s.zmext' '" +
             folder + "/other'\\''s.zmext.new' && mv -f '" + folder + "/other'\\''s.zmext.new' '" + folder +
             "/other'\\''s.zmext'"},
    };
    std::vector<const filecase*> made;
    for (const filecase& c : cases) {
        const std::string path = f.write(std::string("AddOns/") + c.name, body);
        ::chmod(path.c_str(), c.mode);
        // chown is tried just when the user is root; otherwise the case is dropped and the scan
        // must give two messages, not three.
        if (c.otheruser && (::getuid() != 0 || ::chown(path.c_str(), 65534, 65534) != 0)) {
            std::filesystem::remove(path);  // only root can give a file away
            continue;
        }
        made.push_back(&c);
    }
    {
        ExtAddOns r(folder);
        std::vector<std::string> names;
        for (const auto& a : r.entries) names.push_back(a->filename);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"good.zmext", "readable.zmext"}));
        ASSERT_EQ(host.messages.size(), made.size());
        for (const filecase* c : made) {
            SCOPED_TRACE(c->name);
            const std::string start = "The add-on description " + folder + "/" + c->name + c->because;
            // The order of the messages follows the scan, so each is found by how it starts; rfind
            // with position 0 matches at the front alone.
            const auto it = std::find_if(host.messages.begin(), host.messages.end(),
                                         [&](const std::string& m) { return m.rfind(start, 0) == 0; });
            ASSERT_NE(it, host.messages.end());
            EXPECT_NE(it->find(c->fix + "\nUntil then it is not used."), std::string::npos) << *it;
        }
    }
    host.messages.clear();
    ::chmod(folder.c_str(), 0770);
    // The files in it that were good before are refused as well, with one message for the folder
    // and none for each file.
    ExtAddOns shared(folder);
    EXPECT_EQ(shared.Count(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("The add-on folder " + folder + "/ can be changed by other users: the members of "
                                     "its group ", 0),
              0u)
        << host.messages[0];
    EXPECT_NE(host.messages[0].find("To use it, run: chmod go-w '" + folder + "/'\nIts add-ons are not used."),
              std::string::npos);
}

TEST(AddOnRegistry, MoreThanTheTableHoldsStopsTheScanWithAMessage) {
    zm_test::test_host host;
    tempfolder f;
    const std::string folder = f.path() + "/AddOns";
    ::mkdir(folder.c_str(), 0700);
    // Three files too many still give one message, as the scan ends at the limit.
    for (int i = 0; i < ExtAddOns::maxaddons + 3; ++i)
        f.write("AddOns/a" + std::to_string(i) + ".zmext", "<ZelmarinthAddOn>\nExecutable=x\n</ZelmarinthAddOn>\n");
    ExtAddOns r(folder);
    EXPECT_EQ(r.Count(), ExtAddOns::maxaddons);
    ASSERT_EQ(host.messages.size(), 1u);
    // The limit is spelled out as 1024 here but taken from the constant above, so the two have to
    // be kept in step.
    EXPECT_NE(host.messages[0].find("More than 1024"), std::string::npos);
}

}  // namespace
