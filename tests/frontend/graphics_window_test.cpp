// The graphics window's bitmaps: pixel-rectangle exchange at 32, 16 and 15
// bits, off-screen drawing and its clip, the back bitmap's hysteresis,
// window properties, turned text and the popup without an engine menu.
#include <QDir>
#include <QFile>
#include <QTest>

#include "engine/korvexa.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/window_placement.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"

using namespace zm;

// Every test starts with a new window 0 at 32 bits with a 40 by 30 drawing area, and cleanup
// deletes it. Other windows a test creates are its own to delete, because cleanup looks at slot 0
// only.
class graphics_window_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        guiinvoker::install();
        registerhostcallbacks(0);
    }
    void init() {
        fs.reset();
        setimagedepth(32);
        auto* w = new Tgraphwin(0, false);
        setgraphwindow(0, w);
        // The clipping test leaves the index at 30, and calls without a window number, such as
        // EngineGetGrRect, work on the current window.
        setcurrentwindowindex(0);
        w->SetDrawingSize(40, 30);
    }
    // Deleting a window also empties its slot, so the next init finds slot 0 free.
    void cleanup() { delete graphwindow(0); }

    void PixelFormulas_data();
    void PixelFormulas();
    void RectanglesAtEachDepth_data();
    void RectanglesAtEachDepth();
    void OffscreenDrawing();
    void ClippingThroughTheHost();
    void BitmapHysteresis_data();
    void BitmapHysteresis();
    void WindowProperties();
    void NotAvailableMode();
    void TurnedTextRunsDownwards();
    void PopupWithoutEngineItems();
    void JpegOfAnArea();
    void FirstRunWindowsLeaveEachOtherFree();
    void FramesAreDrawnBackOntoTheScreen();
};

// Packing drops the low bits of each channel: 5 bits each are kept, but 6 for green at depth 16.
// For 0x123456 that gives 2, 13 and 10, so 0x1000 + 0x01A0 + 0x000A = 0x11AA. Unpacking shifts
// them back with zeros below, giving 0x103450.
void graphics_window_test::PixelFormulas_data() {
    QTest::addColumn<uint>("rgb");
    QTest::addColumn<int>("depth");
    QTest::addColumn<uint>("packed");
    QTest::addColumn<uint>("back");
    // White does not come back as full white, since the lost low bits are not filled in again.
    QTest::newRow("white 16") << 0xFFFFFFu << 16 << 0xFFFFu << 0xF8FCF8u;
    QTest::newRow("white 15") << 0xFFFFFFu << 15 << 0x7FFFu << 0xF8F8F8u;
    QTest::newRow("red 16") << 0xFF0000u << 16 << 0xF800u << 0xF80000u;
    QTest::newRow("green 16 keeps 6 bits") << 0x00FC00u << 16 << 0x07E0u << 0x00FC00u;
    QTest::newRow("green 15") << 0x00FC00u << 15 << 0x03E0u << 0x00F800u;
    QTest::newRow("blue 15") << 0x0000FFu << 15 << 0x001Fu << 0x0000F8u;
    QTest::newRow("mixed 16") << 0x123456u << 16 << 0x11AAu << 0x103450u;
}

void graphics_window_test::PixelFormulas() {
    QFETCH(uint, rgb);
    QFETCH(int, depth);
    QFETCH(uint, packed);
    QFETCH(uint, back);
    QCOMPARE(uint(pixelto16(rgb, depth)), packed);
    // Unpacking starts from the expected packed value, not from the result above, so each
    // direction is checked separately.
    QCOMPARE(pixelfrom16(static_cast<uint16_t>(packed), depth), back);
}

void graphics_window_test::RectanglesAtEachDepth_data() {
    QTest::addColumn<int>("depth");
    QTest::newRow("32") << 32;
    QTest::newRow("16") << 16;
    QTest::newRow("15") << 15;
}

