// Shortcuts as desktop entries (".desktop" files): the program in the
// applications menu and on the desktop, the Data folder through xdg-open.
//
// Exec arguments follow the Desktop Entry rules: an argument with a
// reserved character is put in double quotes with '"', '`', '$' and '\'
// escaped by a backslash; '%' is written "%%"; then the value's own string
// escapes apply (a backslash doubled), so a path of any characters but line
// breaks comes back as it was.
//
// Threads: plain functions.
#pragma once

#include <string>
#include <vector>

namespace pellisto {

struct desktopentry {
    std::string name;
    std::string comment;
    std::vector<std::string> exec;  // program and arguments
    std::string workingfolder;      // empty: none
    std::string icon;               // empty: none
};

std::string quoteexecargument(const std::string& arg);
// A string value: backslash, CR, LF and tab escaped.
std::string escapevalue(const std::string& value);
std::string formatdesktopentry(const desktopentry& e);

// Writes the entry to `path` (a temporary file renamed over it); the
// desktop's copy is made executable, as desktops want for a launcher there.
// 0 on success, -1 on failure.
int writedesktopentry(const std::string& path, const desktopentry& e, bool executable);

// The desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
// else ~/Desktop; empty when no home folder is known.
std::string desktopfolder();
// The applications menu folder: $XDG_DATA_HOME/applications, default
// ~/.local/share/applications.
std::string applicationsfolder();
// $XDG_DATA_HOME, default ~/.local/share; empty when unknown.
std::string userdatahome();

}  // namespace pellisto
