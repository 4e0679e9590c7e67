// The installed program runs from its install tree alone: `cmake --install`
// of this build into one temporary prefix, the setup program's copy of that
// tree into a second one, and in each the welcome window's two
// demonstrations opened by the program's front end and engine from there
// (zm_installed_probe, copied beside zelmarinth), with the source and build
// trees covered by empty folders.  Each demonstration is the tree's own
// file, and the tree holds the help pages, the web sites' content and the
// documentation the program shows.
#include <gtest/gtest.h>

#include "setup/install_routine.h"
#include "setup_testkit.h"

using namespace pellisto;
using namespace setuptest;

namespace {

// The program may be given a mount namespace of its own in which it covers
// the source tree (a user namespace where the system allows one).
bool canhide() { return run({"unshare", "-rm", "--", "true"}) == 0; }

// A sanitizer's suppressions file named in its options may lie in the
// source tree, which the covered program cannot read: the options name a
// copy in `folder` for the test's time.
struct suppressionscopy {
    explicit suppressionscopy(const std::string& folder) {
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
            const char* value = std::getenv(name);
            if (!value) continue;
            std::string options = value;
            const size_t at = options.find("suppressions=");
            if (at == std::string::npos) continue;
            const size_t start = at + 13, end = options.find(':', start);
            const std::string path = options.substr(start, end == std::string::npos ? end : end - start);
            const std::string copy = folder + "/" + name + ".supp";
            std::error_code ec;
            if (!fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) continue;
            saved.emplace_back(name, options);
            setenv(name, options.replace(start, path.size(), copy).c_str(), 1);
        }
    }
    ~suppressionscopy() {
        for (const auto& [name, options] : saved) setenv(name.c_str(), options.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace

TEST(InstalledTree, BothDemonstrationsOpenFromTheInstallAndFromTheSetupsCopy) {
    tempfolder t;
    userfolders(t.str());
    const std::string installed = t.str() + "/installed", copied = t.str() + "/copied";
    ASSERT_TRUE(makemedium(installed));
    installer in;
    std::vector<std::string> boxes;
    in.onmessage = [&](const std::string& title, const std::string& text) { boxes.push_back(title + ": " + text); };
    ASSERT_FALSE(in.Install({installed, copied, "", t.str() + "/home/config/zelmarinth"})) << in.report().text();
    EXPECT_EQ(boxes, std::vector<std::string>{});

    const bool hide = canhide();
    if (!hide) std::printf("no user namespace here: the source tree stays in reach, the paths are checked\n");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const suppressionscopy suppressions(t.str());
    for (const std::string& prefix : {installed, copied}) {
        for (const char* f : {"share/zelmarinth/help/index.htm", "share/zelmarinth/PreviewHTML/Images/ZM5.gif",
                              "share/zelmarinth/PreviewHTML/Java Classes/ZMJava3DViewer/zm3dviewer.js",
                              "share/zelmarinth/Doc/guide.md"})
            EXPECT_TRUE(fs::is_regular_file(prefix + "/" + f)) << prefix << " " << f;
        const std::string probe = prefix + "/bin/zm_installed_probe";
        fs::copy_file(ZM_INSTALLED_PROBE, probe, fs::copy_options::overwrite_existing);
        const struct {
            const char* demo;
            const char* file;
        } demos[] = {{"clustering", "demo.csv"}, {"classmarker", "demo_classes.zmp"}};
        for (const auto& d : demos) {
            std::vector<std::string> argv = {probe, d.demo};
            if (hide) {
                argv = {"unshare", "-rm", "--", probe, d.demo, ZM_SOURCE_DIR};
                if (fs::relative(ZM_BUILD_DIR, ZM_SOURCE_DIR).string().rfind("..", 0) == 0)
                    argv.push_back(ZM_BUILD_DIR);  // a build tree outside the source tree
            }
            const std::string log = t.str() + "/" + d.demo + ".log";
            EXPECT_EQ(run(argv, log), 0) << prefix << " " << d.demo << "\n" << readwhole(log);
            const std::string expected = "opened " + prefix + "/share/zelmarinth/data/" + d.file + "\n";
            EXPECT_NE(readwhole(log).find(expected), std::string::npos) << expected << readwhole(log);
        }
    }
}
