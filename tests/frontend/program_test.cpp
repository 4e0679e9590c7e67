// The whole program, started headless on a fixture dataset with
// start-on-load and save-and-quit: its exit status, what it saved and what
// it reported.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class program_test : public QObject {
    Q_OBJECT
private slots:
    void save_and_quit_on_a_dataset();
    void save_and_quit_on_a_missing_file();
    void random_instance_without_save_path();

private:
    struct result {
        int status = -1;
        QString errors;
        bool finished = false;
    };
    result run(const QStringList& args, const QString& folder);
};

program_test::result program_test::run(const QStringList& args, const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(ZM_PROGRAM, args);
    result r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.status = p.exitCode();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void program_test::save_and_quit_on_a_dataset() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath("result.csv");
    // Start on load, stop after a generational step of 3, save and quit.
    const result r = run({"-r", "-s3", "-q" + out, "-l" + QString(ZM_TEST_DATA) + "/three_clusters_36x4.csv"},
                         dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(QFile::exists(out), qPrintable(r.errors));
    QVERIFY2(r.errors.contains("Save and quit: the result was saved to " + out + "."), qPrintable(r.errors));
    // One line per gene under the header, each starting with its cluster.
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 37);
    QVERIFY(lines[0].startsWith("GROUP by "));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void program_test::save_and_quit_on_a_missing_file() {
    QTemporaryDir dir;
    const QString out = dir.filePath("result.zmg");
    const result r = run({"-q" + out, "-l" + dir.filePath("missing.csv")}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QVERIFY(!QFile::exists(out));
}

void program_test::random_instance_without_save_path() {
    QTemporaryDir dir;
    // -l alone asks for a random instance: it is made and run, and with no
    // path to save to the program quits without writing a result.
    const result r = run({"-q", "-l"}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(!r.errors.contains("no data were loaded"), qPrintable(r.errors));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

QTEST_APPLESS_MAIN(program_test)
#include "program_test.moc"