void graphics_window_test::RectanglesAtEachDepth() {
    QFETCH(int, depth);
    Tgraphwin* w = graphwindow(0);
    w->setdepth(depth);
    plat::gdi::device_context* dc = w->backbitmap();
    dc->set_pixel(2, 3, 0xFF0000);
    dc->set_pixel(3, 3, 0x00FF00);
    dc->set_pixel(2, 4, 0x0000FF);
    dc->set_pixel(3, 4, 0x123456);
    // Rows 3..4, columns 2..3, one row after the other.
    uint32_t wide[4] = {};
    uint16_t narrow[4] = {};
    // The host calls take the address of a buffer pointer, and the element size behind it must
    // match the depth: 4 bytes at 32, 2 bytes at 16 and 15.
    void* buffer = depth == 32 ? static_cast<void*>(wide) : static_cast<void*>(narrow);
    // Right and bottom are exclusive, so 2 to 4 and 3 to 5 cover two columns and two rows, exactly
    // the four elements of the buffer.
    EngineGetGrRect(2, 3, 4, 5, &buffer);
    const uint32_t expect[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    for (int i = 0; i < 4; ++i) {
        if (depth == 32) {
            QCOMPARE(wide[i], expect[i]);
        } else {
            QCOMPARE(narrow[i], pixelto16(expect[i], depth));
        }
    }
    // Write back inverted, one pixel further right.
    for (int i = 0; i < 4; ++i) {
        if (depth == 32) {
            // The mask clears the top byte that the inversion sets: 0xFF0000 becomes 0x00FFFF, not
            // 0xFF00FFFF.
            wide[i] = ~wide[i] & 0xFFFFFF;
        } else {
            narrow[i] = pixelto16(~expect[i] & 0xFFFFFF, depth);
        }
    }
    EnginePutGrRect(10, 3, 12, 5, &buffer);
    for (int i = 0; i < 4; ++i) {
        // At 16 and 15 bits the write loses low bits, so the expected value takes the same way
        // there and back. The inverse of 0x123456 is 0xEDCBA9, which reads back as 0xE8C8A8 at 16
        // bits.
        const uint32_t want = depth == 32 ? (~expect[i] & 0xFFFFFF) : pixelfrom16(pixelto16(~expect[i] & 0xFFFFFF, depth), depth);
        // The remainder gives the column and the quotient the row, so element 3 is checked at (11,
        // 4).
        QCOMPARE(dc->pixel(10 + i % 2, 3 + i / 2), want);
    }
    // The shown picture is in the window's format.
    const QImage shown = w->shownimage();
    QCOMPARE(shown.format(), depth == 32 ? QImage::Format_RGB32 : depth == 16 ? QImage::Format_RGB16 : QImage::Format_RGB555);
    // A null buffer is left alone.
    void* none = nullptr;
    // Both forms of null are tried, a null buffer behind a valid address and a null address; the
    // test passes if the calls return.
    EngineGetGrRect(0, 0, 2, 2, &none);
    EngineGetGrRect(0, 0, 2, 2, nullptr);
}

void graphics_window_test::OffscreenDrawing() {
    Tgraphwin* w = graphwindow(0);
    // A clip is set on the back bitmap first, to show at the end that off-screen drawing did not
    // disturb it.
    w->backbitmap()->set_clip(plat::gdi::rect{1, 1, 5, 5});
    plat::gdi::device_context* back = w->drawingcontext();
    EngineGrOffScreenAlloc(0, 300, 200);
    QVERIFY(w->offscreenon());
    plat::gdi::device_context* off = w->drawingcontext();
    QVERIFY(off != back);
    QCOMPARE(off->width(), 300);
    QCOMPARE(off->height(), 200);
    int32_t l, t, r, b;
    QVERIFY(EngineGetGrClipping(&l, &t, &r, &b));
    // The off-screen bitmap has its own clip, reaching to its full size, and not the small one set
    // above.
    QCOMPARE(r, 300);
    QCOMPARE(b, 200);
    // This point lies far outside the 40 by 30 back bitmap, so reading the colour back proves that
    // the call used the off-screen one.
    off->set_pixel(250, 150, 0x00AB00);
    uint32_t px = 0;
    void* buffer = &px;
    EngineGetGrRect(250, 150, 251, 151, &buffer);
    QCOMPARE(px, 0x00AB00u);
    EngineGrOffScreenFree(0);
    QVERIFY(!w->offscreenon());
    QCOMPARE(w->drawingcontext(), back);
    QVERIFY(EngineGetGrClipping(&l, &t, &r, &b));
    // Freeing makes the back bitmap current again, with its old clip from 1 to 5, which is 4 wide
    // and 4 high.
    QCOMPARE(QRect(l, t, r - l, b - t), QRect(1, 1, 4, 4));
}

void graphics_window_test::ClippingThroughTheHost() {
    EngineSetGrClipping(10, 20, 5, 8);  // right and bottom raised to left and top
    int32_t l, t, r, b;
    QVERIFY(EngineGetGrClipping(&l, &t, &r, &b));
    QCOMPARE(l, 10);
    QCOMPARE(t, 20);
    // Right 5 is raised to 10 and bottom 8 to 20. The resulting rectangle is empty but still
    // counts as a clip, so the query above returns true.
    QCOMPARE(r, 10);
    QCOMPARE(b, 20);
    // Four zeros remove the clip instead of setting an empty one; the query then returns false and
    // zeros its outputs.
    EngineSetGrClipping(0, 0, 0, 0);
    QVERIFY(!EngineGetGrClipping(&l, &t, &r, &b));
    QCOMPARE(l + t + r + b, 0);
    // A window index that names no window gives zeros.
    setcurrentwindowindex(30);
    // Nonzero values beforehand show that the call really writes the zeros.
    l = t = r = b = 9;
    QVERIFY(!EngineGetGrClipping(&l, &t, &r, &b));
    QCOMPARE(l + t + r + b, 0);
}

void graphics_window_test::BitmapHysteresis_data() {
    QTest::addColumn<int>("bitmap");
    QTest::addColumn<int>("oldclient");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("expect");
    // The client no longer fits into 500, so the bitmap grows to the client plus 100, 520 + 100 =
    // 620.
    QTest::newRow("grow 500 to 520") << 500 << 500 << 520 << 620;
    // The bitmap is only 90 too wide, within the slack of 100, so it is not rebuilt.
    QTest::newRow("narrow to 530 keeps") << 620 << 620 << 530 << 620;
    // Now it is 120 too wide and the client got narrower, so it is cut to the client plus 40.
    QTest::newRow("narrow to 500 shrinks") << 620 << 530 << 500 << 540;
    // The excess of 380 is far above the slack, but the client grew from 500 to 520, and width is
    // cut only on narrowing.
    QTest::newRow("widening never shrinks") << 900 << 500 << 520 << 900;
}

void graphics_window_test::BitmapHysteresis() {
    QFETCH(int, bitmap);
    QFETCH(int, oldclient);
    QFETCH(int, client);
    QFETCH(int, expect);
    QCOMPARE(bitmapfollow({bitmap, 300}, oldclient, client, 300).width, expect);
    // Height: grows with margin 100, cut to +40 when more than 100 too tall.
    QCOMPARE(bitmapfollow({100, 250}, 100, 100, 300).height, 400);
    // 150 too tall, so it is cut to 300 + 40. The client gets wider in this call, which shows that
    // the height, unlike the width, does not wait for a narrowing.
    QCOMPARE(bitmapfollow({100, 450}, 100, 120, 300).height, 340);
    // Exactly 100 too tall is still kept; the cut needs more than that.
    QCOMPARE(bitmapfollow({100, 400}, 100, 100, 300).height, 400);
}

void graphics_window_test::WindowProperties() {
    auto* w = new Tgraphwin(3, false);
    setgraphwindow(3, w);
    // Equal lower and upper limits fix the window at 200 by 100, and flag 8 sets finalresize.
    EngineWinProp(3, 200, 100, 200, 100, 0, 8, "Interface/Probe.htm");
    QCOMPARE(w->minimumSize(), QSize(200, 100));
    QCOMPARE(w->maximumSize(), QSize(200, 100));
    QVERIFY(w->finalresize);
    QCOMPARE(w->helppage, std::string("Interface/Probe.htm"));
    // -1 keeps the limits; flags and the help page change.
    EngineWinProp(3, -1, 0, 0, 0, 0, 4, "Other.htm");
    QCOMPARE(w->maximumSize(), QSize(200, 100));
    // The flags are replaced as a whole on each call, not added: passing 4 sets searchwindow and
    // clears what 8 had set.
    QVERIFY(!w->finalresize);
    QVERIFY(w->searchwindow);
    QCOMPARE(w->helppage, std::string("Other.htm"));
    // Unlimited maximum when the width is free and nothing scrolls.
    EngineWinProp(3, 50, 40, 300, 200, 0, 0, "");
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the 300 by 200 passed in is not used as a
    // maximum.
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // A missing secondary window is created by its properties.
    QVERIFY(!graphwindow(5));
    EngineWinProp(5, 10, 10, 20, 20, 1, 0, "");
    QVERIFY(graphwindow(5));
    // The single 1 before the flags turns on scrolling in both directions.
    QVERIFY(graphwindow(5)->scrollh && graphwindow(5)->scrollv);
    delete graphwindow(5);
    delete w;
    QVERIFY(!graphwindow(3));
}

void graphics_window_test::NotAvailableMode() {
    auto* w = new Tgraphwin(2, false);
    setgraphwindow(2, w);
    w->show();
    // Flag 1 makes the window unavailable and hides it although it was just shown; hiddenbyprogram
    // records that the program did this.
    EngineWinProp(2, 10, 10, 10, 10, 0, 1, "");
    QVERIFY(w->notavailable);
    QVERIFY(w->hiddenbyprogram);
    QVERIFY(!w->isVisible());
    EngineWinProp(2, -1, 0, 0, 0, 0, 0, "");
    QVERIFY(!w->notavailable);
    delete w;
}

void graphics_window_test::TurnedTextRunsDownwards() {
    Tgraphwin* w = graphwindow(0);
    // The 30 rows from init would cut the text off, so the drawing area is made tall enough for it
    // to run down.
    w->SetDrawingSize(60, 120);
    setcurrentwindowindex(0);
    EngineOutTextXYVert(30, 10, "WWWWWW");
    plat::gdi::device_context* dc = w->backbitmap();
    // The extremes start on the wrong side of each other, so the first inked pixel sets all four.
    // With nothing drawn, bottom stays below top and the check after the loop fails.
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 0; y < dc->height(); ++y)
        for (int x = 0; x < dc->width(); ++x)
            if (dc->pixel(x, y) != 0xFFFFFF) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(bottom > top);
    // Taller than wide, starting at the reference point and going down.
    QVERIFY(bottom - top > 2 * (right - left));
    // The two pixels of slack allow for the blank edge a glyph may have before its first ink.
    QVERIFY(top >= 10 && top <= 12);
}

