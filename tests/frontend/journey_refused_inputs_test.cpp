// Journey of a run without a user given inputs it must refuse: a number of
// clusters the parameter editor would not take, clustering projects that
// are damaged, foreign or no project at all.  Each is refused before any
// run with one message that says what and why, no question follows it, the
// run exits with 1, and nothing is written: neither the output nor the
// input, nor the parameter file over the user's own.  In the window, the
// run parameters editor shows the refused number of clusters and takes the
// parameters only once the user has mended it.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "frontend/main_choice_form.h"
#include "frontend/parameter_forms.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using namespace Qt::StringLiterals;

namespace {




// The messages, questions and engine dialogs a run without a user answered.
int answered(const QString& errors) {
    return int(errors.count("zelmarinth: Message: ")) + int(errors.count("zelmarinth: Question: ")) +
           int(errors.count("zelmarinth: Dialog "));
}

}  // namespace

class journey_refused_inputs_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // A clustering project of the demonstration data, as a run saves it.
        project = dir.filePath("demo.zmg");
        QVERIFY(journey::writebytes(dir.filePath("four.txt"), "PARnbrgroups 4\nPARdisttype Pearson Coefficient\n"));
        const journey::headlessrun made = journey::runwithoutuser(
            {"-r", "-b", "-q" + project, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-f" + dir.filePath("four.txt")},
            dir.path());
        QCOMPARE(made.status, 0);
        saved = journey::filebytes(project);
        QVERIFY2(saved.contains("\r\nPOPSIZE="), qPrintable(made.errors));
        QVERIFY(saved.contains("\r\ncurnbrofschemes=0\r\n"));
        QVERIFY(saved.contains("\nnbrofkmeans=4\r\n"));
    }
    void AnOutOfRangeNumberOfClustersIsRefusedBeforeTheRun();
    void ADamagedOrForeignProjectIsRefusedWithOneMessage();
    void TheEditorTakesARefusedNumberOfClustersOnlyMended();

private:

    QTemporaryDir dir;
    QString project;
    QByteArray saved;
};

void journey_refused_inputs_test::AnOutOfRangeNumberOfClustersIsRefusedBeforeTheRun() {
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"0", "Minimum is 2."},       {"1", "Minimum is 2."},          {"-3", "Minimum is 2."},
        {"256", "Maximum is 255."},   {"100000", "Maximum is 255."},   {"2147483648", "Maximum is 255."},
        {"nan", "Minimum is 2."},
    };
    const QString params = dir.filePath("params.txt");
    const QString out = dir.filePath("clusters.csv");
    for (const auto& c : cases) {
        const QByteArray file = "PARnbrgroups "_ba + c.value + "\nPARdisttype Pearson Coefficient\n";
        QVERIFY(journey::writebytes(params, file));
        const journey::headlessrun r = journey::runwithoutuser(
            {"-r", "-b", "-q" + out, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-f" + params}, dir.path());
        const QString trace = QString(c.value) + ": " + r.errors;
        QVERIFY2(r.status == 1, qPrintable(trace));
        QVERIFY2(r.errors.contains("Message: \"" + params + ": PARnbrgroups " + c.value + ". " + c.why +
                                   "\" - answered OK."),
                 qPrintable(trace));
        QVERIFY2(answered(r.errors) == 1, qPrintable(trace));
        QVERIFY2(!r.errors.contains("The run has started."), qPrintable(trace));
        QVERIFY2(!QFile::exists(out), qPrintable(trace));
        // The file says what the user wrote, not a number the run did not use.
        QCOMPARE(journey::filebytes(params), file);
    }
}

void journey_refused_inputs_test::ADamagedOrForeignProjectIsRefusedWithOneMessage() {
    const QString input = dir.filePath("input.zmg");
    const QString out = dir.filePath("out.csv");
    auto replaced = [this](const QByteArray& from, const QByteArray& to) {
        QByteArray t = saved;
        const qsizetype at = t.indexOf(from);
        return at < 0 ? QByteArray() : t.replace(at, from.size(), to);
    };
    const qsizetype grouping = saved.indexOf("<IndiCluster1>");
    QVERIFY(grouping > 0);
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;  // how the message begins ("<path>": the input)
    } cases[] = {
        {"no clusters", replaced("\nnbrofkmeans=4\r\n", "\nnbrofkmeans=0\r\n"),
         "Run parameter out of range <path>: nbrofkmeans=0 is not from 2 to 255."},
        {"2^31 - 1 clusters", replaced("\nnbrofkmeans=4\r\n", "\nnbrofkmeans=2147483647\r\n"),
         "Run parameter out of range <path>: nbrofkmeans=2147483647 is not from 2 to 255."},
        {"99 colouring schemes", replaced("\r\ncurnbrofschemes=0\r\n", "\r\ncurnbrofschemes=99\r\n"),
         "Classification parameters out of range curnbrofschemes=99 is not from 0 to 6."},
        {"a foreign population size", replaced("\r\nPOPSIZE=", "\r\nPOPSIZE=65535\r\nold="),
         "Unable to open Project <path> The file's population size 65535 differs from the current 16."},
        {"cut in the groupings", saved.left(grouping),
         "Can't find data in the project. <path> has no <RawData> section."},
    };
    for (const auto& c : cases) {
        QVERIFY2(!c.bytes.isEmpty(), c.what);
        QVERIFY(journey::writebytes(input, c.bytes));
        const long long before = journey::mtimens(input);
        for (const QString& target : {out, input}) {
            const journey::headlessrun r =
                journey::runwithoutuser({"-r", "-b", "-q" + target, "-l" + input}, dir.path());
            const QString trace = QString(c.what) + ": " + r.errors;
            QVERIFY2(r.status == 1, qPrintable(trace));
            QVERIFY2(answered(r.errors) == 1, qPrintable(trace));
            if (target == out) {
                const QString message = QString(c.message).replace("<path>", input);
                QVERIFY2(r.errors.contains("Message: \"" + message), qPrintable(trace));
            }
            QVERIFY2(!QFile::exists(out), qPrintable(trace));
            QVERIFY2(journey::filebytes(input) == c.bytes, c.what);
            QVERIFY2(journey::mtimens(input) == before, c.what);
        }
    }
    // A file of 2 GB that is no project (here a sparse one): one message and
    // no question.
    const QString big = dir.filePath("big.zmg");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(2LL << 30));
    }
    const journey::headlessrun r = journey::runwithoutuser({"-r", "-b", "-q" + out, "-l" + big}, dir.path());
    QCOMPARE(r.status, 1);
    QCOMPARE(answered(r.errors), 1);
    QVERIFY2(r.errors.contains("Message: \"Missing run parameters " + big + " has no <KvGGAParam> section.\""),
             qPrintable(r.errors));
    QVERIFY(!QFile::exists(out));
}

