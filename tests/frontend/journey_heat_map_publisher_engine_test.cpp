// Journey: the demonstration data clustered; the footer's "Publish" opens
// "Choose an option", whose "Open the Heat Map Publisher" opens "Save Heat
// Map As Image".  Two wheel notches on its Size Y slider take the cells
// from 12 to 10 pixels, too low for text: "Draw Names" and "Draw
// Description" and their width sliders turn grey on the screen at once;
// two notches back and they look enabled again.  Cancel, then Close, and
// the clustering is shown again.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/clusterview/view_parts.h"
#include "engine/graphics/dialog_window.h"
#include "engine/publish/choose_publish.h"
#include "engine/publish/zm_save_heat_map.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::pressat;
using zm::journey::whenrunning;

namespace {

// The inside of a disabled check box or slider value box.
constexpr uint32_t disabledface = 0xCBBFB7;

// What the user saw of the two boxes and the two sliders, each look as
// "enabled" or "grey" in the order names, descriptions, name width,
// description width.
struct look {
    std::vector<bool> grey;
    int32_t height = -1;  // Size Y, pixels
};

look lookat(Tgraphwin* w, const ZMSaveHeatMap& d) {
    QApplication::processEvents();
    const QImage shot = w->shownimage();
    look l;
    l.height = d.SliderValue(ZMSaveHeatMap::sizey);
    // The top of a box's inside, clear of its cross; a slider's value box
    // left of its text.
    for (const KvCheckBox* b : {d.names.get(), d.descriptions.get()})
        l.grey.push_back(shot.pixel(b->x + 8, b->y + 3) == journey::rgb(disabledface));
    for (int32_t s : {ZMSaveHeatMap::namewidth, ZMSaveHeatMap::descrwidth}) {
        const KvSlider& k = *d.sliders[size_t(s)];
        l.grey.push_back(shot.pixel(k.x + k.width + 13, k.y + 8) == journey::rgb(disabledface));
    }
    return l;
}

// Wheel notches at `at` of w: turns away from the user for a positive
// count, towards the user for a negative one.
void wheel(Tgraphwin* w, QPoint at, int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
}

}  // namespace

class journey_heat_map_publisher_engine_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        journey::firststart();  // the publisher's sizes as they first come
        QVERIFY(journey::startonclustereddemo(m));
    }
    void cleanupTestCase() { journey::quitprogram(m); }
    void TheWheelOnSizeYGreysTheNameControlsOnTheScreen();

private:
    TForm1* m = nullptr;
};

void journey_heat_map_publisher_engine_test::TheWheelOnSizeYGreysTheNameControlsOnTheScreen() {
    Tgraphwin* w0 = graphwindow(0);
    QVERIFY(w0 && resultparts.footer);
    w0->show();
    QVERIFY(QTest::qWaitForWindowExposed(w0));
    setheadlessanswers(false);

    std::vector<look> looks;
    QStringList shown;
    whenrunning("Choose an option", [&](Tgraphwin* chooser) {
        shown << chooser->windowTitle();
        auto* c = dynamic_cast<ChoosePublish*>(reinterpret_cast<GADialogWindow*>(chooser->dialog));
        if (!c) return;
        whenrunning("Save Heat Map As Image", [&](Tgraphwin* w) {
            shown << w->windowTitle();
            auto* d = dynamic_cast<ZMSaveHeatMap*>(reinterpret_cast<GADialogWindow*>(w->dialog));
            if (!d) return;
            QApplication::processEvents();
            looks.push_back(lookat(w, *d));
            const QPoint sizey(620, 110);  // on the Size Y slider
            wheel(w, sizey, 2);
            looks.push_back(lookat(w, *d));
            w->shownimage().save(QCoreApplication::applicationDirPath() + "/journey_heat_map_publisher_10px.png");
            wheel(w, sizey, -2);
            looks.push_back(lookat(w, *d));
            journey::pressbutton(w, *d->cancel);
        });
        // The press returns once the publisher it opened has closed.
        journey::pressbutton(chooser, *c->actions[ChoosePublish::heatmapaction]);
        journey::pressbutton(chooser, *c->close);
    });
    const KvButton& publish = *resultparts.footer->publish;
    pressat(w0, QPoint(publish.x + publish.width / 2 - w0->scrollx(), publish.y + publish.height / 2 - w0->scrolly()));
    QTRY_VERIFY(!journey::runningdialog("Choose an option") && !journey::runningdialog("Save Heat Map As Image"));
    setheadlessanswers(true);

    QCOMPARE(shown, (QStringList{"Choose an option", "Save Heat Map As Image"}));
    QCOMPARE(looks.size(), size_t(3));
    QCOMPARE(looks[0].height, 12);
    QCOMPARE(looks[0].grey, std::vector<bool>(4, false));
    QCOMPARE(looks[1].height, 10);
    QCOMPARE(looks[1].grey, std::vector<bool>(4, true));
    QCOMPARE(looks[2].height, 12);
    QCOMPARE(looks[2].grey, std::vector<bool>(4, false));
}

QTEST_MAIN(journey_heat_map_publisher_engine_test)
#include "journey_heat_map_publisher_engine_test.moc"
