// Journey through every option of "Choose Save Option" after a clustering
// of the demo data: each prompt opens above, and modal to, the dialog that
// asked for it; the files written are read back by the program.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include <map>

#include "engine/korvexa.h"
#include "frontend/about_forms.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using journey::user;

namespace {

// The buttons of "Choose Save Option" (client coordinates, 360 x 485).
struct savebutton {
    const char* name;
    int x, y;
};
// The points are fixed, so they hold only while the dialog keeps the size and layout noted above;
// a button that moves has to be moved here too.
constexpr savebutton zmgbutton{"Save ZMG", 315, 46};
constexpr savebutton htmlbutton{"Save HTML", 315, 113};
constexpr savebutton gscbutton{"Save GSC", 315, 159};
constexpr savebutton zmcbutton{"Save ZMC", 315, 216};
constexpr savebutton csvbutton{"Save CSV", 315, 301};
constexpr savebutton clipboardbutton{"Clipboard", 315, 423};
constexpr savebutton filebutton{"File", 315, 443};

// A file that cannot be opened gives a null string. clusterofgene turns that into an empty map, so
// the caller's count of 600 fails instead of the read itself.
QString readtext(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Genes by cluster of a result table (its "Cluster" column, tab-separated).
std::map<QString, QString> clusterofgene(const QString& table) {
    // The header row fixes the column, then each later row is stored under its first cell. With
    // the header "ID, Name, Cluster" the column is 2, and a row "g1, abc, 3" gives out["g1"] =
    // "3". A gene listed twice keeps its last row.
    std::map<QString, QString> out;
    const QStringList lines = table.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return out;
    const QStringList head = lines[0].split('\t');
    const qsizetype column = head.indexOf("Cluster");
    // Without a cell that reads exactly "Cluster" the result is empty, just as for an empty table.
    if (column < 0) return out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split('\t');
        // A row too short to reach the column is skipped; reading its cell would run past the end
        // of the list.
        if (cells.size() > column) out[cells[0]] = cells[column];
    }
    return out;
}

}  // namespace

// The slots run in the order declared and build on each other: initTestCase leaves a finished
// clustering, the data rows save it in each format, and the reopening test reads back the project,
// the CSV file and the clipboard table those rows left. They share one program, one scripted user
// and one folder.
class journey_save_options_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void EveryPromptStandsAboveItsAsker_data();
    void EveryPromptStandsAboveItsAsker();
    void TheProjectReopensAsItWasSaved();
    void cleanupTestCase();

private:
    // Opens Save and clicks `b` in "Choose Save Option"; the windows that
    // follow are answered by `more`, added after.
    void opensave(const savebutton& b);
    TForm1* m = nullptr;
    user u;
    // A folder of this run alone: journeys of other runs on the machine
    // write files of the same names.
    QTemporaryDir scratch;
    QString folder;
    // Address of the "Choose Save Option" window last answered, kept only to be compared with a
    // prompt's parent and not to be dereferenced.
    const void* asker = nullptr;
    // The same window as a guarded pointer: it turns null when the dialog is destroyed, so a late
    // click can test it first.
    QPointer<QWidget> askerwindow_;
    std::map<QString, QString> saved;  // the result table when saved
};

void journey_save_options_test::initTestCase() {
    journey::firststart();
    inputstate::install();
    setheadlessanswers(false);
    QVERIFY(scratch.isValid());
    folder = scratch.path();
    m = new TForm1(parsecommandline({"zelmarinth", "-p8", "-a20", "-r"}));
    QVERIFY(runstartup(*m));
    // The answers are registered before the act that brings the windows up, here and in every
    // later step.
    u.expect("Zelmarinth Welcome", [](QWidget* w) { user::button(w, "Start")->click(); });
    u.act([] { QTest::keyClick(aboutform(), Qt::Key_Space); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.WelcomeDone.load(); }), qPrintable(u.log()));
    const QString demo = QString(ZM_DEMO_DATA) + "/demo.csv";
    u.expect("Read Data", [demo](QWidget* w) { journey::choosefile(w, demo); });
    u.expect("Analysis Selection", [](QWidget* w) { user::button(w, "Start")->click(); });
    u.expect("Zelmarinth Run parameters", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("Open1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }),
             qPrintable(u.log()));
    user::button(m->endmessage(), "Ok")->click();
}

