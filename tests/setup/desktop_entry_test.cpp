// Desktop entries: the Exec quoting rules as a table, and written entries
// for awkward install paths checked by desktop-file-validate.
#include "setup/desktop_entry.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern char** environ;

using namespace pellisto;

namespace {

// Runs a program with its arguments (no shell) and returns its exit status.
int run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Undoes the value's escapes and the Exec quoting, as a desktop reads them.
std::vector<std::string> readexec(const std::string& value) {
    std::string v;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            v += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            v += value[i];
        }
    }
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '%' && i + 1 < v.size() && v[i + 1] == '%') {
            cur += '%';
            ++i;
            any = true;
        } else if (quoted && c == '\\' && i + 1 < v.size()) {
            cur += v[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

}  // namespace

TEST(DesktopEntry, ExecQuoting) {
    struct row {
        const char* arg;
        const char* quoted;
    };
    const row rows[] = {
        {"/opt/zm/bin/zelmarinth", "/opt/zm/bin/zelmarinth"},
        {"-p16", "-p16"},
        {"/opt/my zm/bin/zelmarinth", "\"/opt/my zm/bin/zelmarinth\""},
        {"/a\"b", "\"/a\\\"b\""},
        {"/a$HOME", "\"/a\\$HOME\""},
        {"/a`x`", "\"/a\\`x\\`\""},
        {"/a\\b", "\"/a\\\\b\""},
        {"/100%", "/100%%"},
        {"/100% sure", "\"/100%% sure\""},
        {"", "\"\""},
    };
    for (const row& r : rows) EXPECT_EQ(quoteexecargument(r.arg), r.quoted) << r.arg;
}

TEST(DesktopEntry, AwkwardInstallPathsValidateAndReadBack) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zm_desktop_" + std::to_string(::getpid()));
    fs::create_directories(root);
    const std::string folder = root.string() + "/My \"Zel\" $HOME 100% back\\slash 'q'";
    const desktopentry e{"Zelmarinth", "Gene-expression analysis", {folder + "/bin/zelmarinth", "-p16", "-t01"}, folder,
                         folder + "/share/zelmarinth/zelmarinth.svg"};
    const std::string path = (root / "Zelmarinth.desktop").string();
    ASSERT_EQ(writedesktopentry(path, e, true), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(run({"desktop-file-validate", path}), 0);

    // What a desktop starts is the program and its arguments, unchanged.
    std::ifstream in(path);
    std::string line, exec, work;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        if (line.rfind("Path=", 0) == 0) work = line.substr(5);
    }
    EXPECT_EQ(readexec(exec), e.exec);
    EXPECT_EQ(escapevalue(folder), work);

    const desktopentry data{"Zelmarinth Data", "x", {"xdg-open", folder + "/share/zelmarinth/Data"}, {}, {}};
    const std::string datapath = (root / "Data.desktop").string();
    ASSERT_EQ(writedesktopentry(datapath, data, false), 0);
    EXPECT_EQ(run({"desktop-file-validate", datapath}), 0);
    EXPECT_EQ(writedesktopentry((root / "missing" / "x.desktop").string(), data, false), -1);
    fs::remove_all(root);
}

TEST(DesktopEntry, UserFolders) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("zm_userdirs_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(desktopfolder(), root.string() + "/Desktop");
    EXPECT_EQ(applicationsfolder(), root.string() + "/.local/share/applications");
    std::ofstream(root / "config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    EXPECT_EQ(desktopfolder(), root.string() + "/Bureau");
    std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"/srv/desk\"\n";
    EXPECT_EQ(desktopfolder(), "/srv/desk");
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(applicationsfolder(), "/srv/data/applications");
    fs::remove_all(root);
}