namespace {

// The user at the window: the classic clustering, Ok on the editor as the
// file gave it, the error read, then "Number of Clusters" mended to 4, Ok.
struct mender {
    QString error;  // the error box's text
    int editors = 0, oks = 0;
    bool mended = false, done = false;
};
void play(std::shared_ptr<mender> u, int tries = 6000) {
    QTimer::singleShot(10, [u, tries] {
        if (u->done) return;
        if (tries > 0) play(u, tries - 1);
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* choice = qobject_cast<TMainChoiceForm*>(modal)) {
            choice->PageControl->setCurrentIndex(0);
            choice->StartBut->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            u->error = box->text();
            box->accept();
        } else if (auto* value = qobject_cast<TValueEditForm*>(modal)) {
            value->Edit1->setText("4");
            u->mended = true;
            QTest::keyClick(value->Edit1, Qt::Key_Return);
        } else if (auto* editor = qobject_cast<TParamEditForm*>(modal)) {
            ++u->editors;
            if (u->error.isEmpty() || u->mended) {
                ++u->oks;
                editor->OkBut->click();
            } else {
                editor->ListView1->setFocus();
                editor->ListView1->setCurrentItem(editor->ListView1->topLevelItem(0));
                QTest::keyClick(editor->ListView1, Qt::Key_Return);
            }
        }
    });
}

}  // namespace

void journey_refused_inputs_test::TheEditorTakesARefusedNumberOfClustersOnlyMended() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/zelmarinth";
    QVERIFY(QDir().mkpath(config));
    const QString params = config + "/zelprm.txt";
    QVERIFY(journey::writebytes(params, "PARnbrgroups 0\nPARdisttype Pearson Coefficient\n"));
    TForm1* m = nullptr;
    QVERIFY(journey::startpastwelcome(m, {"zelmarinth", "-p8"}));
    auto u = std::make_shared<mender>();
    setheadlessanswers(false);
    play(u);
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    journey::waitfortask();
    u->done = true;
    setheadlessanswers(true);
    // Ok on the file's 0 was refused with the editor's words; mended, the
    // parameters are taken, the data load, and the file says the number
    // the run uses (it is written from the run's settings).
    QCOMPARE(u->error, QString(params + ": PARnbrgroups 0. Minimum is 2."));
    QCOMPARE(u->oks, 2);
    QVERIFY(fs.DataLoaded.load());
    QVERIFY2(journey::filebytes(params).contains("\nPARnbrgroups 4\n"), journey::filebytes(params).constData());
    journey::quitprogram(m);
}

QTEST_MAIN(journey_refused_inputs_test)
#include "journey_refused_inputs_test.moc"
