// The preferences file "zm3.ini" as text: the written layout, the reader's
// rules for each section, and the round trip between the two.
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <fstream>

#include "frontend/preferences_file.h"
#include "frontend/recent_files.h"

using namespace zm;

// Checks the conversion between inisettings and file text by calling formatinifile and
// parseinifile on small literals, then feeds the output of one into the other. Further slots cover
// the proxy text, the recent-files list with its entry prefixes, and the permissions that
// savefilewhole leaves on disk. Qt Test calls each private slot on its own and the class has no
// fields, so no slot depends on what another did. A failing QCOMPARE or QVERIFY returns from its
// slot at once, which means the remaining rows of a table loop are not tried after the first
// mismatch.
class preferences_file_test : public QObject {
    Q_OBJECT
private slots:
    void WrittenLayout();
    void VersionDate();
    void WindowStateRules();
    void LastFilesSection();
    void WelcomeAndWizard();
    void NumbersAndSizes();
    void ValuesOutOfRangeTakeTheirDefaults();
    void RoundTrip();
    void ProxyFile();
    void SavedFileModes();
    void RecentFilesTable();
    void RecentEntryPrefixes();
};

void preferences_file_test::WrittenLayout() {
    inisettings s;
    // Bounds are given in file order: height, width, left, top. The window entries below add the
    // vertical and then the horizontal scroll position after the four bounds.
    s.mainwin = {216, 487, 40, 50};
    s.txtlogshown = true;
    s.txtlog = {199, 689, 10, 539};
    s.grwin[0] = {{730, 600, 100, 120}, 5, 7};
    // Slot 2 is marked used and appears as [MoreGrWin2]. Slot 0 goes to [GrWin] without the test
    // setting its flag, and the slots left alone produce no section.
    s.slotused[2] = true;
    s.grwin[2] = {{300, 400, 20, 30}, 0, 0};
    s.statestring = "2020";
    s.restoresecondary = 1;
    s.lastfiles = {"/d/old.csv", ".POP /d/p.pop"};
    s.wizardshown = false;
    // The date text is passed in ready made, so the expected file does not depend on the day the
    // test runs.
    const std::string got = formatinifile(s, " 4.55000000000000E+0004");
    // Fields not set above show their defaults here: depth 32, welcome 1, main choice 0 and
    // explanation 1. The monitor window has no bounds, and no [MonitorWin] section is expected for
    // it.
    const std::string want =
        "[MainWin]\r\n216\r\n487\r\n40\r\n50\r\n"
        "[TxtLogWin]\r\n1\r\n199\r\n689\r\n10\r\n539\r\n"
        "[UsrMenu]\r\n0\r\n0\r\n"
        "[GrDepth]\r\n32\r\n"
        "[GrWin]\r\n730\r\n600\r\n100\r\n120\r\n5\r\n7\r\n"
        "[MoreGrWin2]\r\n300\r\n400\r\n20\r\n30\r\n0\r\n0\r\n"
        "[GrWinState]\r\n2020\r\n1\r\n"
        "[Welcome]\r\n1\r\n"
        "[MainChoice]\r\n0\r\n"
        "[VerChk]\r\n 4.55000000000000E+0004\r\n"
        "[MainWinWizard]\r\n0\r\n1\r\n"
        "[LastFiles]\r\n/d/old.csv\r\n.POP /d/p.pop\r\n";
    QCOMPARE(QString::fromStdString(got), QString::fromStdString(want));
    // A chosen browser comes first; no recent file, no [LastFiles].
    s.webbrowser = "/usr/bin/firefox";
    s.lastfiles.clear();
    const std::string withbrowser = formatinifile(s, "x");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    QVERIFY(withbrowser.rfind("[WebBrowser]\r\n/usr/bin/firefox\r\n[MainWin]\r\n", 0) == 0);
    QVERIFY(withbrowser.find("[LastFiles]") == std::string::npos);
}

