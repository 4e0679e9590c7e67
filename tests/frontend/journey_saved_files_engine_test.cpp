// Journey: every kind of file the program writes goes back through the
// program's own routes.  The demonstration data are clustered; "Choose Save
// Option" writes the GeneSpring list (.gsc), the coloring scheme (.zmc),
// the result table as text and the project (.zmg); the tree window writes
// the experiment tree (.zmt); headless runs write the save-and-quit table
// and a class-marker project (.zmp).  Each file is then given to File >
// Open, to `-l`, to the comparison's Open Scheme and to the tree window's
// Load Tree: it comes back as what it is, or it is refused with a message
// that says what it is, never read as something else.  Beside it, the
// save-and-quit paths that would write over the input or under a name the
// analysis does not write are refused before the run.
// The comparison's header names a member "slots": read before Qt's macro.
#include "engine/clusterview/graph_comperator.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "engine/tree/exptree_window.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/run_forms.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::pressat;
using zm::journey::pressbutton;
using zm::journey::runningdialog;
using zm::journey::waitfortask;

namespace {

// What the user meets on the way: the file dialogs (where each opened, with
// which name), the messages and questions (their texts), and the engine
// dialogs of the save route, each answered as the user does.
struct answers {
    QString file;                 // the next file dialog gets this path
    QStringList dialogfolders;    // the folder each file dialog opened in
    QStringList dialognames;      // the name each offered
    QStringList messages;         // message texts, on one line
    bool saveregular = false;     // "Regular" in a save browser
    bool done = false;
};

QString flat(const QString& text) { return QString(text).replace('\n', ' ').simplified(); }

void answer(std::shared_ptr<answers> a, int tries = 3000) {
    QTimer::singleShot(5, [a, tries] {
        if (a->done) return;
        // The next look first: an answer may open a window of its own and
        // return only when that one is closed.
        if (tries > 0) answer(a, tries - 1);
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QFileDialog*>(modal); d && d->isVisible() && !a->file.isEmpty()) {
            a->dialogfolders << d->directory().absolutePath();
            const auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            a->dialognames << (name ? name->text() : QString());
            journey::choosefile(d, a->file);
            a->file.clear();
        } else if (auto* box = qobject_cast<TMsgHelpDialog*>(modal); box && box->isVisible()) {
            a->messages << flat(box->label()->text());
            box->okbutton()->click();
        } else if (Tgraphwin* d = runningdialog("Choose distance measure")) {
            QTest::keyClick(d, Qt::Key_Return);
        } else if (Tgraphwin* b = runningdialog("Save tree"); b && a->saveregular) {
            a->saveregular = false;
            pressat(b, QPoint(b->width() - 145, b->height() - 15));
        } else if (Tgraphwin* p = runningdialog("Save Project"); p && a->saveregular) {
            a->saveregular = false;
            pressat(p, QPoint(p->width() - 145, p->height() - 16));
        }
    });
}

// The buttons of "Choose Save Option" (right column, client coordinates).
constexpr int gscrow = 159, zmcrow = 217, filerow = 443, zmgrow = 46;

void pressinsaveoption(int row, std::shared_ptr<bool> pressed, int tries = 1000) {
    QTimer::singleShot(10, [row, pressed, tries] {
        if (Tgraphwin* d = runningdialog("Choose Save Option")) {
            *pressed = true;
            pressat(d, QPoint(d->width() - 45, row));
            return;
        }
        if (tries > 0) pressinsaveoption(row, pressed, tries - 1);
    });
}

QByteArray firstline(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// What each written file is, as its refusal names it.
struct savedfile {
    const char* name;
    const char* kind;  // the refusal's phrase; null: it opens as what it is
};
const savedfile gsc{"result.gsc", "a classification list for GeneSpring"};
const savedfile zmc{"result.zmc", "a coloring scheme (.zmc) that Zelmarinth saved"};
const savedfile text{"result.txt", "a clustering result table that Zelmarinth saved"};
const savedfile table{"table.csv", "a clustering result that Zelmarinth saved"};
const savedfile tree{"Tree.zmt", "an experiment tree (.zmt) that Zelmarinth saved"};
const savedfile project{"result.zmg", "a Zelmarinth project"};
const savedfile cmproject{"classes.zmp", "a Zelmarinth project"};

}  // namespace

