/*
 * Turns the text of the settings file into an `inisettings` and back, does the same for the
 * three-line proxy file, and supplies the folder lookup and file access both need. Parsing splits
 * the content into lines once, then gives each section its own `sectionreader`, so sections may
 * stand in any order while the values inside one are positional. `formatinifile` therefore has to
 * write each section's values in the order `parseinifile` reads them. Damaged or absent values
 * fall back to defaults instead of failing the parse. The parse and format functions work on
 * strings alone; `settingsfolder`, `savefilewhole` and `readwholefile` touch the disk.
 */
#include "frontend/preferences_file.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>

#include "frontend/save_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zm {
namespace {

// A size beyond this is no window a screen can show: the file is damaged.
constexpr int32_t kLargestSize = 16384;

// Accepts CR LF, a lone CR or a lone LF as a line end. Empty lines inside the text are kept,
// because some readers count lines by position: "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> splitlines(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line after
            // each real one.
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line end; content that ends with one gets no extra empty line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// True for an empty string as well as for one of spaces and tabs.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Reads the values of one section, in order, from the line after its header.
class sectionreader {
public:
    // The header must match the whole line exactly, case included, and the first match wins. When
    // there is none, the position is set to the end, so later reads find nothing and leave their
    // targets alone.
    sectionreader(const std::vector<std::string>& lines, const char* name) : lines_(lines) {
        const std::string header = std::string("[") + name + "]";
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == header) {
                at_ = i + 1;
                found_ = true;
                return;
            }
        }
        at_ = lines.size();
    }
    bool found() const { return found_; }
    bool atend() const { return at_ >= lines_.size(); }

    // The next number, blank lines skipped; the rest of its line is skipped.
    // A line that does not begin with a number, or a number outside
    // lowest..highest, keeps `value` as it was (its default).
    void number(int32_t& value, int32_t lowest = INT32_MIN, int32_t highest = INT32_MAX) {
        while (at_ < lines_.size() && blank(lines_[at_])) ++at_;
        if (at_ >= lines_.size()) return;
        // The line is consumed even if its number is then rejected, so the values after it still
        // come from their own lines.
        const std::string& l = lines_[at_++];
        // The blank check above guarantees a character other than space or tab here, so the search
        // cannot give npos.
        const char* p = l.data() + l.find_first_not_of(" \t");
        const char* end = l.data() + l.size();
        // `from_chars` accepts a minus but no leading plus, so a plus is stepped over first.
        if (p < end && *p == '+') ++p;
        int32_t v = 0;
        const auto r = std::from_chars(p, end, v);
        // A number too large for 32 bits sets an error code and keeps the default. Trailing text
        // is no error: "12 abc" reads as 12.
        if (r.ec == std::errc() && v >= lowest && v <= highest) value = v;
    }
    // A position off every screen reads as 0; a size out of range makes the
    // bounds "not saved" (keepsaved).
    void bounds(inibounds& b) {
        number(b.height);
        number(b.width);
        number(b.left, -kLargestSize, kLargestSize);
        number(b.top, -kLargestSize, kLargestSize);
    }
    // The next line as it is.
    std::optional<std::string> line() {
        if (at_ >= lines_.size()) return std::nullopt;
        return lines_[at_++];
    }
    // Every line up to the next section header, empty ones left out.
    std::vector<std::string> linesuntilsection() {
        std::vector<std::string> out;
        for (; at_ < lines_.size() && (lines_[at_].empty() || lines_[at_][0] != '['); ++at_)
            if (!lines_[at_].empty()) out.push_back(lines_[at_]);
        return out;
    }

private:
    // A reference, not a copy: the vector of lines must outlive the reader.
    const std::vector<std::string>& lines_;
    size_t at_ = 0;
    bool found_ = false;
};

// Bounds whose size is not saved become "no saved geometry" (size 0).
void keepsaved(inibounds& b) {
    if (b.saved()) return;
    // Both sizes are cleared even if only one was bad: 600 by 0 becomes 0 by 0. Left and top stay
    // as read.
    b.height = 0;
    b.width = 0;
}

void put(std::string& out, const std::string& line) {
    out += line;
    out += "\r\n";
}

void put(std::string& out, int32_t n) { put(out, std::to_string(n)); }

// Same order as `sectionreader::bounds` reads; change the two together.
void putbounds(std::string& out, const inibounds& b) {
    put(out, b.height);
    put(out, b.width);
    put(out, b.left);
    put(out, b.top);
}

