/*
 * Turns a shortcut's fields into desktop entry text, writes it, and works out which folders such
 * files belong in. Exec passes through two layers: each argument is quoted, then the joined line
 * is escaped like the other values, so a reader undoes them in reverse. The folder functions
 * return an empty string when no base folder is known, which callers must test for.
 */
#include "setup/desktop_entry.h"

#include <cstdlib>
#include <fstream>

#include "setup/install_files.h"

namespace pellisto {
namespace {

// A relative value counts as unset, so the result does not depend on the current directory.
std::string absoluteenv(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string home() { return absoluteenv("HOME"); }

}  // namespace

std::string quoteexecargument(const std::string& arg) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted too, since otherwise it would vanish from the command line. The
    // result is therefore never empty, which the separator test in formatdesktopentry() relies on.
    if (!arg.empty() && arg.find_first_of(reserved) == std::string::npos) {
        out = arg;
    } else {
        out = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    std::string percent;
    for (char c : out) percent += c == '%' ? std::string("%%") : std::string(1, c);
    return percent;
}

std::string escapevalue(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

std::string formatdesktopentry(const desktopentry& e) {
    std::string exec;
    for (const std::string& a : e.exec) exec += (exec.empty() ? "" : " ") + quoteexecargument(a);
    std::string out = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    out += "Name=" + escapevalue(e.name) + "\n";
    if (!e.comment.empty()) out += "Comment=" + escapevalue(e.comment) + "\n";
    // A backslash grows twice: the argument a\b becomes "a\\b" when quoted, then "a\\\\b" here.
    out += "Exec=" + escapevalue(exec) + "\n";
    if (!e.workingfolder.empty()) out += "Path=" + escapevalue(e.workingfolder) + "\n";
    if (!e.icon.empty()) out += "Icon=" + escapevalue(e.icon) + "\n";
    out += "Terminal=false\n";
    return out;
}

int writedesktopentry(const std::string& path, const desktopentry& e, bool executable) {
    return writefilesafely(path, formatdesktopentry(e), executable ? 0755 : 0644) ? 0 : -1;
}

std::string userdatahome() {
    const std::string d = absoluteenv("XDG_DATA_HOME");
    if (!d.empty()) return d;
    const std::string h = home();
    // An empty home stays empty instead of turning into the rooted path /.local/share.
    return h.empty() ? h : h + "/.local/share";
}

std::string applicationsfolder() {
    const std::string d = userdatahome();
    return d.empty() ? d : d + "/applications";
}

std::string desktopfolder() {
    const std::string h = home();
    std::string config = absoluteenv("XDG_CONFIG_HOME");
    if (config.empty() && !h.empty()) config = h + "/.config";
    // user-dirs.dirs holds shell-style lines: XDG_DESKTOP_DIR="$HOME/Desktop".
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (in && std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        if (line.compare(0, key.size(), key) != 0) continue;
        const size_t end = line.rfind('"');
        // A line with just the opening quote has its last quote at index 16, below the key length
        // of 17, and falls back to the default.
        if (end == std::string::npos || end < key.size()) break;
        std::string v = line.substr(key.size(), end - key.size());
        if (v.compare(0, 5, "$HOME") == 0) {
            if (h.empty()) break;
            // $HOME is five characters: with a home of /home/u, $HOME/Desk gives /home/u/Desk.
            v = h + v.substr(5);
        }
        if (!v.empty() && v[0] == '/') return v;
        break;
    }
    return h.empty() ? h : h + "/Desktop";
}

}  // namespace pellisto