void graphics_window_test::PopupWithoutEngineItems() {
    Tgraphwin* w = graphwindow(0);
    w->resize(100, 100);
    w->show();
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    for (int k = 0; k < 21; ++k) QVERIFY(!w->popupoption(k)->isVisible());
    QVERIFY(w->saveimageentry()->isVisible());
    // No help page has been set on this window yet, so its entry stays hidden.
    QVERIFY(!w->helpentry()->isVisible());
    // The menu is closed before the next press, so that it opens again with the help page set in
    // between.
    w->popupmenu()->hide();
    w->helppage = "Interface/Main.htm";
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(w->helpentry()->isVisible());
    w->popupmenu()->hide();
}

void graphics_window_test::JpegOfAnArea() {
    Tgraphwin* w = graphwindow(0);
    // Red sits in the lowest byte of the colour given to clear, as the check on the saved picture
    // confirms.
    w->backbitmap()->clear(0x0000FF);  // red
    const QString path = QDir::temp().filePath("zm_area_test.jpg");
    // A picture left by an earlier run must not satisfy the checks if saving fails.
    QFile::remove(path);
    EngineSaveGrWinArea2Jpeg(0, 5, 5, 14, 9, path.toLocal8Bit().constData(), 2);
    QImage img(path);
    // Here both edges belong to the area, unlike in EngineGetGrRect: 14 - 5 + 1 = 10 wide and 9 -
    // 5 + 1 = 5 high.
    QCOMPARE(img.size(), QSize(10, 5));
    // JPEG does not keep colours exactly, so the check allows some distance from pure red.
    QVERIFY(qRed(img.pixel(5, 2)) > 240 && qGreen(img.pixel(5, 2)) < 20);
    QFile::remove(path);
}

