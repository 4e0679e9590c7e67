#include <QTest>
#include <QTextBlock>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frontend/front_state.h"
#include "frontend/text_log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ZM_LEAKS_IGNORED_HERE __lsan::ScopedDisabler ignored
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZM_LEAKS_IGNORED_HERE __lsan::ScopedDisabler ignored
#endif
#endif
#ifndef ZM_LEAKS_IGNORED_HERE
#define ZM_LEAKS_IGNORED_HERE
#endif

using namespace zm;

// Memory that runs out: while `allocationsleft` is not negative, the
// allocation that finds it at 0 fails (once), as when an analysis has taken
// the machine's memory.
namespace {
std::atomic<long> allocationsleft{-1};
}  // namespace

void* operator new(std::size_t n) {
    if (allocationsleft.load(std::memory_order_relaxed) >= 0 && allocationsleft.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

class text_log_test : public QObject {
    Q_OBJECT
private slots:
    void init() { fs.reset(); }
    void CarriageReturnReplacesTheUnfinishedLine();
    void LineEnds();
    void LineEndsInsideAPiece();
    void WindowKeepsItsLinesWithInnerLineEnds();
    void ColoursCountShownCharacters();
    void ColourRunsJoinAndEndAtLineEnd();
    void AtMost128Runs();
    void LimitRemovesLinesFromTheTop();
    void OneHugePieceIsCut();
    void WindowShowsTextAndColours();
    void NothingDuringShutdown();
    void MemoryThatRunsOutLosesTextButNeverTheLog();
};

void text_log_test::CarriageReturnReplacesTheUnfinishedLine() {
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

void text_log_test::LineEnds() {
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

void text_log_test::LineEndsInsideAPiece() {
    textlogmodel m;
    m.write(0, "head");
    const auto edits = m.write(0xFF, " tail\nsecond\r\nthird\rfourth");
    QCOMPARE(int(edits.size()), 4);
    QCOMPARE(int(m.lines().size()), 4);
    QCOMPARE(QString::fromStdString(m.lines()[0]), QString("head tail"));
    QCOMPARE(QString::fromStdString(m.lines()[1]), QString("second"));
    QCOMPARE(QString::fromStdString(m.lines()[2]), QString("third"));
    QCOMPARE(QString::fromStdString(m.lines()[3]), QString("fourth"));
    QVERIFY(!m.lineended());
    QCOMPARE(m.length(), 9 + 6 + 5 + 6 + 4 * 2);
    // Each finished line carries its own colour run.
    QCOMPARE(edits[0].runs, (std::vector<colourrun>{{4, 5, 0xFF}}));
    QCOMPARE(edits[1].runs, (std::vector<colourrun>{{0, 6, 0xFF}}));
    // A leading CR replaces only the first line of the piece.
    m.write(0, "\rnew fourth\nfifth\n");
    QCOMPARE(int(m.lines().size()), 5);
    QCOMPARE(QString::fromStdString(m.lines()[3]), QString("new fourth"));
    QCOMPARE(QString::fromStdString(m.lines()[4]), QString("fifth"));
    QVERIFY(m.lineended());
}

// Every line the window shows is one line of the bookkeeping, so removals
// from the top and colours hit the right lines and the limit holds, whatever
// line ends the pieces hold.
void text_log_test::WindowKeepsItsLinesWithInnerLineEnds() {
    TTxtLogForm log;
    const auto check = [&log](int written) {
        const auto& lines = log.model().lines();
        QTextDocument* doc = log.view()->document();
        QCOMPARE(doc->blockCount(), int(lines.size()));
        QStringList shown;
        for (const std::string& l : lines) shown << QString::fromStdString(l);
        QCOMPARE(log.plaintext(), shown.join('\n'));
        QVERIFY(doc->characterCount() <= textlogmodel::maxlength);
        // Red lines begin with "r", black ones with "k".
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty()) continue;
            QTextCursor c(b);
            c.movePosition(QTextCursor::NextCharacter);
            const QColor want = b.text().startsWith('r') ? QColor(255, 0, 0) : QColor(0, 0, 0);
            if (c.charFormat().foreground().color() != want)
                QFAIL(qPrintable(QString("after %1 pieces line \"%2\" has the wrong colour").arg(written).arg(b.text())));
        }
    };
    for (int i = 0; i < 15; ++i) {
        log.TxtLogWrite(0xFF, ("red " + std::to_string(i) + "\nred ").c_str());
        log.TxtLogWrite(0, ("kblack\nk " + std::to_string(i) + " ").c_str());
        log.TxtLogWrite(0xFF, "red\n");
    }
    check(45);
    // Past the limit: CR LF, a lone CR, an empty line and an unfinished line
    // inside the pieces; one huge line that clears the log.
    const std::string filler(60, '.');
    for (int i = 0; i < 600; ++i) {
        log.TxtLogWrite(0xFF, ("red " + std::to_string(i) + filler + "\r\nred " + filler).c_str());
        log.TxtLogWrite(0, (" more\rk\n\nk" + std::to_string(i) + "\n").c_str());
    }
    check(1245);
    QVERIFY(log.model().length() > textlogmodel::maxlength - 200);
    log.TxtLogWrite(0, (std::string(40000, 'k') + "\nkred\n").c_str());
    log.TxtLogWrite(0xFF, "r\n");
    QCOMPARE(int(log.model().lines().size()), 2);  // "kred" pushed the huge line out
    check(1247);
}

void text_log_test::ColoursCountShownCharacters() {
    struct piece {
        uint32_t colour;
        const char* text;
    };
    struct row {
        const char* name;
        std::vector<piece> pieces;
        const char* colours;  // r red, k black, one letter a shown character
    };
    const row rows[] = {
        {"coloured UTF-8 piece", {{0xFF, "Gr\xC3\xB6\xC3\x9F" "e "}, {0, "x\n"}}, "rrrrrrk"},
        {"colour after UTF-8 text", {{0, "Gr\xC3\xB6\xC3\x9F" "e "}, {0xFF, "rot"}, {0, "!\n"}}, "kkkkkkrrrk"},
        {"Latin-1 piece", {{0xFF, "\xE9t\xE9"}, {0, " ok\n"}}, "rrrkkk"},
        {"UTF-8 on the second line", {{0, "a\n\xE2\x82\xAC"}, {0xFF, "5"}, {0, ".\n"}}, "krk"},
    };
    for (const row& r : rows) {
        TTxtLogForm log;
        for (const piece& p : r.pieces) log.TxtLogWrite(p.colour, p.text);
        const QTextBlock line = log.view()->document()->lastBlock();
        QCOMPARE(line.text().size(), qsizetype(std::strlen(r.colours)));
        for (int i = 0; i < line.text().size(); ++i) {
            QTextCursor c(log.view()->document());
            c.setPosition(line.position() + i + 1);
            const QColor want = r.colours[i] == 'r' ? QColor(255, 0, 0) : QColor(0, 0, 0);
            if (c.charFormat().foreground().color() != want)
                QFAIL(qPrintable(QString("%1: character %2 of \"%3\"").arg(r.name).arg(i).arg(line.text())));
        }
    }
}

void text_log_test::ColourRunsJoinAndEndAtLineEnd() {
    textlogmodel m;
    m.write(0xFF, "red ");
    m.write(0xFF, "still red ");
    auto e = m.write(0, "black\n").back();
    QVERIFY(e.endsline);
    QCOMPARE(int(e.runs.size()), 1);
    QCOMPARE(e.runs[0], (colourrun{0, 14, 0xFF}));
    m.write(0x10000FF, "x");
    e = m.write(0x7F00, "y\n").back();
    QCOMPARE(int(e.runs.size()), 2);
    QCOMPARE(e.runs[1], (colourrun{1, 1, 0x7F00}));
}

void text_log_test::AtMost128Runs() {
    textlogmodel m;
    for (int i = 0; i < 200; ++i) m.write(i % 2 ? 0xFF : 0xFF00, "ab");
    const auto e = m.write(0, "\n").back();
    QCOMPARE(int(e.runs.size()), 128);
    QCOMPARE(int(m.lines().back().size()), 400);  // the text is complete
}

void text_log_test::LimitRemovesLinesFromTheTop() {
    textlogmodel m;
    const std::string line(98, 'x');  // 100 characters with its line end
    for (int i = 0; i < 319; ++i) m.write(0, line + "\n");
    QCOMPARE(m.length(), 31900);
    auto e = m.write(0, std::string(198, 'y') + "\n").back();
    QCOMPARE(e.removedtop, 1);
    QVERIFY(m.length() <= textlogmodel::maxlength);
    QCOMPARE(m.length(), 32000);
    e = m.write(0, "z\n").back();
    QCOMPARE(e.removedtop, 1);
    QVERIFY(m.length() < 32000);
}

void text_log_test::OneHugePieceIsCut() {
    textlogmodel m;
    m.write(0, "first\n");
    const auto e = m.write(0, std::string(50000, 'q') + "\n").back();
    QCOMPARE(int(e.text.size()), textlogmodel::maxlength - 2);
    QCOMPARE(m.length(), textlogmodel::maxlength);
    QCOMPARE(int(m.lines().size()), 1);
    // Growing an unfinished line past the limit is cut as well.
    m.write(0, "a");
    m.write(0, std::string(40000, 'b'));
    QVERIFY(m.length() <= textlogmodel::maxlength);
}

void text_log_test::WindowShowsTextAndColours() {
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

void text_log_test::NothingDuringShutdown() {
    TTxtLogForm log;
    log.TxtLogWrite(0, "before\n");
    fs.ShutdownUnderway = true;
    log.TxtLogWrite(0, "after\n");
    QCOMPARE(log.plaintext(), QString("before"));
}

void text_log_test::MemoryThatRunsOutLosesTextButNeverTheLog() {
    // Whichever allocation of a write fails, the write returns, the model
    // and the window still show the same lines, and the next piece is
    // shown.
    for (long failing = 0; failing < 400; ++failing) {
        // The text library is not built for exceptions: what it had made
        // when the allocation failed is lost (and its caches may keep a
        // half-made entry), not the log.
        ZM_LEAKS_IGNORED_HERE;
        TTxtLogForm log;
        log.TxtLogWrite(0xFF, "first line\nsecond ");
        allocationsleft = failing;
        log.TxtLogWrite(0, "half\nthird line\r\nfourth");
        const bool failed = allocationsleft.load() < 0;
        allocationsleft = -1;
        log.TxtLogWrite(0xFF, " after\n");
        const auto& lines = log.model().lines();
        QStringList shown;
        for (const std::string& l : lines) shown << QString::fromStdString(l);
        QCOMPARE(log.view()->document()->blockCount(), int(lines.size()));
        QCOMPARE(log.plaintext(), shown.join('\n'));
        QVERIFY2(log.plaintext().contains("after"), qPrintable(QString::number(failing)));
        if (!failed) {
            // Every allocation of the write was tried once: the whole text.
            QCOMPARE(log.plaintext(), QString("first line\nsecond half\nthird line\nfourth after"));
            return;
        }
    }
    QFAIL("the write takes more than 400 allocations");
}

QTEST_MAIN(text_log_test)
#include "text_log_test.moc"
