#include <QTest>

#include "frontend/front_state.h"
#include "frontend/text_log.h"

using namespace zm;

class text_log_test : public QObject {
    Q_OBJECT
private slots:
    void init() { fs.reset(); }
    void carriage_return_replaces_the_unfinished_line();
    void line_ends();
    void colour_runs_join_and_end_at_line_end();
    void at_most_128_runs();
    void limit_removes_lines_from_the_top();
    void one_huge_piece_is_cut();
    void window_shows_text_and_colours();
    void nothing_during_shutdown();
};

void text_log_test::carriage_return_replaces_the_unfinished_line() {
    textlogmodel m;
    m.write(0, "Gen 1");
    m.write(0, "\rGen 2");
    QCOMPARE(int(m.lines().size()), 1);
    QCOMPARE(QString::fromStdString(m.lines().back()), QString("Gen 2"));
    QCOMPARE(m.length(), 7);
    m.write(0, "\rGen 3\n");
    m.write(0, "next");
    QCOMPARE(int(m.lines().size()), 2);
    QCOMPARE(QString::fromStdString(m.lines().front()), QString("Gen 3"));
    QCOMPARE(QString::fromStdString(m.lines().back()), QString("next"));
}

void text_log_test::line_ends() {
    textlogmodel m;
    m.write(0, "a\r\n");  // CR LF is one line end
    m.write(0, "b\r");    // a trailing CR ends nothing
    m.write(0, "c\n");
    m.write(0, "d\n\n");  // the second-to-last line feed is cut too
    m.write(0, "e");
    QCOMPARE(int(m.lines().size()), 4);
    QCOMPARE(QString::fromStdString(m.lines()[0]), QString("a"));
    QCOMPARE(QString::fromStdString(m.lines()[1]), QString("bc"));
    QCOMPARE(QString::fromStdString(m.lines()[2]), QString("d"));
    QCOMPARE(QString::fromStdString(m.lines()[3]), QString("e"));
    QVERIFY(!m.lineended());
}

void text_log_test::colour_runs_join_and_end_at_line_end() {
    textlogmodel m;
    m.write(0xFF, "red ");
    m.write(0xFF, "still red ");
    auto e = m.write(0, "black\n");
    QVERIFY(e.endsline);
    QCOMPARE(int(e.runs.size()), 1);
    QCOMPARE(e.runs[0], (colourrun{0, 14, 0xFF}));
    m.write(0x10000FF, "x");
    e = m.write(0x7F00, "y\n");
    QCOMPARE(int(e.runs.size()), 2);
    QCOMPARE(e.runs[1], (colourrun{1, 1, 0x7F00}));
}

void text_log_test::at_most_128_runs() {
    textlogmodel m;
    for (int i = 0; i < 200; ++i) m.write(i % 2 ? 0xFF : 0xFF00, "ab");
    const auto e = m.write(0, "\n");
    QCOMPARE(int(e.runs.size()), 128);
    QCOMPARE(int(m.lines().back().size()), 400);  // the text is complete
}

void text_log_test::limit_removes_lines_from_the_top() {
    textlogmodel m;
    const std::string line(98, 'x');  // 100 characters with its line end
    for (int i = 0; i < 319; ++i) m.write(0, line + "\n");
    QCOMPARE(m.length(), 31900);
    auto e = m.write(0, std::string(198, 'y') + "\n");
    QCOMPARE(e.removedtop, 1);
    QVERIFY(m.length() <= textlogmodel::maxlength);
    QCOMPARE(m.length(), 32000);
    e = m.write(0, "z\n");
    QCOMPARE(e.removedtop, 1);
    QVERIFY(m.length() < 32000);
}

void text_log_test::one_huge_piece_is_cut() {
    textlogmodel m;
    m.write(0, "first\n");
    const auto e = m.write(0, std::string(50000, 'q') + "\n");
    QCOMPARE(int(e.text.size()), textlogmodel::maxlength - 2);
    QCOMPARE(m.length(), textlogmodel::maxlength);
    QCOMPARE(int(m.lines().size()), 1);
    // Growing an unfinished line past the limit is cut as well.
    m.write(0, "a");
    m.write(0, std::string(40000, 'b'));
    QVERIFY(m.length() <= textlogmodel::maxlength);
}

void text_log_test::window_shows_text_and_colours() {
    TTxtLogForm log;
    log.TxtLogWrite(0xFF, "Rejected: ");
    log.TxtLogWrite(0, "gene1\n");
    log.TxtLogWrite(0, "progress 1");
    log.TxtLogWrite(0, "\rprogress 2");
    QCOMPARE(log.plaintext(), QString("Rejected: gene1\nprogress 2"));
    QTextCursor c(log.view()->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
    c.setPosition(12);
    QCOMPARE(c.charFormat().foreground().color(), QColor(0, 0, 0));
}

void text_log_test::nothing_during_shutdown() {
    TTxtLogForm log;
    log.TxtLogWrite(0, "before\n");
    fs.ShutdownUnderway = true;
    log.TxtLogWrite(0, "after\n");
    QCOMPARE(log.plaintext(), QString("before"));
}

QTEST_MAIN(text_log_test)
#include "text_log_test.moc"
