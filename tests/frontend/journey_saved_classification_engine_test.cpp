// Journey: the demonstration dataset is loaded and clustered; File > Save
// As opens "Choose Save Option", whose "Save ZMC" writes the clustering as
// a ".zmc" classification through the host's save dialog.  The
// classifications comparison (Window > 5th graph, window 4) opens that file
// with its "open classification" button: the new column holds every gene in
// the cluster it had when saved, and the unassigned genes as outliers.
// The comparison's header names a member "slots": read before Qt's macro.
#include "engine/clusterview/graph_comperator.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/clustering/chipindi.h"
#include "engine/stats/chipindi_hooks.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::pressat;
using zm::journey::pressbutton;
using zm::journey::runningdialog;
using zm::journey::waitfortask;

namespace {

// Presses "Save ZMC" in "Choose Save Option" once it is shown.
void pressschemebutton(std::shared_ptr<bool> pressed, int tries = 1000) {
    QTimer::singleShot(10, [pressed, tries] {
        if (Tgraphwin* d = runningdialog("Choose Save Option")) {
            *pressed = true;
            // The button's place in the dialog: right column, fourth row.
            pressat(d, QPoint(d->width() - 45, 217));
            return;
        }
        if (tries > 0) pressschemebutton(pressed, tries - 1);
    });
}

using partition = std::set<std::vector<int32_t>>;

// The clustering's genes, cluster by cluster, and its unassigned genes.
void clustersof(const chipindi& c, partition& clusters, std::vector<int32_t>& outliers) {
    for (uint32_t p = 0; p < c.groupcount; ++p) {
        const group* g = c.groupat(p);
        std::vector<int32_t> genes(g->run, g->run + g->count);
        std::sort(genes.begin(), genes.end());
        clusters.insert(genes);
    }
    const group* ph = c.phantom();
    outliers.assign(ph->run, ph->run + ph->count);
    std::sort(outliers.begin(), outliers.end());
}

// The same of a comparison column.
void clustersof(const classstr& col, partition& clusters, std::vector<int32_t>& outliers) {
    outliers.clear();
    for (const comparecluster& cl : col.clusters) {
        std::vector<int32_t> genes;
        for (int32_t i = cl.first; i < cl.first + cl.size; ++i) genes.push_back(col.genes[size_t(i)].gene);
        std::sort(genes.begin(), genes.end());
        if (cl.outlier)
            outliers.insert(outliers.end(), genes.begin(), genes.end());
        else
            clusters.insert(genes);
    }
    std::sort(outliers.begin(), outliers.end());
}

}  // namespace

class journey_saved_classification_engine_test : public QObject {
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
    void ASavedClassificationReopensInTheComparison();

private:
    TForm1* m = nullptr;
};

void journey_saved_classification_engine_test::ASavedClassificationReopensInTheComparison() {
    const chipindi* shown = static_cast<chipindi*>(chipviewhooks.displayed());
    partition saved;
    std::vector<int32_t> unassigned;
    clustersof(*shown, saved, unassigned);

    QTemporaryDir dir;
    const QString path = dir.filePath("classes.zmc");
    setheadlessanswers(false);
    auto pressed = std::make_shared<bool>(false);
    pressschemebutton(pressed);
    journey::answerfiledialog(path, false);
    m->action("SaveSolution1")->trigger();
    waitfortask();
    QVERIFY(*pressed);
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));

    m->action("SecWin4Front")->trigger();
    Tgraphwin* w4 = graphwindow(4);
    QVERIFY(w4);
    QTRY_VERIFY(w4->isVisible());
    GraphComperator* c = resultparts.comperator.get();
    QVERIFY(c);
    const int32_t before = int32_t(c->displayed);
    journey::answerfiledialog(path, false);
    pressbutton(w4, *c->buttons[GraphComperator::bopenscheme]);
    setheadlessanswers(true);
    QCOMPARE(int32_t(c->displayed), before + 1);
    const classstr* column = nullptr;
    for (int32_t p = 0; p < int32_t(c->displayed); ++p)
        if (c->At(p).name == "classes.zmc") column = &c->At(p);
    QVERIFY(column);
    partition reopened;
    std::vector<int32_t> outliers;
    clustersof(*column, reopened, outliers);
    QCOMPARE(int32_t(reopened.size()), int32_t(saved.size()));
    QVERIFY(reopened == saved);
    QCOMPARE(outliers, unassigned);
}

QTEST_MAIN(journey_saved_classification_engine_test)
#include "journey_saved_classification_engine_test.moc"
