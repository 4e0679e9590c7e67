// The install routine over a medium made by `cmake --install` of this
// build, with the user's folders in a temporary folder: the report for Skip
// and for a missing file, the link with a fixture GeneSpring folder (exact
// ZMPath.txt and intr.txt bytes), the desktop entries, and the installed
// program started as its menu entry says.
#include "setup/install_routine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "setup/desktop_entry.h"
#include "setup_testkit.h"

using namespace pellisto;
using namespace setuptest;

namespace {

struct installrun {
    tempfolder t;
    std::string medium, folder, settings;
    std::vector<std::pair<std::string, std::string>> boxes;
    installer in;

    installrun() {
        medium = t.str() + "/medium";
        folder = t.str() + "/home/data/Vornhale/Zelmarinth";
        settings = t.str() + "/home/config/zelmarinth";
        userfolders(t.str());
        fs::create_directories(settings);
        in.onmessage = [this](const std::string& a, const std::string& b) { boxes.emplace_back(a, b); };
    }
    bool install(const std::string& genespring = "", const std::string& into = "") {
        return in.Install({medium, into.empty() ? folder : into, genespring, settings});
    }
    std::string report() const { return in.report().text(); }
};

std::string header() {
    std::string h = "Zelmarinth Installation Report\r\n------------------------------\r\n\r\n";
    if (const std::string os = osname(); !os.empty()) h += "- OS : " + os + "\r\n\r\n";
    return h;
}

std::string checks(const std::string& medium) {
    std::string s;
    for (const char* f : {"bin/zelmarinth", "bin/mirevant", "lib/libkorvexa.so", "share/zelmarinth/zelmarinth.svg"})
        s += "- Check installer file : " + medium + "/" + f + " [OK]\r\n";
    return s + "\r\n";
}

}  // namespace

