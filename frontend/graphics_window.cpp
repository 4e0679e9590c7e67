// The window table, the bitmaps, painting, window properties, off-screen
// drawing, turned text, the popup menu and the population view.  The event
// handlers are in graphics_window_events.cpp.
#include "frontend/graphics_window.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/host_dialogs.h"
#include "frontend/image_files.h"
#include "frontend/image_save_form.h"
#include "frontend/main_window.h"
#include "frontend/window_placement.h"

namespace zm {
namespace {

// The first-run place of a graphics window, from the screen and the main
// window as they are now.
void placefirstrun(QWidget* w, int32_t window) {
    // Without a main window its frame is assumed: at its own first-run position and 240 high.
    // Without a screen the window stays where it is.
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect screen = s->availableGeometry();
    TForm1* m = TForm1::instance();
    const QRect mainframe =
        m ? m->frameGeometry() : QRect(firstrunmainposition(screen), QSize(kMainDesignWidth, 240));
    w->move(firstrunposition(screen, mainframe, window));
}


// Slot 0 is the main graphics window, the others are handed out by `firstfreeslot`. The table does
// not own the windows: a QPointer turns null when its widget is destroyed, which frees the slot by
// itself.
std::array<QPointer<Tgraphwin>, kSlotCount + 1> windows;
// Index of the window whose drawing context `PushCurrentGrEnv` gives to the engine.
int32_t current = 0;
int32_t depth = 32;
// Slot of the dialog being created, -1 when there is none. `RestoreGeometry` compares it with its
// own index to choose between saved geometry and dialog layout.
int32_t undercreation = -1;
// Until saved preferences say otherwise, window 0 and the first sixteen
// slots start shown; with an empty string every window, window 0 included,
// would count as hidden and the run would never show its graphics.
std::string statestring(17, '2');
std::array<savedgeometry, kSlotCount + 1> geometries;

constexpr int32_t barthickness = 12;

}  // namespace

// ---- table ---------------------------------------------------------------------

Tgraphwin* graphwindow(int32_t index) {
    if (index < 0 || index > kSlotCount) return nullptr;
    return windows[static_cast<size_t>(index)].data();
}

void setgraphwindow(int32_t index, Tgraphwin* window) {
    if (index < 0 || index > kSlotCount) return;
    windows[static_cast<size_t>(index)] = window;
}

int32_t firstfreeslot() {
    // The search starts at 1, so slot 0 is never given away; -1 means that the table is full.
    for (int32_t i = 1; i <= kSlotCount; ++i)
        if (!windows[static_cast<size_t>(i)]) return i;
    return -1;
}

int32_t currentwindowindex() { return current; }
void setcurrentwindowindex(int32_t index) { current = index; }
int32_t imagedepth() { return depth; }
void setimagedepth(int32_t d) { depth = (d == 15 || d == 16) ? d : 32; }
savedgeometry& windowgeometry(int32_t index) {
    // An index out of range gets this shared dummy, cleared at each such call, so the caller
    // always has a valid reference and whatever it writes there is lost.
    static savedgeometry none;
    if (index < 0 || index > kSlotCount) {
        none = savedgeometry{};
        return none;
    }
    return geometries[static_cast<size_t>(index)];
}

int32_t dialogundercreation() { return undercreation; }
void setdialogundercreation(int32_t index) { undercreation = index; }
std::string& windowstatestring() { return statestring; }

char windowstatechar(int32_t index) {
    // A window beyond the end of the string counts as '0', the same character that
    // `setwindowstatechar` uses to fill gaps.
    if (index < 0 || static_cast<size_t>(index) >= statestring.size()) return '0';
    return statestring[static_cast<size_t>(index)];
}

void setwindowstatechar(int32_t index, char state) {
    if (index < 0 || index > kSlotCount) return;
    // Setting slot 20 in a string of 17 characters makes it 21 long, with '0' for slots 17 to 19.
    if (statestring.size() <= static_cast<size_t>(index)) statestring.resize(static_cast<size_t>(index) + 1, '0');
    statestring[static_cast<size_t>(index)] = state;
}

void PushCurrentGrEnv() {
    // The engine receives the address of the context as a plain number. It has to be pushed again
    // whenever the current window or its context object changes, otherwise the engine keeps the
    // old address. An empty slot or a window without a bitmap pushes nothing.
    Tgraphwin* w = graphwindow(current);
    if (!w) return;
    if (plat::gdi::device_context* dc = w->drawingcontext()) pushgrenv(reinterpret_cast<intptr_t>(dc));
}

uint16_t pixelto16(uint32_t rgb, int32_t d) { return plat::gdi::pixel_to_16(rgb, d); }

uint32_t pixelfrom16(uint16_t p, int32_t d) { return plat::gdi::pixel_from_16(p, d); }

bitmapsize bitmapfollow(bitmapsize bm, int32_t oldclientwidth, int32_t clientwidth, int32_t clientheight) {
    // The bitmap follows the window with slack, so that not every size change needs a new one. A
    // width of 500 with a client width of 600 becomes 700; when the client then shrinks to 580 the
    // bitmap stays, and at 450 it becomes 490.
    if (bm.width < clientwidth) {
        bm.width = clientwidth + 100;
    } else if (clientwidth < oldclientwidth && bm.width > clientwidth + 100) {
        bm.width = clientwidth + 40;
    }
    if (bm.height < clientheight) {
        bm.height = clientheight + 100;
    } else if (bm.height > clientheight + 100) {
        // The height has no test for a shrinking client: any bitmap more than 100 too high is cut.
        // A height of 700 over a client height of 500 becomes 540.
        bm.height = clientheight + 40;
    }
    return bm;
}

// ---- the window ------------------------------------------------------------------

Tgraphwin::Tgraphwin(int32_t index, bool fordialog) : QWidget(nullptr, Qt::Window), index_(index) {
    setObjectName(QString("Tgraphwin%1").arg(index));
    setWindowTitle("Pyxa Graphic Window");
    // Qt does not erase the background before a paint. `paintEvent` must therefore cover the whole
    // client area itself, including the part beyond the bitmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    depth_ = imagedepth();

    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_->hide();
    vbar_->hide();
    // Scrolling only asks for a repaint; `paintEvent` reads the bar positions anew and moves no
    // pixels in the bitmap.
    connect(hbar_, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(vbar_, &QScrollBar::valueChanged, this, [this] { update(); });

    presslabel_ = new QLabel(this);
    presslabel_->setTextFormat(Qt::PlainText);
    presslabel_->setAutoFillBackground(true);
    presslabel_->setStyleSheet("QLabel { background: grey; color: white; }");
    presslabel_->hide();

    hintlabel_ = new QLabel(this);
    hintlabel_->setTextFormat(Qt::PlainText);
    hintlabel_->setAutoFillBackground(true);
    hintlabel_->setMargin(2);
    hintlabel_->setBackgroundRole(QPalette::ToolTipBase);
    hintlabel_->setForegroundRole(QPalette::ToolTipText);
    hintlabel_->setFrameShape(QFrame::Box);
    hintlabel_->hide();

    napanel_ = new QWidget(this);
    napanel_->setAutoFillBackground(true);
    napanel_->setStyleSheet("background: silver;");
    auto* natext = new QLabel("The content of this window is irrelevant in the current context", napanel_);
    natext->setTextFormat(Qt::PlainText);
    natext->setWordWrap(true);
    natext->setAlignment(Qt::AlignCenter);
    natext->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    auto* nalayout = new QVBoxLayout(napanel_);
    nalayout->addWidget(natext);
    napanel_->hide();

    makepopup();

    hinttimer_.setInterval(500);
    connect(&hinttimer_, &QTimer::timeout, this, [this] { hinttimer(); });
    hinttimer_.start();
    resizetimer_.setInterval(250);
    connect(&resizetimer_, &QTimer::timeout, this, [this] { resizetimer(); });
    resizetimer_.start();

    // A window made for a dialog gets no bitmap, size or place here. Its `back_` stays empty until
    // `SetDrawingSize` creates it, and until then `drawingcontext` returns null.
    if (!fordialog) {
        const savedgeometry& main = windowgeometry(0);
        if (index == 0) {
            // The main graphics window starts at its saved size, else at the
            // size the engine's result layout is drawn for; its bitmap
            // matches, so that drawing before the first size change is kept.
            const int32_t w = main.saved() ? main.width : kMainDesignWidth;
            const int32_t h = main.saved() ? main.height : kMainDesignHeight;
            back_ = std::make_unique<plat::gdi::device_context>(w, h);
            resize(w, h);
            if (main.saved()) move(main.left, main.top);
            else placefirstrun(this, index);
        } else {
            // A single pixel is enough to give the engine a valid context before the real size is
            // known. The saved place and size used below are those of window 0; the window's own
            // come with `RestoreGeometry`.
            back_ = std::make_unique<plat::gdi::device_context>(1, 1);
            resize(1, 1);
            if (main.saved()) {
                resize(main.width, main.height);
                move(main.left, main.top);
            } else {
                placefirstrun(this, index);
            }
        }
    }
    lastclientwidth_ = width();
    lastclientheight_ = height();
}

QPoint firstrunmainposition(const QRect& screen) {
    // Right of the main graphics window's frame.
    return {screen.left() + kMainDesignWidth + 20, screen.top()};
}

QPoint firstrunposition(const QRect& screen, const QRect& mainframe, int32_t window) {
    if (window == 0) return screen.topLeft();
    // Each window its own place: Raw Data opened beside Closest Clusters
    // does not cover it exactly.
    const int32_t step = 30 * std::max(0, window - 1);
    // The main window grows with its wizard texts once a dataset is loaded:
    // the windows below keep clear of its full height.
    const int32_t below = mainframe.top() + std::max(mainframe.height(), kMainWindowFirstRunHeight) + 10;
    // Window 3 gets a step of 60: it stands 60 pixels right of the main frame's left edge and 60
    // below the first free line. Windows 0 and 1 would have step 0, but window 0 has already
    // returned.
    return {mainframe.left() + step, below + step};
}


Tgraphwin::~Tgraphwin() {
    // The slot is cleared only while it still holds this window. `EngineFreeDialogWindow` empties
    // the slot before the delayed deletion, so a newer window may be using it by now.
    if (graphwindow(index_) == this) setgraphwindow(index_, nullptr);
    if (loop_) loop_->quit();
}

plat::gdi::device_context* Tgraphwin::drawingcontext() {
    // As long as an off-screen image exists it takes all drawing that goes through this method,
    // while `paintEvent` continues to show `back_`.
    if (offscreen_) return offscreen_.get();
    return back_.get();
}

QImage::Format Tgraphwin::pixelformat() const {
    if (depth_ == 15) return QImage::Format_RGB555;
    if (depth_ == 16) return QImage::Format_RGB16;
    return QImage::Format_RGB32;
}

void Tgraphwin::setdepth(int32_t d) {
    depth_ = (d == 15 || d == 16) ? d : 32;
    update();
}

QImage Tgraphwin::shownimage() const {
    if (!back_) return {};
    // This image only wraps the bitmap's memory. The caller must get pixels of its own, hence the
    // explicit copy at 32 bits; the conversion for the other depths creates a new image anyway.
    QImage view(reinterpret_cast<const uchar*>(back_->row(0)), back_->width(), back_->height(), back_->stride(),
                QImage::Format_RGB32);
    if (depth_ == 32) return view.copy();
    return view.convertToFormat(pixelformat());
}

// A hidden bar counts as position 0, whatever value it still holds, so a drawing that fits is
// shown from its left edge.
int32_t Tgraphwin::scrollx() const { return scrollh && hbar_->isVisible() ? hbar_->value() : 0; }
int32_t Tgraphwin::scrolly() const { return scrollv && vbar_->isVisible() ? vbar_->value() : 0; }

void Tgraphwin::placescrollbars() {
    if (!scrollh && !scrollv) {
        hbar_->hide();
        vbar_->hide();
        return;
    }
    // Bars appear only after `SetDrawingSize` has run, because before that `drawwidth` and
    // `drawheight` describe no drawing.
    const bool needh = scrollh && drawingsizeset && width() < drawwidth;
    const bool needv = scrollv && drawingsizeset && height() < drawheight;
    const int32_t cw = width() - (needv ? barthickness : 0);
    const int32_t ch = height() - (needh ? barthickness : 0);
    hbar_->setGeometry(0, ch, cw, barthickness);
    vbar_->setGeometry(cw, 0, barthickness, ch);
    // The range ends where the drawing's far edge meets the window's. A drawing of 800 by 600 in a
    // window of 500 by 400 needs both bars: 488 by 388 pixels remain visible, and the ranges end
    // at 312 and 212.
    hbar_->setRange(0, std::max(0, drawwidth - cw));
    vbar_->setRange(0, std::max(0, drawheight - ch));
    hbar_->setPageStep(std::max(1, cw));
    vbar_->setPageStep(std::max(1, ch));
    hbar_->setVisible(needh);
    vbar_->setVisible(needv);
}

void Tgraphwin::paintEvent(QPaintEvent*) {
    // `repaintnow` does nothing while this flag is set, which prevents a paint from starting
    // another one inside itself. Every way out of this method has to clear it.
    painting_ = true;
    QPainter p(this);
    if (!back_) {
        p.fillRect(rect(), Qt::white);
        painting_ = false;
        return;
    }
    if (!scrollapplied_) {
        // The first paint applies the saved scroll positions.
        scrollapplied_ = true;
        // The positions are set once only, so that later paints keep what the user has scrolled
        // to. A scroll bar limits a value to its range, so the ranges from `placescrollbars`
        // decide how much of a saved position survives.
        const savedgeometry& g = windowgeometry(index_);
        if (g.saved()) {
            vbar_->setValue(g.vscroll);
            hbar_->setValue(g.hscroll);
        }
    }
    const int32_t sx = scrollx(), sy = scrolly();
    QImage view(reinterpret_cast<const uchar*>(back_->row(0)), back_->width(), back_->height(), back_->stride(),
                QImage::Format_RGB32);
    // The bitmap always holds 32-bit pixels. At 15 or 16 bits the visible part is converted first,
    // so the screen shows the reduced colours that `getrect` would hand out.
    if (depth_ == 32) {
        p.drawImage(QPoint(0, 0), view, QRect(sx, sy, width(), height()));
    } else {
        p.drawImage(QPoint(0, 0), view.copy(QRect(sx, sy, width(), height())).convertToFormat(pixelformat()));
    }
    // The client area beyond the bitmap.
    const int32_t shownw = back_->width() - sx, shownh = back_->height() - sy;
    // With a bitmap 500 wide, unscrolled, in a window 600 wide, the 100 columns on the right are
    // filled with white; without this they would keep stale pixels.
    if (shownw < width()) p.fillRect(QRect(shownw, 0, width() - shownw, height()), Qt::white);
    if (shownh < height()) p.fillRect(QRect(0, shownh, width(), height() - shownh), Qt::white);
    painting_ = false;
}

void Tgraphwin::repaintnow() {
    if (painting_) return;
    if (isVisible()) {
        // `repaint` paints before it returns, so the picture appears even when the caller goes on
        // working without returning to the event loop.
        repaint();
    } else {
        update();
    }
}

// ---- sizes and properties ------------------------------------------------------------

namespace {

void resizeerror(QWidget* w) {
    showerrorbox("Can't resize \"" + w->windowTitle() + "\" window");
}

}  // namespace

void Tgraphwin::SetDrawingSize(int32_t width, int32_t height) {
    drawwidth = width;
    drawheight = height;
    bool ok = true;
    try {
        if (!back_) {
            back_ = std::make_unique<plat::gdi::device_context>(width, height);
        } else if (back_->width() != width || back_->height() != height) {
            ok = back_->resize(width, height);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) resizeerror(this);
    // Without scroll bars the window takes the size of its drawing; with them it keeps its own
    // size and the drawing scrolls inside. At least one pixel is kept for a zero size.
    if (!scrollh && !scrollv) {
        resize(std::max(1, width), std::max(1, height));
    }
    // The context may have just been created, or its bitmap resized, so the engine is told again
    // before it draws.
    PushCurrentGrEnv();
    // Must be set before `placescrollbars`, which shows no bar without it.
    drawingsizeset = true;
    placescrollbars();
    update();
}

void Tgraphwin::RestoreGeometry() {
    // The saved geometry of the preferences file; for a dialog under
    // creation, the size it asked for.
    if (dialogundercreation() != index_) {
        const savedgeometry& g = windowgeometry(index_);
        if (!g.saved()) return;
        // The bars are hidden during the size change and then placed afresh for the new client
        // size.
        hbar_->hide();
        vbar_->hide();
        resize(g.width, g.height);
        move(g.left, g.top);
        placescrollbars();
        return;
    }
    // Changing the flags of a window makes Qt hide it. A dialog stays hidden after this until
    // `runmodal` shows it.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (drawwidth > 0 && drawheight > 0) resize(drawwidth, drawheight);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    // A dialog is as large as its drawing, so it never scrolls; the call below then only hides
    // both bars.
    scrollh = scrollv = false;
    placescrollbars();
}

void Tgraphwin::SetWinProp(int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight, int32_t scrollbars,
                           int32_t flags, const char* page) {
    // `flags` is a set of bits: 1 marks the content as irrelevant and covers the window with the
    // notice panel, 4 marks the search window, 8 sets `finalresize`. With bit 1 the sizes and bit
    // 4 are ignored, while the help page is still taken.
    finalresize = (flags & 8) != 0;
    if (flags & 1) {
        notavailable = true;
        hiddenbyprogram = true;
        hide();
        napanel_->setGeometry(rect());
        napanel_->show();
        if (menuitem) menuitem->setEnabled(false);
    } else {
        notavailable = false;
        napanel_->hide();
        if (flags & 4) {
            searchwindow = true;
            if (menuitem) {
                menuitem->setShortcut(QKeySequence("Ctrl+F"));
                menuitem->setEnabled(false);
                if (TForm1* m = TForm1::instance()) m->searchentry = menuitem;
            }
        }
        // A minimum width of -1 leaves the size limits and scroll bars as they are.
        if (minwidth != -1) {
            hbar_->hide();
            vbar_->hide();
            scrollh = scrollv = scrollbars != 0;
            const bool fixed = minwidth == maxwidth && minheight == maxheight;
            if (fixed) {
                setWindowFlag(Qt::WindowMaximizeButtonHint, false);
            }
            // The maximum counts only for a fixed size or a scrolling window. With a minimum of
            // 200 and a maximum of 400, a window without bars can grow without limit, and one with
            // bars stops at 400.
            const int32_t maxw = (fixed || scrollh) ? maxwidth : QWIDGETSIZE_MAX;
            const int32_t maxh = (fixed || scrollv) ? maxheight : QWIDGETSIZE_MAX;
            setMinimumSize(std::max(0, minwidth), std::max(0, minheight));
            // The maximum is raised to the minimum where it would be smaller, and held to the
            // largest size Qt accepts.
            setMaximumSize(std::max(std::max(0, minwidth), std::min(maxw, QWIDGETSIZE_MAX)),
                           std::max(std::max(0, minheight), std::min(maxh, QWIDGETSIZE_MAX)));
            placescrollbars();
        }
    }
    helppage = page ? page : "";
}

void Tgraphwin::AllocOffScreen(int32_t width, int32_t height) {
    try {
        offscreen_ = std::make_unique<plat::gdi::device_context>(width, height);
    } catch (const std::bad_alloc&) {
        offscreen_.reset();
        resizeerror(this);
        return;
    }
    // The clip of the window's bitmap is remembered, together with whether there was one at all,
    // because `FreeOffScreen` has to put back exactly that state.
    if (back_) {
        plat::gdi::rect r{};
        savedclipset_ = back_->get_clip(&r);
        savedclip_ = r;
    }
    // The clip covers the whole image.
    offscreen_->set_clip(plat::gdi::rect{0, 0, width, height});
    // The idle timer rests while the off-screen image exists. `FreeOffScreen` starts it again, but
    // only once the main window has shown its windows.
    if (TForm1* m = TForm1::instance()) m->IdlerTimer.stop();
    PushCurrentGrEnv();
}

void Tgraphwin::FreeOffScreen() {
    // A call without an image changes nothing; in particular it neither starts the timer nor
    // touches the clip.
    if (!offscreen_) return;
    offscreen_.reset();
    if (TForm1* m = TForm1::instance(); m && m->windowsshown) m->IdlerTimer.start();
    if (back_) {
        if (savedclipset_) {
            back_->set_clip(savedclip_);
        } else {
            back_->clear_clip();
        }
    }
    // The image's context has just been destroyed. If this is the current window, the engine still
    // holds that address and must get the bitmap's context before it draws again.
    PushCurrentGrEnv();
}

void Tgraphwin::setclip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    plat::gdi::device_context* dc = drawingcontext();
    if (!dc) return;
    // Four zeros mean "no clip", not an empty one.
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        dc->clear_clip();
    } else {
        // A reversed rectangle becomes an empty one: left 50 with right 20 is stored as 50 to 50,
        // so the edges never change places.
        dc->set_clip(plat::gdi::rect{left, top, std::max(right, left), std::max(bottom, top)});
    }
    PushCurrentGrEnv();
}

bool Tgraphwin::getclip(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    plat::gdi::rect r{0, 0, 0, 0};
    const plat::gdi::device_context* dc = offscreen_ ? offscreen_.get() : back_.get();
    const bool set = dc && dc->get_clip(&r);
    // Without a clip the result is four zeros, which `setclip` reads as "no clip". A caller can
    // thus save the four values and give them back unchanged.
    if (!set) r = {0, 0, 0, 0};
    if (left) *left = r.left;
    if (top) *top = r.top;
    if (right) *right = r.right;
    if (bottom) *bottom = r.bottom;
    return set;
}

void Tgraphwin::fontstyle(uint32_t bits) {
    if (back_) back_->set_font_style(bits & 0xF);
    PushCurrentGrEnv();
}

void Tgraphwin::clearbitmap() {
    if (back_) back_->clear(0xFFFFFF);
}

void Tgraphwin::getrect(int32_t left, int32_t top, int32_t right, int32_t bottom, void* pixels) const {
    const plat::gdi::device_context* dc = offscreen_ ? offscreen_.get() : back_.get();
    // Right and bottom are exclusive here: 10 to 14 is four columns. The caller's buffer must hold
    // width times height pixels, of four bytes at depth 32 and of two bytes at 15 or 16.
    if (!dc || !pixels || right <= left || bottom <= top) return;
    const plat::gdi::rect area{left, top, right, bottom};
    if (depth_ == 32) {
        dc->copy_out(area, static_cast<uint32_t*>(pixels));
        return;
    }
    const size_t n = static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top);
    // The bitmap delivers 32-bit pixels only, so the area is fetched in full width and then
    // narrowed pixel by pixel.
    std::vector<uint32_t> wide(n);
    dc->copy_out(area, wide.data());
    auto* out = static_cast<uint16_t*>(pixels);
    for (size_t i = 0; i < n; ++i) out[i] = pixelto16(wide[i], depth_);
}

