// Journey: the demonstration dataset is loaded and clustered; a right click
// on a cluster of the header strip opens the cluster menu; its "Show
// experiment tree" and "Set as clustering tree" ask for the distance
// measure (answered with Enter in the dialog), build the tree and show the
// experiment-tree window (window 5).  The leaves of the experiment tree
// carry the dataset's experiment attribute as their class; those of the
// clustering tree are the clusters.  With Shift and Alt held the clustering
// tree offers the full data set (answered Yes, with the outliers).  The
// tree window's "Save Tree" writes a ".zmt" ("Regular" in the save browser,
// the host's save dialog); its "Load Tree" brings that tree back over
// another one, with the same leaves, order and heights.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/clusterview/cluster_display.h"
#include "engine/clustering/chipindi.h"
#include "engine/data/gene_matrix.h"
#include "engine/korvexa.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/tree/exptree_window.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::pressat;
using zm::journey::pressbutton;
using zm::journey::runningdialog;
using zm::journey::waitfortask;

namespace {

// Answers what the route asks, as the user does: Enter in the measure
// dialog, "Regular" in the tree's save browser, Yes in each
// question box; records the questions.
struct answerer {
    int measures = 0;
    int saves = 0;
    QStringList questions;
    bool done = false;  // the route returned: stop polling
};
void answer(std::shared_ptr<answerer> a, int tries = 1000) {
    QTimer::singleShot(10, [a, tries] {
        if (a->done) return;
        if (Tgraphwin* d = runningdialog("Choose distance measure"); d && a->measures == 0) {
            ++a->measures;
            QTest::keyClick(d, Qt::Key_Return);
        } else if (Tgraphwin* b = runningdialog("Save tree"); b && a->saves == 0) {
            ++a->saves;
            // "Regular": the host's save dialog (the data folder may hold
            // no project folder to save into).
            pressat(b, QPoint(b->width() - 145, b->height() - 15));
        } else if (auto* box = qobject_cast<TYnHelpDialog*>(QApplication::activeModalWidget())) {
            a->questions << box->label()->text();
            box->yesbutton()->click();
        }
        if (tries > 0) answer(a, tries - 1);
    });
}

// The cluster menu's entry of that text, after a right click on the first
// cluster of window 0's header strip.
QAction* clustermenuentry(Tgraphwin* w0, const QString& text) {
    QTest::mouseClick(w0, Qt::RightButton, Qt::NoModifier, QPoint(240 + 40, 40));
    for (int32_t k = 0; k < 21; ++k) {
        QAction* a = w0->popupoption(k);
        if (a->isVisible() && a->text() == text) return a;
    }
    return nullptr;
}

// What the tree window shows of its tree: the leaves left to right with
// their class and colour, then every node's height and its children's
// slots, as the file keeps them (heights to four places).
QStringList shownleaves(const ExpTreeWindow& t) {
    std::vector<const ExpTreeNode*> leaves;
    for (int32_t i = 0; i < t.measurecount; ++i) leaves.push_back(t.nodes[size_t(i)].get());
    std::stable_sort(leaves.begin(), leaves.end(), [](auto* a, auto* b) { return a->x < b->x; });
    QStringList out;
    for (const ExpTreeNode* n : leaves)
        out << QString("%1 | %2 | %3 | x %4")
                   .arg(QString::fromStdString(n->name.value_or("-")), QString::fromStdString(n->classname.value_or("-")))
                   .arg(n->colour)
                   .arg(n->x);
    return out;
}
QStringList nodeheights(const ExpTreeWindow& t) {
    QStringList out;
    for (int32_t i = 0; i < t.nodecount; ++i) {
        const ExpTreeNode& n = *t.nodes[size_t(i)];
        out << QString("%1: %2 [%3 %4]")
                   .arg(i)
                   .arg(QString::asprintf("%.4f", n.height))
                   .arg(n.children[0] ? n.children[0]->position : -1)
                   .arg(n.children[1] ? n.children[1]->position : -1);
    }
    return out;
}

// The newest text log line that begins with `mark`, without the mark.
QString loglinefollowing(TForm1& m, const std::string& mark) {
    const auto& lines = m.textlog()->model().lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(mark, 0) == 0) return QString::fromStdString(it->substr(mark.size())).trimmed();
    return QString();
}