class journey_saved_files_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void EveryFileTheProgramWritesIsWrittenWhereTheUserIs();
    void OpenSchemeTakesItsSchemeAndRefusesTheOthersSayingWhy();
    void LoadTreeTakesTheTreeAndRefusesAList();
    void DashLTakesProjectsAndRefusesTheOtherOutputsSayingWhy_data();
    void DashLTakesProjectsAndRefusesTheOtherOutputsSayingWhy();
    void SaveAndQuitRefusesTheInputAndAnotherKindOfFile_data();
    void SaveAndQuitRefusesTheInputAndAnotherKindOfFile();
    void FileOpenRefusesTheOtherOutputsAndReopensTheProject();

private:
    QString path(const savedfile& f) const { return dir.filePath(f.name); }
    QString params() const { return dir.filePath("zelprm.txt"); }
    TForm1* m = nullptr;
    QTemporaryDir dir;
    std::shared_ptr<answers> a = std::make_shared<answers>();
};

void journey_saved_files_engine_test::initTestCase() {
    QVERIFY(dir.isValid());
    if (qEnvironmentVariableIsSet("ZM_KEEP")) dir.setAutoRemove(false);
    QVERIFY(journey::writedemoparameters(params()));
    QVERIFY(journey::startonclustereddemo(m));
    QVERIFY(chipviewhooks.displayed());
}

void journey_saved_files_engine_test::EveryFileTheProgramWritesIsWrittenWhereTheUserIs() {
    setheadlessanswers(false);
    answer(a);
    // File > Save As, the option's button, the host's save dialog.
    const struct {
        savedfile file;
        int row;
    } saves[] = {{gsc, gscrow}, {zmc, zmcrow}, {text, filerow}, {project, zmgrow}};
    for (const auto& s : saves) {
        a->file = path(s.file);
        a->saveregular = s.row == zmgrow;
        auto pressed = std::make_shared<bool>(false);
        pressinsaveoption(s.row, pressed);
        m->action("SaveSolution1")->trigger();
        waitfortask();
        QVERIFY2(*pressed, s.file.name);
        QVERIFY2(QFileInfo(path(s.file)).size() > 0, s.file.name);
    }
    // The first dialog opened beside the data with the data's name, not in
    // the working folder with "*.gsc"; the next ones where the user saved.
    QCOMPARE(a->dialogfolders.value(0), QFileInfo(QString(ZM_DEMO_DATA) + "/demo.csv").absolutePath());
    QCOMPARE(a->dialognames.value(0), QString("demo.gsc"));
    QCOMPARE(a->dialogfolders.value(1), QFileInfo(dir.path()).absoluteFilePath());
    QCOMPARE(a->dialognames.value(1), QString("demo.zmc"));
    QCOMPARE(a->dialogfolders.value(2), QFileInfo(dir.path()).absoluteFilePath());

    // The experiment tree, from the cluster menu's "Show experiment tree".
    Tgraphwin* w0 = graphwindow(0);
    w0->show();
    QVERIFY(QTest::qWaitForWindowExposed(w0));
    QTest::mouseClick(w0, Qt::RightButton, Qt::NoModifier, QPoint(280, 40));
    QAction* entry = nullptr;
    for (int32_t k = 0; k < 21; ++k)
        if (w0->popupoption(k)->isVisible() && w0->popupoption(k)->text() == "Show experiment tree")
            entry = w0->popupoption(k);
    QVERIFY(entry);
    w0->popupmenu()->hide();
    entry->trigger();
    Tgraphwin* w5 = graphwindow(5);
    QTRY_VERIFY(w5 && w5->isVisible());
    ExpTreeWindow* t = currentexptree();
    QVERIFY(t);
    a->file = path(tree);
    a->saveregular = true;
    pressbutton(w5, *t->savetree);
    QVERIFY(QFileInfo(path(tree)).size() > 0);
    QVERIFY2(a->messages.isEmpty(), qPrintable(a->messages.join(" | ")));

    // The save-and-quit table and a class-marker project, headless.
    const journey::headlessrun run = journey::runwithoutuser({"-r", "-b", "-q" + path(table), "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@",
                                    "-f" + params()},
                                   dir.path());
    QCOMPARE(run.status, 0);
    const journey::headlessrun cm = journey::runwithoutuser({"-b", "-q" + path(cmproject), "-l" + QString(ZM_DEMO_DATA) + "/demo_classes.zmp"},
                                  dir.path());
    QVERIFY2(cm.status == 0, qPrintable(cm.errors));
    QVERIFY(firstline(path(table)).startsWith("GROUP by Zelmarinth"));
    QCOMPARE(firstline(path(cmproject)), QByteArray("<ProjectNotes>"));
    QCOMPARE(firstline(path(project)), QByteArray("<ProjectNotes>"));
}

