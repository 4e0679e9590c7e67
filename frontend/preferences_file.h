// The front end's preferences file "zm3.ini" and its companion "intr.txt":
// what they hold, how they are parsed and written.  The windows are not
// touched here (the main window maps them, main_window_prefs.cpp), so the
// format is tested on its own.
//
// "zm3.ini" is a list of sections, each a line "[Name]" followed by one
// value a line in a fixed order, lines ended by CR LF.  A section is looked
// for from the start of the file; an integer value is the next non-blank
// line's leading number.  Numbers are read and written in the C locale.
//
// Both files live in the settings folder ($XDG_CONFIG_HOME/zelmarinth,
// default ~/.config/zelmarinth), never beside the program.
//
// Pure functions (the folder and the saves touch the file system): any
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zm {

// A window's saved bounds: height, width, left, top, in the file's order.
// Sizes outside 1..16384 count as not saved.
struct inibounds {
    int32_t height = 0, width = 0, left = 0, top = 0;
    bool saved() const;
};

// A graphics window's bounds and its two scroll positions.
struct inigraphbounds {
    inibounds bounds;
    int32_t vscroll = 0, hscroll = 0;
};

constexpr int32_t kIniSlots = 24;  // secondary graphics-window slots
constexpr int32_t kAnalysisPages = 4;  // pages of "Analysis Selection"

struct inisettings {
    std::optional<std::string> webbrowser;        // [WebBrowser]
    std::optional<std::string> verchk;            // [VerChk], read and not used
    inibounds mainwin;                            // [MainWin]
    bool txtlogshown = false;                     // [TxtLogWin]
    inibounds txtlog;
    int32_t usermenutop = 0, usermenuleft = 0;    // [UsrMenu]
    int32_t grdepth = 32;                         // [GrDepth]: 15, 16 or 32
    // [GrWin] (index 0) and [MoreGrWin1]..[MoreGrWin24]; a slot is written
    // only when `slotused` says it holds a window.
    std::array<inigraphbounds, kIniSlots + 1> grwin{};
    std::array<bool, kIniSlots + 1> slotused{};
    // [GrWinState]: the window-state string and the secondary-window flag.
    std::string statestring = std::string(17, '2');
    int32_t restoresecondary = 0;
    inibounds monitor;                            // [MonitorWin], never written
    bool welcome = true;                          // [Welcome]
    int32_t mainchoice = 0;                       // [MainChoice]: 0..3
    bool wizardshown = true, explanationshown = true;  // [MainWinWizard]
    // [LastFiles], oldest first.
    std::vector<std::string> lastfiles;
};

// Parses the content of "zm3.ini" (any line ends).
inisettings parseinifile(const std::string& content);

// The content of "zm3.ini" for `s`, sections in the written order, CR LF
// line ends.  `date` is the [VerChk] text (`verchktext`).
std::string formatinifile(const inisettings& s, const std::string& date);

// [VerChk]: a date as its day number counted from 30 December 1899, as a
// real in a 23-character scientific field: blank or minus, one digit, a
// point, fourteen digits, "E", the exponent's sign and four digits
// (27 July 2024 gives " 4.55000000000000E+0004").
std::string verchktext(int32_t year, int32_t month, int32_t day);

// "intr.txt": the proxy of the update check.
struct proxysettings {
    std::string address = "192.168.0.1";  // a private-network default
    std::string port = "8080";
    bool useproxy = false;
};
// Reads the three lines of "intr.txt" (missing lines keep their defaults).
proxysettings parseproxyfile(const std::string& content);
std::string formatproxyfile(const proxysettings& p);

// The settings folder, made when missing; empty when no home folder is
// known or the folder cannot be made.
std::string settingsfolder();

// Replaces the file `path` with `content` through a temporary file in the
// same folder; a failure leaves the old file and gives the reason.  A new
// file gets 0666 less the umask and a replaced one keeps its mode, unless
// `privatefile` (settings with a proxy): then it is 0600 whatever it was.
bool savefilewhole(const std::string& path, const std::string& content, std::string& error,
                   bool privatefile = false);

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> readwholefile(const std::string& path);

}  // namespace zm
