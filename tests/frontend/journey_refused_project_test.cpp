// Journey of a damaged class-marker project: a project with a result tab,
// made in the window (File > Open, the cross-validation, File > Save), then
// damaged in one of the ways a file gets damaged.  Each damaged copy is
// refused whole: headless, with one message that names the file and the
// fault, exit status 1 and nothing written (the project keeps its bytes and
// its time); in the window, File > Open shows that one message, nothing of
// the project is shown as ready, and File > Save writes nothing over it.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/run_thread.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "frontend/wizard_panel.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;
using zm::journey::waitfortask;

namespace {



// The file's modification time in nanoseconds, -1 when there is none.

// Dates the file back a day, so that any write would show in its time.
bool agefile(const QString& path) {
    const long long now = journey::mtimens(path);
    if (now < 0) return false;
    struct utimbuf t {};
    t.actime = t.modtime = static_cast<time_t>(now / 1000000000LL - 86400);
    return ::utime(QFile::encodeName(path).constData(), &t) == 0;
}

// Replaces the first `from` at or after `after` with `to`; empty when `from`
// is not there (the damage could not be made).
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to, const QByteArray& after = "") {
    const qsizetype start = after.isEmpty() ? 0 : text.indexOf(after);
    const qsizetype at = start < 0 ? -1 : text.indexOf(from, start);
    if (at < 0) return QByteArray();
    return text.replace(at, from.size(), to);
}

bool showsline(TForm1& m, const QString& text) {
    for (int32_t i = 0; i < 6; ++i)
        if (m.wizardpanel()->text(i) == text) return true;
    return false;
}

struct damage {
    const char* what;
    std::function<QByteArray(const QByteArray&)> make;
    // The one message, "<path>" standing for the file, "<markers>" for the
    // result tab's marker count, "<genes>" and "<kept>" for the genes the
    // file was written with and those its cut data part holds.
    std::string message;
};

// The damages, each of a project with two tabs whose result tab has markers.
std::vector<damage> damages() {
    auto unable = [](const char* why) { return "Unable to open Project <path> " + std::string(why) + "."; };
    auto key = [](const char* name, const char* value) {
        return [=](const QByteArray& p) {
            return replaced(p, "\r\n" + QByteArray(name) + "=", "\r\n" + QByteArray(name) + "=" + value + "\r\nold=",
                            "<FileParam>");
        };
    };
    return {
        {"tab count -1", key("curnbroftab", "-1"), unable("FileParam: curnbroftab is out of range")},
        {"tab count 0", key("curnbroftab", "0"), unable("FileParam: curnbroftab is out of range")},
        {"tab count 10", key("curnbroftab", "10"), unable("FileParam: item 2 of the array TabName is missing")},
        {"tab count 11", key("curnbroftab", "11"), unable("FileParam: curnbroftab is out of range")},
        {"tab count 99", key("curnbroftab", "99"), unable("FileParam: curnbroftab is out of range")},
        {"tab count 2^31 - 1", key("curnbroftab", "2147483647"), unable("FileParam: curnbroftab is out of range")},
        {"selected sample 2^31 - 1", key("selectedcol", "2147483647"),
         unable("FileParam: selectedcol is out of range")},
        {"tab names of size -1",
         [](const QByteArray& p) { return replaced(p, "<array TabName size=2>", "<array TabName size=-1>"); },
         unable("FileParam: item 0 of the array TabName is missing")},
        {"markers of size 2^31 - 1",
         [](const QByteArray& p) {
             const qsizetype at = p.indexOf("<array Tab1marks size=");
             const qsizetype end = at < 0 ? -1 : p.indexOf('>', at);
             if (end < 0) return QByteArray();
             return QByteArray(p).replace(at, end - at + 1, "<array Tab1marks size=2147483647>");
         },
         unable("Tab1: item 0 of the array Tab1marks is missing")},
        {"class starts of size 0",
         [](const QByteArray& p) { return replaced(p, "<array Tab0begclass size=4>", "<array Tab0begclass size=0>"); },
         unable("Tab0: item 0 of the array Tab0begclass is missing")},
        {"marker count 2^31 - 1",
         [](const QByteArray& p) { return replaced(p, "\r\nnbrmarks=", "\r\nnbrmarks=2147483647\r\nold=", "<Tab1>"); },
         unable("Tab1: item <markers> of the array Tab1marks is missing")},
        {"marker line 2^32 - 1 99 -7",
         [](const QByteArray& p) {
             const qsizetype array = p.indexOf("<array Tab1marks size=");
             const qsizetype at = array < 0 ? -1 : p.indexOf("\r\n0=", array);
             const qsizetype end = at < 0 ? -1 : p.indexOf("\r\n", at + 2);
             if (end < 0) return QByteArray();
             return QByteArray(p).replace(at, end - at, "\r\n0=4294967295 99 -7 -1 -1 nan 0 0");
         },
         unable("Tab1: item 0 of the array Tab1marks names a gene or class out of range")},
        {"tab name of 100,000 characters",
         [](const QByteArray& p) {
             return replaced(p, "\r\n1=", "\r\n1=" + QByteArray(100000, 'x') + "\r\nold=", "<array TabName");
         },
         unable("FileParam: tab name 1 is longer than 254 characters")},
        {"result tab not closed", [](const QByteArray& p) { return replaced(p, "</Tab1>\r\n", ""); },
         unable("Tab1: the section is missing or not closed")},
        {"a NUL in the result tab",
         [](const QByteArray& p) { return replaced(p, "\r\ntcTask=", QByteArray("\r\n\0cTask=", 9), "<Tab1>"); },
         unable("Tab1: the section is missing or not closed")},
        {"cut inside the result tab",
         [](const QByteArray& p) {
             const qsizetype at = p.indexOf("\r\nnbrmarks=", p.indexOf("<Tab1>"));
             return at < 0 ? QByteArray() : p.left(at);
         },
         "Can't find data in the project. <path> has no <RawData> section."},
        // The data part runs to the end of the file: cut at the start of
        // the last gene's line, it would read as one gene fewer.
        {"cut inside the data", [](const QByteArray& p) { return p.left(p.lastIndexOf('\n', p.size() - 3) + 1); },
         unable("FileParam: NBROBJ says <genes> genes, the data part holds <kept> (a cut file?)")},
    };
}

}  // namespace