void journey_saved_files_engine_test::OpenSchemeTakesItsSchemeAndRefusesTheOthersSayingWhy() {
    m->action("SecWin4Front")->trigger();
    Tgraphwin* w4 = graphwindow(4);
    QTRY_VERIFY(w4 && w4->isVisible());
    GraphComperator* c = resultparts.comperator.get();
    QVERIFY(c);
    for (const savedfile& f : {zmc, gsc, text, table, tree, project, cmproject}) {
        const int32_t before = int32_t(c->displayed);
        a->messages.clear();
        a->file = path(f);
        pressbutton(w4, *c->buttons[GraphComperator::bopenscheme]);
        QTRY_VERIFY(a->file.isEmpty());
        if (QString(f.name) == zmc.name) {
            QCOMPARE(int32_t(c->displayed), before + 1);
            QVERIFY2(a->messages.isEmpty(), qPrintable(a->messages.join(" | ")));
            continue;
        }
        QCOMPARE(int32_t(c->displayed), before);
        QCOMPARE(a->messages.size(), qsizetype(1));
        QVERIFY2(a->messages[0].startsWith("Invalid file " + path(f) + " It is " + f.kind), qPrintable(a->messages[0]));
        QVERIFY2(a->messages[0].endsWith("Open Scheme reads Zelmarinth coloring schemes (.zmc) and GeneSpring "
                                         "classifications in XML (.xml, .txt)."),
                 qPrintable(a->messages[0]));
    }
}

void journey_saved_files_engine_test::LoadTreeTakesTheTreeAndRefusesAList() {
    Tgraphwin* w5 = graphwindow(5);
    ExpTreeWindow* t = currentexptree();
    QVERIFY(w5 && t);
    w5->show();
    a->messages.clear();
    a->file = path(gsc);
    pressbutton(w5, *t->loadtree);
    QCOMPARE(a->messages, QStringList{"There are no experiment tree data present in file."});
    a->messages.clear();
    a->file = path(tree);
    pressbutton(w5, *t->loadtree);
    QVERIFY2(a->messages.isEmpty(), qPrintable(a->messages.join(" | ")));
    QCOMPARE(currentexptree(), t);
    QVERIFY(t->nodecount == 2 * t->measurecount - 1 && t->measurecount > 1);
}

void journey_saved_files_engine_test::DashLTakesProjectsAndRefusesTheOtherOutputsSayingWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");  // empty: opens and saves again
    for (const savedfile& f : {gsc, zmc, text, table, tree})
        QTest::newRow(f.name) << QString(f.name) << QString(f.kind);
    QTest::newRow(project.name) << QString(project.name) << QString();
    QTest::newRow(cmproject.name) << QString(cmproject.name) << QString();
}