TEST(InstallRoutine, SkipInstallsTheProgramAndItsEntries) {
    installrun r;
    ASSERT_TRUE(makemedium(r.medium));
    ASSERT_FALSE(r.install());
    EXPECT_TRUE(r.boxes.empty());
    const std::string m = r.medium, f = r.folder, home = r.t.str() + "/home";
    std::string expected = header() + checks(m) + "- Check GeneSpring Folder [Skipped]\r\n" +
                           "- Zelmarinth Folder Creation [Ok]. \r\n" + "- Creating ZM subfolders :  [Ok]->" + f +
                           "\r\n\r\n";
    for (const char* file : {"bin/zelmarinth", "bin/mirevant", "lib/libkorvexa.so", "share/zelmarinth/zelmarinth.svg"}) {
        const std::string target = f + "/" + file;
        expected += "- Copy ZM File : " + m + "/" + file + "->" + target.substr(0, target.rfind('/')) + " [Ok]\r\n";
    }
    expected += "\r\n";
    for (const char* dir : {"share/zelmarinth/help", "share/zelmarinth/PreviewHTML", "share/zelmarinth/Data",
                            "share/zelmarinth/data", "share/zelmarinth/Doc"})
        expected += std::string("- Copying dir : ") + m + "/" + dir + "\r\n- Target  dir : " + f + "/" + dir +
                    "\r\n- Folder Creation [Ok]. \r\n -Command [Ok]\r\n";
    expected += "\r\n- Generating File : [Skipped]\r\n\r\n";
    expected += "- Desktop Icon [Ok]\r\n- Desktop Path " + home + "/Desktop\r\n\r\n";
    expected += "- Start Menu Icon [Ok]\r\n- Start Menu " + home + "/data/applications\r\n\r\n";
    expected += "\r\n- Data folder Icon [Ok]\r\n\r\n";
    expected += "\r\n";
    EXPECT_EQ(r.report(), expected);

    // The tree, with the program's permissions; nothing for GeneSpring.
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/help/index.htm"));
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/Data/demo.csv"));
    // The welcome window's demonstrations and the documentation folder.
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/data/demo.csv"));
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/data/demo_classes.zmp"));
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/Doc/guide.md"));
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/Doc/images/result_window.png"));
    // The web sites' pictures and the 3D pages' viewer.
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/PreviewHTML/Images/ZM5.gif"));
    EXPECT_TRUE(fs::is_regular_file(f + "/share/zelmarinth/PreviewHTML/Java Classes/ZMJava3DViewer/zm3dviewer.js"));
    EXPECT_EQ(access((f + "/bin/zelmarinth").c_str(), X_OK), 0);
    EXPECT_FALSE(fs::exists(r.settings + "/intr.txt"));

    // The entries are valid; the desktop's is executable.
    const std::string desktop = home + "/Desktop/Zelmarinth.desktop";
    const std::string menu = home + "/data/applications/Vornhale/Zelmarinth/";
    for (const std::string& e : {desktop, menu + "Zelmarinth.desktop", menu + "Data.desktop"})
        EXPECT_EQ(run({"desktop-file-validate", e}), 0) << e;
    struct stat st {};
    ASSERT_EQ(stat(desktop.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_NE(readwhole(menu + "Zelmarinth.desktop").find("Exec=" + f + "/bin/zelmarinth -p16 -t01\n"),
              std::string::npos);

    // The installed program runs from its new place (its library through
    // ../lib) as the menu entry starts it, headless on a small dataset.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string out = r.t.str() + "/result.csv";
    const std::string log = r.t.str() + "/run.log";
    EXPECT_EQ(run({f + "/bin/zelmarinth", "-p16", "-t01", "-r", "-s3", "-q" + out,
                   "-l" + std::string(ZM_TEST_DATA) + "/three_clusters_36x4.csv"},
                  log),
              0)
        << readwhole(log);
    EXPECT_TRUE(fs::is_regular_file(out));

    // A second install over the first copies over it.
    ASSERT_FALSE(r.install());
    EXPECT_EQ(r.report().find("Folder Creation [Ok]. \r\n- Creating"), std::string::npos);
}

TEST(InstallRoutine, AMissingFileStopsBeforeAnythingIsWritten) {
    installrun r;
    ASSERT_TRUE(makemedium(r.medium));
    fs::remove(r.medium + "/bin/mirevant");
    EXPECT_TRUE(r.install());
    EXPECT_EQ(r.report(), header() + "- Check installer file : " + r.medium + "/bin/zelmarinth [OK]\r\n" +
                              "- Check installer file : " + r.medium + "/bin/mirevant [Failed]\r\n");
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].second, "Zelmarinth files missing in the current folder.\r\nInstallation failed.");
    EXPECT_FALSE(fs::exists(r.folder));

    // No medium at all.
    installrun none;
    EXPECT_TRUE(none.install());
    EXPECT_EQ(none.report(), "Zelmarinth Installation Report\r\n------------------------------\r\n\r\n(*) Internal Error (2).\r\n");
}

TEST(InstallRoutine, FoldersThatDoNotDo) {
    installrun r;
    ASSERT_TRUE(makemedium(r.medium));
    // A GeneSpring folder that is not there: the box, nothing installed.
    EXPECT_TRUE(r.install(r.t.str() + "/nowhere/GeneSpring/data/Programs"));
    EXPECT_NE(r.report().find("- Check GeneSpring Folder [Failed]\r\n"), std::string::npos);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].second, "The mandatory folder does not exist. GeneSpring's Programs Folder Error");
    // An install folder without a root: the report says so, no box.
    r.boxes.clear();
    EXPECT_TRUE(r.install("", "relative/zm"));
    const std::string tail = "- Zelmarinth Folder Creation [Failed]. \r\n(*) Path : relative/zm\r\n";
    EXPECT_EQ(r.report().substr(r.report().size() - tail.size()), tail);
    EXPECT_TRUE(r.boxes.empty());
}

