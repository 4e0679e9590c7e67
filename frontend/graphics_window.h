// The graphics windows the engine draws into, and the forms that host the
// engine's dialog windows.
//
// Window 0 is the main graphics window ("Pyxa Graphic Window"), created at
// start-up; windows 1..24 live in a table of slots, filled on demand by the
// engine's size and property requests (graphics windows, numbered by the
// engine) or by a dialog-window creation (first free slot from 1).
//
// Each window owns a back bitmap: a plat::gdi::device_context (32-bit
// 0x00RRGGBB pixels) that the engine draws into through `pushgrenv`; the
// paint event shows it through a QImage over the same memory.  While
// off-screen drawing is on, the engine draws into a second context of the
// size it asked for, which is never shown.  The image depth (15, 16 or 32
// bits) is the pixel format of the window bitmaps: drawing happens at 32
// bits, the pixel-rectangle exchange with the engine converts to 2-byte
// pixels at 15 and 16, and the window shows its bitmap reduced to that
// format.
//
// Coordinates: client pixels from the top-left of the client area; drawing
// coordinates add the scroll positions when the window scrolls.  Events go
// to the engine's gr* exports for a graphics window and to its dynwin*
// exports for a dialog window.
//
// Threads: GUI thread only (the host callbacks carry calls over).
#pragma once

#include <QAction>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/device_context.h"

namespace zm {

class Tgraphwin;

// ---- the window table ------------------------------------------------------

constexpr int32_t kSlotCount = 24;

// Window 0 or the window of slot 1..24; null for an empty slot or another
// index.
Tgraphwin* graphwindow(int32_t index);
void setgraphwindow(int32_t index, Tgraphwin* window);
// First empty slot from 1, or -1.
int32_t firstfreeslot();
// The current window index the engine selected last (0..24, or above 24).
int32_t currentwindowindex();
void setcurrentwindowindex(int32_t index);
// The image depth of all window bitmaps: 15, 16 or 32.
int32_t imagedepth();
void setimagedepth(int32_t depth);
// Saved geometry of a window (the preferences file's [GrWin] for window 0,
// [MoreGrWin1]..[MoreGrWin24] for the slots): outer position, client size
// and the two scroll positions.  A width or height of 0 means none saved.
struct savedgeometry {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t vscroll = 0, hscroll = 0;
    bool saved() const { return width > 0 && height > 0; }
};
savedgeometry& windowgeometry(int32_t index);
// Client size of the main graphics window when no geometry was saved: the
// drawing size the engine lays its result window out for.  The engine's own
// size request for window 0 at its start-up is not taken (the window keeps
// its restored or designed size), so without this the window would stay at
// the minimum its properties allow.
inline constexpr int32_t kMainDesignWidth = 600;
inline constexpr int32_t kMainDesignHeight = 730;
// First-run placement (no stored position; stored positions then rule), so
// that no window hides another's controls on a screen of 1600 x 1000: the
// main graphics window in the top-left corner of the screen's free area
// `screen`, the main window right of it, and every other window below the
// main window (`mainframe`, its frame on the screen), window 1 first, each
// later one 30 pixels further right and down.  Where that runs off the
// screen, the window is drawn back onto it as it opens (`keeponscreen`).
QPoint firstrunmainposition(const QRect& screen);
// The main window's frame height with a dataset loaded (its wizard panel
// with three lines of text).
inline constexpr int32_t kMainWindowFirstRunHeight = 260;
QPoint firstrunposition(const QRect& screen, const QRect& mainframe, int32_t window);
// Index of the slot whose dialog window is being created (-1 none).
int32_t dialogundercreation();
void setdialogundercreation(int32_t index);
// Window state string ("[GrWinState]"): character n is window n's state,
// '0' hidden, '1' minimised, '2' shown; missing characters count as '0'.
std::string& windowstatestring();
char windowstatechar(int32_t index);
void setwindowstatechar(int32_t index, char state);

// The engine dialog window whose modal loop runs and was opened last (the
// one asking when the engine prompts from a dialog), or null.
Tgraphwin* askingdialog();

// Windows the program opens or raises by itself (the result windows of a
// load) while a modal window waits for the user's answer (the welcome, a
// question): they come up without taking the focus, and the waiting window
// stays above them, so the answer still goes where the user is looking.
// With no modal window waiting, a plain show and raise.
void showbehindprompt(QWidget* w);
void raisebehindprompt(QWidget* w);

// `PushCurrentGrEnv`: hands the current window's drawing context to the
// engine.  Nothing for a missing window.
void PushCurrentGrEnv();

// Pixels between a 32-bit context and the engine's 2-byte formats, with the
// engine's own formulas (depth 15: 5-5-5, 16: 5-6-5).
uint16_t pixelto16(uint32_t rgb, int32_t depth);
uint32_t pixelfrom16(uint16_t pixel, int32_t depth);

// The back bitmap's size after the client area changed (growth margin 100,
// shrink margin 40; width shrinks only when the window got narrower).
struct bitmapsize {
    int32_t width;
    int32_t height;
};
bitmapsize bitmapfollow(bitmapsize bitmap, int32_t oldclientwidth, int32_t clientwidth, int32_t clientheight);

// ---- a window ----------------------------------------------------------------

class Tgraphwin : public QWidget {
    Q_OBJECT
public:
    // `fordialog`: the window is made for a dialog under creation (no 1 x 1
    // back bitmap yet, no geometry of the main window).
    Tgraphwin(int32_t index, bool fordialog);
    ~Tgraphwin() override;

