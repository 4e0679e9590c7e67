/*
 * Checks the form that asks for the size, units and file type of a saved picture, and the saving
 * behind it. The form tests give it a state of their own, type into its fields and read back both
 * the state it changed and the text it shows. The last two tests go through a whole save instead:
 * they draw in a graphics window, set the shared choices and put their own functions in place of
 * the file dialog and message boxes, so no user is needed. Those shared choices are renewed before
 * each test.
 */
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/image_files.h"
#include "frontend/image_save_form.h"
#include "frontend/message_forms.h"

using namespace zm;

namespace {

// A proposed height of -1 asks for a square picture, and a proposed width of 0 means there is no
// proposal.
grsavestate fresh(int32_t minw, int32_t maxw, int32_t minh, int32_t maxh, int32_t propw, int32_t proph) {
    grsavestate s;
    s.set(minw, maxw, minh, maxh, propw, proph, "");
    return s;
}

// Sends real key strokes, so the field sees the edit as a user's. Selecting everything first makes
// the new text replace the old; an empty text sends no keys, hence the Delete to clear the field.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

}  // namespace

class image_save_form_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        registerhostcallbacks(0);
    }
    // Both objects outlive a test, so a file type or size left by one would change what the next
    // one starts from.
    void init() {
        fs.reset();
        grsavechoices() = grsavestate();
    }
    void UnitsBothWays_data();
    void UnitsBothWays();
    void FixedSizeFromEqualLimits();
    void SquareCopiesWidthToHeight();
    void KeepAspectFollowsAndCorrects();
    void TypedSizesAreClampedAndShownOnce();
    void FirstUseProposalOr100();
    void JpegQualities();
    void AreaSavedPixelForPixel();
    void ClipboardAndFailures();
};

void image_save_form_test::UnitsBothWays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("shown");
    QTest::newRow("2.5 in at 96") << "2.5" << int(unitin96) << 240 << "2.500";
    // 2.646 / 2.54 * 96 is 100.006, so 100 pixels; back again, 100 * 2.54 / 96 is 2.6458, shown
    // with three decimals as 2.646.
    QTest::newRow("cm at 96") << "2.646" << int(unitcm96) << 100 << "2.646";
    QTest::newRow("in at 300") << "1" << int(unitin300) << 300 << "1.000";
    QTest::newRow("cm at 300") << "2.54" << int(unitcm300) << 300 << "2.540";
    // A half goes to the even neighbour: 2.5 gives 2 here while 3.5 gives 4 in the next row.
    QTest::newRow("pixels tie to even down") << "2.5" << int(unitpixels) << 2 << "2";
    QTest::newRow("pixels tie to even up") << "3.5" << int(unitpixels) << 4 << "4";
    // Text that is no number counts as 0 pixels and raises no error.
    QTest::newRow("unreadable") << "abc" << int(unitpixels) << 0 << "0";
}

void image_save_form_test::UnitsBothWays() {
    QFETCH(QString, text);
    QFETCH(int, units);
    QFETCH(int, pixels);
    QFETCH(QString, shown);
    QCOMPARE(texttopixels(text, units), pixels);
    QCOMPARE(pixelstotext(pixels, units), shown);
    QCOMPARE(pixelstotext(100, unitcm96), QString("2.646"));
}

void image_save_form_test::FixedSizeFromEqualLimits() {
    int32_t w = 10, h = 10;
    // Equal limits leave nothing to choose. The sizes come back one less than the limits, 599 for
    // 600, which is the last column counted from 0.
    QCOMPARE(EngineGetSaveGrWinAreaData(600, 600, 400, 400, &w, &h, "HowTo/HowToSaveImages.htm"), 1);
    QCOMPARE(w, 599);
    QCOMPARE(h, 399);
    grsavestate s = fresh(600, 600, 400, 400, 600, 400);
    TGrSaveFrm d(s);
    d.prepare();
    QVERIFY(!d.SizeXEdit->isEnabled());
    QVERIFY(!d.SizeYEdit->isEnabled());
    QVERIFY(!d.KeepAspectCheck->isEnabled());
    QVERIFY(!d.screensizeitem->isVisible());
    QCOMPARE(d.SizeXEdit->text(), QString("600"));
    // The form is not shown yet, so isVisible() would be false for every widget on it; isHidden()
    // tells whether this button itself was hidden.
    QVERIFY(d.HelpBut->isHidden());
    QCOMPARE(d.OkBut->x(), 52);
    QDir().mkpath("form_shots");
    d.grab().save("form_shots/image_save.png");
}

