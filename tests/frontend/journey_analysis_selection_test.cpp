// Journey of File > Open through "Analysis Selection" and the run
// parameters editor: the page chosen sets the clustering criterion whatever
// the parameter file's "PARgrptype" says, the editor shows that criterion
// and the file keeps it for the next run.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_choice_form.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/parameter_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

namespace {

// What the user saw and answered on the way.
struct seen {
    int pages = 0;    // analysis selections shown
    int editors = 0;  // run parameters editors shown
    QString editortitle;
    QString criterion;  // the editor's "Group assignment criterion"
    bool fileanswered = false;
    bool stop = false;
};

// Answers, as they come, the file dialog with `path`, the analysis
// selection with `page`, the editor with OK and a question with Yes, noting what they showed,
// until `stop`.
void drive(const QString& path, int page, std::shared_ptr<seen> s) {
    QTimer::singleShot(5, [=] {
        if (s->stop) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QFileDialog*>(modal); d && !s->fileanswered) {
            s->fileanswered = true;
            journey::choosefile(d, path);
        } else if (auto* c = qobject_cast<TMainChoiceForm*>(modal)) {
            ++s->pages;
            c->PageControl->setCurrentIndex(page);
            c->StartBut->click();
        } else if (auto* e = qobject_cast<TParamEditForm*>(modal)) {
            ++s->editors;
            s->editortitle = e->windowTitle();
            for (int i = 0; i < e->ListView1->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = e->ListView1->topLevelItem(i);
                if (row->text(0) == "Group assignment criterion") s->criterion = row->text(1);
            }
            e->OkBut->click();
        } else if (auto* q = qobject_cast<TYnHelpDialog*>(modal)) {
            // Losing the former dataset's result is no matter here.
            q->done(mrYes);
        }
        drive(path, page, s);
    });
}

}  // namespace

class journey_analysis_selection_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        params = dir.filePath("run.txt");
        QVERIFY(journey::startpastwelcome(m, {ZM_PROGRAM, "@", ("-f" + params).toStdString()}));
        setheadlessanswers(false);
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void ThePageChosenSetsTheCriterion_data();
    void ThePageChosenSetsTheCriterion();

private:
    QTemporaryDir dir;
    QString params;
    TForm1* m = nullptr;
};

void journey_analysis_selection_test::ThePageChosenSetsTheCriterion_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("infile");  // the file's criterion before the load
    QTest::addColumn<QString>("shown");      // the criterion the editor shows and the file keeps
    const QByteArray closest = "Closest (minimal total variance)";
    const QByteArray gaussian = "Gaussian mixture";
    QTest::newRow("Gaussian Clustering over a classic file") << 1 << closest << QString(gaussian);
    QTest::newRow("Classic Clustering over a Gaussian file") << 0 << gaussian << QString(closest);
    QTest::newRow("SAGE Clustering over a classic file") << 3 << closest << QString(gaussian);
    QTest::newRow("Gaussian Clustering over a Gaussian file") << 1 << gaussian << QString(gaussian);
}

void journey_analysis_selection_test::ThePageChosenSetsTheCriterion() {
    QFETCH(int, page);
    QFETCH(QByteArray, infile);
    QFETCH(QString, shown);
    {
        QFile f(params);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PARnbrgroups 2\nPARdisttype Euclidean distance\nPARgrptype " + infile + "\n");
    }
    auto driven = std::make_shared<seen>();
    drive(QString(ZM_TEST_DATA) + "/two_clusters_two_outliers.csv", page, driven);
    m->action("Open1")->trigger();
    waitfortask();
    driven->stop = true;
    const seen& s = *driven;
    QVERIFY(s.fileanswered);
    QVERIFY(fs.DataLoaded.load());
    QCOMPARE(s.pages, 1);
    QCOMPARE(s.editors, 1);
    QCOMPARE(s.editortitle, QString("Zelmarinth Run parameters"));
    QCOMPARE(s.criterion, shown);
    QVERIFY(journey::filebytes(params).contains(("PARgrptype " + shown + "\n").toUtf8()));
    QCOMPARE(TMainChoiceForm::rememberedpage(), page);
}

QTEST_MAIN(journey_analysis_selection_test)
#include "journey_analysis_selection_test.moc"
