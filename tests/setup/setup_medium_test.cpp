// The setup medium's manifest: items, and lines that would lead out of the
// install folder.
#include "setup/setup_medium.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pellisto;

TEST(SetupMedium, Manifest) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zm_medium_" + std::to_string(::getpid()));
    fs::create_directories(root / "share" / "zelmarinth");
    EXPECT_FALSE(readmedium(root.string()).manifestread);
    std::ofstream(root / kmanifestpath) << "file bin/zelmarinth\r\n# a comment\n\nfolder share/zelmarinth/help\n"
                                           "wrappers share/zelmarinth/Wrappers\nfile /etc/passwd\nfile ../x\n"
                                           "folder a/../../b\nthing bin/x\nfile\n";
    const setupmedium m = readmedium(root.string() + "/");
    EXPECT_TRUE(m.manifestread);
    EXPECT_EQ(m.root, root.string());
    EXPECT_EQ(m.files, std::vector<std::string>{"bin/zelmarinth"});
    EXPECT_EQ(m.folders, std::vector<std::string>{"share/zelmarinth/help"});
    EXPECT_EQ(m.wrappers, "share/zelmarinth/Wrappers");
    EXPECT_EQ(m.refused.size(), 5u);
    fs::remove_all(root);
}
