// Journey: File > "Project Explorer" (Ctrl+Shift+O) on a data root with one
// organism holding the demonstration dataset.  The user picks the organism
// (Down), goes to its Projects page (Tab), selects the dataset (Down) and
// presses "Filter dataset": the "Dataset Filtering Window" opens at its
// 750 x 580.  Scrolled to the end of its "Internal Filters" table, the long
// descriptions of "Text Matcher" and "Text Rejecter" are wrapped inside
// their column: no text reaches the column's right edge, where it would be
// cut by the scroll bar.  Close, then Close again, leave both windows.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <string>

#include "engine/graphics/kv_table.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/main_window.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using namespace zm::journey;

namespace {

// The explorer's and the filter window's controls, in their client pixels.
constexpr int explorerwidth = 800, explorerheight = 600;
constexpr int filterwidth = 750, filterheight = 580;
const QPoint filterdatasetbutton(225 + 50, 46 + 8);
const QPoint explorerclose(explorerwidth - 120 + 50, explorerheight - 24 + 8);
const QPoint filterclose(filterwidth - 170 + 35, filterheight - 20 + 8);
// The built-in filter table: at (330, 20), w - 340 wide, h/2 - 40 high,
// its cells ending 16 pixels left of its right edge (the scroll bar).
constexpr int tableleft = 330, tabletop = 20;
constexpr int tableright = tableleft + (filterwidth - 340), cellsright = tableright - 16;
constexpr int tablebottom = tabletop + filterheight / 2 - 40;

struct seen {
    bool explorer = false;
    bool filter = false;
    QSize filtersize;
    int inkatedge = -1;    // black pixels in the last columns of the descriptions
    int inkincolumn = -1;  // black pixels of the descriptions' text, for scale
};

}  // namespace

class journey_filter_window_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A data root of one organism, "Yeast", holding the demonstration
        // dataset.
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        QVERIFY(!data.isEmpty());
        const QString organism = data + "/zelmarinth/Data/Yeast";
        QDir(data + "/zelmarinth").removeRecursively();
        QVERIFY(QDir().mkpath(organism));
        QVERIFY(QFile::copy(QString(ZM_DEMO_DATA) + "/demo.csv", organism + "/demo.csv"));
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8"}));
        waitfortask();
        setheadlessanswers(false);
    }
    void cleanupTestCase() {
        setheadlessanswers(true);
        journey::quitprogram(m);
    }
    void TheTextFiltersDescriptionsWrapInsideTheirColumn();

private:
    TForm1* m = nullptr;
};

void journey_filter_window_engine_test::TheTextFiltersDescriptionsWrapInsideTheirColumn() {
    seen s;
    whenrunning("Dataset Filtering Window", [&s](Tgraphwin* w) {
        s.filter = true;
        s.filtersize = w->shownimage().size();
        // The mouse wheel over the table, down to its last rows.
        const QPointF over(tableleft + 100, tabletop + 100);
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(over, w->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &wheel);
        }
        const QImage shown = w->shownimage();
        s.inkatedge = s.inkincolumn = 0;
        for (int y = tabletop + KvTable::headerheight + 1; y < tablebottom && y < shown.height(); ++y) {
            for (int x = tableleft + 150; x < cellsright && x < shown.width(); ++x) {
                if ((shown.pixel(x, y) & 0xFFFFFF) != 0) continue;
                ++s.inkincolumn;
                if (x >= cellsright - 3) ++s.inkatedge;
            }
        }
        pressat(w, filterclose);
    });
    whenrunning("Project Explorer", [&s](Tgraphwin* w) {
        s.explorer = true;
        QTest::keyClick(w, Qt::Key_Down);  // the first organism
        QTest::keyClick(w, Qt::Key_Tab);   // its Projects page
        QTest::keyClick(w, Qt::Key_Down);  // its first file, the dataset
        pressat(w, filterdatasetbutton);   // runs the filter window until its Close
        pressat(w, explorerclose);
    });
    // The file commands come once the start-up task has ended.
    QTRY_VERIFY_WITH_TIMEOUT(m->action("ExploreOpt")->isEnabled(), 20000);
    m->action("ExploreOpt")->trigger();
    QVERIFY(s.explorer);
    QVERIFY2(s.filter, "the filtering window opened on the selected dataset");
    QCOMPARE(s.filtersize, QSize(filterwidth, filterheight));
    QVERIFY2(s.inkincolumn > 200, "the descriptions are drawn");
    QCOMPARE(s.inkatedge, 0);
}

QTEST_MAIN(journey_filter_window_engine_test)
#include "journey_filter_window_engine_test.moc"
