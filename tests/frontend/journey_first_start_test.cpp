// Journeys of a new user, through the real windows with the real engine:
// the first start with no settings (start-up screen, welcome, Demo
// Clustering, analysis selection, run parameters, run, result), the about
// box and the quit question, and quitting before and after the result was
// saved.  The journeys follow each other in one program run.
#include <QApplication>
#include <QClipboard>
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
#include "frontend/parameter_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using journey::user;

namespace {

// Clicks an engine dialog window at a point of its client area.
void clickat(QWidget* w, int x, int y) { journey::quickclick(w, x, y); }

// "Zelmarinth Run parameters": Enter on "Number of Clusters" (its first
// row) opens its value form.
void editclusters(QWidget* w) {
    auto* editor = qobject_cast<TParamEditForm*>(w);
    QVERIFY(editor);
    editor->ListView1->setFocus();
    editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(0));
    QTest::keyClick(editor->ListView1, Qt::Key_Return);
}

// Cluster sizes of the result put on the clipboard (the cluster column of
// its table, "ID" numbers), by cluster.
std::map<QString, int> clustersizes(const QString& table) {
    std::map<QString, int> sizes;
    const QStringList lines = table.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return sizes;
    const QStringList head = lines[0].split('\t');
    const qsizetype column = head.indexOf("Cluster");
    if (column < 0) return sizes;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split('\t');
        if (cells.size() > column) ++sizes[cells[column]];
    }
    return sizes;
}

}  // namespace

class journey_first_start_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void FirstStartToAResult();
    void AboutBoxNeverCoversTheQuitQuestion();
    void QuitAsksOnlyWhileTheResultIsUnsaved();
    void cleanupTestCase();

private:
    TForm1* m = nullptr;
    user u;
    // A folder of this run alone: journeys of other runs on the machine
    // write files of the same names.
    QTemporaryDir scratch;
    QString folder;
};

void journey_first_start_test::initTestCase() {
    journey::firststart();
    inputstate::install();
    setheadlessanswers(false);
    QVERIFY(scratch.isValid());
    folder = scratch.path();
}

