// Journeys of the whole program without a user (start on load, save and
// quit): each run takes the analysis its parameter file names, whatever an
// earlier interactive session left in the preferences; a run that analysed
// nothing saves nothing and fails; SIGINT and SIGTERM stop a long run and
// keep its best result so far.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

#include "tests/frontend/journey_kit.h"

using zm::journey::filebytes;
using zm::journey::folderenvironment;
using zm::journey::headlessrun;
using zm::journey::runheadless;
using zm::journey::runinfolder;

namespace {

bool writefile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The preferences an interactive session leaves: the analysis page it chose
// last, the welcome message off.
QByteArray sessionpreferences(const QByteArray& page) {
    return "[Welcome]\r\n0\r\n[MainChoice]\r\n" + page + "\r\n";
}

// The clustering table's genes left unassigned (rank -1), sorted, and the
// ranks in use.
void readclusters(const QByteArray& table, QStringList& unassigned, QSet<int>& ranks) {
    const QList<QByteArray> lines = table.trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() < 3) continue;
        const int rank = cells[0].toInt();
        if (rank < 0)
            unassigned << QString::fromUtf8(cells[2]).remove('"');
        else
            ranks.insert(rank);
    }
    unassigned.sort();
}

// "gene rank" for every gene of a clustering table, sorted by gene.
QStringList membership(const QByteArray& table) {
    QStringList out;
    const QList<QByteArray> lines = table.trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() >= 3) out << QString::fromUtf8(cells[2]).remove('"') + " " + QString::fromUtf8(cells[0]);
    }
    out.sort();
    return out;
}

const QByteArray classic = "PARnbrgroups 2\nPARdisttype Euclidean distance\nPARgrptype Closest (minimal total variance)\n";
const QByteArray gaussian = "PARnbrgroups 2\nPARdisttype Euclidean distance\nPARgrptype Gaussian mixture\n";
const QByteArray classmarking = "PARanalysistype ClassMarker\nPARnbrgroups 6\n";

}  // namespace

class journey_headless_runs_test : public QObject {
    Q_OBJECT
private slots:
    void EachRunTakesTheAnalysisOfItsParameterFile_data();
    void EachRunTakesTheAnalysisOfItsParameterFile();
    void ASavedClusteringProjectReopensWithItsClusters();
    void ARunThatAnalysedNothingSavesNothing();
    void AHeadlessSaveWritesItsTableAndNothingElse_data();
    void AHeadlessSaveWritesItsTableAndNothingElse();
    void APopulationThatDoesNotFitTheMemoryIsRefusedBeforeItIsBuilt();
    void ASignalStopsALongRunAndKeepsItsBestResult_data();
    void ASignalStopsALongRunAndKeepsItsBestResult();
};

void journey_headless_runs_test::EachRunTakesTheAnalysisOfItsParameterFile_data() {
    QTest::addColumn<QByteArray>("page");  // the analysis page the earlier session chose
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("analysis");  // "classic", "Gaussian", "class marking"
    // Two tight clusters and two far outliers: the Gaussian criterion's
    // noise component leaves the outliers out, the classic one does not.
    const QString outliers = QString(ZM_TEST_DATA) + "/two_clusters_two_outliers.csv";
    const QString classes = QString(ZM_DEMO_DATA) + "/demo_classes.csv";
    QTest::newRow("classic after class marking") << QByteArray("2") << classic << outliers << "classic";
    QTest::newRow("Gaussian after class marking") << QByteArray("2") << gaussian << outliers << "Gaussian";
    QTest::newRow("classic after Gaussian") << QByteArray("1") << classic << outliers << "classic";
    QTest::newRow("class marking after classic") << QByteArray("0") << classmarking << classes << "class marking";
    // Pages no form has: read as the first page, never asked for again and
    // again, never taken for Abort.
    QTest::newRow("page 5 in the preferences") << QByteArray("5") << classic << outliers << "classic";
    QTest::newRow("page 254 in the preferences") << QByteArray("254") << classic << outliers << "classic";
}

