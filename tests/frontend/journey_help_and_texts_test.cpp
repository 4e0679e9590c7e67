// Journey through texts a user reads and keys a user presses: the help page
// "How to perform a clustering" names only File menu entries the menu shows;
// a Yes/No question takes Y and N as its underlined letters say; the text
// log of a run keeps the run's best in its value column, marks a
// generation's own best, and ends with the run's best and its generation.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "frontend/front_state.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/main_window.h"
#include "frontend/message_forms.h"
#include "frontend/startup.h"
#include "frontend/text_log.h"
#include "tests/frontend/journey_kit.h"

using namespace zm;

namespace {

// The entries of the File menu the user sees, without '&', "..." and keys.
QStringList visiblefileentries(TForm1& m) {
    QStringList out;
    for (QAction* a : m.menuBar()->actions()) {
        if (a->objectName() != "FileMenu" || !a->menu()) continue;
        for (QAction* e : a->menu()->actions())
            if (e->isVisible() && !e->isSeparator() && !e->objectName().startsWith("LastFileOption"))
                out << e->text().remove('&').remove("...").trimmed();
    }
    return out;
}

// The File entries the help page lists (its "File" item), without the keys
// in parentheses.
QStringList helpfileentries() {
    QFile f(QString(ZM_DEMO_DATA) + "/../help/HowTo/HowToPerformClustering.htm");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString page = QString::fromUtf8(f.readAll());
    const QRegularExpressionMatch line = QRegularExpression("<li><b>File</b>: (.*)\\.</li>").match(page);
    QStringList out;
    for (QString item : line.captured(1).split(", ")) {
        item.remove(QRegularExpression(" \\([^)]*\\)"));
        if (!item.startsWith("the recent files")) out << item.trimmed();
    }
    return out;
}

// Answers the next Yes/No question with the key `key`.
void answerwithkey(Qt::Key key, int tries = 300) {
    QTimer::singleShot(10, [key, tries] {
        if (auto* box = qobject_cast<TYnHelpDialog*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, key);
        else if (tries > 0)
            answerwithkey(key, tries - 1);
    });
}

}  // namespace

class journey_help_and_texts_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        journey::firststart();
        QVERIFY(journey::startpastwelcome(m, {"zelmarinth", "-p8", "-a64", "-r"}));
    }
    void cleanupTestCase() {
        journey::quitprogram(m);
    }
    void TheClusteringHelpNamesTheFileMenuAsItIs();
    void AQuestionTakesYAndN();
    void TheTextLogKeepsTheRunsBestInItsColumn();

private:
    TForm1* m = nullptr;
};

void journey_help_and_texts_test::TheClusteringHelpNamesTheFileMenuAsItIs() {
    const QStringList menu = visiblefileentries(*m);
    const QStringList help = helpfileentries();
    QVERIFY(!help.isEmpty());
    for (const QString& item : help) {
        // "Change parameters" shows for a dataset named with -l only, as
        // the page says.
        if (item == "Change parameters") {
            QVERIFY(m->action("NewParamsOpt") && !m->action("NewParamsOpt")->isVisible());
            continue;
        }
        QVERIFY2(menu.contains(item), qPrintable(item + " | menu: " + menu.join(", ")));
    }
    for (const QString& entry : menu) QVERIFY2(help.contains(entry), qPrintable(entry + " | help: " + help.join(", ")));
}

void journey_help_and_texts_test::AQuestionTakesYAndN() {
    setheadlessanswers(false);
    answerwithkey(Qt::Key_N);
    const bool no = ShowYesNoDialog("Display html files in your browser ?", std::string());
    answerwithkey(Qt::Key_Y);
    const bool yes = ShowYesNoDialog("Display html files in your browser ?", std::string());
    setheadlessanswers(true);
    QVERIFY(!no);
    QVERIFY(yes);
}

void journey_help_and_texts_test::TheTextLogKeepsTheRunsBestInItsColumn() {
    const qsizetype from = m->textlog()->plaintext().size();
    m->StartFileTask(1, std::string(ZM_DEMO_DATA) + "/demo.csv");
    journey::waitfortask();
    QVERIFY(fs.DataLoaded.load());
    const QStringList lines = m->textlog()->plaintext().mid(from).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    static const QRegularExpression progress(R"(^\s*(\d+) (age|-->)\s+\d+\s+\d+ev (\S+))");
    QString best;
    int marked = 0;
    for (const QString& l : lines) {
        const QRegularExpressionMatch p = progress.match(l);
        if (!p.hasMatch()) continue;
        // A line of a generation without improvement carries the mark;
        // every other progress line shows the best as it just became.
        if (!l.contains("  generation's best ")) {
            best = p.captured(3);
        } else {
            QVERIFY2(p.captured(3) == best, qPrintable(l + " | run's best " + best));
            ++marked;
        }
    }
    QVERIFY2(marked > 0, qPrintable(lines.join(" | ").right(2000)));
    static const QRegularExpression end(R"(Run's best (\S+) .* found in generation (\d+)\.)");
    QString last;
    for (const QString& l : lines)
        if (const QRegularExpressionMatch e = end.match(l); e.hasMatch()) last = e.captured(1);
    QCOMPARE(last, best);
}

QTEST_MAIN(journey_help_and_texts_test)
#include "journey_help_and_texts_test.moc"
