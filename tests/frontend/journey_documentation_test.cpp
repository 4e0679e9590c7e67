// Journey: Help > Documentation asks before it opens the documentation
// folder; No opens nothing, Yes hands the folder shipped with the program
// (with the guide and its pictures) to the desktop's file manager.  The
// file manager is a stand-in `xdg-open` first on the PATH that notes the
// folder it was given.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "frontend/front_state.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/startup.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using journey::user;

class journey_documentation_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(bin.isValid());
        // The stand-in notes its argument; the program starts it detached.
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"" + bin.filePath("opened").toUtf8() + "\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin.path().toUtf8() + ":" + qgetenv("PATH"));
        QVERIFY(journey::startprogram(m, {"zelmarinth", "-p8"}));
        setheadlessanswers(false);
    }
    void cleanupTestCase() {
        setheadlessanswers(true);
        journey::quitprogram(m);
    }
    void DocumentationOpensTheShippedFolderOnYes();

private:
    QString opened() const {
        QFile f(bin.filePath("opened"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir bin;
    TForm1* m = nullptr;
};

void journey_documentation_test::DocumentationOpensTheShippedFolderOnYes() {
    QAction* entry = m->action("HelpOpt1");
    QVERIFY(entry->isVisible());
    QCOMPARE(entry->text(), QString("Documentation"));
    const QString question =
        "This will open the Zelmarinth Documentation folder.\n\nNote: You may need to install the appropriate "
        "third-\nparty software to view the documentation files.\nO.k. to continue?";
    for (const bool yes : {false, true}) {
        user u;
        QString asked;
        u.expect(" Please choose", [&](QWidget* w) {
            asked = user::textof(w);
            user::button(w, yes ? "Yes" : "No")->click();
        });
        u.act([entry] { entry->trigger(); });
        QVERIFY2(u.waitfor([&] { return u.allanswered(); }), qPrintable(u.log()));
        QCOMPARE(asked, question);
        QVERIFY2(u.unexpected.isEmpty(), qPrintable(u.unexpected.join('\n')));
    }
    // One folder opened, for the Yes (the No came first).
    QVERIFY(QTest::qWaitFor([this] { return !opened().isEmpty(); }, 20000));
    const QStringList folders = opened().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(folders.size(), 1);
    const QDir doc(folders[0]);
    QVERIFY2(doc.exists(), qPrintable(folders[0]));
    QCOMPARE(QFileInfo(QDir::cleanPath(doc.path())).fileName(), QString("Doc"));
    QVERIFY(QFileInfo(doc.filePath("guide.md")).size() > 0);
    QVERIFY(QFileInfo(doc.filePath("images/result_window.png")).size() > 0);
}

QTEST_MAIN(journey_documentation_test)
#include "journey_documentation_test.moc"