void preferences_file_test::VersionDate() {
    // The value is a count of days from 1899-12-30, in exponent form: 2024-07-27 is day 45500,
    // written 4.55 times ten to the fourth. Day 0 and the negative day before it are pinned below.
    QCOMPARE(QString::fromStdString(verchktext(2024, 7, 27)), QString(" 4.55000000000000E+0004"));
    QCOMPARE(QString::fromStdString(verchktext(1899, 12, 30)), QString(" 0.00000000000000E+0000"));
    QCOMPARE(QString::fromStdString(verchktext(1899, 12, 29)), QString("-1.00000000000000E+0000"));
    QCOMPARE(QString::fromStdString(verchktext(1900, 1, 1)), QString(" 2.00000000000000E+0000"));
    // The first column holds a minus sign or a space, which keeps the width fixed: sign, digit,
    // point, 14 decimals and the six characters of the exponent make 23.
    QCOMPARE(verchktext(2024, 7, 27).size(), size_t(23));
}

void preferences_file_test::WindowStateRules() {
    struct row {
        const char* file;
        const char* state;
        int32_t restore;
    };
    const row rows[] = {
        {"", "22222222222222222", 0},                          // no section: seventeen shown
        {"[GrWinState]\r\n0000\r\n1\r\n", "2000", 1},          // the main window always starts shown
        {"[GrWinState]\r\n1\r\n0\r\n", "2", 0},
        {"[GrWinState]\r\n\r\n3\r\n", "2", 3},                 // an empty line 1 is the empty string
        {"[GrWinState]\r\n0120000000000000000000000000\r\n", "2120000000000000000000000000", 0},
        {"[GrWinState]\r\n01\r\nx\r\n", "21", 0},              // line 2 not a number: 0
    };
    // The first character comes back as 2 whatever the file holds, while the others and the length
    // of the string are kept, even beyond seventeen. The second number is passed through as read,
    // so 3 stays 3.
    for (const row& r : rows) {
        const inisettings s = parseinifile(r.file);
        QCOMPARE(QString::fromStdString(s.statestring), QString(r.state));
        QCOMPARE(s.restoresecondary, r.restore);
    }
}

void preferences_file_test::LastFilesSection() {
    // Stops at the next section's header; empty lines are skipped; LF and
    // CR line ends are read as well.
    inisettings s = parseinifile("[Welcome]\r\n1\r\n[LastFiles]\r\n/a b.csv\r\n\r\n.POP /p.pop\n\r[MainChoice]\r\n2\r\n/c\r\n");
    QCOMPARE(s.lastfiles, (std::vector<std::string>{"/a b.csv", ".POP /p.pop"}));
    // The header that ends the list must still open its own section. The "/c" after its number
    // belongs to [MainChoice] and is not taken for a recent file.
    QCOMPARE(s.mainchoice, 2);
    // The last line has no line end and still counts as an entry.
    s = parseinifile("[LastFiles]\r\n/x\r\n\r\n/y");
    QCOMPARE(s.lastfiles, (std::vector<std::string>{"/x", "/y"}));
    QVERIFY(parseinifile("[LastFiles]\r\n").lastfiles.empty());
    // The header must be the whole line.
    QVERIFY(parseinifile("[LastFiles] \r\n/x\r\n").lastfiles.empty());
}

void preferences_file_test::WelcomeAndWizard() {
    // The reader turns the welcome message off when the section is absent, although a fresh
    // inisettings has it on, as WrittenLayout shows.
    QVERIFY(!parseinifile("[MainWin]\r\n1\r\n").welcome);  // missing section: off
    QVERIFY(!parseinifile("[Welcome]\r\n").welcome);       // missing value: off
    QVERIFY(!parseinifile("[Welcome]\r\n0\r\n").welcome);
    QVERIFY(parseinifile("[Welcome]\r\n1\r\n").welcome);
    QVERIFY(parseinifile("[Welcome]\r\n7\r\n").welcome);
    inisettings s = parseinifile("[MainWinWizard]\r\n0\r\n");
    QVERIFY(!s.wizardshown);
    // The second line is missing here, so the explanation keeps its default, which is on.
    QVERIFY(s.explanationshown);
    s = parseinifile("[MainWinWizard]\r\n1\r\n0\r\n");
    QVERIFY(s.wizardshown);
    QVERIFY(!s.explanationshown);
}