TEST(InstallRoutine, TheGenespringLink) {
    installrun r;
    ASSERT_TRUE(makemedium(r.medium));
    const std::string data = r.t.str() + "/Silicon Genetics/GeneSpring/data";
    const std::string programs = data + "/Programs";
    fs::create_directories(programs);
    fs::create_directories(r.t.str() + "/Silicon Genetics/GeneSpring/shared");
    // Line feeds only; the proxy's user and password stay out of the report.
    std::ofstream(data + "/GeneSpring Preferences", std::ios::binary)
        << "Version = 7\nDataDirectory = ../shared\nProxyAddress: http://ann:secret@proxy.lab:3128\n"
           "UseProxyFireWall: t\n";
    // A medium that ships GeneSpring wrappers: they go to the Programs
    // folder of GeneSpring's data directory.
    fs::create_directories(r.medium + "/share/zelmarinth/Wrappers/menu");
    std::ofstream(r.medium + "/share/zelmarinth/Wrappers/menu/Zelmarinth.txt") << "wrapper";
    std::ofstream(r.medium + "/share/zelmarinth/setup-manifest.txt", std::ios::app) << "wrappers share/zelmarinth/Wrappers\n";
    ASSERT_FALSE(r.install(programs));
    EXPECT_EQ(readwhole(data + "/ZMPath.txt"), r.folder + "/bin/zelmarinth\r\n");
    EXPECT_EQ(readwhole(r.settings + "/intr.txt"), "proxy.lab\r3128\rY\r");
    struct stat st {};
    ASSERT_EQ(stat((r.settings + "/intr.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string rep = r.report();
    EXPECT_EQ(rep.find("secret"), std::string::npos);
    const std::string shared = fs::canonical(r.t.str() + "/Silicon Genetics/GeneSpring/shared").string();
    const std::string part = "- GeneSpring subfolder " + programs + "\r\n" +
                             "- Try to open GeneSpring preferences\r\n" + "- Path : " + data +
                             "/GeneSpring Preferences\r\n" + "- Target Path : ../shared\r\n" +
                             "- Generating ZMPath.txt\r\n" + "- ZMPath.txt->" + data + "/ZMPath.txt\r\n";
    EXPECT_NE(rep.find(part), std::string::npos) << rep;
    EXPECT_NE(rep.find("- Get dir to data " + shared + "\r\n"), std::string::npos);
    EXPECT_NE(rep.find("- Writing in ZMPath.txt->" + r.folder + "/bin/zelmarinth\r\n"), std::string::npos);
    EXPECT_NE(rep.find("- Proxy IP  ->proxy.lab\r\n- Proxy Di  ->0\r\n- File path ->" + r.settings +
                       "/intr.txt\r\n- Saved\r\n"),
              std::string::npos);
    const std::string wrappers = shared + "/Programs/Zelmarinth";
    EXPECT_EQ(readwhole(wrappers + "/menu/Zelmarinth.txt"), "wrapper");
    EXPECT_NE(rep.find("- Copying dir : " + r.medium + "/share/zelmarinth/Wrappers\r\n- Target  dir : " + wrappers +
                       "\r\n- Folder Creation [Ok]. \r\n -Command [Ok]\r\n\r\n- Desktop Icon [Ok]"),
              std::string::npos)
        << rep;

    // A proxy not used, on a host without a port.
    std::ofstream(data + "/GeneSpring Preferences", std::ios::binary)
        << "DataDirectory = .\nProxyAddress: cache.lab\nUseProxyFireWall: F\n";
    ASSERT_FALSE(r.install(programs));
    EXPECT_EQ(readwhole(r.settings + "/intr.txt"), "cache.lab\r8080\rN\r");
    EXPECT_NE(r.report().find("- Proxy Di  ->1\r\n"), std::string::npos);

    // Three characters are no proxy: the old intr.txt stays.
    std::ofstream(data + "/GeneSpring Preferences", std::ios::binary) << "DataDirectory = .\nProxyAddress: abc\n";
    ASSERT_FALSE(r.install(programs));
    EXPECT_NE(r.report().find("* Proxy empty.\r\n"), std::string::npos);
    EXPECT_EQ(readwhole(r.settings + "/intr.txt"), "cache.lab\r8080\rN\r");

    // Without the preferences file: no ZMPath.txt, no proxy, still installed.
    fs::remove(data + "/GeneSpring Preferences");
    fs::remove(data + "/ZMPath.txt");
    ASSERT_FALSE(r.install(programs));
    EXPECT_NE(r.report().find("- Unable to decode path.\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(data + "/ZMPath.txt"));
}