void Tgraphwin::putrect(int32_t left, int32_t top, int32_t right, int32_t bottom, const void* pixels) {
    plat::gdi::device_context* dc = drawingcontext();
    if (!dc || !pixels || right <= left || bottom <= top) return;
    const plat::gdi::rect area{left, top, right, bottom};
    if (depth_ == 32) {
        dc->copy_in(area, static_cast<const uint32_t*>(pixels));
        return;
    }
    // The reverse of `getrect`, with the same packed layout: rows follow each other without
    // padding, and 16-bit pixels are widened before they enter the bitmap.
    const size_t n = static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top);
    std::vector<uint32_t> wide(n);
    const auto* in = static_cast<const uint16_t*>(pixels);
    for (size_t i = 0; i < n; ++i) wide[i] = pixelfrom16(in[i], depth_);
    dc->copy_in(area, wide.data());
}

QImage Tgraphwin::areaimage(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    const plat::gdi::device_context* dc = offscreen_ ? offscreen_.get() : back_.get();
    if (!dc || right < left || bottom < top) return {};
    // Unlike in `getrect`, right and bottom belong to the area: 10 to 14 gives five columns. The
    // copy below therefore asks for `right + 1`, as its rectangle excludes the last edge.
    QImage img(right - left + 1, bottom - top + 1, QImage::Format_RGB32);
    if (img.isNull()) return img;
    std::vector<uint32_t> row(static_cast<size_t>(img.width()));
    for (int32_t y = 0; y < img.height(); ++y) {
        dc->copy_out(plat::gdi::rect{left, top + y, right + 1, top + y + 1}, row.data());
        // Each row is stored through `scanLine`, which leaves the spacing of the rows to Qt.
        std::memcpy(img.scanLine(y), row.data(), row.size() * sizeof(uint32_t));
    }
    return img;
}