void journey_headless_runs_test::EachRunTakesTheAnalysisOfItsParameterFile() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, params);
    QFETCH(QString, data);
    QFETCH(QString, analysis);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writefile(dir.filePath("config/zelmarinth/zm3.ini"), sessionpreferences(page)));
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, params));
    const bool marking = analysis == "class marking";
    const QString out = dir.filePath(marking ? "result.zmp" : "result.csv");
    const headlessrun r =
        runinfolder({"-r", "-b", "-s3", "-q" + out, "-l" + data, "@", "-r1", "-f" + paramfile}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 0);
    QVERIFY2(!r.errors.contains("Unexpected choice"), qPrintable(r.errors));
    // A class-marking run saves its project and says that it computed no
    // markers (the class-marker window computes them).
    const QString said = marking ? "Save and quit: only the class-marker project (data, classes and filtered genes) "
                                   "was saved to " + out + "; markers are computed in the class-marker window, not by "
                                   "a save and quit."
                                 : "Save and quit: the result was saved to " + out + ".";
    QVERIFY2(r.errors.contains(said), qPrintable(r.errors));
    const QByteArray saved = filebytes(out);
    const QByteArray kept = filebytes(paramfile);
    if (marking) {
        // The class-marker project of the three tissues.
        QVERIFY(saved.startsWith("<ProjectNotes>"));
        QVERIFY(saved.contains("\nhasclasspredictordata=1"));
        QVERIFY(saved.contains("\nnbrclass=3"));
        QVERIFY(saved.contains("\nnbrmarks=0"));
        QVERIFY(kept.contains("PARanalysistype ClassMarker\n"));
        // The number of clusters stays one the editor accepts.
        QVERIFY2(!kept.contains("PARnbrgroups 0\n") && kept.contains("PARnbrgroups "), kept.constData());
        return;
    }
    QStringList unassigned;
    QSet<int> ranks;
    readclusters(saved, unassigned, ranks);
    QCOMPARE(ranks, (QSet<int>{0, 1}));
    const QStringList outliers = analysis == "Gaussian" ? QStringList{"O1", "O2"} : QStringList{};
    QCOMPARE(unassigned, outliers);
    // The file is written back with the analysis it named.
    QVERIFY(kept.contains("PARanalysistype Clustering\n"));
    QVERIFY(kept.contains("PARnbrgroups 2\n"));
    QVERIFY(kept.contains(analysis == "Gaussian" ? "PARgrptype Gaussian mixture\n"
                                                 : "PARgrptype Closest (minimal total variance)\n"));
}

void journey_headless_runs_test::ASavedClusteringProjectReopensWithItsClusters() {
    // The same run saved as a table and as a project (".zmg"); the project
    // opened with -l and saved as a table gives the first table's clusters.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, gaussian));
    const QString data = QString(ZM_TEST_DATA) + "/two_clusters_two_outliers.csv";
    const auto table = [&](const QStringList& args) {
        const headlessrun r = runinfolder(args, dir.path());
        return r.status == 0 ? filebytes(args.filter(QRegularExpression("^-q")).value(0).mid(2)) : QByteArray();
    };
    const QByteArray direct = table({"-r", "-b", "-s3", "-q" + dir.filePath("direct.csv"), "-l" + data, "@", "-r1",
                                     "-f" + paramfile});
    const QString project = dir.filePath("clusters.zmg");
    const headlessrun saved =
        runinfolder({"-r", "-b", "-s3", "-q" + project, "-l" + data, "@", "-r1", "-f" + paramfile}, dir.path());
    QCOMPARE(saved.status, 0);
    const QByteArray zmg = filebytes(project);
    QVERIFY(zmg.startsWith("<ProjectNotes>"));
    QVERIFY(zmg.contains("\nhasclusteringdata=1"));
    const QByteArray reopened = table({"-b", "-q" + dir.filePath("reopened.csv"), "-l" + project});
    QVERIFY(!direct.isEmpty());
    QVERIFY(!reopened.isEmpty());
    QStringList unassigned[2];
    QSet<int> ranks[2];
    readclusters(direct, unassigned[0], ranks[0]);
    readclusters(reopened, unassigned[1], ranks[1]);
    QCOMPARE(unassigned[1], (QStringList{"O1", "O2"}));
    QCOMPARE(ranks[1], ranks[0]);
    // Gene by gene the same cluster.
    QCOMPARE(membership(reopened), membership(direct));
}

void journey_headless_runs_test::ARunThatAnalysedNothingSavesNothing() {
    // A class-marker analysis of data without classes: refused at once,
    // there is no class to tell from another.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writefile(dir.filePath("config/zelmarinth/zm3.ini"), sessionpreferences("0")));
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, classmarking));
    const QString out = dir.filePath("result.zmp");
    const headlessrun r = runinfolder(
        {"-r", "-b", "-q" + out, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-r1", "-f" + paramfile}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.errors.contains("Message: \"A class-marker analysis needs samples of at least two classes; all 12 "
                               "samples are of the class \"NoClass\".\" - answered OK."),
             qPrintable(r.errors));
    QVERIFY2(r.errors.contains("Save and quit: no data were loaded, nothing was saved."), qPrintable(r.errors));
    // One fault, one message.
    QCOMPARE(r.errors.count("Message: "), 1);
    QVERIFY(!r.errors.contains("the result was saved"));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!filebytes(paramfile).contains("PARnbrgroups 0\n"));
}

void journey_headless_runs_test::AHeadlessSaveWritesItsTableAndNothingElse_data() {
    QTest::addColumn<bool>("writable");  // whether the user's data and settings folders can be written
    QTest::newRow("the user's folders writable") << true;
    QTest::newRow("the user's folders cannot be written") << false;
}

