// The run thread's two small windows, the end-of-run message and the task
// window, open centred on the screen, whatever their owner and however tall
// the task window is.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "frontend/run_forms.h"

using namespace zm;

class run_forms_test : public QObject {
    Q_OBJECT
private slots:
    void BothWindowsOpenCentredOnTheScreen_data();
    void BothWindowsOpenCentredOnTheScreen();
};

void run_forms_test::BothWindowsOpenCentredOnTheScreen_data() {
    QTest::addColumn<int>("form");  // 0 end of run, 1 task, 2 task with its progress and Stop
    QTest::newRow("end of run") << 0;
    QTest::newRow("task") << 1;
    QTest::newRow("task with progress and Stop") << 2;
}

void run_forms_test::BothWindowsOpenCentredOnTheScreen() {
    QFETCH(int, form);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left(), screen.top(), 200, 60);
    owner.show();
    TEndMsgForm end(&owner);
    TThTaskForm task(&owner);
    QWidget* w = form == 0 ? static_cast<QWidget*>(&end) : &task;
    if (form == 0) {
        end.showmessage("Zelmarinth");
    } else {
        if (form == 2) task.progress(3, 10, true, "Cross-validation");
        task.showtask();
    }
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Within the few pixels a window frame adds around the client area.
    const QPoint centre = w->geometry().center();
    QVERIFY2(std::abs(centre.x() - screen.center().x()) <= 4 && std::abs(centre.y() - screen.center().y()) <= 4,
             qPrintable(QString("centre %1,%2 of %3x%4").arg(centre.x()).arg(centre.y()).arg(screen.width()).arg(screen.height())));
}

QTEST_MAIN(run_forms_test)
#include "run_forms_test.moc"