void journey_saved_files_engine_test::DashLTakesProjectsAndRefusesTheOtherOutputsSayingWhy() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QString file = dir.filePath(name);
    const QString again = dir.filePath("again" + name.mid(name.lastIndexOf('.')));
    QFile::remove(again);
    const QByteArray before = firstline(file);
    // The project was saved by a population of 8, as the journey's program has.
    const journey::headlessrun o = journey::runwithoutuser({"-r", "-b", "-p8", "-q" + (kind.isEmpty() ? again : dir.filePath("again.csv")), "-l" + file,
                                  "@", "-f" + params()},
                                 dir.path());
    if (kind.isEmpty()) {
        QVERIFY2(o.status == 0, qPrintable(o.errors));
        QCOMPARE(firstline(again), before);
        return;
    }
    QCOMPARE(o.status, 1);
    QVERIFY2(o.errors.contains("Invalid data format. " + file + " is " + kind), qPrintable(o.errors));
    QVERIFY(o.errors.contains("Save and quit: no data were loaded, nothing was saved."));
    QVERIFY(!QFileInfo::exists(dir.filePath("again.csv")));
}

void journey_saved_files_engine_test::SaveAndQuitRefusesTheInputAndAnotherKindOfFile_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("said");
    const QString demo = QString(ZM_DEMO_DATA) + "/demo.csv";
    QTest::newRow("the dataset itself") << "copy.csv" << "copy.csv" << "would replace the input file";
    QTest::newRow("the dataset through a link") << "copy.csv" << "link.csv" << "would replace the input file";
    QTest::newRow("the project itself") << "result.zmg" << "result.zmg" << "would replace the input file";
    QTest::newRow("a table of a class-marker project")
        << QString(ZM_DEMO_DATA) + "/demo_classes.zmp" << "cm.csv"
        << "A class-marker analysis is saved as a project: name the file with .zmp at its end.";
    QTest::newRow("a clustering under a class-marker name")
        << demo << "clusters.zmp" << "A clustering is saved as a project (a name ending in .zmg) or as a table";
}

void journey_saved_files_engine_test::SaveAndQuitRefusesTheInputAndAnotherKindOfFile() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, said);
    QFile::remove(dir.filePath("copy.csv"));
    QVERIFY(QFile::copy(QString(ZM_DEMO_DATA) + "/demo.csv", dir.filePath("copy.csv")));
    QFile::remove(dir.filePath("link.csv"));
    QVERIFY(QFile::link(dir.filePath("copy.csv"), dir.filePath("link.csv")));
    const QString in = QFileInfo(input).isAbsolute() ? input : dir.filePath(input);
    const QString out = dir.filePath(output);
    QFile original(in);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const bool existed = QFileInfo::exists(out);
    const journey::headlessrun o = journey::runwithoutuser({"-r", "-b", "-q" + out, "-l" + in, "@", "-f" + params()}, dir.path());
    QCOMPARE(o.status, 1);
    QVERIFY2(o.errors.contains(said), qPrintable(o.errors));
    QVERIFY2(!o.errors.contains("The run has started."), qPrintable(o.errors));
    QFile after(in);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QVERIFY(after.readAll() == bytes);
    if (!existed) QVERIFY(!QFileInfo::exists(out));
}

void journey_saved_files_engine_test::FileOpenRefusesTheOtherOutputsAndReopensTheProject() {
    setheadlessanswers(true);
    a->done = true;
    for (const savedfile& f : {gsc, zmc, text, table, tree}) {
        const qsizetype logged = m->textlog()->plaintext().size();
        m->StartFileTask(1, path(f).toStdString());
        waitfortask();
        const QString log = m->textlog()->plaintext().mid(logged);
        QVERIFY2(log.contains(path(f) + " is " + f.kind), qPrintable(log));
        QVERIFY2(log.contains(", not a dataset."), qPrintable(log));
        QCOMPARE(log.count("Message: "), 1);
        QCOMPARE(int(fs.TaskResult.load()), 0);
        QCOMPARE(m->statustext(2), QString("No data"));
    }
    m->StartFileTask(1, path(project).toStdString());
    waitfortask();
    QVERIFY(fs.TaskResult.load() != 0);
    QCOMPARE(m->statustext(0), QString("Ready"));
    QCOMPARE(m->statustext(2), path(project));
}

QTEST_MAIN(journey_saved_files_engine_test)
#include "journey_saved_files_engine_test.moc"
