// The GeneSpring folder walk over a fixture tree: a real copy, a decoy
// without GeneSpring.exe, a dot folder, a symbolic link loop; answers No to
// every copy or Yes to the first; and the offered file systems.
#include "setup/disk_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pellisto;
namespace fs = std::filesystem;

namespace {

struct tree {
    fs::path root;
    tree() {
        root = fs::temp_directory_path() / ("zm_scan_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // A real copy, deep down.
        fs::create_directories(root / "apps" / "Silicon" / "GeneSpring" / "data" / "Programs");
        std::ofstream(root / "apps" / "Silicon" / "GeneSpring" / "data" / "GeneSpring.exe") << "x";
        // A decoy: no GeneSpring.exe; the walk goes on inside it.
        fs::create_directories(root / "old" / "GeneSpring" / "data" / "Programs");
        std::ofstream(root / "old" / "GeneSpring" / "data" / "readme.txt") << "x";
        // A copy inside a dot folder is not looked at.
        fs::create_directories(root / ".hidden" / "GeneSpring" / "data" / "Programs");
        std::ofstream(root / ".hidden" / "GeneSpring" / "data" / "GeneSpring.exe") << "x";
        // A second real copy, after the first in name order.
        fs::create_directories(root / "zz" / "GeneSpring" / "data" / "Programs");
        std::ofstream(root / "zz" / "GeneSpring" / "data" / "GeneSpring.exe") << "x";
        // A loop of symbolic links, and a link to a copy: neither followed.
        fs::create_directory_symlink(root, root / "apps" / "loop");
        fs::create_directory_symlink(root / "zz" / "GeneSpring", root / "GeneSpring");
        for (int i = 0; i < 3; ++i) std::ofstream(root / ("file" + std::to_string(i))) << "x";
    }
    ~tree() { fs::remove_all(root); }
};

}  // namespace

TEST(DiskScan, NoToEveryCopyWalksEverything) {
    tree t;
    genespringscan s;
    std::vector<std::string> found, entered;
    genespringscan::hooks h;
    h.found = [&](const std::string& p) { found.push_back(p); };
    h.folder = [&](const std::string& n) { entered.push_back(n); };
    ASSERT_TRUE(s.run(t.root.string(), h));
    const std::string r = t.root.string();
    EXPECT_EQ(found, (std::vector<std::string>{r + "/apps/Silicon/GeneSpring/data/Programs",
                                               r + "/zz/GeneSpring/data/Programs"}));
    EXPECT_EQ(s.found, 2);
    // Folders: apps, Silicon, GeneSpring, data, Programs, old, GeneSpring,
    // data, Programs, zz, GeneSpring, data, Programs.
    EXPECT_EQ(s.foldercount, 13);
    EXPECT_EQ(s.deepest, 5);
    // Files: three at the top, two GeneSpring.exe, readme.txt, and the two
    // links, which count as entries but are never entered.
    EXPECT_EQ(s.filecount, 8);
    EXPECT_EQ(std::count(entered.begin(), entered.end(), "loop"), 0);
    EXPECT_EQ(std::count(entered.begin(), entered.end(), ".hidden"), 0);
}

TEST(DiskScan, YesStopsAtTheFirstCopy) {
    tree t;
    genespringscan s;
    genespringscan::hooks h;
    std::string accepted;
    h.found = [&](const std::string& p) {
        accepted = p;
        s.stop = true;
    };
    ASSERT_TRUE(s.run(t.root.string(), h));
    EXPECT_EQ(accepted, t.root.string() + "/apps/Silicon/GeneSpring/data/Programs");
    EXPECT_EQ(s.found, 1);
    EXPECT_LT(s.foldercount, 13);
}

TEST(DiskScan, NothingFoundAndNoRoot) {
    const fs::path root = fs::temp_directory_path() / ("zm_scan_empty_" + std::to_string(::getpid()));
    fs::create_directories(root / "a" / "b");
    genespringscan s;
    EXPECT_TRUE(s.run(root.string(), {}));
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.foldercount, 2);
    EXPECT_FALSE(s.run((root / "missing").string(), {}));
    fs::remove_all(root);
}

TEST(DiskScan, OfferedFileSystems) {
    const std::string mounts =
        "proc /proc proc rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n";
    const std::vector<scanroot> r = scanrootsof(mounts, "/home/u");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].path, "/");
    EXPECT_EQ(r[1].path, "/media/My Disk");
    EXPECT_EQ(r[2].path, "/home/u");
    EXPECT_EQ(r[2].label, "Home folder (/home/u)");
}