void preferences_file_test::NumbersAndSizes() {
    // A line that is not a number keeps that value's default; blank lines
    // before a number are skipped; the rest of a number's line is not read.
    inisettings s = parseinifile("[UsrMenu]\r\nabc\r\n\r\n  7 pixels\r\n");
    // The bad line "abc" is used up by the first value. Were it left in place, or were the 7 taken
    // for it, every later value of the section would shift by one.
    QCOMPARE(s.usermenutop, 0);
    QCOMPARE(s.usermenuleft, 7);
    s = parseinifile("[MainWin]\r\n300\r\n400\r\n-20\r\n+30\r\n");
    QCOMPARE(s.mainwin.height, 300);
    QCOMPARE(s.mainwin.left, -20);
    QCOMPARE(s.mainwin.top, 30);
    // Sizes outside 1..16384 are no saved size.
    for (const char* size : {"0", "-5", "16385", "99999999999"}) {
        // The bad size stands as the height in [GrWin] and as the width in [MoreGrWin3], each
        // beside a valid 400, so one bad side must be enough. The last value does not fit in 32
        // bits and must be rejected as well, not wrapped into range.
        s = parseinifile(std::string("[GrWin]\r\n") + size + "\r\n400\r\n1\r\n2\r\n3\r\n4\r\n[MoreGrWin3]\r\n400\r\n" + size +
                         "\r\n1\r\n2\r\n");
        QVERIFY(!s.grwin[0].bounds.saved());
        // The width in the file was a valid 400. It reads as 0 because the bounds are dropped as a
        // whole.
        QCOMPARE(s.grwin[0].bounds.width, 0);
        QVERIFY(!s.grwin[3].bounds.saved());
    }
    // Both limits are themselves allowed: 16384 as the height and 1 as the width.
    s = parseinifile("[GrWin]\r\n16384\r\n1\r\n1\r\n2\r\n3\r\n4\r\n");
    QVERIFY(s.grwin[0].bounds.saved());
    QCOMPARE(s.grwin[0].vscroll, 3);
    QCOMPARE(s.grwin[0].hscroll, 4);
    const std::pair<const char*, int32_t> depths[] = {{"15", 15}, {"16", 16}, {"24", 32}, {"32", 32}, {"8", 32}, {"x", 32}};
    // Only 15 and 16 are kept as they are; each of the other texts tried, including 24 and a
    // non-number, gives 32.
    for (auto [text, depth] : depths) QCOMPARE(parseinifile(std::string("[GrDepth]\r\n") + text + "\r\n").grdepth, depth);
    // Text log: shown by a first value above 0, bounds only with a size.
    s = parseinifile("[TxtLogWin]\r\n1\r\n0\r\n300\r\n5\r\n6\r\n");
    QVERIFY(s.txtlogshown);
    QVERIFY(!s.txtlog.saved());
    s = parseinifile("[MonitorWin]\r\n100\r\n200\r\n5\r\n6\r\n");
    QVERIFY(s.monitor.saved());
    QCOMPARE(s.monitor.top, 6);
}

void preferences_file_test::ValuesOutOfRangeTakeTheirDefaults() {
    struct row {
        const char* file;
        int32_t mainchoice, usermenutop, mainleft, vscroll;
    };
    const row rows[] = {
        {"[MainChoice]\r\n3\r\n", 3, 0, 0, 0},                     // the last page
        {"[MainChoice]\r\n4\r\n", 0, 0, 0, 0},                     // no fifth page
        {"[MainChoice]\r\n254\r\n", 0, 0, 0, 0},                   // not the Abort answer
        {"[MainChoice]\r\n-1\r\n", 0, 0, 0, 0},                    // not the Cancel answer
        {"[UsrMenu]\r\n-16384\r\n", 0, -16384, 0, 0},
        {"[UsrMenu]\r\n99999\r\n", 0, 0, 0, 0},                    // off every screen
        {"[MainWin]\r\n300\r\n400\r\n-70000\r\n1\r\n", 0, 0, 0, 0},
        {"[GrWin]\r\n300\r\n400\r\n1\r\n2\r\n-3\r\n4\r\n", 0, 0, 0, 0},  // no scroll below 0
        {"[GrWin]\r\n300\r\n400\r\n1\r\n2\r\n16384\r\n4\r\n", 0, 0, 0, 16384},
    };
    // A value out of range is replaced by its default, not moved to the nearest limit: 99999 gives
    // 0, not 16384. Each row checks all four fields, so a bad value must not disturb the others
    // either.
    for (const row& r : rows) {
        const inisettings s = parseinifile(r.file);
        QCOMPARE(s.mainchoice, r.mainchoice);
        QCOMPARE(s.usermenutop, r.usermenutop);
        QCOMPARE(s.mainwin.left, r.mainleft);
        QCOMPARE(s.grwin[0].vscroll, r.vscroll);
    }
}