uint32_t colorref(QRgb p) { return uint32_t(qRed(p)) | uint32_t(qGreen(p)) << 8 | uint32_t(qBlue(p)) << 16; }

}  // namespace

class journey_experiment_tree_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startonclustereddemo(m));
        QVERIFY(chipviewhooks.displayed());
        QVERIFY(static_cast<chipindi*>(chipviewhooks.displayed())->groupcount >= 2);
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void TheClusterMenuShowsTheExperimentTree_data();
    void TheClusterMenuShowsTheExperimentTree();
    void ASavedTreeReopensAsItWasSaved();
    void TheTreeWindowComesToTheFrontAlsoWhenTheMeasureIsCancelled();

private:
    TForm1* m = nullptr;
};

void journey_experiment_tree_engine_test::TheClusterMenuShowsTheExperimentTree_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("shiftalt");
    QTest::newRow("experiment tree") << "Show experiment tree" << false;
    QTest::newRow("clustering tree") << "Set as clustering tree" << false;
    QTest::newRow("clustering tree of the full data") << "Set as clustering tree" << true;
}

void journey_experiment_tree_engine_test::TheClusterMenuShowsTheExperimentTree() {
    QFETCH(QString, entry);
    QFETCH(bool, shiftalt);
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0);
    w0->show();
    QVERIFY(QTest::qWaitForWindowExposed(w0));
    if (Tgraphwin* w5 = graphwindow(5)) w5->hide();

    setheadlessanswers(false);
    QAction* a = clustermenuentry(w0, entry);
    QVERIFY2(a, qPrintable(entry));
    auto answers = std::make_shared<answerer>();
    answer(answers);
    // Shift and Alt held while the entry is chosen.
    if (shiftalt) inputstate::set(KV_MOD_SHIFT | KV_MOD_ALT, false);
    w0->popupmenu()->hide();
    a->trigger();
    inputstate::set(0, false);
    answers->done = true;
    QCOMPARE(answers->measures, 1);
    const QStringList asked = shiftalt ? QStringList{"Do you want to use full data set ?", "Include outliers ?"}
                                       : QStringList{};
    QCOMPARE(answers->questions, asked);
    setheadlessanswers(true);

    Tgraphwin* w5 = graphwindow(5);
    QVERIFY(w5);
    QTRY_VERIFY(w5->isVisible());
    const ExpTreeWindow* t = currentexptree();
    QVERIFY(t);
    const chipindi* indi = static_cast<chipindi*>(chipviewhooks.displayed());
    const int32_t experiments = int32_t(curmatrix.nbrmeasures);
    std::set<std::string> classes;
    std::set<uint32_t> colours;
    for (int32_t i = 0; i < t->measurecount; ++i) {
        const ExpTreeNode& leaf = *t->nodes[size_t(i)];
        classes.insert(leaf.classname.value_or(""));
        colours.insert(leaf.colour);
    }
    QVERIFY(!classes.count("No class"));
    QVERIFY(!colours.count(0xB0B0B0));
    if (entry == "Show experiment tree") {
        // Leaves are the experiments, classed by their "Time" attribute,
        // which differs at every experiment: no groups, every leaf green.
        QCOMPARE(t->measurecount, experiments);
        QCOMPARE(t->genecount, int32_t(indi->groupat(0)->count));
        QVERIFY(classes.count("0h"));
        QVERIFY(classes.count("24h"));
        QCOMPARE(colours, (std::set<uint32_t>{0x7F00}));
    } else if (!shiftalt) {
        // Leaves are the clusters over the experiments.
        QCOMPARE(t->measurecount, int32_t(indi->groupcount));
        QCOMPARE(t->genecount, experiments);
        QCOMPARE(int32_t(classes.size()), int32_t(indi->groupcount));
    } else {
        // Full data with the outliers: every gene is a leaf.
        uint32_t genes = indi->phantom()->count;
        for (uint32_t p = 0; p < indi->groupcount; ++p) genes += indi->groupat(p)->count;
        QCOMPARE(t->measurecount, int32_t(genes));
        QCOMPARE(t->genecount, experiments);
    }
    // What the user sees: the tree window's picture holds the leaves'
    // colours.
    QCoreApplication::processEvents();
    const QImage shot = w5->shownimage();
    shot.save(QCoreApplication::applicationDirPath() + "/journey_experiment_tree_" +
              QString(QTest::currentDataTag()).replace(' ', '_') + ".png");
    bool leafcolour = false;
    for (int32_t y = 0; y < shot.height() && !leafcolour; ++y)
        for (int32_t x = 0; x < shot.width() && !leafcolour; ++x)
            leafcolour = colours.count(colorref(shot.pixel(x, y))) != 0;
    QVERIFY(leafcolour);
}

