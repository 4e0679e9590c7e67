// Journey: a user opens, as a dataset, something that is no file with an
// end -- a FIFO nobody writes to, the endless random device.  The program
// does not hang: one message names the path and says why, and nothing is
// loaded.
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/front_state.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

class journey_unreadable_inputs_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(journey::startpastwelcome(m, {"zelmarinth", "-p8"}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void APipeOrADeviceOpenedAsDatasetIsRefusedAtOnce();

private:
    TForm1* m = nullptr;
};

void journey_unreadable_inputs_test::APipeOrADeviceOpenedAsDatasetIsRefusedAtOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = QDir(dir.path()).filePath("waiting.csv").toStdString();
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/urandom")}) {
        const qsizetype logged = m->textlog()->plaintext().size();
        m->StartFileTask(1, path);
        waitfortask();
        // The load asks for the analysis and its parameters as always, then
        // shows the one message.
        const QString log = m->textlog()->plaintext().mid(logged);
        QCOMPARE(log.count("Message: "), 1);
        QVERIFY2(log.contains(QString::fromStdString("Message: \"Invalid data format. " + path +
                                                     " is not a regular file, not a dataset file.\" - answered OK.")),
                 qPrintable(log));
        QCOMPARE(int(fs.TaskResult.load()), 0);
        QCOMPARE(m->statustext(2), QString("No data"));
        QCOMPARE(int(m->wizard.current), 0);
    }
}

QTEST_MAIN(journey_unreadable_inputs_test)
#include "journey_unreadable_inputs_test.moc"
