// GeneSpring's preferences as the setup program reads them, the program
// folder check, the proxy address and the two link files' bytes.
#include "setup/genespring_link.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pellisto;

TEST(GeneSpringPrefs, KeysAndLineEnds) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        const std::string e = eol;
        const std::string text = "Version = 4.2" + e + "DataDirectory = ../GS data" + e +
                                 "ProxyAddress: proxy.example.org:3128" + e + "UseProxyFireWall: True" + e;
        const genespringprefs p = readgenespringprefs(text);
        SCOPED_TRACE(testing::PrintToString(e));
        ASSERT_TRUE(p.datadirectory);
        EXPECT_EQ(*p.datadirectory, "../GS data");
        ASSERT_TRUE(p.proxyaddress);
        EXPECT_EQ(*p.proxyaddress, "proxy.example.org:3128");
        EXPECT_TRUE(p.useproxy);
    }
    struct row {
        const char* value;
        bool used;
    };
    for (const row& r : {row{"T", true}, row{"t", true}, row{"F", false}, row{"f", false}, row{"Y", false},
                         row{"", false}}) {
        EXPECT_EQ(readgenespringprefs(std::string("UseProxyFireWall: ") + r.value + "\n").useproxy, r.used) << r.value;
    }
    const genespringprefs none = readgenespringprefs("Nothing here\n");
    EXPECT_FALSE(none.datadirectory);
    EXPECT_FALSE(none.proxyaddress);
    EXPECT_FALSE(none.useproxy);
    // The first occurrence of a key's name counts, wherever it stands.
    EXPECT_EQ(*readgenespringprefs("OldProxyAddress: a.b.c.d\nProxyAddress: e.f\n").proxyaddress, "a.b.c.d");
}

TEST(GeneSpringPrefs, ProgramFolderCheck) {
    struct row {
        const char* path;
        bool ok;
    };
    const row rows[] = {
        {"/opt/GeneSpring/data/Programs", true},
        {"/home/u/Silicon Genetics/GeneSpring/data/Programs", true},
        {"GeneSpring/data/Programs", true},
        {"/opt/GeneSpring/data/Programs/", false},  // a trailing separator
        {"/opt/genespring/data/Programs", false},
        {"/opt/GeneSpring/Data/Programs", false},
        {"/opt/MyGeneSpring/data/Programs", false},
        {"/opt/GeneSpring/data", false},
        {"", false},
    };
    for (const row& r : rows) EXPECT_EQ(isgenespringprograms(r.path), r.ok) << r.path;
}

TEST(GeneSpringPrefs, ProxyAddresses) {
    struct row {
        const char* value;
        const char* host;
        int32_t port;
    };
    const row rows[] = {
        {"proxy.example.org:3128", "proxy.example.org", 3128},
        {"proxy.example.org", "proxy.example.org", 8080},
        {"http://proxy.example.org:80/", "proxy.example.org", 80},
        {"http://user:secret@proxy.example.org:3128", "proxy.example.org", 3128},
        {"user@10.0.0.1", "10.0.0.1", 8080},
        {"[2001:db8::1]:8000", "[2001:db8::1]", 8000},
        {"proxy:99999", "proxy", 8080},
    };
    for (const row& r : rows) {
        const proxyhost p = splitproxyaddress(r.value);
        EXPECT_EQ(p.host, r.host) << r.value;
        EXPECT_EQ(p.port, r.port) << r.value;
    }
    EXPECT_EQ(intrtext({"proxy.example.org", 3128}, true), "proxy.example.org\r3128\rY\r");
    EXPECT_EQ(intrtext({"p", 8080}, false), "p\r8080\rN\r");
    EXPECT_EQ(zmpathtext("/opt/zm/bin/zelmarinth"), "/opt/zm/bin/zelmarinth\r\n");
}

TEST(GeneSpringPrefs, DataDirectory) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zm_gsdata_" + std::to_string(::getpid()));
    fs::create_directories(root / "GeneSpring" / "data");
    fs::create_directories(root / "shared");
    const std::string data = (root / "GeneSpring" / "data").string();
    const std::string canon = fs::canonical(root).string();
    EXPECT_EQ(resolvedatadirectory(data, "../../shared"), canon + "/shared");
    EXPECT_EQ(resolvedatadirectory(data, "."), fs::canonical(data).string());
    EXPECT_EQ(resolvedatadirectory(data, canon + "/shared/"), canon + "/shared");
    // A Windows path as GeneSpring wrote it.
    EXPECT_EQ(resolvedatadirectory(data, "C:\\GS\\Data"), "/GS/Data");
    EXPECT_EQ(resolvedatadirectory(data, "sub\\dir"), fs::canonical(data).string() + "/sub/dir");
    fs::remove_all(root);
}