void journey_experiment_tree_engine_test::ASavedTreeReopensAsItWasSaved() {
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0);
    w0->show();
    QVERIFY(QTest::qWaitForWindowExposed(w0));
    setheadlessanswers(false);
    QAction* a = clustermenuentry(w0, "Show experiment tree");
    QVERIFY(a);
    auto answers = std::make_shared<answerer>();
    answer(answers);
    w0->popupmenu()->hide();
    a->trigger();
    Tgraphwin* w5 = graphwindow(5);
    QVERIFY(w5);
    QTRY_VERIFY(w5->isVisible());
    ExpTreeWindow* t = currentexptree();
    QVERIFY(t && t->nodecount == 2 * t->measurecount - 1);
    const QStringList leaves = shownleaves(*t);
    const QStringList heights = nodeheights(*t);
    const int32_t genes = t->genecount;

    // "Save Tree", then "Regular" in the save browser and a new file in
    // the host's dialog.
    QTemporaryDir dir;
    const QString path = dir.filePath("Tree.zmt");
    journey::answerfiledialog(path, false);
    pressbutton(w5, *t->savetree);
    QCOMPARE(answers->saves, 1);
    QCOMPARE(loglinefollowing(*m, "Saving Tree : "), path);
    QVERIFY(QFileInfo(path).size() > 0);

    // Another tree in the window, then "Load Tree" with the saved file:
    // the window shows the saved tree again.
    QAction* other = clustermenuentry(w0, "Set as clustering tree");
    QVERIFY(other);
    answers->measures = 0;
    w0->popupmenu()->hide();
    other->trigger();
    QCOMPARE(answers->measures, 1);
    QVERIFY(shownleaves(*t) != leaves);
    journey::answerfiledialog(path, false);
    pressbutton(w5, *t->loadtree);
    answers->done = true;
    QCOMPARE(loglinefollowing(*m, "File     : "), path);
    setheadlessanswers(true);
    QCOMPARE(currentexptree(), t);
    QCOMPARE(t->genecount, genes);
    QCOMPARE(nodeheights(*t), heights);
    QCOMPARE(shownleaves(*t), leaves);
}

// The entry shows window 5 in front of the window whose menu was used, with
// the focus; cancelling the measure dialog shows it too, with the tree it had.
void journey_experiment_tree_engine_test::TheTreeWindowComesToTheFrontAlsoWhenTheMeasureIsCancelled() {
    Tgraphwin* w0 = graphwindow(0);
    Tgraphwin* w5 = graphwindow(5);
    QVERIFY(w0 && w5);
    const ExpTreeWindow* before = currentexptree();
    int32_t nodes = before ? before->nodecount : 0;
    for (const bool cancel : {false, true}) {
        w5->hide();
        w0->show();
        w0->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == w0);
        setheadlessanswers(false);
        QAction* a = clustermenuentry(w0, "Show experiment tree");
        QVERIFY(a);
        bool asked = false;
        std::function<void(int)> measure = [&](int tries) {
            QTimer::singleShot(10, [&, tries] {
                if (Tgraphwin* d = runningdialog("Choose distance measure")) {
                    asked = true;
                    QTest::keyClick(d, cancel ? Qt::Key_Escape : Qt::Key_Return);
                } else if (tries > 0) {
                    measure(tries - 1);
                }
            });
        };
        measure(500);
        w0->popupmenu()->hide();
        a->trigger();
        setheadlessanswers(true);
        QVERIFY(asked);
        QTRY_VERIFY2(w5->isVisible(), cancel ? "cancelled" : "answered");
        QTRY_VERIFY2(QApplication::activeWindow() == w5, cancel ? "cancelled" : "answered");
        if (cancel) QCOMPARE(currentexptree() ? currentexptree()->nodecount : 0, nodes);
        if (!cancel && currentexptree()) QVERIFY(currentexptree()->nodecount > 0);
        if (currentexptree()) nodes = currentexptree()->nodecount;
    }
}

QTEST_MAIN(journey_experiment_tree_engine_test)
#include "journey_experiment_tree_engine_test.moc"