    int32_t index() const { return index_; }

    // ---- engine-facing operations ----
    void SetDrawingSize(int32_t width, int32_t height);
    void RestoreGeometry();
    void SetWinProp(int32_t minwidth, int32_t minheight, int32_t maxwidth, int32_t maxheight, int32_t scrollbars,
                    int32_t flags, const char* helppage);
    void AllocOffScreen(int32_t width, int32_t height);
    void FreeOffScreen();
    void OutTextVert(int32_t angle, int32_t x, int32_t y, const char* text);
    void ShowPopulation(int32_t count);

    // The context the engine draws on now (the off-screen one while that is
    // on), and the back bitmap.
    plat::gdi::device_context* drawingcontext();
    plat::gdi::device_context* backbitmap() { return back_.get(); }
    bool offscreenon() const { return offscreen_ != nullptr; }
    // Re-formats the bitmaps for a new image depth.
    void setdepth(int32_t depth);
    // Repaints now (the engine's repaint request); dropped while a paint runs.
    void repaintnow();
    // The shown picture: the back bitmap in the window's pixel format.
    QImage shownimage() const;

    // Clip rectangle of the drawing canvas (all zero: none).
    void setclip(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool getclip(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    void fontstyle(uint32_t bits);
    void clearbitmap();

    // Pixel rectangles at the current depth (2 bytes a pixel at 15 and 16,
    // 4 at 32), rows top..bottom-1, columns left..right-1, no gaps.
    void getrect(int32_t left, int32_t top, int32_t right, int32_t bottom, void* pixels) const;
    void putrect(int32_t left, int32_t top, int32_t right, int32_t bottom, const void* pixels);

    // The inclusive area of the drawing target as an image.
    QImage areaimage(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    // ---- state read by the host callbacks and the main window ----
    intptr_t dialog = 0;     // engine dialog object; 0 for a graphics window
    std::string helppage;
    std::string keptcaption;  // the engine's title for this window
    bool drawingsizeset = false;
    int32_t drawwidth = 0, drawheight = 0;
    bool scrollh = false, scrollv = false;
    int32_t lastsentwidth = 0, lastsentheight = 0;
    bool notavailable = false, searchwindow = false, infowindow = false, finalresize = false;
    bool resizepending = false, skipnexttick = false, resizing = false;
    char savedstate = '0';
    bool hiddenbyprogram = false, closingbyprogram = false;
    bool dialogshown = false, userresize = false;
    int32_t modalresult = 0;  // code + 1 once Close ended the modal loop
    bool closedbycode = false;
    QPointer<QAction> menuitem;
    // Mouse.
    int32_t pressx = 0, pressy = 0, lastx = -1, lasty = -1;
    bool dragarmed = false, dragging = false, pressinprogress = false;
    int32_t offsetx = 0, offsety = 22;  // screen cursor minus drawing point
    // Hints.
    int32_t resticks = 0, hintticks = 0, hintlength = 0;

    // Runs the window modally (dialog windows); returns when Close or the
    // user ended it.
    void runmodal();
    void endmodal(int32_t result);
    bool modalrunning() const { return loop_ != nullptr; }

    // The drop at the end of a drag (also sent by the main window's drag
    // timer when the button came up elsewhere).
    void senddrop();
    // Auto-repeat tick of a held press.
    void repeatpress();
    // Sent by the idle timer for dialog windows.
    void spendtime();

    QLabel* presslabel() { return presslabel_; }
    // The label a press answers with, its corner at the pointer (cx, cy, in
    // the window); the magnifier steps aside while it shows and comes back
    // when it goes.
    void showpresslabel(const QString& text, int32_t cx, int32_t cy);
    void hidepresslabel();
    QLabel* hintlabel() { return hintlabel_; }
    QMenu* popupmenu() { return popup_; }
    // The popup entries (for tests): option items, the save-image entry and
    // the help entry.
    QAction* popupoption(int32_t k) { return options_[static_cast<size_t>(k)]; }
    QAction* saveimageentry() { return saveimage_; }
    QAction* helpentry() { return helpitem_; }

    // The scroll positions now (0 without the bar).
    int32_t scrollx() const;
    int32_t scrolly() const;

    // Population view (window 0).
    int32_t populationmember() const { return member_; }
    void populationstep(int32_t what);  // 1 next, -1 previous, 0 best, 2 end

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void makepopup();
    void openpopup(int32_t cx, int32_t cy, QPoint global);
    void sendpress(int32_t x, int32_t y);
    void handlemove(int32_t x, int32_t y, bool left);
    void resttick();
    void hinttimer();
    void resizetimer();
    void reportsize(int32_t width, int32_t height, bool live);
    void showhint(const QString& text, int32_t x, int32_t y);
    void characterkey(int32_t code, uint8_t modifiers, int qtkey);
    const char* askhint(int32_t x, int32_t y);
    // The pointer in drawing coordinates (for key events).
    QPoint pointerdrawing() const;
    void showmember(int32_t k);
    void waitwhileviewing();
    void placescrollbars();
    QImage::Format pixelformat() const;

    int32_t index_;
    std::unique_ptr<plat::gdi::device_context> back_;
    std::unique_ptr<plat::gdi::device_context> offscreen_;
    bool clipset_ = false;
    plat::gdi::rect clip_{0, 0, 0, 0};
    bool savedclipset_ = false;
    plat::gdi::rect savedclip_{0, 0, 0, 0};
    int32_t depth_ = 32;
    bool painting_ = false;
    bool scrollapplied_ = false;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QLabel* presslabel_ = nullptr;
    bool magnifierheld_ = false;  // hidden by the press label, to come back
    QLabel* hintlabel_ = nullptr;
    QWidget* napanel_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* helpitem_ = nullptr;
    std::array<QAction*, 21> options_{};
    QAction* nextitem_ = nullptr;
    QAction* previtem_ = nullptr;
    QAction* bestitem_ = nullptr;
    QAction* enditem_ = nullptr;
    QAction* helpdelimiter_ = nullptr;
    QAction* savesolution_ = nullptr;
    QAction* saveimage_ = nullptr;
    int32_t popupx_ = 0, popupy_ = 0;
    QTimer hinttimer_;
    QTimer resizetimer_;
    QEventLoop* loop_ = nullptr;
    // Population view.
    bool populationopen_ = false;
    int32_t members_ = 0;
    int32_t member_ = 0;
    QString viewcaption_;
    // The client size the resize handling saw last: a resize event without
    // a change (the one Qt sends when a window is first shown) is no size
    // change for the engine.
    int32_t lastclientwidth_ = 0;
    int32_t lastclientheight_ = 0;
};

}  // namespace zm