void Tgraphwin::OutTextVert(int32_t angle, int32_t x, int32_t y, const char* text) {
    if (!back_ || !text) return;
    // The image lies over the bitmap's own memory, so the painter writes straight into it. The
    // pointer must not be const: Qt would then detach a copy at the first drawing, and the text
    // would be lost.
    QImage img(reinterpret_cast<uchar*>(back_->row(0)), back_->width(), back_->height(), back_->stride(),
               QImage::Format_RGB32);
    QPainter p(&img);
    QFont font("Liberation Sans");
    font.setPixelSize(10);
    const uint32_t style = back_->font_style();
    font.setBold(style & plat::gdi::font_bold);
    font.setItalic(style & plat::gdi::font_italic);
    font.setUnderline(style & plat::gdi::font_underline);
    font.setStrikeOut(style & plat::gdi::font_strikeout);
    p.setFont(font);
    // The lowest byte of the colour is red: 0x0000FF becomes QColor(255, 0, 0).
    const uint32_t c = back_->text_colour();
    p.setPen(QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
    plat::gdi::rect clip{};
    // The painter knows nothing of the context's clip and gets it here. This has to come before
    // the translation and rotation, which would otherwise move and turn the clip rectangle too.
    if (back_->get_clip(&clip)) p.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    // Moving the origin first makes (x, y) the point around which the text turns.
    p.translate(x, y);
    // The angle counts counter-clockwise (270: the text runs downwards); the
    // painter turns clockwise.
    p.rotate(-angle);
    // Anchored at the bottom of the text cell.
    p.drawText(QPoint(0, -p.fontMetrics().descent()), fromengine(text));
}

// ---- popup menu ---------------------------------------------------------------------

void Tgraphwin::makepopup() {
    popup_ = new QMenu(this);
    popup_->setObjectName("GrPopupMenu");
    helpitem_ = popup_->addAction("Help on this window");
    helpitem_->setObjectName("GrWinHelpOpt");
    popup_->addSeparator();
    // The entries are created once and reused: `openpopup` only changes their text and visibility.
    // The number `k` fixed here is what the engine receives as the chosen option.
    for (int32_t k = 0; k < 21; ++k) {
        QAction* a = popup_->addAction(QString());
        a->setObjectName(QString("GrOpt%1").arg(k));
        a->setVisible(false);
        options_[static_cast<size_t>(k)] = a;
        connect(a, &QAction::triggered, this, [this, k] {
            // The engine needs the current context while it handles the option. It is pushed once
            // more afterwards, since the handling may have replaced a context or changed the
            // current window.
            PushCurrentGrEnv();
            grpopupoptcall(popupx_, popupy_, index_, k);
            PushCurrentGrEnv();
        });
    }
    popup_->addSeparator();
    nextitem_ = popup_->addAction("Next (Space)");
    previtem_ = popup_->addAction("Previous (Backspace)");
    bestitem_ = popup_->addAction("Best so far (B)");
    enditem_ = popup_->addAction("End (Escape)");
    for (QAction* a : {nextitem_, previtem_, bestitem_, enditem_}) a->setVisible(false);
    connect(nextitem_, &QAction::triggered, this, [this] { populationstep(1); });
    connect(previtem_, &QAction::triggered, this, [this] { populationstep(-1); });
    connect(bestitem_, &QAction::triggered, this, [this] { populationstep(0); });
    connect(enditem_, &QAction::triggered, this, [this] { populationstep(2); });
    helpdelimiter_ = popup_->addSeparator();
    helpdelimiter_->setObjectName("HelpPopupDelimiter");
    helpdelimiter_->setVisible(false);
    savesolution_ = popup_->addAction("Save Solution");
    savesolution_->setObjectName("SaveSolOpt");
    savesolution_->setVisible(false);
    saveimage_ = popup_->addAction("Save Image Area");
    saveimage_->setObjectName("SavebmpOption");
    connect(helpitem_, &QAction::triggered, this, [this] {
        const char* page = grwinhelp(index_, pressx, pressy);
        // The engine's page for the pressed point comes first, and the window's general page
        // serves when there is none. The text is copied before the main window is called.
        const std::string p = page && *page ? page : helppage;
        if (!p.empty())
            if (TForm1* m = TForm1::instance()) m->ShowHelpPage(p);
    });
    connect(saveimage_, &QAction::triggered, this, [this] { saveclientareabydialog(this); });
}

void Tgraphwin::openpopup(int32_t cx, int32_t cy, QPoint global) {
    // All entries start as null, so the first one the engine leaves unset ends the list.
    const char* items[33] = {};
    const int32_t shown = grpopup(cx, cy, index_, items);
    if (shown) {
        bool enginesaves = false;
        // When the engine offers this entry itself, the built-in one is hidden, so the menu does
        // not show it twice.
        for (int32_t i = 0; i < 33 && items[i]; ++i)
            if (std::strcmp(items[i], "Save Image Area") == 0) enginesaves = true;
        saveimage_->setVisible(!enginesaves);
        bool ended = false;
        // Entries after the first null are hidden even if they were visible at the last opening;
        // the menu keeps its actions from one opening to the next.
        for (int32_t k = 0; k < 21; ++k) {
            QAction* a = options_[static_cast<size_t>(k)];
            if (!ended && items[k]) {
                // An item "-" is a separator line; it keeps its place in
                // the numbering of the options.
                const bool separator = std::strcmp(items[k], "-") == 0;
                a->setSeparator(separator);
                a->setText(separator ? QString() : fromengine(items[k]));
                a->setVisible(true);
            } else {
                ended = true;
                a->setVisible(false);
            }
        }
    } else {
        for (QAction* a : options_) a->setVisible(false);
        saveimage_->setVisible(true);
    }
    const bool help = !helppage.empty();
    helpitem_->setVisible(help);
    helpdelimiter_->setVisible(help);
    // `popup` returns at once, before the user has chosen. The position is kept for the option
    // handlers, which pass it to the engine later.
    popupx_ = cx;
    popupy_ = cy;
    popup_->popup(global);
}

// ---- population view -------------------------------------------------------------------

void Tgraphwin::showmember(int32_t k) {
    member_ = k;
    // The wait cursor is pushed on a stack by Qt, so it needs the matching restore below.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (back_) back_->clear(0xFFFFFF);
    const QString caption = k == 0 ? QString("Population view: Best solution so far. ESC to quit")
                                   : QString("Population view: %1 of %2. ESC to quit").arg(k).arg(members_);
    setWindowTitle(caption + " loading ...");
    // Members are drawn in the main graphics window, so it becomes the current one before the
    // engine is asked to draw. It stays current afterwards.
    setcurrentwindowindex(0);
    PushCurrentGrEnv();
    graphdisplayindi(k);
    setWindowTitle(caption);
    repaintnow();
    QGuiApplication::restoreOverrideCursor();
    PushCurrentGrEnv();
}

void Tgraphwin::populationstep(int32_t what) {
    if (!populationopen_) return;
    switch (what) {
        // The steps go round in a circle: with 5 members, Next on 5 leads to 1 and Previous on 1
        // leads to 5. From the best solution, which is number 0, they lead to 1 and 5.
        case 1: showmember(member_ >= members_ ? 1 : member_ + 1); break;
        case -1: showmember(member_ <= 1 ? members_ : member_ - 1); break;
        case 0: showmember(0); break;
        default: fs.ViewingExitRequest = 1; break;
    }
}

void Tgraphwin::ShowPopulation(int32_t count) {
    viewcaption_ = windowTitle();
    populationopen_ = true;
    fs.PopulationViewing = true;
    fs.ViewingExitRequest = 0;
    for (QAction* a : {nextitem_, previtem_, bestitem_, enditem_}) a->setVisible(true);
    // At least one member is assumed, so that the steps have a valid range even for a count of 0.
    members_ = std::max(1, count);
    show();
    raise();
    showmember(1);
    // Returns only after an exit request; until then the menu and other events drive the view
    // through `populationstep`.
    waitwhileviewing();
    // Request 3 also asks to close the program. It must be read here, because the request is set
    // back to 0 below.
    const bool quit = fs.ViewingExitRequest.load() == 3;
    for (QAction* a : {nextitem_, previtem_, bestitem_, enditem_}) a->setVisible(false);
    populationopen_ = false;
    fs.PopulationViewing = false;
    fs.ViewingExitRequest = 0;
    TForm1* m = TForm1::instance();
    // With the graphics switched on, the best solution replaces the member viewed last. The old
    // caption follows afterwards, because `showmember` sets its own.
    if (m && m->GrOnOff->isChecked()) showmember(0);
    setWindowTitle(viewcaption_);
    // Comes last, so the close request finds the view already ended and its flags cleared.
    if (quit && m) m->requestclose();
}

void Tgraphwin::waitwhileviewing() {
    // The caller is held here while events are still served, so the window goes on painting and
    // taking input. The short sleep keeps the loop from using a whole processor.
    while (fs.ViewingExitRequest.load() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// ---- modal loop of dialog windows ---------------------------------------------------

namespace {
// The dialog windows whose modal loops run, oldest first.
std::vector<QPointer<Tgraphwin>> modaldialogs;
}  // namespace

namespace {
// The window waiting for the user's answer: a modal one, or the dialog the
// user is in.
QWidget* waitingprompt(const QWidget* w) {
    // A modal window has priority; otherwise the active window counts if it is a dialog. A prompt
    // that is `w` itself or lies inside it gives null, since it need not be kept above its own
    // window.
    QWidget* prompt = QApplication::activeModalWidget();
    if (!prompt) prompt = qobject_cast<QDialog*>(QApplication::activeWindow());
    return prompt && prompt != w && prompt->isVisible() && !w->isAncestorOf(prompt) ? prompt : nullptr;
}
}  // namespace

void showbehindprompt(QWidget* w) {
    QWidget* prompt = waitingprompt(w);
    // With nobody waiting for an answer, or with the window already on screen, a plain show is
    // enough. Otherwise the prompt is raised last, so the new window does not cover the question.
    if (!prompt || w->isVisible()) {
        w->show();
        return;
    }
    showunasked(w);
    prompt->raise();
}

void raisebehindprompt(QWidget* w) {
    w->raise();
    if (QWidget* prompt = waitingprompt(w)) prompt->raise();
}

Tgraphwin* askingdialog() {
    // Dialogs can be nested, so the search runs from the newest to the oldest. Entries whose
    // window is gone or whose loop has ended are passed over.
    for (auto it = modaldialogs.rbegin(); it != modaldialogs.rend(); ++it)
        if (*it && (*it)->modalrunning()) return *it;
    return nullptr;
}

void Tgraphwin::runmodal() {
    setWindowModality(Qt::ApplicationModal);
    // A modal engine dialog blocks every other window, so it must also stand
    // above the stay-on-top forms (the end-of-run message, the monitor):
    // hidden behind one, it would leave the user nothing to click.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    // The loop lives on this stack frame; the pointer lets `endmodal` reach it from an event
    // handler and is cleared again before the method ends.
    loop_ = &loop;
    modaldialogs.emplace_back(this);
    // The dialog may have been ended while it was being shown. Quitting a loop that does not run
    // yet has no effect, so starting it then would wait for an end that has already come.
    if (modalresult == 0) loop.exec();
    // Removes this window by its identity rather than the last entry, and drops entries of
    // destroyed windows on the way.
    std::erase_if(modaldialogs, [this](const QPointer<Tgraphwin>& w) { return !w || w == this; });
    loop_ = nullptr;
    hide();
}

void Tgraphwin::endmodal(int32_t result) {
    // 0 means "not ended yet", so a close code is stored one higher: code 1 arrives as 2, and
    // `EngineShowDialogWindow` takes the one off again. The result is set before the loop quits,
    // so it also holds when no loop runs.
    modalresult = result;
    if (loop_) loop_->quit();
}

}  // namespace zm