void image_save_form_test::SquareCopiesWidthToHeight() {
    // With the square proposal the height cannot be typed and follows the width, also when the
    // units change.
    grsavestate s = fresh(100, 2000, 100, 2000, 500, -1);
    TGrSaveFrm d(s);
    d.prepare();
    QVERIFY(!d.SizeYEdit->isEnabled());
    QVERIFY(!d.widthaspectitem->isVisible());
    QVERIFY(d.screensizeitem->isVisible());
    QCOMPARE(d.SizeYEdit->text(), QString("500"));
    type(d.SizeXEdit, "730");
    d.checkwidth();
    QCOMPARE(s.height, 730);
    QCOMPARE(d.SizeYEdit->text(), QString("730"));
    d.setunits(unitin96);
    QCOMPARE(d.SizeYEdit->text(), d.SizeXEdit->text());
}

void image_save_form_test::KeepAspectFollowsAndCorrects() {
    // The proposal sets the ratio to keep, 400 to 300, so a width of 800 gives a height of 600,
    // within the limit of 1000.
    grsavestate s = fresh(100, 2000, 100, 1000, 400, 300);
    TGrSaveFrm d(s);
    d.prepare();
    d.KeepAspectCheck->setChecked(true);
    type(d.SizeXEdit, "800");
    d.checkwidth();
    QCOMPARE(s.height, 600);
    QCOMPARE(d.SizeYEdit->text(), QString("600"));

    grsavestate t = fresh(100, 2000, 100, 500, 400, 300);
    TGrSaveFrm e(t);
    e.prepare();
    e.KeepAspectCheck->setChecked(true);
    e.open();
    type(e.SizeXEdit, "800");
    // The height of 600 that follows from 800 is over the limit of 500. An OK that changes a size
    // leaves the form open with the width selected, so the user sees the new size before accepting
    // it.
    e.okclick();
    QCOMPARE(t.height, 500);
    QCOMPARE(t.width, 400);
    QCOMPARE(e.SizeXEdit->text(), QString("400"));
    QVERIFY(e.isVisible());
    QCOMPARE(e.focusWidget(), static_cast<QWidget*>(e.SizeXEdit));
    QCOMPARE(e.SizeXEdit->selectedText(), QString("400"));
    e.okclick();  // shown once: now it closes
    QCOMPARE(e.result(), int(mrOk));
}

void image_save_form_test::TypedSizesAreClampedAndShownOnce() {
    grsavestate s = fresh(100, 2000, 100, 2000, 400, 300);
    s.helppage = "HowTo/HowToSaveImagesPC.htm";
    TGrSaveFrm d(s);
    d.prepare();
    d.open();
    QVERIFY(d.SizeXEdit->isEnabled());
    QVERIFY(d.HelpBut->isVisibleTo(&d));
    // The form as its help page shows it: a view's size to choose.
    QDir().mkpath("form_shots");
    d.grab().save("form_shots/image_save_sizes.png");
    // 5000 is over the limit of 2000: OK takes the limit and keeps the form open to show it.
    type(d.SizeYEdit, "5000");
    d.okclick();
    QCOMPARE(s.height, 2000);
    QVERIFY(d.isVisible());
    type(d.SizeXEdit, "");
    d.checkwidth();  // an empty field takes the least width
    QCOMPARE(s.width, 100);
    // checkwidth has already corrected the width, so this OK finds nothing to change and closes
    // the form.
    d.okclick();
    QCOMPARE(d.result(), int(mrOk));
}

void image_save_form_test::FirstUseProposalOr100() {
    // Without a proposed width the proposed height of 300 is dropped too: both sizes start at 100,
    // and there is no ratio to offer.
    grsavestate s = fresh(100, 2000, 100, 2000, 0, 300);
    TGrSaveFrm d(s);
    d.prepare();
    QCOMPARE(s.width, 100);
    QCOMPARE(s.height, 100);
    QVERIFY(!d.widthaspectitem->isVisible());
    // A later use shows the remembered size, in the remembered units.
    s.width = 960;
    d.setunits(unitin96);
    // The remembered width wins over the new proposal of 500: 960 pixels at 96 to the inch show as
    // 10.000.
    s.set(100, 2000, 100, 2000, 500, 400, "Help/page.htm");
    d.prepare();
    QCOMPARE(d.SizeXEdit->text(), QString("10.000"));
    QVERIFY(!d.HelpBut->isHidden());
    QCOMPARE(d.OkBut->x(), 18);
    QCOMPARE(d.CancelBut->x(), 112);
    QVERIFY(!d.GrSaveQualityCombo->isEnabled());
    d.setfiletype(filejpeg);
    QVERIFY(d.GrSaveQualityCombo->isEnabled());
}