// This only registers the answer; the dialog comes up when the caller triggers SaveSolution1.
// Since it begins with forget(), callers must add their further expectations after this call, not
// before.
void journey_save_options_test::opensave(const savebutton& b) {
    u.forget();
    u.expect("Choose Save Option", [this, b](QWidget* w) {
        asker = w;
        askerwindow_ = w;
        journey::quickclick(w, b.x, b.y);
    });
}

void journey_save_options_test::EveryPromptStandsAboveItsAsker_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("prompt");    // the window the option opens
    QTest::addColumn<QString>("asked");     // the window that asks for it
    QTest::addColumn<QString>("file");      // written, relative to the folder
    // The number selects a script in the switch of the test. Option 5 has two rows: the same save
    // is played twice, once to check the folder chooser and once to check the closing question. An
    // empty file name skips the check of the written file.
    QTest::newRow("GSC") << 0 << "Save" << "Choose Save Option" << "result.gsc";
    QTest::newRow("ZMC") << 1 << "Save" << "Choose Save Option" << "result.zmc";
    QTest::newRow("text file") << 2 << "Save" << "Choose Save Option" << "result.txt";
    QTest::newRow("CSV") << 3 << "Save" << "Save as csv dataset" << "selected.csv";
    QTest::newRow("clipboard") << 4 << " Please confirm" << "Choose Save Option" << "";
    QTest::newRow("HTML folder") << 5 << "Select html file folder" << "Choose Save Option" << "html/index.html";
    QTest::newRow("HTML question") << 5 << " Please choose" << "Choose Save Option" << "";
    QTest::newRow("ZMG") << 6 << "Save" << "Save Project" << "result.zmg";
}

