// Journey of a run without a user given inputs it must refuse: a number of
// clusters the parameter editor would not take, clustering projects that
// are damaged, foreign or no project at all.  Each is refused before any
// run with one message that says what and why, no question follows it, the
// run exits with 1, and nothing is written: neither the output nor the
// input, nor the parameter file over the user's own.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "tests/frontend/journey_kit.h"

using namespace zm;
using namespace Qt::StringLiterals;

namespace {




// The messages, questions and engine dialogs a run without a user answered.
int answered(const QString& errors) {
    return int(errors.count("zelmarinth: Message: ")) + int(errors.count("zelmarinth: Question: ")) +
           int(errors.count("zelmarinth: Dialog "));
}

}  // namespace

class journey_refused_inputs_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // A clustering project of the demonstration data, as a run saves it.
        project = dir.filePath("demo.zmg");
        QVERIFY(journey::writebytes(dir.filePath("four.txt"), "PARnbrgroups 4\nPARdisttype Pearson Coefficient\n"));
        const journey::headlessrun made = journey::runwithoutuser(
            {"-r", "-b", "-q" + project, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-f" + dir.filePath("four.txt")},
            dir.path());
        QCOMPARE(made.status, 0);
        saved = journey::filebytes(project);
        QVERIFY2(saved.contains("\r\nPOPSIZE="), qPrintable(made.errors));
        QVERIFY(saved.contains("\r\ncurnbrofschemes=0\r\n"));
        QVERIFY(saved.contains("\nnbrofkmeans=4\r\n"));
    }
    void AnOutOfRangeNumberOfClustersIsRefusedBeforeTheRun();
    void ADamagedOrForeignProjectIsRefusedWithOneMessage();

private:

    QTemporaryDir dir;
    QString project;
    QByteArray saved;
};

void journey_refused_inputs_test::AnOutOfRangeNumberOfClustersIsRefusedBeforeTheRun() {
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"0", "Minimum is 2."},       {"1", "Minimum is 2."},          {"-3", "Minimum is 2."},
        {"256", "Maximum is 255."},   {"100000", "Maximum is 255."},   {"2147483648", "Maximum is 255."},
        {"nan", "Minimum is 2."},
    };
    const QString params = dir.filePath("params.txt");
    const QString out = dir.filePath("clusters.csv");
    for (const auto& c : cases) {
        const QByteArray file = "PARnbrgroups "_ba + c.value + "\nPARdisttype Pearson Coefficient\n";
        QVERIFY(journey::writebytes(params, file));
        const journey::headlessrun r = journey::runwithoutuser(
            {"-r", "-b", "-q" + out, "-l" + QString(ZM_DEMO_DATA) + "/demo.csv", "@", "-f" + params}, dir.path());
        const QString trace = QString(c.value) + ": " + r.errors;
        QVERIFY2(r.status == 1, qPrintable(trace));
        QVERIFY2(r.errors.contains("Message: \"" + params + ": PARnbrgroups " + c.value + ". " + c.why +
                                   "\" - answered OK."),
                 qPrintable(trace));
        QVERIFY2(answered(r.errors) == 1, qPrintable(trace));
        QVERIFY2(!r.errors.contains("The run has started."), qPrintable(trace));
        QVERIFY2(!QFile::exists(out), qPrintable(trace));
        // The file says what the user wrote, not a number the run did not use.
        QCOMPARE(journey::filebytes(params), file);
    }
}

void journey_refused_inputs_test::ADamagedOrForeignProjectIsRefusedWithOneMessage() {
    const QString input = dir.filePath("input.zmg");
    const QString out = dir.filePath("out.csv");
    auto replaced = [this](const QByteArray& from, const QByteArray& to) {
        QByteArray t = saved;
        const qsizetype at = t.indexOf(from);
        return at < 0 ? QByteArray() : t.replace(at, from.size(), to);
    };
    const qsizetype grouping = saved.indexOf("<IndiCluster1>");
    QVERIFY(grouping > 0);
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;  // how the message begins ("<path>": the input)
    } cases[] = {
        {"no clusters", replaced("\nnbrofkmeans=4\r\n", "\nnbrofkmeans=0\r\n"),
         "Run parameter out of range <path>: nbrofkmeans=0 is not from 2 to 255."},
        {"2^31 - 1 clusters", replaced("\nnbrofkmeans=4\r\n", "\nnbrofkmeans=2147483647\r\n"),
         "Run parameter out of range <path>: nbrofkmeans=2147483647 is not from 2 to 255."},
        {"99 colouring schemes", replaced("\r\ncurnbrofschemes=0\r\n", "\r\ncurnbrofschemes=99\r\n"),
         "Classification parameters out of range curnbrofschemes=99 is not from 0 to 6."},
        {"a foreign population size", replaced("\r\nPOPSIZE=", "\r\nPOPSIZE=65535\r\nold="),
         "Unable to open Project <path> The file's population size 65535 differs from the current 16."},
        {"cut in the groupings", saved.left(grouping),
         "Can't find data in the project. <path> has no <RawData> section."},
    };
    for (const auto& c : cases) {
        QVERIFY2(!c.bytes.isEmpty(), c.what);
        QVERIFY(journey::writebytes(input, c.bytes));
        const long long before = journey::mtimens(input);
        for (const QString& target : {out, input}) {
            const journey::headlessrun r =
                journey::runwithoutuser({"-r", "-b", "-q" + target, "-l" + input}, dir.path());
            const QString trace = QString(c.what) + ": " + r.errors;
            QVERIFY2(r.status == 1, qPrintable(trace));
            QVERIFY2(answered(r.errors) == 1, qPrintable(trace));
            if (target == out) {
                const QString message = QString(c.message).replace("<path>", input);
                QVERIFY2(r.errors.contains("Message: \"" + message), qPrintable(trace));
            }
            QVERIFY2(!QFile::exists(out), qPrintable(trace));
            QVERIFY2(journey::filebytes(input) == c.bytes, c.what);
            QVERIFY2(journey::mtimens(input) == before, c.what);
        }
    }
    // A file of 2 GB that is no project (here a sparse one): one message and
    // no question.
    const QString big = dir.filePath("big.zmg");
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(2LL << 30));
    }
    const journey::headlessrun r = journey::runwithoutuser({"-r", "-b", "-q" + out, "-l" + big}, dir.path());
    QCOMPARE(r.status, 1);
    QCOMPARE(answered(r.errors), 1);
    QVERIFY2(r.errors.contains("Message: \"Missing run parameters " + big + " has no <KvGGAParam> section.\""),
             qPrintable(r.errors));
    QVERIFY(!QFile::exists(out));
}

QTEST_MAIN(journey_refused_inputs_test)
#include "journey_refused_inputs_test.moc"
