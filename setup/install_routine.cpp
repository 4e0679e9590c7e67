/*
 * Runs the installation as one fixed sequence: check the medium and the folders, create the
 * subfolders, copy files and then whole folders, link with GeneSpring, make the shortcuts. The
 * checks come first, so a missing medium file or an unusable GeneSpring folder ends the run before
 * anything is written. Each step adds to the shared report, which is passed on whole at intervals.
 * A failed step returns at once and what was already copied stays in place.
 */
#include "setup/install_routine.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "setup/install_files.h"

namespace pellisto {
namespace fs = std::filesystem;
namespace {

// Search permission is required along with read and write, because files inside a folder can't be
// reached without it. An empty path gives false.
bool readwritablefolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec) && access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

// A lone "/" is kept and an empty string stays empty, which Install relies on to recognise a
// GeneSpring folder that was not given.
std::string withoutslash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// "a/b/c" gives "a/b"; a name without a slash, or one directly below the root, gives an empty
// string.
std::string parentfolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string osname() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.compare(0, 12, "PRETTY_NAME=") != 0) continue;
        std::string v = line.substr(12);
        // Quotes are removed only as a matching pair: PRETTY_NAME="Linux 1" yields Linux 1. An
        // empty value does not end the search, and if no line yields a name the kernel's is used.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        if (!v.empty()) return v;
    }
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return {};
}

// The callback gets the full text each time, so a receiver has to replace what it shows, not
// append to it.
void installer::show() {
    if (onreport) onreport(report_.text());
}

// The report is refreshed first, so the log already shows the failed step while the message is up.
void installer::box(const char* text) {
    show();
    if (onmessage) onmessage("Error", text);
}

// Returns true on success, the opposite of Install. A null `creationbox` means that a folder that
// can't be created is reported without a message; a failed copy shows one in either case.
bool installer::copyfolder(const std::string& source, const std::string& target, const char* creationbox) {
    report_.Printf("- Copying dir : %s\r\n", source.c_str());
    report_.Printf("- Target  dir : %s\r\n", target.c_str());
    if (makefolders(target) != 0) {
        report_.Append("- Folder Creation [Failed]. \r\n");
        report_.Printf("(*) Path : %s\r\n", target.c_str());
        if (creationbox) box(creationbox);
        show();
        return false;
    }
    report_.Append("- Folder Creation [Ok]. \r\n");
    const std::string why = copyfoldersafely(source, target);
    if (!why.empty()) {
        report_.Append(" [Failed]\r\n");
        report_.Printf("(*) Copy %s\r\n", why.c_str());
        box("Command failure");
        return false;
    }
    report_.Append(" -Command [Ok]\r\n");
    show();
    return true;
}

bool installer::Install(const paths& p) {
    report_.Clear();
    report_.Append("Zelmarinth Installation Report\r\n");
    report_.Append("------------------------------\r\n");
    report_.Append("\r\n");
    show();

    std::error_code ec;
    if (!fs::is_directory(p.medium, ec)) {
        report_.Append("(*) Internal Error (2).\r\n");
        show();
        return true;
    }
    if (const std::string os = osname(); !os.empty()) report_.Printf("- OS : %s\r\n\r\n", os.c_str());
    show();

    // The medium's files, and the manifest itself when it is missing.
    const setupmedium m = readmedium(p.medium);
    std::vector<std::string> checks;
    // With an unreadable manifest its own path becomes the first entry, and the loop below fails
    // on it at once, so the report names the manifest as the missing file.
    if (!m.manifestread) checks.push_back(kmanifestpath);
    checks.insert(checks.end(), m.files.begin(), m.files.end());
    for (const std::string& f : checks) {
        const std::string path = m.root + "/" + f;
        report_.Printf("- Check installer file : %s", path.c_str());
        if (!m.manifestread || !fs::is_regular_file(path, ec)) {
            report_.Append(" [Failed]\r\n");
            box("Zelmarinth files missing in the current folder.\r\nInstallation failed.");
            return true;
        }
        report_.Append(" [OK]\r\n");
    }
    report_.Append("\r\n");
    show();

    const std::string gs = withoutslash(p.genespring);
    if (gs.empty()) {
        report_.Append("- Check GeneSpring Folder [Skipped]\r\n");
    } else if (!readwritablefolder(gs)) {
        report_.Append("- Check GeneSpring Folder [Failed]\r\n");
        box("The mandatory folder does not exist. GeneSpring's Programs Folder Error");
        return true;
    } else {
        report_.Append("- Check GeneSpring Folder [Ok]\r\n");
    }
    show();

    const std::string folder = withoutslash(p.installfolder);
    if (!readwritablefolder(folder)) {
        if (makefolders(folder) != 0) {
            report_.Append("- Zelmarinth Folder Creation [Failed]. \r\n");
            report_.Printf("(*) Path : %s\r\n", folder.c_str());
            show();
            return true;
        }
        report_.Append("- Zelmarinth Folder Creation [Ok]. \r\n");
    }
    show();

    report_.Append("- Creating ZM subfolders : ");
    // Holds one entry per file, so folders may repeat; a repeated one is found usable and skipped.
    // "share/zelmarinth/Doc/CMTutorial.pdf" contributes "share/zelmarinth/Doc", and files at the
    // top level contribute nothing.
    std::vector<std::string> subfolders;
    for (const std::string& f : m.files)
        if (const std::string sub = parentfolder(f); !sub.empty()) subfolders.push_back(sub);
    for (const std::string& sub : subfolders) {
        const std::string path = folder + "/" + sub;
        if (!readwritablefolder(path) && makefolders(path) != 0) {
            report_.Append(" [Failed]\r\n");
            box("Can't create subfolder(s).");
            return true;
        }
    }
    report_.Printf(" [Ok]->%s\r\n\r\n", folder.c_str());
    show();

    // The target folders have to exist by now, since copyfilesafely creates its temporary file in
    // them and makes no folders itself.
    for (const std::string& f : m.files) {
        const std::string source = m.root + "/" + f;
        const std::string target = folder + "/" + f;
        report_.Printf("- Copy ZM File : %s->%s", source.c_str(), parentfolder(target).c_str());
        const std::string why = copyfilesafely(source, target);
        if (!why.empty()) {
            report_.Append(" [Failed]\r\n");
            report_.Printf("(*) Copy %s\r\n", why.c_str());
            box("Command failure");
            return true;
        }
        report_.Append(" [Ok]\r\n");
    }
    report_.Append("\r\n");
    show();

    for (const std::string& d : m.folders)
        if (!copyfolder(m.root + "/" + d, folder + "/" + d, nullptr)) return true;
    report_.Append("\r\n");
    show();

    if (gs.empty()) {
        report_.Append("- Generating File : [Skipped]\r\n");
        report_.Append("\r\n");
    } else {
        // Has to precede the wrapper copy, which reads the `wrappertarget_` set in this call.
        linkgenespring(p, folder);
        if (!m.wrappers.empty()) {
            // Where GeneSpring looks for the wrappers: its program folder
            // (the data directory's Programs folder when the preferences
            // name one).
            if (!copyfolder(m.root + "/" + m.wrappers, wrappertarget_, "Can create Folder")) return true;
        }
        report_.Append("\r\n");
    }
    show();

    shortcuts(m, folder);
    report_.Append("\r\n");
    show();
    return false;
}

}  // namespace pellisto
