/*
 * Checks the functions that turn Qt key and wheel values into the numeric codes the engine
 * expects. Key presses are covered by two functions that both return an optional: translatekey
 * knows the named keys, charactercode gives a code for a key press that carries text. Modifiers
 * travel through both as one bit set, Shift 2, Alt 4 and Ctrl 8. The tests are table-driven where
 * many inputs share one check, and no state passes from one test to the next.
 */
#include <QTest>

#include "frontend/key_translation.h"

using namespace zm;

class key_translation_test : public QObject {
    Q_OBJECT
private slots:
    void NamedKeys_data();
    void NamedKeys();
    void Characters_data();
    void Characters();
    void Wheel_data();
    void Wheel();
    void Modifiers();
    void VirtualKeys();
};

void key_translation_test::NamedKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("dialoghelp");
    QTest::addColumn<int>("code");  // -1: no named key
    QTest::addColumn<int>("outmods");
    QTest::addColumn<bool>("help");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << false << 11 << 0 << false;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << false << 12 << 0 << false;
    QTest::newRow("End") << int(Qt::Key_End) << 2 << false << 4 << 2 << false;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << false << 1 << 0 << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << false << 28 << 0 << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << false << 30 << 0 << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << 8 << false << 29 << 8 << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << false << 31 << 0 << false;
    // Shift+Insert, Ctrl+Insert and Shift+Delete come out as the letter codes of V, C and X with
    // Ctrl. The modifier is rewritten with the code: Shift (2) goes in here and Ctrl (8) comes
    // out.
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << 2 << false << 86 << 8 << false;
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << 8 << false << 67 << 8 << false;
    // With both modifiers held, no clipboard rewriting applies: the key keeps its own code 45 and
    // the modifiers stay 10 (8 + 2).
    QTest::newRow("Ctrl+Shift+Insert") << int(Qt::Key_Insert) << 10 << false << 45 << 10 << false;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << false << 45 << 0 << false;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << 2 << false << 88 << 8 << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << false << 127 << 0 << false;
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << 8 << false << 127 << 8 << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << false << 112 << 0 << false;
    // The same key as the row above, but the dialog has help, so the result carries code 0 and the
    // help flag in place of 112.
    QTest::newRow("F1 in a dialog with help") << int(Qt::Key_F1) << 0 << true << 0 << 0 << true;
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << false << -1 << 0 << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false << -1 << 0 << false;
}

void key_translation_test::NamedKeys() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(bool, dialoghelp);
    QFETCH(int, code);
    QFETCH(int, outmods);
    QFETCH(bool, help);
    const auto k = translatekey(key, static_cast<uint8_t>(mods), dialoghelp);
    // An empty result has no fields to compare, so the expected modifiers and help flag of such a
    // row are not looked at.
    if (code < 0) {
        QVERIFY(!k);
        return;
    }
    QVERIFY(k);
    QCOMPARE(k->code, code);
    QCOMPARE(int(k->modifiers), outmods);
    QCOMPARE(k->openshelp, help);
}

void key_translation_test::Characters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("code");  // -1: none
    QTest::newRow("a") << int(Qt::Key_A) << int('a') << 0 << int('a');
    QTest::newRow("Shift+A") << int(Qt::Key_A) << int('A') << 2 << int('A');
    // With Ctrl the text may arrive as a control character (1) or as the letter; both must give
    // 65, the upper-case letter.
    QTest::newRow("Ctrl+A as control character") << int(Qt::Key_A) << 1 << 8 << 65;
    QTest::newRow("Ctrl+A with letter text") << int(Qt::Key_A) << int('a') << 8 << 65;
    // Text 27 depends on Ctrl: with it the result is 27 + 64 = 91, without it, as in the Escape
    // row, it stays 27.
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << 27 << 8 << 91;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 27 << 0 << 27;
    QTest::newRow("Space") << int(Qt::Key_Space) << 32 << 0 << 32;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 8 << 0 << 8;
    QTest::newRow("Enter") << int(Qt::Key_Return) << 13 << 0 << 13;
    QTest::newRow("e acute") << int(Qt::Key_Eacute) << 0xE9 << 0 << 0xE9;
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << 0 << 2 << -1;
}

void key_translation_test::Characters() {
    QFETCH(int, key);
    QFETCH(int, text);
    QFETCH(int, mods);
    QFETCH(int, code);
    const auto c = charactercode(key, static_cast<uint32_t>(text), static_cast<uint8_t>(mods));
    if (code < 0) {
        QVERIFY(!c);
        return;
    }
    QVERIFY(c);
    QCOMPARE(*c, code);
}

void key_translation_test::Wheel_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("steps");
    QTest::newRow("119") << 119 << 0;
    QTest::newRow("-119") << -119 << 0;
    QTest::newRow("120") << 120 << 1;
    QTest::newRow("240") << 240 << 2;
    // Only whole steps of 120 count and the rest is dropped towards zero: -250 gives -2, where
    // rounding down would give -3.
    QTest::newRow("-250") << -250 << -2;
}

void key_translation_test::Wheel() {
    QFETCH(int, delta);
    QFETCH(int, steps);
    QCOMPARE(wheelsteps(delta), steps);
}

void key_translation_test::Modifiers() {
    QCOMPARE(int(eventmodifiers(Qt::NoModifier)), 0);
    QCOMPARE(int(eventmodifiers(Qt::ShiftModifier)), 2);
    QCOMPARE(int(eventmodifiers(Qt::AltModifier)), 4);
    QCOMPARE(int(eventmodifiers(Qt::ControlModifier)), 8);
    QCOMPARE(int(eventmodifiers(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)), 14);
    // The key-state query of the engine counts Shift 1, Ctrl 2, Alt 4.
    QCOMPARE(keystatebits(Qt::ShiftModifier | Qt::ControlModifier), 3u);
    QCOMPARE(keystatebits(Qt::AltModifier), 4u);
}

// This numbering is separate from translatekey's: Page Down is 34 here and 12 there, Delete 46 and
// 127. A key without a virtual code gives 0.
void key_translation_test::VirtualKeys() {
    QCOMPARE(virtualkey(Qt::Key_Q), 81);
    QCOMPARE(virtualkey(Qt::Key_5), 53);
    QCOMPARE(virtualkey(Qt::Key_F2), 113);
    QCOMPARE(virtualkey(Qt::Key_Escape), 27);
    QCOMPARE(virtualkey(Qt::Key_PageDown), 34);
    QCOMPARE(virtualkey(Qt::Key_Delete), 46);
    QCOMPARE(virtualkey(Qt::Key_Eacute), 0);
}

// The functions under test take plain values, so no application object is created.
QTEST_APPLESS_MAIN(key_translation_test)
#include "key_translation_test.moc"
