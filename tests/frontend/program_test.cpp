// The whole program, started headless on a fixture dataset with
// start-on-load and save-and-quit: its exit status, what it saved and what
// it reported.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class program_test : public QObject {
    Q_OBJECT
private slots:
    void SaveAndQuitOnADataset();
    void SaveAndQuitOnAMissingFile();
    void RandomInstanceWithoutSavePath();
    void TheParameterFileChoosesClustersAndCriterion_data();
    void TheParameterFileChoosesClustersAndCriterion();
    void PreferencesComeBackOnTheNextStart();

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
    env.insert("HOME", folder);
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

void program_test::SaveAndQuitOnADataset() {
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

void program_test::SaveAndQuitOnAMissingFile() {
    QTemporaryDir dir;
    const QString out = dir.filePath("result.zmg");
    const result r = run({"-q" + out, "-l" + dir.filePath("missing.csv")}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QVERIFY(!QFile::exists(out));
}

void program_test::RandomInstanceWithoutSavePath() {
    QTemporaryDir dir;
    // -l alone asks for a random instance: it is made and run, and with no
    // path to save to the program quits without writing a result.
    const result r = run({"-q", "-l"}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(!r.errors.contains("no data were loaded"), qPrintable(r.errors));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void program_test::TheParameterFileChoosesClustersAndCriterion_data() {
    QTest::addColumn<QString>("where");  // "option": named with -f; "settings": the user's zelprm.txt
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("clusters");
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QStringList>("unassigned");
    // Two tight clusters and two far outliers: the Gaussian criterion's
    // noise component takes the outliers, the closest-cluster criterion
    // puts every gene in a cluster.
    const QString outliers = "two_clusters_two_outliers.csv";
    QTest::newRow("2 Gaussians, -f") << "option" << outliers << 2 << "Gaussian mixture" << QStringList{"O1", "O2"};
    QTest::newRow("2 closest, -f") << "option" << outliers << 2 << "Closest (minimal total variance)" << QStringList{};
    QTest::newRow("4 closest, settings") << "settings" << "three_clusters_36x4.csv" << 4
                                         << "Closest (minimal total variance)" << QStringList{};
}

void program_test::TheParameterFileChoosesClustersAndCriterion() {
    QFETCH(QString, where);
    QFETCH(QString, data);
    QFETCH(int, clusters);
    QFETCH(QString, criterion);
    QFETCH(QStringList, unassigned);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString params = where == "option" ? dir.filePath("run.txt") : dir.filePath("config/zelmarinth/zelprm.txt");
    QVERIFY(QDir().mkpath(QFileInfo(params).path()));
    {
        QFile f(params);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("PARnbrgroups %1\nPARdisttype Euclidean distance\nPARgrptype %2\n").arg(clusters).arg(criterion).toUtf8());
    }
    const QString out = dir.filePath("result.csv");
    // The engine's own options follow "@": a fixed run seed, the parameter
    // file.
    QStringList args{"-r", "-s3", "-q" + out, "-l" + QString(ZM_TEST_DATA) + "/" + data, "@", "-r1"};
    if (where == "option") args << "-f" + params;
    const result r = run(args, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(QFile::exists(out), qPrintable(r.errors));
    // Standard error speaks of the run only, not of what the headless
    // platform cannot do with windows.
    QVERIFY2(!r.errors.contains("does not support"), qPrintable(r.errors));

    // One line per gene: its cluster's rank (-1 unassigned), "Prob", name.
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QSet<int> ranks;
    QStringList left;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        QVERIFY(cells.size() > 2);
        const int rank = cells[0].toInt();
        // "Prob": under the Gaussian criterion the posterior probability of
        // the gene's own component (its cluster, or the noise), empty under
        // the classic one, which has none.
        if (criterion == "Gaussian mixture") {
            bool number = false;
            const double p = cells[1].toDouble(&number);
            QVERIFY2(number && p > 0.5 && p <= 1.0, lines[i].constData());
        } else {
            QVERIFY2(cells[1].isEmpty(), lines[i].constData());
        }
        if (rank < 0)
            left << QString::fromUtf8(cells[2]).remove('"');
        else
            ranks.insert(rank);
    }
    QCOMPARE(ranks.size(), clusters);
    for (int k = 0; k < clusters; ++k) QVERIFY(ranks.contains(k));
    left.sort();
    QCOMPARE(left, unassigned);

    // The editor's answer (headless: the values given) is kept for the next
    // run.
    QFile kept(params);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray text = kept.readAll();
    QVERIFY(text.contains(QString("PARnbrgroups %1\n").arg(clusters).toLatin1()));
    QVERIFY(text.contains(("PARgrptype " + criterion + "\n").toLatin1()));
}

void program_test::PreferencesComeBackOnTheNextStart() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("config/zelmarinth/zm3.ini");
    const QString data = QString(ZM_TEST_DATA) + "/three_clusters_36x4.csv";
    const auto readini = [&ini] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The first run writes the file into the settings folder, the opened
    // dataset among the recent files.  The file is named as a plain
    // argument: it is opened like a dropped file, which makes a recent entry
    // (a task option does not).
    result r = run({"-r", "-s3", "-q" + dir.filePath("out.csv"), data}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QByteArray first = readini();
    QVERIFY2(first.startsWith("[MainWin]\r\n"), first.constData());
    QVERIFY(first.endsWith("[LastFiles]\r\n" + data.toUtf8() + "\r\n"));
    QVERIFY(!QFile::exists(dir.filePath("zm3.ini")));
    QVERIFY(QFile::exists(dir.filePath("config/zelmarinth/intr.txt")));
    // A first start has the welcome message on.
    QVERIFY(first.contains("[Welcome]\r\n1\r\n"));

    // Values set between two runs come back: bounds, wizard layout, the
    // welcome choice and the recent files (the newest at the end).
    QByteArray edited = first;
    const qsizetype at = edited.indexOf("[MainWin]\r\n") + 11;
    const qsizetype height = edited.indexOf("\r\n", at);
    const qsizetype width = edited.indexOf("\r\n", height + 2);
    const QByteArray size = edited.mid(at, width - at);
    edited.replace(edited.indexOf("[MainWin]"), edited.indexOf("[TxtLogWin]") - edited.indexOf("[MainWin]"),
                   "[MainWin]\r\n" + size + "\r\n33\r\n44\r\n");
    edited.replace("[MainWinWizard]\r\n1\r\n1\r\n", "[MainWinWizard]\r\n1\r\n0\r\n");
    edited.replace("[LastFiles]\r\n", "[LastFiles]\r\n/old/one.csv\r\n");
    edited.replace("[Welcome]\r\n1\r\n", "[Welcome]\r\n0\r\n");
    QVERIFY(edited.contains("[MainWinWizard]\r\n1\r\n0\r\n"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(edited);
    }
    r = run({"-r", "-s3", "-q" + dir.filePath("out.csv"), data}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    const QByteArray second = readini();
    // The height follows the wizard panel, which lost its explanation area.
    QVERIFY2(second.contains("\r\n33\r\n44\r\n[TxtLogWin]"), second.constData());
    QVERIFY(second.contains("[MainWinWizard]\r\n1\r\n0\r\n"));
    QVERIFY(second.contains("[Welcome]\r\n0\r\n"));
    QVERIFY(second.endsWith("[LastFiles]\r\n/old/one.csv\r\n" + data.toUtf8() + "\r\n"));
}

QTEST_APPLESS_MAIN(program_test)
#include "program_test.moc"