void preferences_file_test::RoundTrip() {
    inisettings s;
    s.webbrowser = "/opt/Browser & Co/run";
    s.mainwin = {216, 487, 40, 50};
    // The log's bounds are set while the log stays hidden, to check that hiding it does not lose
    // them.
    s.txtlog = {199, 689, 10, 539};
    s.usermenutop = 11;
    s.usermenuleft = 12;
    s.grdepth = 15;
    s.grwin[0] = {{730, 600, 100, 120}, 5, 7};
    s.slotused[24] = true;
    s.grwin[24] = {{30, 40, -2, -3}, 1, 2};
    // Starts with 2 because the reader forces the first character to 2; another digit there would
    // not survive the trip.
    s.statestring = "2120";
    s.restoresecondary = 1;
    s.welcome = false;
    s.mainchoice = 3;
    s.explanationshown = false;
    s.lastfiles = {"/a", ".DTA /b", std::string(300, 'x')};
    const inisettings r = parseinifile(formatinifile(s, verchktext(2026, 1, 2)));
    QCOMPARE(*r.webbrowser, *s.webbrowser);
    QCOMPARE(QString::fromStdString(*r.verchk), QString::fromStdString(verchktext(2026, 1, 2)));
    QCOMPARE(r.mainwin.top, 50);
    QCOMPARE(r.txtlog.width, 689);
    QVERIFY(!r.txtlogshown);
    QCOMPARE(r.usermenuleft, 12);
    QCOMPARE(r.grdepth, 15);
    QCOMPARE(r.grwin[0].hscroll, 7);
    QCOMPARE(r.grwin[24].bounds.left, -2);
    QCOMPARE(r.grwin[24].hscroll, 2);
    // A slot never marked used must come back without bounds.
    QVERIFY(!r.grwin[5].bounds.saved());
    QCOMPARE(QString::fromStdString(r.statestring), QString("2120"));
    QCOMPARE(r.restoresecondary, 1);
    QVERIFY(!r.welcome);
    QCOMPARE(r.mainchoice, 3);
    QVERIFY(r.wizardshown);
    QVERIFY(!r.explanationshown);
    // Whole paths, however long.
    QCOMPARE(r.lastfiles, s.lastfiles);
}

void preferences_file_test::ProxyFile() {
    QCOMPARE(QString::fromStdString(formatproxyfile({})), QString("192.168.0.1\r\n8080\r\nN\r\n"));
    // Plain LF line ends are accepted on reading, while the writer puts out CR LF.
    const proxysettings p = parseproxyfile("proxy.example\n3128\nY\n");
    QCOMPARE(QString::fromStdString(formatproxyfile(p)), QString("proxy.example\r\n3128\r\nY\r\n"));
    QCOMPARE(QString::fromStdString(parseproxyfile("").port), QString("8080"));
}

void preferences_file_test::RecentFilesTable() {
    const auto list = [](const recentfiles& r) {
        QStringList out;
        // Entries are numbered from 1, with the newest first.
        for (int32_t i = 1; i <= r.inuse(); ++i) out << QString::fromStdString(r.entry(i));
        return out.join(' ');
    };
    recentfiles r;
    // Added in descending order, so that "1", the last one added, ends at the head and the list
    // reads 1 to 9.
    for (const char* f : {"9", "8", "7", "6", "5", "4", "3", "2", "1"}) r.add(f);
    QCOMPARE(list(r), QString("1 2 3 4 5 6 7 8 9"));
    r.add("5");  // entry 5 to the head, 1..4 down, 6..9 stay
    QCOMPARE(list(r), QString("5 1 2 3 4 6 7 8 9"));
    r.add("5");  // entry 1 again: nothing changes
    QCOMPARE(list(r), QString("5 1 2 3 4 6 7 8 9"));
    r.add("10");  // a tenth file drops the oldest
    QCOMPARE(list(r), QString("10 5 1 2 3 4 6 7 8"));
    QCOMPARE(r.inuse(), 9);
    recentfiles d;
    // The list goes /a, then /b /a, then /a /b; the repeated /a changes nothing, and the final /b
    // gives /b /a.
    for (const char* f : {"/a", "/b", "/a", "/a", "/b"}) d.add(f);  // duplicates collapse
    QCOMPARE(list(d), QString("/b /a"));
    d.add("/c");
    QCOMPARE(list(d), QString("/c /b /a"));
    d.add("/a");  // the last of three in use moves up; none is lost
    QCOMPARE(list(d), QString("/a /c /b"));
}

