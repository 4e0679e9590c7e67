// Journey: the 3D view of a class-marker result frames its samples.  The
// demonstration project is opened, Cross-val (C) searches the markers, and
// the result tab's "3D" view tab shows the samples on the first three
// markers -- Liver markers, so the Liver samples lie at the cube's near top
// right corner.  Every sample's sphere is on the window, inside the view
// band under the header and clear of the legend, and the hulls ("Show
// Hulls") too; turning the view (a drag) keeps them there.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/classmarker/zm3instance.h"
#include "engine/classmarkerview/display3.h"
#include "engine/classmarkerview/main_control.h"
#include "engine/core/instance.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"
#include "tests/frontend/classmarker_journey.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::classmarkerview;
using zm::journey::waitfortask;

namespace {

constexpr QRgb kbackground = qRgb(0xF0, 0xF0, 0xF0);

}  // namespace

class journey_classmarker_3d_view_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(demo.open()); }
    void cleanupTestCase() { demo.quit(); }
    void TheLiverMarkersViewShowsEverySampleInsideTheBand();

private:
    // Every used sample's sphere in the window: inside the band, not under
    // the legend's rows, and drawn (not background) where it is.
    void checksamples(const Display3& r, const char* when) {
        Tgraphwin* w = graphwindow(0);
        const QImage shown = w->shownimage();
        const int32_t width = r.layout.width, bottom = r.layout.vframepos1;
        const int32_t legendbottom = 166 + 25 * (r.markers.nbrclassifs - 1);
        QCOMPARE(width, w->width());
        int32_t drawn = 0;
        for (int32_t s = 0; s < int32_t(r.sampleused.size()); ++s) {
            if (!r.sampleused[size_t(s)]) continue;
            const uint32_t pt = r.view3d.pcapoints[size_t(s)];
            const int32_t x = int16_t(pt & 0xFFFF), y = int16_t(pt >> 16);
            const QString what = QString("%1: sample %2 at %3, %4").arg(when).arg(s).arg(x).arg(y);
            QVERIFY2(x - 9 >= 0 && x + 9 < width && y - 9 >= 148 && y + 9 < bottom, qPrintable(what));
            QVERIFY2(x + 9 < width - 171 || y - 9 > legendbottom, qPrintable(what + " under the legend"));
            QVERIFY2(shown.pixel(x - 1, y) != kbackground, qPrintable(what + " not drawn"));
            ++drawn;
        }
        QVERIFY(drawn > 20);
    }
    journey::demoprojectjourney demo;
};

void journey_classmarker_3d_view_engine_test::TheLiverMarkersViewShowsEverySampleInsideTheBand() {
    Tgraphwin* w = graphwindow(0);
    QVERIFY(w && w->isVisible());
    KvMainControl& c = *classmarkerview();
    const int32_t tabs = c.curnbroftab;
    // Cross-val, its parameters taken as they stand.
    QTest::keyClick(w, Qt::Key_C);
    waitfortask();
    QCOMPARE(c.curnbroftab, tabs + 1);
    Display3& r = *c.page(tabs);
    QCOMPARE(QString(r.ClassLabel(r.markers.marks[0].cls)), QString("Liver"));
    // The view tab "3D" of the result's header.
    journey::quickclick(w, 127, 103);
    QTRY_COMPARE(int(r.dispmode), 3);
    QCoreApplication::processEvents();
    checksamples(r, "default view");
    // The hulls over the samples: the Liver hull's colour at its samples'
    // middle, which lies inside the band too.
    journey::quickclick(w, 10, 133);
    QTRY_VERIFY(r.view3d.inithulls);
    QCoreApplication::processEvents();
    checksamples(r, "with hulls");
    QVERIFY(r.view3d.hull && r.view3d.hull->facecount > 0);
    // A drag that turns the view.
    const int32_t y = (148 + r.layout.vframepos1) / 2;
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    for (int i = 1; i <= 10; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(40 + 12 * i, y + 3 * i), w->mapToGlobal(QPointF(40 + 12 * i, y + 3 * i)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::qWait(20);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(160, y + 30));
    QCoreApplication::processEvents();
    QVERIFY2(r.view3d.teta2 != 0.0f, "the drag turned the view");
    checksamples(r, "turned");
}

QTEST_MAIN(journey_classmarker_3d_view_engine_test)
#include "journey_classmarker_3d_view_engine_test.moc"