void graphics_window_test::FirstRunWindowsLeaveEachOtherFree() {
    // The frames as the windows open on a 1600 x 1000 screen with a 24-pixel
    // title bar: the main window (about 490 x 240), the main graphics
    // window at its designed size, and what the analyses open at the
    // start: the Closest Clusters window (800 x 620) of a clustering, the
    // Raw Data window (800 x 420) of a class-marker analysis.
    const QRect screen(0, 0, 1600, 1000);
    const QRect mainframe(firstrunmainposition(screen), QSize(490, 240));
    struct opened {
        const char* name;
        int32_t window;
        QSize frame;
    };
    // A frame adds one pixel on each side and the title bar on top: 2 to the width and 24 + 2 = 26
    // to the height, so 800 by 620 becomes 802 by 646.
    const opened clustering[] = {{"graphics", 0, {kMainDesignWidth + 2, kMainDesignHeight + 26}},
                                 {"closest clusters", 1, {802, 646}}};
    const opened classmarker[] = {{"graphics", 0, {kMainDesignWidth + 2, kMainDesignHeight + 26}},
                                  {"raw data", 2, {802, 446}}};
    // Each set is checked by itself, because windows 1 and 2 belong to different analyses and may
    // cover the same place.
    for (const auto& set : {std::vector<opened>(std::begin(clustering), std::end(clustering)),
                            std::vector<opened>(std::begin(classmarker), std::end(classmarker))}) {
        std::vector<std::pair<const char*, QRect>> frames = {{"main window", mainframe}};
        for (const opened& o : set) frames.push_back({o.name, QRect(firstrunposition(screen, mainframe, o.window), o.frame)});
        for (size_t i = 0; i < frames.size(); ++i) {
            QVERIFY2(screen.contains(frames[i].second), frames[i].first);
            for (size_t j = i + 1; j < frames.size(); ++j)
                QVERIFY2(!frames[i].second.intersects(frames[j].second),
                         (std::string(frames[i].first) + " / " + frames[j].first).c_str());
        }
    }
    // A main window still short when the windows open is left room to grow.
    const QRect shortmain(mainframe.topLeft(), QSize(490, 200));
    // The position must reckon with the planned height and not the 200 pixels the window has now,
    // or it would be covered once it grows.
    QVERIFY(firstrunposition(screen, shortmain, 1).y() >= shortmain.top() + kMainWindowFirstRunHeight);
    // Later windows step aside from the ones before them.
    QCOMPARE(firstrunposition(screen, mainframe, 4) - firstrunposition(screen, mainframe, 3), QPoint(30, 30));
}

void graphics_window_test::FramesAreDrawnBackOntoTheScreen() {
    const QRect screen(0, 0, 1600, 1000);
    struct shift {
        const char* what;
        QRect frame, fitted;
    } cases[] = {
        {"inside", {100, 100, 600, 600}, {100, 100, 600, 600}},
        {"below the foot", {800, 450, 604, 626}, {800, 374, 604, 626}},
        {"right of the edge", {1400, 20, 300, 200}, {1300, 20, 300, 200}},
        {"above and left", {-30, -10, 200, 100}, {0, 0, 200, 100}},
        {"taller than the screen", {0, 300, 400, 1200}, {0, 0, 400, 1000}},
    };
    // A frame is moved before it is cut. One at 450 with height 626 ends at 1076, 76 past the
    // foot, and moves up to 374; only the 1200 high one, which cannot fit, loses height.
    for (const shift& c : cases) QVERIFY2(fitwithin(c.frame, screen) == c.fitted, c.what);
}

QTEST_MAIN(graphics_window_test)
#include "graphics_window_test.moc"