void image_save_form_test::JpegQualities() {
    QCOMPARE(jpegquality(0), 10);
    QCOMPARE(jpegquality(1), 50);
    QCOMPARE(jpegquality(7), 100);
    // Entries of the quality list run from the best down, whereas the argument of jpegquality
    // gives a higher quality as it rises.
    QCOMPARE(qualityofentry(0), 100);
    QCOMPARE(qualityofentry(1), 75);
    QCOMPARE(qualityofentry(4), 10);
}

void image_save_form_test::AreaSavedPixelForPixel() {
    setimagedepth(32);
    auto* w = new Tgraphwin(0, false);
    setgraphwindow(0, w);
    w->SetDrawingSize(200, 120);
    auto* dc = w->backbitmap();
    for (int32_t y = 0; y < dc->height(); ++y)
        for (int32_t x = 0; x < dc->width(); ++x) {
            // Column and row each get a byte of their own, and the factors 7 and 5 repeat only
            // after 256 steps, so a copy shifted by a single pixel shows. Pixel 10, 20 is 0x6446.
            const uint32_t c = static_cast<uint32_t>((x * 7) & 0xFF) | (static_cast<uint32_t>((y * 5) & 0xFF) << 8);
            dc->copy_in(plat::gdi::rect{x, y, x + 1, y + 1}, &c);
        }
    QTemporaryDir dir;
    const QString path = dir.filePath("area.bmp");
    grsaveoutside().askfilename = [&](bool jpeg) { return jpeg ? QString() : path; };
    // Both corners belong to the area: columns 10 to 109 are 100 pixels, rows 20 to 69 are 50.
    SaveGrWinAreaByDialog(w, 10, 20, 109, 69);
    const QImage img(path);
    QCOMPARE(img.size(), QSize(100, 50));
    bool same = true;
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            uint32_t c = 0;
            dc->copy_out(plat::gdi::rect{x + 10, y + 20, x + 11, y + 21}, &c);
            // The top byte is masked off because QImage reports opacity there, which is no part of
            // the colour drawn.
            same = same && (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
        }
    QVERIFY(same);
    delete w;
    setgraphwindow(0, nullptr);
}

void image_save_form_test::ClipboardAndFailures() {
    setimagedepth(32);
    auto* w = new Tgraphwin(0, false);
    setgraphwindow(0, w);
    w->SetDrawingSize(50, 40);
    QStringList boxes;
    grsaveoutside().errorbox = [&](const QString& t) { boxes << "error: " + t; };
    grsaveoutside().infobox = [&](const QString& t) { boxes << "info: " + t; };
    grsaveoutside().askfilename = [](bool) { return QString("/nonexistent-folder/x.jpg"); };
    grsavechoices().filetype = fileclipboard;
    SaveGrWinAreaByDialog(w, 0, 0, 9, 4);
    // value() gives an empty string when no box came, so a missing message fails the check instead
    // of ending the program.
    QCOMPARE(boxes.value(0), QString("info: Image copied to Clipboard."));
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(10, 5));
    grsavechoices().filetype = filejpeg;
    SaveGrWinAreaByDialog(w, 0, 0, 9, 4);
    QVERIFY(boxes.value(1).startsWith("error: An error occured, the picture is probably too large."));
    // Saving straight to a file, without the form's choices, must report the failure as well: the
    // third box.
    SaveGrWinAreaJpeg(w, 0, 0, 9, 4, "/nonexistent-folder/y.jpg", 1);
    QCOMPARE(boxes.size(), 3);
    grsavechoices().filetype = filebmp;
    grsaveoutside().askfilename = [](bool) { return QString(); };  // the file dialog cancelled
    SaveGrWinAreaByDialog(w, 0, 0, 9, 4);
    // Still three boxes: a cancelled file dialog ends the save with neither an error nor a success
    // message.
    QCOMPARE(boxes.size(), 3);
    delete w;
    setgraphwindow(0, nullptr);
}

QTEST_MAIN(image_save_form_test)
#include "image_save_form_test.moc"