void preferences_file_test::RecentEntryPrefixes() {
    recentopen o = recentopenfor(".POP /d/run.pop");
    QCOMPARE(QString::fromStdString(o.file), QString("/d/run.pop"));
    QCOMPARE(int(o.task), 9);
    QCOMPARE(o.reason, 9);
    QVERIFY(!o.loadingstate);
    o = recentopenfor(".DTA /d/set.dta");
    QCOMPARE(QString::fromStdString(o.file), QString("/d/set.dta"));
    QCOMPARE(int(o.task), 1);
    QCOMPARE(o.reason, 1);
    QVERIFY(!o.loadingstate);
    // A prefix counts only at the start of the entry. Here ".POP " sits inside the path, so the
    // text is kept whole and opened as a plain file. Task 1 is shared with .DTA entries;
    // loadingstate tells the two apart.
    o = recentopenfor("/d/.POP x.csv");
    QCOMPARE(QString::fromStdString(o.file), QString("/d/.POP x.csv"));
    QCOMPARE(int(o.task), 1);
    QVERIFY(o.loadingstate);
}

// "zm3.ini" follows the umask like the user's other files; "intr.txt"
// (the proxy) is private whatever mode an older copy had.
void preferences_file_test::SavedFileModes() {
    // A new ordinary file gets 0666 less the umask, so 022 gives 0644 and 002 gives 0664. An
    // existing ordinary file keeps its mode, and a private one ends at 0600 in every row.
    const struct {
        mode_t umask;
        bool privatefile;
        int oldmode;  // -1: a new file
        mode_t expected;
    } cases[] = {
        {022, false, -1, 0644},  {002, false, -1, 0664},  {022, false, 0640, 0640}, {002, false, 0600, 0600},
        {022, true, -1, 0600},   {002, true, -1, 0600},   {022, true, 0644, 0600},  {002, true, 0664, 0600},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string path = dir.filePath("settings.txt").toStdString();
        if (c.oldmode >= 0) {
            std::ofstream(path) << "old";
            // The mode given to a file on creation depends on the umask of whoever runs the test;
            // chmod ignores it and sets the exact starting mode.
            QCOMPARE(::chmod(path.c_str(), mode_t(c.oldmode)), 0);
        }
        // The umask belongs to the whole process. It is put back right after the save and before
        // the result is checked, because a failing check returns from the slot and would leave it
        // changed.
        const mode_t old = ::umask(c.umask);
        std::string why;
        const bool saved = savefilewhole(path, "new\r\n", why, c.privatefile);
        ::umask(old);
        QVERIFY2(saved, why.c_str());
        struct stat st {};
        QCOMPARE(::stat(path.c_str(), &st), 0);
        // The mask 07777 removes the file type bits from st_mode and leaves the permissions with
        // the set-id and sticky bits.
        QVERIFY2((st.st_mode & 07777) == c.expected,
                 qPrintable(QString("umask %1 private %2 old %3: mode %4")
                                .arg(c.umask, 0, 8)
                                .arg(c.privatefile)
                                .arg(c.oldmode, 0, 8)
                                .arg(st.st_mode & 07777, 0, 8)));
        QCOMPARE(readwholefile(path).value_or(""), std::string("new\r\n"));
    }
}

// The class is declared in a .cpp file, so the moc output has to be included here for its Q_OBJECT
// code to be compiled.
QTEST_MAIN(preferences_file_test)
#include "preferences_file_test.moc"