void journey_save_options_test::EveryPromptStandsAboveItsAsker() {
    QFETCH(int, option);
    QFETCH(QString, prompt);
    QFETCH(QString, asked);
    QFETCH(QString, file);
    const QString path = folder + "/" + file;
    // Stays null for the options that pass through no project browser, and the parent check on it
    // is then skipped.
    const void* browser = nullptr;
    auto choose = [path](QWidget* w) { journey::choosefile(w, path); };
    // Clicks a button placed from the bottom right corner: in a window 400 wide and 300 high the
    // point is (255, 284). It holds a reference to the local above, so it may run only while this
    // function is still waiting.
    auto regular = [&browser](QWidget* w) {
        browser = w;
        journey::quickclick(w, w->width() - 145, w->height() - 16);
    };
    switch (option) {
        case 0: opensave(gscbutton); u.expect("Save", choose); break;
        case 1: opensave(zmcbutton); u.expect("Save", choose); break;
        case 2: opensave(filebutton); u.expect("Save", choose); break;
        case 3:
            opensave(csvbutton);
            u.expect("Save as csv dataset", regular);
            u.expect("Save", choose);
            break;
        case 4:
            opensave(clipboardbutton);
            u.expect(" Please confirm", [](QWidget* w) { user::button(w, "Ok")->click(); });
            break;
        case 5:
            // The folder has to exist before the chooser is asked to pick it.
            QDir().mkpath(folder + "/html");
            opensave(htmlbutton);
            u.expect("Save as website", [](QWidget* w) { journey::quickclick(w, w->width() - 35, w->height() - 16); });
            u.expect("Select html file folder", [this](QWidget* w) { journey::choosefile(w, folder + "/html"); });
            u.expect("Generate 3D", [](QWidget* w) { journey::quickclick(w, w->width() - 35, w->height() - 16); });
            // The site is written and the dialog stays for another save:
            // after the question the user leaves it with Cancel.
            u.expect(" Please choose", [this](QWidget* w) {
                user::button(w, "No")->click();
                u.act([this] {
                    // Cancel sits in the middle of the bottom row: 180 is half of the width 360,
                    // and 469 is 16 above the height 485.
                    if (askerwindow_) journey::quickclick(askerwindow_, 180, 469);
                });
            });
            break;
        default:
            opensave(zmgbutton);
            u.expect("Save Project", regular);
            u.expect("Save", choose);
            break;
    }
    u.act([this] { m->action("SaveSolution1")->trigger(); });
    // Answered windows alone do not show that the save is over; the file checks below also need
    // the task to be done.
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));
    const std::vector<journey::seenwindow> s = u.showings(prompt);
    // A failed comparison leaves the function, so s[0] below is read only when there is exactly
    // one showing.
    QCOMPARE(int(s.size()), 1);
    QCOMPARE(s[0].parenttitle, asked);
    // The title could belong to another window of the same name; the address shows it is the very
    // dialog clicked in this row.
    if (asked == "Choose Save Option") QVERIFY(s[0].parent == asker);
    if (browser) QVERIFY(s[0].parent == browser);
    QVERIFY(s[0].modal && s[0].ontop && s[0].newestmodal && s[0].active);
    // The size is 0 for a missing file as well as for an empty one, so this covers both.
    if (!file.isEmpty()) QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    if (option == 4) {
        QCOMPARE(s[0].text, QString("Clipboard filled."));
        // This row fills the table that the reopening test compares with.
        saved = clusterofgene(QGuiApplication::clipboard()->text());
        QCOMPARE(int(saved.size()), 600);
    }
    if (option == 2) QCOMPARE(clusterofgene(readtext(path)).size(), size_t(600));
    if (prompt == " Please choose") QCOMPARE(s[0].text, QString("Display html files in your browser ?"));
}

void journey_save_options_test::TheProjectReopensAsItWasSaved() {
    // Stops here if the clipboard row did not run or failed, for example when this test is started
    // alone.
    QVERIFY(!saved.empty());
    const QString project = folder + "/result.zmg";
    // File > Open the project, without "Start on Load": no question (it
    // was saved), no editor (it brings its parameters), and the result
    // comes back as it was.
    m->action("RunafterLoad1")->trigger();
    // The action toggles, so this also shows that it was on before.
    QVERIFY(!m->action("RunafterLoad1")->isChecked());
    u.forget();
    u.expect("Read Data", [project](QWidget* w) { journey::choosefile(w, project); });
    u.act([this] { m->action("Open1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    QCOMPARE(u.count(" Please choose"), 0);
    QCOMPARE(m->statustext(0), QString("Ready"));
    opensave(clipboardbutton);
    u.expect(" Please confirm", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("SaveSolution1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    // Compares every gene with its cluster label, not just the number of genes.
    QVERIFY(clusterofgene(QGuiApplication::clipboard()->text()) == saved);
    // The dataset of the selected clusters reopens with its 600 genes.
    const QString csv = folder + "/selected.csv";
    u.forget();
    // Unlike the project, a CSV dataset brings no parameters, so the analysis choice and the
    // parameter editor are both expected.
    u.expect("Read Data", [csv](QWidget* w) { journey::choosefile(w, csv); });
    u.expect("Analysis Selection", [](QWidget* w) { user::button(w, "Start")->click(); });
    u.expect("Zelmarinth Run parameters", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("Open1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }),
             qPrintable(u.log()));
    QCOMPARE(m->statustext(0), QString("Ready"));
    QCOMPARE(m->statustext(2), csv);
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));
}

void journey_save_options_test::cleanupTestCase() {
    // Qt calls this even when initTestCase has failed, which may be before the main window was
    // created.
    if (!m) return;
    journey::quitprogram(m);
}

QTEST_MAIN(journey_save_options_test)
#include "journey_save_options_test.moc"