void journey_first_start_test::FirstStartToAResult() {
    m = new TForm1(parsecommandline({"zelmarinth"}));
    QVERIFY(runstartup(*m));
    // The start-up screen is up; a click on it ends it at once and the
    // welcome comes.
    TCopyRightForm* about = aboutform();
    QVERIFY(about && about->isVisible() && splashshown());
    bool splashgone = false;
    u.expect("Zelmarinth Welcome", [](QWidget* w) { user::button(w, "Demo Clustering")->click(); });
    u.expect("Analysis Selection", [](QWidget* w) { user::button(w, "Start")->click(); });
    // Six clusters instead of five, then Ok.
    QPointer<QWidget> editor;
    u.expect("Zelmarinth Run parameters", [&editor](QWidget* w) {
        editor = w;
        editclusters(w);
    });
    u.expect("Number of Clusters", [&editor](QWidget* w) {
        auto* value = qobject_cast<TValueEditForm*>(w);
        QVERIFY(value);
        value->Edit1->setText("6");
        QTest::keyClick(value->Edit1, Qt::Key_Return);
        QTimer::singleShot(0, [&editor] {
            if (editor) user::button(editor, "Ok")->click();
        });
    });
    // The press alone leaves the screen up: the welcome opens under the
    // pointer, and the release must not reach it.
    bool upafterpress = false;
    u.act([&] {
        QTest::mousePress(about, Qt::LeftButton, {}, QPoint(40, 40));
        upafterpress = splashshown() && about->isVisible();
        QTest::mouseRelease(about, Qt::LeftButton, {}, QPoint(40, 40));
        splashgone = !splashshown() && !about->isVisible();
    });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && fs.DataLoaded.load() && journey::taskdone(); }), qPrintable(u.log()));
    QVERIFY(upafterpress);
    QVERIFY(splashgone);
    QCOMPARE(m->statustext(0), QString("Ready"));
    // Loaded without "Start on Load": the run starts when the user asks.
    QCOMPARE(u.count("Clustering parameters"), 0);
    for (const char* title : {"Analysis Selection", "Zelmarinth Run parameters"}) {
        const std::vector<journey::seenwindow> s = u.showings(title);
        QCOMPARE(int(s.size()), 1);
        QVERIFY2(s[0].newestmodal && s[0].active, title);
    }

    // Run clustering: the six clusters just given are not asked again.
    u.expect("Zelmarinth", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("Startstop1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    QCOMPARE(u.count("Clustering parameters"), 0);
    QCOMPARE(m->statustext(0), QString("Ready"));
    // The end-of-run message came once.
    QCOMPARE(u.count("Zelmarinth"), 1);
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));

    // The result (Save > Clipboard): six clusters of 100 genes, as the demo
    // data were made.
    const void* saveoption = nullptr;
    u.expect("Choose Save Option", [&saveoption](QWidget* w) {
        saveoption = w;
        clickat(w, w->width() - 45, 423);
    });
    u.expect(" Please confirm", [](QWidget* w) { user::button(w, "Ok")->click(); });
    u.act([this] { m->action("SaveSolution1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    const std::vector<journey::seenwindow> filled = u.showings(" Please confirm");
    QCOMPARE(int(filled.size()), 1);
    QCOMPARE(filled[0].text, QString("Clipboard filled."));
    QVERIFY(filled[0].parent == saveoption && filled[0].parenttitle == "Choose Save Option");
    QVERIFY(filled[0].modal && filled[0].ontop && filled[0].newestmodal && filled[0].active);
    const std::map<QString, int> sizes = clustersizes(QGuiApplication::clipboard()->text());
    QCOMPARE(int(sizes.size()), 6);
    for (const auto& [cluster, genes] : sizes) QCOMPARE(genes, 100);
}

void journey_first_start_test::AboutBoxNeverCoversTheQuitQuestion() {
    u.forget();
    m->action("AboutOption")->trigger();
    TCopyRightForm* about = aboutform();
    QVERIFY(about->isVisible());
    QVERIFY(user::button(about, "Close"));
    u.expect(" Please choose", [](QWidget* w) { user::button(w, "No")->click(); });
    u.act([this] { m->action("Exit1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered(); }), qPrintable(u.log()));
    const std::vector<journey::seenwindow> q = u.showings(" Please choose");
    QCOMPARE(int(q.size()), 1);
    QCOMPARE(q[0].text, QString("Results not saved. Lose them?"));
    // Modal, above the stay-on-top about box, and the active window.
    QVERIFY(q[0].modal && q[0].ontop && q[0].newestmodal && q[0].active);
    QVERIFY(!m->mainwindowfreed());
    // The about box closes by a click.
    QVERIFY(about->isVisible());
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(!about->isVisible());
}

void journey_first_start_test::QuitAsksOnlyWhileTheResultIsUnsaved() {
    u.forget();
    // Save > Save ZMG > Regular: the file prompt belongs to the save browser
    // that asked, and stands above it.
    const QString project = folder + "/demo_result.zmg";
    const void* browser = nullptr;
    u.expect("Choose Save Option", [](QWidget* w) { clickat(w, w->width() - 45, 46); });
    u.expect("Save Project", [&browser](QWidget* w) {
        browser = w;
        clickat(w, w->width() - 145, w->height() - 16);
    });
    u.expect("Save", [project](QWidget* w) {
        QVERIFY(qobject_cast<QFileDialog*>(w));
        journey::choosefile(w, project);
    });
    u.act([this] { m->action("SaveSolution1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return u.allanswered() && journey::taskdone(); }), qPrintable(u.log()));
    const std::vector<journey::seenwindow> prompt = u.showings("Save");
    QCOMPARE(int(prompt.size()), 1);
    QVERIFY(prompt[0].parent == browser && prompt[0].parenttitle == "Save Project");
    QVERIFY(prompt[0].modal && prompt[0].ontop && prompt[0].newestmodal && prompt[0].active);
    QVERIFY(QFileInfo(project).size() > 0);
    QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join(" | ")));

    // Saved: Quit asks nothing and the program ends.
    u.forget();
    u.act([this] { m->action("Exit1")->trigger(); });
    QVERIFY2(u.waitfor([&] { return m->mainwindowfreed(); }), qPrintable(u.log()));
    QCOMPARE(u.count(" Please choose"), 0);
    QCOMPARE(m->cleanups(), 1);
    delete m;
    m = nullptr;
}

void journey_first_start_test::cleanupTestCase() {
    // After a failed journey the program is still up: it ends without
    // questions.
    if (!m) return;
    journey::quitprogram(m);
}

QTEST_MAIN(journey_first_start_test)
#include "journey_first_start_test.moc"
