// Journeys of a result saved where the user keeps links and protected
// files: saved through a link, the result goes into the file the link names
// and the link stays; a file the user may not write (mode 0444) is refused
// with a message naming it, keeps its content and the run fails.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/frontend/journey_kit.h"

using namespace zm;

class journey_protected_saves_test : public QObject {
    Q_OBJECT
private slots:
    void AResultIsSavedThroughLinksAndNeverOverAProtectedFile_data();
    void AResultIsSavedThroughLinksAndNeverOverAProtectedFile();
};

void journey_protected_saves_test::AResultIsSavedThroughLinksAndNeverOverAProtectedFile_data() {
    QTest::addColumn<bool>("link");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a link to a file in another folder") << true << 0644 << true;
    QTest::newRow("a file of mode 0444") << false << 0444 << false;
    QTest::newRow("a link to a file of mode 0444") << true << 0444 << false;
}

void journey_protected_saves_test::AResultIsSavedThroughLinksAndNeverOverAProtectedFile() {
    QFETCH(bool, link);
    QFETCH(int, mode);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("kept"));
    const QString real = dir.filePath("kept/result.csv");
    QVERIFY(journey::writebytes(real, "old table\n"));
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
    const QString target = link ? dir.filePath("result.csv") : real;
    if (link) QVERIFY(QFile::link(real, target));
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(journey::writebytes(paramfile, "PARnbrgroups 2\nPARdisttype Euclidean distance\n"
                                           "PARgrptype Closest (minimal total variance)\n"));

    const journey::headlessrun r = journey::runinfolder(
        {"-r", "-b", "-s3", "-q" + target, "-l" + QString(ZM_TEST_DATA) + "/two_clusters_two_outliers.csv", "@", "-r1",
         "-f" + paramfile},
        dir.path());
    QVERIFY(r.finished);
    const QString& errors = r.errors;
    QCOMPARE(r.status, saved ? 0 : 1);
    if (link) QVERIFY(QFileInfo(target).isSymLink());
    const QByteArray content = journey::filebytes(real);
    if (saved) {
        QVERIFY2(content.startsWith("GROUP by Zelmarinth"), content.constData());
        QVERIFY2(errors.contains("the result was saved to " + target), qPrintable(errors));
    } else {
        QCOMPARE(content, QByteArray("old table\n"));
        QVERIFY2(errors.contains("the result could not be saved to " + target), qPrintable(errors));
    }
    QCOMPARE(QFileInfo(real).permissions() & QFileDevice::WriteOwner, mode & 0200 ? QFileDevice::WriteOwner
                                                                                  : QFileDevice::Permissions());
    // Nothing but the file (and the link) is left in either folder.
    QCOMPARE(QDir(dir.filePath("kept")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    QCOMPARE(QDir(dir.path()).entryList({"result*", ".result*"}, QDir::Files | QDir::Hidden | QDir::System).size(),
             link ? 1 : 0);
}

QTEST_MAIN(journey_protected_saves_test)
#include "journey_protected_saves_test.moc"
