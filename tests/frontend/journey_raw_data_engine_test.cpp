// Journey: the demonstration dataset is loaded and clustered; a click on a
// gene of the clustering window's gene table shows it in the Raw Data
// window (window 2); that window's "Copy data to clipboard" puts the
// gene's used (analysed) values on the "Used" line and its values as read
// on the "Normalized" line, the same arrays the profile inspector plots.
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <cstdio>
#include <string>

#include "engine/data/gene_matrix.h"
#include "engine/korvexa.h"
#include "engine/clusterview/view_parts.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_forms.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

namespace {

// A clipboard line: its title and the values "%.4f" (NA when missing).
QString valueline(const char* title, const float* v, uint32_t n) {
    QString line = title;
    for (uint32_t e = 0; e < n; ++e) {
        char cell[32];
        if (!v || ismissing(v[e]))
            std::snprintf(cell, sizeof cell, "NA");
        else
            std::snprintf(cell, sizeof cell, "%.4f", double(v[e]));
        line += QString("\t") + cell;
    }
    return line;
}

}  // namespace

class journey_raw_data_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8", "-a4"}));
        m->action("RunafterLoad1")->trigger();
        m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
        waitfortask();
        QVERIFY(fs.DataLoaded.load());
        if (m->endmessage()->isVisible()) m->endmessage()->hide();
        m->action("RunafterLoad1")->trigger();
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void AGenePickedShowsItsValuesAndCopiesThem();

private:
    TForm1* m = nullptr;
};

void journey_raw_data_engine_test::AGenePickedShowsItsValuesAndCopiesThem() {
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0);
    w0->show();
    QVERIFY(QTest::qWaitForWindowExposed(w0));
    const KvZMTable& genes = *resultparts.genetable;
    // The gene table's first row.
    QTest::mouseClick(w0, Qt::LeftButton, Qt::NoModifier, QPoint(genes.left + 60, genes.top + 16 + 7));
    const int32_t gene = resultparts.rawwindow->table.gene;
    QVERIFY(gene >= 0);
    Tgraphwin* w2 = graphwindow(2);
    QVERIFY(w2);
    w2->show();
    QVERIFY(QTest::qWaitForWindowExposed(w2));

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w2, Qt::RightButton, Qt::NoModifier, QPoint(w2->width() / 2, 20));
    QAction* copy = nullptr;
    for (int32_t k = 0; k < 21; ++k)
        if (w2->popupoption(k)->isVisible() && w2->popupoption(k)->text() == "Copy data to clipboard")
            copy = w2->popupoption(k);
    QVERIFY(copy);
    w2->popupmenu()->hide();
    copy->trigger();

    const objdatatype* r = curmatrix.objdata[size_t(gene)];
    const uint32_t n = curmatrix.nbrmeasures;
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    QVERIFY2(lines.size() > 5, qPrintable(QGuiApplication::clipboard()->text()));
    QCOMPARE(lines[0], QString("Name\t") + r->name);
    QCOMPARE(lines[3], valueline("Used", r->data, n));
    QCOMPARE(lines[4], valueline("Normalized", r->origdata, n));
    // The two arrays differ for this dataset: a swap would show.
    QVERIFY(lines[3].mid(4) != lines[4].mid(10));
    w2->shownimage().save(QCoreApplication::applicationDirPath() + "/journey_raw_data.png");
}

QTEST_MAIN(journey_raw_data_engine_test)
#include "journey_raw_data_engine_test.moc"