class journey_refused_project_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        project = dir.filePath("tissues.zmp");
        QVERIFY(journey::copydemoproject(project));
        QVERIFY(journey::startpastwelcome(m, {ZM_PROGRAM}));
        // The project gets its result tab as a user makes it: File > Open,
        // "C" for the cross-validation, File > Save.
        setheadlessanswers(false);
        journey::answerfiledialog(project, true);
        m->action("Open1")->trigger();
        waitfortask();
        QVERIFY(fs.DataLoaded.load());
        Tgraphwin* w = graphwindow(0);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key_C);
        waitfortask();
        m->action("SaveDirectOpt")->trigger();
        waitfortask();
        made = journey::filebytes(project);
        QVERIFY(made.contains("\r\ncurnbroftab=2\r\n"));
        const qsizetype at = made.indexOf("\r\nnbrmarks=", made.indexOf("<Tab1>"));
        QVERIFY(at > 0);
        markers = QString::fromLatin1(made.mid(at + 11, made.indexOf('\r', at + 2) - at - 11));
        QVERIFY(markers.toInt() > 0);
        QVERIFY(made.contains("<array Tab1marks size=" + markers.toLatin1() + ">"));
        const qsizetype count = made.indexOf("\r\nNBROBJ=");
        QVERIFY(count > 0);
        genes = QString::fromLatin1(made.mid(count + 9, made.indexOf('\r', count + 2) - count - 9));
        QVERIFY(genes.toInt() > 0);
    }
    void cleanupTestCase() { journey::quitprogram(m); }
    void EveryDamageIsRefusedHeadlessAndNothingIsWritten();
    void FileOpenRefusesItAndFileSaveWritesNothingOverIt();

private:
    // The one message of the refusal, as a run without a user reports it.
    QString refusal(const QString& path, const damage& d) const {
        const QString text = QString::fromStdString(d.message)
                                 .replace("<path>", path)
                                 .replace("<markers>", markers)
                                 .replace("<genes>", genes)
                                 .replace("<kept>", QString::number(genes.toInt() - 1));
        return "Message: \"" + text + "\" - answered OK.";
    }

    QTemporaryDir dir;
    QString project;
    QByteArray made;
    QString markers;  // the result tab's marker count, as the file says it
    QString genes;    // the genes, as the file says it
    TForm1* m = nullptr;
};

