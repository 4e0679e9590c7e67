// Journeys of inputs the program cannot take as they are, run without a
// window: what it changes or refuses is said on standard error in one
// line, with its reason -- fewer genes than clusters asked, a file whose
// every gene is rejected.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/frontend/journey_kit.h"

using namespace zm;

class journey_adjusted_inputs_test : public QObject {
    Q_OBJECT
private slots:
    void WhatTheRunChangesOrRefusesIsSaid_data();
    void WhatTheRunChangesOrRefusesIsSaid();
};

// A changed request still ends with status 0 and a saved table; a refused file ends with status 1
// and no table.
void journey_adjusted_inputs_test::WhatTheRunChangesOrRefusesIsSaid_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::addColumn<int>("clusters");  // clusters in the saved table, -1: nothing saved
    QTest::newRow("one gene, five clusters asked")
        << QByteArray("ORF,Description,E0,E1,E2\nA0,gene,0.1,0.5,-0.3\n") << 0
        << "Message: \"The data hold 1 gene: the run makes 1 cluster instead of the 5 asked.\" - answered OK." << 1;
    QTest::newRow("three genes, five clusters asked")
        << QByteArray("ORF,Description,E0,E1,E2\nA0,g,0.1,0.5,-0.3\nA1,g,2,3,1\nA2,g,-4,1,0\n") << 0
        << "Message: \"The data hold 3 genes: the run makes 3 clusters instead of the 5 asked.\" - answered OK." << 3;
    // Empty cells and words both count as missing values, so neither gene keeps a number and
    // nothing is left to cluster.
    QTest::newRow("every gene rejected")
        << QByteArray("ORF,Description,E0,E1,E2\nnone,g,,,\nword,g,a,b,c\n") << 1
        << "Message: \"No valid data found in the file. Rejected: none Too many NAs. Rejected: word Too many "
           "NAs.\" - answered OK."
        << -1;
}

void journey_adjusted_inputs_test::WhatTheRunChangesOrRefusesIsSaid() {
    QFETCH(QByteArray, data);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(int, clusters);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString input = dir.filePath("data.csv");
    QVERIFY(journey::writebytes(input, data));
    const QString paramfile = dir.filePath("run.txt");
    // Five clusters are asked in every case, more than any of the data sets has genes.
    QVERIFY(journey::writebytes(paramfile, "PARnbrgroups 5\nPARdisttype Euclidean distance\n"
                                           "PARgrptype Closest (minimal total variance)\n"));
    const QString out = dir.filePath("result.csv");
    const journey::headlessrun r =
        journey::runinfolder({"-r", "-b", "-s2", "-q" + out, "-l" + input, "@", "-r1", "-f" + paramfile}, dir.path());
    // Checked first, since the status and messages say nothing reliable about a run that did not
    // end.
    QVERIFY(r.finished);
    const QString& errors = r.errors;
    QCOMPARE(r.status, status);
    QVERIFY2(errors.contains(says), qPrintable(errors));
    // Exactly one message: the reason must not be repeated or come with a second one.
    QCOMPARE(errors.count("Message: "), 1);
    if (clusters < 0) {
        QVERIFY(!QFile::exists(out));
        return;
    }
    // Counts the clusters as the distinct values of the table's first column, skipping the header
    // line. Without trimmed() the closing line break would leave an empty last line, whose empty
    // value would count as one cluster more. Three genes in three clusters give three values.
    QSet<QByteArray> ranks;
    const QList<QByteArray> lines = journey::filebytes(out).trimmed().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) ranks.insert(lines[i].split(',').value(0));
    QCOMPARE(int(ranks.size()), clusters);
}

QTEST_MAIN(journey_adjusted_inputs_test)
#include "journey_adjusted_inputs_test.moc"
