// Journey of the windows' places on a first start, on a screen of
// 1600 x 1000: the demonstration data are clustered, then the user opens
// every window of the Window menu one after the other.  Each opens wholly on
// the screen, Raw Data does not cover Closest Clusters, and the text log
// keeps clear of the main graphics window.  The windows that were never open
// are written as closed to the settings, so that the next start does not
// open them by itself.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>

#include "frontend/graphics_window.h"
#include "frontend/main_window.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

class journey_window_places_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void WindowsNeverOpenAreSavedClosed();
    void EveryWindowOpensOnTheScreen();
    void cleanupTestCase() { journey::quitprogram(m); }

private:
    TForm1* m = nullptr;
};

void journey_window_places_test::initTestCase() {
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
    journey::firststart();
    QVERIFY(journey::startonclustereddemo(m));
}

void journey_window_places_test::WindowsNeverOpenAreSavedClosed() {
    Tgraphwin* closest = graphwindow(1);
    QVERIFY(closest && closest->isVisible());
    // The states the settings file takes for the slots.
    QCOMPARE(closest->savedstate, '2');
    for (int32_t i = 2; i <= 8; ++i) {
        Tgraphwin* w = graphwindow(i);
        QVERIFY2(w && !w->isVisible() && w->savedstate == '0', qPrintable(QString::number(i)));
    }
}

void journey_window_places_test::EveryWindowOpensOnTheScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const char* const entries[] = {"Maintextwindow1", "SecWin2Front", "SecWin3Front", "SecWin4Front", "SecWin5Front",
                                   "SecWin6Front",    "SecWin8Front"};
    for (const char* entry : entries) {
        QAction* a = m->action(entry);
        QVERIFY2(a && a->isEnabled(), entry);
        a->trigger();
        QApplication::processEvents();
    }
    QStringList off;
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle().isEmpty()) continue;
        ++shown;
        if (!screen.contains(w->frameGeometry()))
            off << w->windowTitle() + QString(" %1,%2 %3x%4")
                                          .arg(w->frameGeometry().x())
                                          .arg(w->frameGeometry().y())
                                          .arg(w->frameGeometry().width())
                                          .arg(w->frameGeometry().height());
    }
    // The main window, the main graphics window, Closest Clusters, the text
    // log and the seven windows opened from the menu.
    QVERIFY2(shown >= 10, qPrintable(QString::number(shown)));
    QVERIFY2(off.isEmpty(), qPrintable(off.join(" | ")));
    Tgraphwin* closest = graphwindow(1);
    Tgraphwin* raw = graphwindow(2);
    QVERIFY(closest && raw && raw->isVisible());
    QVERIFY(raw->frameGeometry().topLeft() != closest->frameGeometry().topLeft());
    QVERIFY(!m->textlog()->frameGeometry().intersects(graphwindow(0)->frameGeometry()));
    QVERIFY(!m->textlog()->frameGeometry().intersects(m->frameGeometry()));
}

// The headless platform's screen takes the size of the screen the windows
// are laid out for.
int main(int argc, char** argv) {
    const QString config = QDir::temp().filePath("zm_window_places_screen.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000, )"
                R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    journey_window_places_test t;
    return QTest::qExec(&t, argc, argv);
}

#include "journey_window_places_test.moc"