void journey_refused_project_test::EveryDamageIsRefusedHeadlessAndNothingIsWritten() {
    const QString damaged = dir.filePath("damaged.zmp");
    const QString other = dir.filePath("other.zmp");
    for (const damage& d : damages()) {
        const QByteArray bytes = d.make(made);
        QVERIFY2(!bytes.isEmpty(), d.what);
        QVERIFY(journey::writebytes(damaged, bytes));
        QVERIFY(agefile(damaged));
        const long long before = journey::mtimens(damaged);
        // Saved onto itself and onto another file: both refused, exit 1.
        for (const QString& target : {damaged, other}) {
            const journey::headlessrun r =
                journey::runwithoutuser({"-r", "-b", "-q" + target, "-l" + damaged}, dir.path());
            QVERIFY2(r.status == 1, qPrintable(QString(d.what) + ": " + r.errors));
            // Onto itself the save is refused before the project is read:
            // the one message says the result would replace the input.
            if (target == damaged)
                QVERIFY2(r.errors.contains("would replace the input file"), qPrintable(QString(d.what) + ": " + r.errors));
            QVERIFY2(r.errors.count("Message: ") == 1, qPrintable(QString(d.what) + ": " + r.errors));
            if (target == other)
                QVERIFY2(r.errors.contains(refusal(damaged, d)), qPrintable(QString(d.what) + ": " + r.errors));
            QVERIFY2(journey::filebytes(damaged) == bytes, d.what);
            QVERIFY2(journey::mtimens(damaged) == before, d.what);
            QVERIFY2(!QFile::exists(other), d.what);
        }
    }
}

void journey_refused_project_test::FileOpenRefusesItAndFileSaveWritesNothingOverIt() {
    // The sound project is open and ready; then the user opens a copy whose
    // first marker line is damaged.
    QVERIFY(fs.DataLoaded.load());
    const std::vector<damage> all = damages();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [](const damage& x) { return std::string(x.what) == "marker line 2^32 - 1 99 -7"; });
    QVERIFY(it != all.end());
    const damage& d = *it;
    const QString damaged = dir.filePath("marker.zmp");
    const QByteArray bytes = d.make(made);
    QVERIFY(journey::writebytes(damaged, bytes));
    QVERIFY(agefile(damaged));
    const long long before = journey::mtimens(damaged);
    const qsizetype logged = m->textlog()->plaintext().size();
    setheadlessanswers(false);
    journey::answerfiledialog(damaged, true);
    m->action("Open1")->trigger();
    waitfortask();
    const QString log = m->textlog()->plaintext().mid(logged);
    QCOMPARE(log.count("Message: "), 1);
    QVERIFY2(log.contains(refusal(damaged, d)), qPrintable(log));
    // Nothing of it is shown as ready, and nothing can be saved.
    QVERIFY(!fs.DataLoaded.load());
    QVERIFY2(!showsline(*m, "Your data are ready."), qPrintable(m->wizardpanel()->text(0)));
    QCOMPARE(m->statustext(2), QString("No data"));
    QVERIFY(!m->action("SaveDirectOpt")->isEnabled());
    // Ctrl+S as a user presses it anyway: the file keeps its bytes and time.
    QTest::keyClick(m, Qt::Key_S, Qt::ControlModifier);
    waitfortask();
    QCOMPARE(journey::filebytes(damaged), bytes);
    QCOMPARE(journey::mtimens(damaged), before);
    // The sound project opens again as it was saved.
    setheadlessanswers(false);
    journey::answerfiledialog(project, true);
    m->action("Open1")->trigger();
    waitfortask();
    QVERIFY(fs.DataLoaded.load());
    QVERIFY(showsline(*m, "Your data are ready."));
    QVERIFY(m->action("SaveDirectOpt")->isEnabled());
}

QTEST_MAIN(journey_refused_project_test)
#include "journey_refused_project_test.moc"