// Only an absolute path counts. An unset, empty or relative HOME falls through to the user's
// passwd entry, and an empty result means no home is known.
std::string homefolder() {
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

// Works like `mkdir -p`: it recurses up to the nearest existing parent, then creates each level on
// the way back. An existing path succeeds only if it is a folder.
bool makefolders(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makefolders(path.substr(0, slash))) return false;
    if (mkdir(path.c_str(), 0700) == 0) return true;
    // Another process may have created the folder between the check and `mkdir`; that counts as
    // success if it is a folder.
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool inibounds::saved() const { return height >= 1 && height <= kLargestSize && width >= 1 && width <= kLargestSize; }

inisettings parseinifile(const std::string& content) {
    const std::vector<std::string> lines = splitlines(content);
    inisettings s;
    if (sectionreader r(lines, "MainWin"); r.found()) {
        r.bounds(s.mainwin);
        keepsaved(s.mainwin);
    }
    if (sectionreader r(lines, "WebBrowser"); r.found())
        if (auto l = r.line()) s.webbrowser = *l;
    if (sectionreader r(lines, "VerChk"); r.found()) s.verchk = r.line();
    if (sectionreader r(lines, "TxtLogWin"); r.found()) {
        // The shown flag comes before the bounds in this section, so it must be read first.
        int32_t shown = 0;
        r.number(shown);
        r.bounds(s.txtlog);
        keepsaved(s.txtlog);
        s.txtlogshown = shown > 0;
    }
    if (sectionreader r(lines, "GrDepth"); r.found()) {
        int32_t d = 32;
        r.number(d);
        // 24 bits is never offered: it reads as 32.
        s.grdepth = d == 15 || d == 16 ? d : 32;
    }
    // Index 0 is the main graphics window, 1 to 24 the secondary slots. `slotused` is not set
    // here, so a parsed slot is written back only once the caller marks it.
    for (int32_t i = 0; i <= kIniSlots; ++i) {
        const std::string name = i == 0 ? std::string("GrWin") : "MoreGrWin" + std::to_string(i);
        inigraphbounds& g = s.grwin[static_cast<size_t>(i)];
        sectionreader r(lines, name.c_str());
        if (!r.found()) continue;
        r.bounds(g.bounds);
        r.number(g.vscroll, 0, kLargestSize);
        r.number(g.hscroll, 0, kLargestSize);
        keepsaved(g.bounds);
    }
    if (sectionreader r(lines, "GrWinState"); r.found()) {
        // `line` does not skip blank lines, so an empty state string is possible and is replaced
        // below before its first character is set.
        if (auto l = r.line()) s.statestring = *l;
        // The main graphics window always starts shown.
        if (s.statestring.empty()) s.statestring = "2";
        s.statestring[0] = '2';
        r.number(s.restoresecondary);
    }
    if (sectionreader r(lines, "MonitorWin"); r.found()) {
        r.bounds(s.monitor);
        keepsaved(s.monitor);
    }
    if (sectionreader r(lines, "UsrMenu"); r.found()) {
        r.number(s.usermenutop, -kLargestSize, kLargestSize);
        r.number(s.usermenuleft, -kLargestSize, kLargestSize);
    }
    {
        // A missing section or value switches the welcome message off.
        int32_t on = 0;
        if (sectionreader r(lines, "Welcome"); r.found()) r.number(on);
        s.welcome = on != 0;
    }
    // A page that is none of the four analyses is the first page: a run
    // answered from it would otherwise ask again for ever.
    if (sectionreader r(lines, "MainChoice"); r.found()) r.number(s.mainchoice, 0, kAnalysisPages - 1);
    if (sectionreader r(lines, "MainWinWizard"); r.found()) {
        int32_t panel = 1, explanation = 1;
        r.number(panel);
        r.number(explanation);
        s.wizardshown = panel != 0;
        s.explanationshown = explanation != 0;
    }
    if (sectionreader r(lines, "LastFiles"); r.found() && !r.atend()) s.lastfiles = r.linesuntilsection();
    return s;
}

// Sections with nothing to say are left out: the browser when unset, unused secondary slots, and
// an empty file list. The monitor bounds are read but not written.
std::string formatinifile(const inisettings& s, const std::string& date) {
    std::string out;
    if (s.webbrowser) {
        put(out, "[WebBrowser]");
        put(out, *s.webbrowser);
    }
    put(out, "[MainWin]");
    putbounds(out, s.mainwin);
    put(out, "[TxtLogWin]");
    put(out, s.txtlogshown ? 1 : 0);
    putbounds(out, s.txtlog);
    put(out, "[UsrMenu]");
    put(out, s.usermenutop);
    put(out, s.usermenuleft);
    put(out, "[GrDepth]");
    put(out, s.grdepth);
    for (int32_t i = 0; i <= kIniSlots; ++i) {
        // Slot 0 is written whatever its flag says.
        if (i > 0 && !s.slotused[static_cast<size_t>(i)]) continue;
        const inigraphbounds& g = s.grwin[static_cast<size_t>(i)];
        put(out, i == 0 ? std::string("[GrWin]") : "[MoreGrWin" + std::to_string(i) + "]");
        putbounds(out, g.bounds);
        put(out, g.vscroll);
        put(out, g.hscroll);
    }
    put(out, "[GrWinState]");
    put(out, s.statestring);
    put(out, s.restoresecondary != 0 ? 1 : 0);
    put(out, "[Welcome]");
    put(out, s.welcome ? 1 : 0);
    put(out, "[MainChoice]");
    put(out, s.mainchoice);
    put(out, "[VerChk]");
    put(out, date);
    put(out, "[MainWinWizard]");
    put(out, s.wizardshown ? 1 : 0);
    put(out, s.explanationshown ? 1 : 0);
    if (!s.lastfiles.empty()) {
        put(out, "[LastFiles]");
        for (const std::string& f : s.lastfiles) put(out, f);
    }
    return out;
}

// Worked through for day 45500: the mantissa part is "4.55000000000000", the sign '+' and the
// exponent 4, giving " 4.55000000000000E+0004". A date before the base day is negative, and its
// minus takes the place of the blank, so the width stays 23.
std::string verchktext(int32_t year, int32_t month, int32_t day) {
    const qint64 days = QDate(year, month, day).toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    char mantissa[32];
    // "%.14E" gives "4.55000000000000E+04": the exponent is widened to four
    // digits and a blank stands where a minus would.
    std::snprintf(mantissa, sizeof mantissa, "%.14E", static_cast<double>(days));
    const std::string m(mantissa);
    const size_t e = m.find('E');
    const std::string digits = m.substr(0, e);
    const char sign = m[e + 1];
    // Skips the 'E' and the sign, which is put back separately as a character.
    const int exponent = std::atoi(m.c_str() + e + 2);
    char out[40];
    std::snprintf(out, sizeof out, "%s%sE%c%04d", digits[0] == '-' ? "" : " ", digits.c_str(), sign, exponent);
    return out;
}

// Lines count by position, so an empty first line gives an empty address, while a missing one
// keeps the default. For the flag only the first letter matters: "yes" turns the proxy on.
proxysettings parseproxyfile(const std::string& content) {
    const std::vector<std::string> lines = splitlines(content);
    proxysettings p;
    if (lines.size() > 0) p.address = lines[0];
    if (lines.size() > 1) p.port = lines[1];
    if (lines.size() > 2) p.useproxy = !lines[2].empty() && (lines[2][0] == 'Y' || lines[2][0] == 'y');
    return p;
}

std::string formatproxyfile(const proxysettings& p) {
    std::string out;
    put(out, p.address);
    put(out, p.port);
    put(out, p.useproxy ? "Y" : "N");
    return out;
}

// A relative XDG_CONFIG_HOME is ignored in favour of the home folder. Trailing slashes are
// dropped, so "/cfg//" gives "/cfg/zelmarinth".
std::string settingsfolder() {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else {
        const std::string home = homefolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string folder = base + "/zelmarinth";
    if (!makefolders(folder)) return {};
    return folder;
}

bool savefilewhole(const std::string& path, const std::string& content, std::string& error, bool privatefile) {
    QSaveFile f;
    QString why;
    if (!opensavefile(f, QString::fromLocal8Bit(path.c_str()), &why)) {
        error = why.toStdString();
        return false;
    }
    // The temporary file, before anything is written to it.
    if (privatefile && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = f.errorString().toStdString();
        f.cancelWriting();
        return false;
    }
    // A short write counts as a failure; cancelling keeps the incomplete file from replacing the
    // old one.
    if (f.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
        error = f.errorString().toStdString();
        f.cancelWriting();
        return false;
    }
    // The target is replaced only here, so any earlier return leaves it as it was.
    if (!f.commit()) {
        error = f.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<std::string> readwholefile(const std::string& path) {
    QFile f(QString::fromLocal8Bit(path.c_str()));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    // Built with an explicit length, so a NUL byte does not cut the content short. An empty file
    // gives an empty string, not nullopt.
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace zm