// The save's "Save HTML?" has no one to answer it: the run writes the table
// it was given and no information pages into the user's data folder; with
// a data folder that cannot be written (a read-only home) the table is
// still written and the run succeeds.
void journey_headless_runs_test::AHeadlessSaveWritesItsTableAndNothingElse() {
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, classic));
    const QString out = dir.filePath("out/result.csv");
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QProcessEnvironment env = folderenvironment(dir.path());
    if (!writable) {
        // Below a plain file no folder can be made, whoever runs the test.
        QVERIFY(writefile(dir.filePath("home-file"), "x"));
        env.insert("XDG_DATA_HOME", dir.filePath("home-file/data"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("home-file/config"));
    }
    const headlessrun r = runheadless(
        {"-r", "-b", "-s3", "-q" + out, "-l" + QString(ZM_TEST_DATA) + "/two_clusters_two_outliers.csv", "@", "-r1",
         "-f" + paramfile},
        env, dir.path());
    QVERIFY(r.finished);
    const QString& errors = r.errors;
    QCOMPARE(r.status, 0);
    QVERIFY2(errors.contains("Question: \"Save HTML?\" - answered No."), qPrintable(errors));
    QVERIFY2(errors.contains("Save and quit: the result was saved to " + out + "."), qPrintable(errors));
    QStringList unassigned;
    QSet<int> ranks;
    readclusters(filebytes(out), unassigned, ranks);
    QCOMPARE(ranks, (QSet<int>{0, 1}));
    // Nothing but the table: no file at all in the user's data folder.
    QStringList written;
    for (QDirIterator it(dir.filePath("data"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        written << it.next();
    QVERIFY2(written.isEmpty(), qPrintable(written.join(", ")));
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList{"result.csv"});
}

void journey_headless_runs_test::APopulationThatDoesNotFitTheMemoryIsRefusedBeforeItIsBuilt() {
    // The largest population on the demonstration data under a budget of
    // 50 MB: refused at once with the size that fits, which then runs.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, classic));
    const QString out = dir.filePath("result.csv");
    const QString data = QString(ZM_DEMO_DATA) + "/demo.csv";
    qputenv("ZELMARINTH_MEMORY_BUDGET", "50000000");
    const headlessrun refused =
        runinfolder({"-r", "-b", "-p65535", "-q" + out, "-l" + data, "@", "-r1", "-f" + paramfile}, dir.path());
    QVERIFY(refused.finished);
    QCOMPARE(refused.status, 1);
    const QRegularExpression says(
        "Message: \"A population of 65535 members needs about 1\\d GB of memory for this data; 48 MB are "
        "available\\. The largest population that fits has (\\d+) members: please call Zelmarinth with the "
        "parameter -p(\\d+)\\.\"");
    const QRegularExpressionMatch m = says.match(refused.errors);
    QVERIFY2(m.hasMatch(), qPrintable(refused.errors));
    QCOMPARE(m.captured(1), m.captured(2));
    QVERIFY(refused.errors.contains("Save and quit: no data were loaded, nothing was saved."));
    QVERIFY(!QFile::exists(out));
    const headlessrun fits = runinfolder(
        {"-r", "-b", "-s1", "-p" + m.captured(1), "-q" + out, "-l" + data, "@", "-r1", "-f" + paramfile}, dir.path());
    qunsetenv("ZELMARINTH_MEMORY_BUDGET");
    QCOMPARE(fits.status, 0);
    QVERIFY2(filebytes(out).startsWith("GROUP by Zelmarinth"), qPrintable(fits.errors));
}

void journey_headless_runs_test::ASignalStopsALongRunAndKeepsItsBestResult_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void journey_headless_runs_test::ASignalStopsALongRunAndKeepsItsBestResult() {
    QFETCH(int, sig);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString paramfile = dir.filePath("run.txt");
    QVERIFY(writefile(paramfile, "PARnbrgroups 6\nPARlogfirst Yes\nPARgrptype Closest (minimal total variance)\n"));
    const QString out = dir.filePath("result.csv");
    // A maximum age no run of these data reaches: only the signal ends it.
    QProcess p;
    p.setProcessEnvironment(folderenvironment(dir.path()));
    p.setWorkingDirectory(dir.path());
    p.setReadChannel(QProcess::StandardError);
    // Only the signal ends this run: should the test itself be ended, the
    // program goes with it.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(ZM_PROGRAM, {"-r", "-b", "-a100000000", "-q" + out, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@",
                         "-f" + paramfile});
    QVERIFY(p.waitForStarted());
    QByteArray errors;
    while (!errors.contains("The run has started.") && p.state() == QProcess::Running)
        if (p.waitForReadyRead(60000)) errors += p.readAllStandardError();
    QVERIFY2(errors.contains("The run has started."), errors.constData());
    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), sig), 0);
    QVERIFY(p.waitForFinished(120000));
    errors += p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + sig);
    QVERIFY2(errors.contains("Save and quit: the run was interrupted; the best result so far was saved to " + out.toUtf8()),
             errors.constData());
    // Every gene of the demonstration data in one of the six clusters.
    QStringList unassigned;
    QSet<int> ranks;
    readclusters(filebytes(out), unassigned, ranks);
    QCOMPARE(ranks.size(), 6);
    QVERIFY(unassigned.isEmpty());
    QCOMPARE(filebytes(out).trimmed().count('\n'), 600);
}

QTEST_MAIN(journey_headless_runs_test)
#include "journey_headless_runs_test.moc"
