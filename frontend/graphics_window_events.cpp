// Events of the graphics windows, forwarded to the engine: mouse presses,
// moves, drags, releases and auto-repeat, hints, the wheel, keys and
// characters, resizing and its final-size protocol, showing and closing.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include <cstdlib>

#include "engine/korvexa.h"
#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/host_dialogs.h"
#include "frontend/input_state.h"
#include "frontend/key_translation.h"
#include "frontend/main_window.h"
#include "frontend/window_placement.h"
#include "frontend/run_pref_forms.h"

namespace zm {
namespace {

// The engine answers a press and a hint with a text pointer, or 0; small
// numbers are answers, never texts.
const char* answertext(intptr_t answer) {
    // Both limits are exclusive: 1 or -65535 gives null, while 65536 is already taken as an
    // address. Callers can therefore test the result as a plain text pointer.
    if (answer > -65536 && answer < 65536) return nullptr;
    return reinterpret_cast<const char*>(answer);
}

}  // namespace

const char* Tgraphwin::askhint(int32_t x, int32_t y) {
    if (dialog) return dynwinMouseHint(dialog, x, y);
    return answertext(grmousehint(x, y, index_));
}

// ---- mouse -----------------------------------------------------------------------

void Tgraphwin::mousePressEvent(QMouseEvent* e) {
    // The engine works in drawing coordinates and the labels in widget coordinates. With the view
    // scrolled 100 to the right, a press at cx 40 is sent as x 140, while the label and the popup
    // still use 40.
    const int32_t cx = static_cast<int32_t>(e->position().x()), cy = static_cast<int32_t>(e->position().y());
    const int32_t x = cx + scrollx(), y = cy + scrolly();
    dragarmed = false;
    // A drag still open at a new press is dropped first, because senddrop needs the old pressx and
    // pressy, which are overwritten below.
    if (dragging) {
        if (TForm1* m = TForm1::instance()) m->DragTimer.stop();
        senddrop();
    }
    if (notavailable || dialogrunning()) return;
    // While this is set, mouseReleaseEvent returns before telling the engine, so a release that
    // arrives during the press call is not sent in the middle of it.
    pressinprogress = true;
    pressx = x;
    pressy = y;
    TForm1* m = TForm1::instance();
    const uint8_t mods = eventmodifiers(e->modifiers());
    if (e->button() == Qt::LeftButton) {
        PushCurrentGrEnv();
        // Cleared before the engine call so that, once the call is back, a set flag means that
        // this very press asked for auto-repeat.
        if (m) m->repeatasked = false;
        const int32_t shownbefore = fs.DialogsShown.load();
        const char* label = nullptr;
        if (dialog) {
            dynwinMouseDown(dialog, x, y, 0, mods);
        } else {
            label = answertext(grmousedn(x, y, index_));
        }
        if (m && m->repeatasked) {
            m->repeattarget = this;
            m->repeatcounter = 0;
        }
        // A changed count means the press itself brought up a dialog. The drag question is then
        // skipped, and dragarmed stays false.
        if (fs.DialogsShown.load() == shownbefore) {
            const int32_t ok = dialog ? dynwinMouseOk4Drag(dialog, x, y, mods) : grmouseok4drag(x, y, index_);
            if (ok) {
                dragarmed = true;
                pressx = x;
                pressy = y;
            }
        }
        if (label) showpresslabel(fromengine(label), cx, cy);
    } else if (e->button() == Qt::RightButton) {
        openpopup(cx, cy, e->globalPosition().toPoint());
    }
    pressinprogress = false;
    e->accept();
}

// The label opens to the right of the pointer only while cx is less than its own width; otherwise
// it ends at the pointer. With a width of 50, cx 30 puts it at 30, and cx 80 puts it at 31,
// covering 31 to 80. A visible magnifier is hidden meanwhile, and magnifierheld_ records that it
// has to come back.
void Tgraphwin::showpresslabel(const QString& text, int32_t cx, int32_t cy) {
    presslabel_->setText(text);
    presslabel_->adjustSize();
    const int32_t w = presslabel_->width(), h = presslabel_->height();
    presslabel_->move(cx < w ? cx : cx - w + 1, cy < h ? cy + 1 : cy - h + 1);
    presslabel_->show();
    presslabel_->raise();
    if (TMagnifyForm* g = magnifier(false); g && g->isVisible()) {
        g->hide();
        magnifierheld_ = true;
    }
}

// Called both on release and when a drag begins. The magnifier returns only if showpresslabel hid
// it, and clearing the flag first keeps a second call from showing it again.
void Tgraphwin::hidepresslabel() {
    presslabel_->hide();
    if (!magnifierheld_) return;
    magnifierheld_ = false;
    if (TMagnifyForm* g = magnifier(false)) g->show();
}

void Tgraphwin::mouseMoveEvent(QMouseEvent* e) {
    const int32_t x = static_cast<int32_t>(e->position().x()) + scrollx();
    const int32_t y = static_cast<int32_t>(e->position().y()) + scrolly();
    handlemove(x, y, (e->buttons() & Qt::LeftButton) != 0);
}

// Serves real moves and the repeated calls from hinttimer, which pass the last known point. An
// unchanged point counts as resting and goes to resttick; a new one drives the drag and then the
// hint.
void Tgraphwin::handlemove(int32_t x, int32_t y, bool left) {
    if (fs.SyncBodyActive.load() || notavailable || !isVisible()) return;
    // The magnifier shows the back bitmap around the pointer.
    if (TMagnifyForm* g = magnifier(false); g && g->isVisible() && back_)
        g->follow(QImage(reinterpret_cast<const uchar*>(back_->row(0)), back_->width(), back_->height(), back_->stride(),
                         QImage::Format_RGB32),
                  QPoint(x, y), mapToGlobal(QPoint(x - scrollx(), y - scrolly())));
    if (x == lastx && y == lasty) {
        resttick();
        return;
    }
    TForm1* m = TForm1::instance();
    if (dragging) {
        if (left) {
            PushCurrentGrEnv();
            if (dialog) {
                dynwinMouseDrag(dialog, pressx, pressy, x, y);
            } else {
                grmousedrag(pressx, pressy, x, y, index_);
            }
        } else {
            // mouseReleaseEvent leaves `dragging` set, so the first move to a new point without
            // the left button ends the drag here. The drop goes to lastx and lasty, which still
            // hold the previous point because they are updated further down.
            if (m) {
                m->repeattarget = nullptr;
                m->DragTimer.stop();
            }
            senddrop();
        }
    } else if (dragarmed && left && (std::abs(x - pressx) > 2 || std::abs(y - pressy) > 2)) {
        // The pointer must leave the press point by at least 3 pixels in one direction: after a
        // press at x 100, 102 is still a click and 103 starts a drag. Auto-repeat stops here, and
        // drag calls to the engine begin with the next move.
        if (m) {
            m->repeattarget = nullptr;
            m->dragwindow = this;
            m->DragTimer.start();
        }
        hidepresslabel();
        dragging = true;
    }
    // Restarts the rest count, so resttick stays quiet until hinttimer has ticked twice at this
    // point.
    resticks = 0;
    lastx = x;
    lasty = y;
    // During a run only the active window asks the engine for hints while the pointer moves;
    // resttick applies the same condition.
    if (fs.RunThreadBusy.load() && !isActiveWindow()) return;
    const QString hint = fromengine(askhint(x, y));
    if (hint == hintlabel_->text()) return;
    // A move never shows a hint, it only takes down one that no longer fits. Hiding keeps the
    // label's text, and a later move with a differing hint clears it.
    if (hintlabel_->isVisible()) {
        hintlabel_->hide();
    } else {
        hintlabel_->clear();
    }
}

void Tgraphwin::resttick() {
    if (!(isActiveWindow() || !fs.RunThreadBusy.load())) return;
    // The first tick after a move leaves resticks at 1 and returns here; the second makes it 2 and
    // the hint is asked for.
    if (resticks <= 1) return;
    const char* hint = askhint(lastx, lasty);
    if (!hint || !*hint) {
        hintlabel_->hide();
        return;
    }
    const QString text = fromengine(hint);
    if (text == hintlabel_->text() && hintlabel_->isVisible()) return;
    showhint(text, lastx - scrollx(), lasty - scrolly());
}

void Tgraphwin::showhint(const QString& text, int32_t x, int32_t y) {
    hintlabel_->setText(text);
    hintlabel_->adjustSize();
    const int32_t bw = hintlabel_->width() + 10, bh = hintlabel_->height() + 4;
    hintlabel_->resize(bw, bh);
    // The hint goes 2 pixels right of the pointer if it fits, else to its left, but never beyond
    // 1. In a window 400 wide with a box of 100, x 290 gives 292, while x 300 would end at 402 and
    // so gives 200. The vertical choice works the same way, with 24 pixels below the pointer or 2
    // above it.
    int32_t left = x + 2 + bw < width() ? x + 2 : x - bw;
    if (left < 1) left = 1;
    const int32_t top = y + bh + 24 < height() ? y + 24 : y - bh - 2;
    hintlabel_->move(left, top);
    hintlabel_->show();
    hintlabel_->raise();
    hintticks = 0;
    // The display time in ticks is the number of lines plus 4, so a text with two line breaks
    // stays for 7 ticks of hinttimer.
    hintlength = static_cast<int32_t>(text.count('\n')) + 1 + 4;
}

void Tgraphwin::hinttimer() {
    ++resticks;
    if (hintlabel_->isVisible()) {
        ++hintticks;
        if (hintticks >= hintlength) hintlabel_->hide();
    }
    // Only the first two ticks after a move are passed on, enough to bring up the hint once;
    // without the limit, a hint that has timed out would be shown again at once. A negative lastx
    // means there is no point to ask about.
    if (resticks <= 2 && isActiveWindow() && lastx >= 0) handlemove(lastx, lasty, inputstate::leftbuttondown());
}

void Tgraphwin::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int32_t x = static_cast<int32_t>(e->position().x()) + scrollx();
    const int32_t y = static_cast<int32_t>(e->position().y()) + scrolly();
    // Auto-repeat and the armed drag are cancelled ahead of the early return, so they end even
    // when the release is not passed to the engine.
    if (TForm1* m = TForm1::instance()) m->repeattarget = nullptr;
    dragarmed = false;
    if (notavailable || pressinprogress) return;
    PushCurrentGrEnv();
    if (dialog) {
        dynwinMouseUp(dialog, x, y, 0, 0);
    } else {
        grmouseup(x, y, index_);
    }
    hidepresslabel();
    placescrollbars();
}

// The flag is cleared before the engine is called, so a move or press handled during that call
// does not send a second drop.
void Tgraphwin::senddrop() {
    dragging = false;
    PushCurrentGrEnv();
    if (dialog) {
        dynwinMouseDrop(dialog, pressx, pressy, lastx, lasty);
    } else {
        grmousedrop(pressx, pressy, lastx, lasty, index_);
    }
}

// Imitates a release and a new press at the stored press point. The engine has to ask again during
// each repeated press: repeatasked is cleared between the two calls, and if it is still clear
// afterwards the repeat ends.
void Tgraphwin::repeatpress() {
    TForm1* m = TForm1::instance();
    PushCurrentGrEnv();
    if (dialog) {
        dynwinMouseUp(dialog, pressx, pressy, 0, 0);
    } else {
        grmouseup(pressx, pressy, index_);
    }
    if (m) {
        m->repeatperiod = 0;
        m->repeatasked = false;
    }
    PushCurrentGrEnv();
    if (dialog) {
        dynwinMouseDown(dialog, pressx, pressy, 0, 0);
    } else {
        grmousedn(pressx, pressy, index_);
    }
    if (m && !m->repeatasked) m->repeattarget = nullptr;
}

void Tgraphwin::spendtime() {
    if (dialog) dynwinSpendTime(dialog);
}

void Tgraphwin::wheelEvent(QWheelEvent* e) {
    // Accepted before the availability check, so a wheel turn over an unavailable window is not
    // handed on to the parent widget.
    e->accept();
    if (notavailable) return;
    const int32_t steps = wheelsteps(e->angleDelta().y());
    const int32_t x = static_cast<int32_t>(e->position().x()) + scrollx();
    const int32_t y = static_cast<int32_t>(e->position().y()) + scrolly();
    PushCurrentGrEnv();
    if (dialog) {
        dynwinMouseWheel(dialog, x, y, steps);
    } else {
        grmousewheel(x, y, index_, steps);
    }
}

// ---- keys ----------------------------------------------------------------------------

QPoint Tgraphwin::pointerdrawing() const {
    // Key events carry no pointer position, so it is read from the cursor and converted to drawing
    // coordinates for the engine.
    const QPoint p = mapFromGlobal(QCursor::pos());
    return QPoint(p.x() + scrollx(), p.y() + scrolly());
}

bool Tgraphwin::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab has to be caught here, because QWidget::event would use it to move the keyboard
        // focus before keyPressEvent saw it. Both directions are sent as code 9, with the
        // modifiers alongside.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            const uint8_t mods = eventmodifiers(k->modifiers());
            PushCurrentGrEnv();
            if (dialog) {
                dynwinKeyDown(dialog, 9, mods, 0, 0);
            } else {
                grkeydn(9, mods, 0, 0, index_);
            }
            return true;
        }
    }
    return QWidget::event(e);
}

void Tgraphwin::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const uint8_t mods = eventmodifiers(e->modifiers());
    if (dialog && mods == 8 && key == Qt::Key_Q) {
        endmodal(4);
        return;
    }
    const QPoint at = pointerdrawing();
    const int32_t vk = virtualkey(key);
    // The command handler sees the key first, and a nonzero answer ends the matter. Keys without a
    // virtual code go straight to the translation below.
    if (vk && cmdgrkeydn(static_cast<uint8_t>(vk), mods, at.x(), at.y())) {
        e->accept();
        return;
    }
    if (auto t = translatekey(key, mods, dialog && !helppage.empty())) {
        // Showing the help page does not use up the key; it is still sent to the engine
        // afterwards.
        if (t->openshelp)
            if (TForm1* m = TForm1::instance()) m->ShowHelpPage(helppage);
        PushCurrentGrEnv();
        if (dialog) {
            dynwinKeyDown(dialog, t->code, t->modifiers, at.x(), at.y());
        } else {
            grkeydn(static_cast<uint8_t>(t->code), t->modifiers, at.x(), at.y(), index_);
        }
        e->accept();
        return;
    }
    const QString text = e->text();
    const uint32_t ch = text.isEmpty() ? 0u : text.at(0).unicode();
    const auto code = charactercode(key, ch, mods);
    // grkeydn takes a single byte, so a key without a character code, or with one above 255, is
    // left to Qt's default handling.
    if (!code || *code > 255) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    characterkey(*code, mods, key);
}

void Tgraphwin::characterkey(int32_t code, uint8_t mods, int qtkey) {
    if (notavailable) return;
    if (fs.PopulationViewing.load()) {
        // While a population is viewed, the stepping keys belong to window 0, so other windows
        // hand the character over to it. There Escape, space, backspace and B step, and other
        // characters reach the engine without modifiers.
        if (index_ != 0) {
            if (Tgraphwin* main = graphwindow(0)) main->characterkey(code, mods, qtkey);
            return;
        }
        switch (code) {
            case 27: populationstep(2); return;
            case ' ': populationstep(1); return;
            case 8: populationstep(-1); return;
            case 'b':
            case 'B': populationstep(0); return;
            default: {
                const QPoint at = pointerdrawing();
                PushCurrentGrEnv();
                grkeydn(static_cast<uint8_t>(code), 0, at.x(), at.y(), 0);
                return;
            }
        }
    }
    if (code == 27) {
        if (dialog) {
            dynwinCloseBoxHit(dialog);
            // The close box has just been reported, so the flag keeps a closeEvent that follows
            // from reporting it a second time.
            closingbyprogram = true;
            endmodal(1);
        } else if (searchwindow || infowindow) {
            close();
        } else if (fs.RunThreadBusy.load()) {
            if (TForm1* m = TForm1::instance()) m->BitBtn1Click();
        }
        // Escape ends here in every case and is not sent on as a character, even when there was
        // nothing to close or stop.
        return;
    }
    const QPoint at = pointerdrawing();
    PushCurrentGrEnv();
    if (dialog) {
        dynwinKeyDown(dialog, code, mods, at.x(), at.y());
    } else {
        grkeydn(static_cast<uint8_t>(code), mods, at.x(), at.y(), index_);
    }
}

// ---- size --------------------------------------------------------------------------------

void Tgraphwin::resizeEvent(QResizeEvent*) {
    napanel_->setGeometry(rect());
    const int32_t cw = width(), ch = height();
    // The old width is kept because bitmapfollow needs it after the stored one has been
    // overwritten. The stored size is updated before the early returns, so a resize that is not
    // handled still counts as seen.
    const int32_t oldcw = lastclientwidth_;
    const bool changed = cw != lastclientwidth_ || ch != lastclientheight_;
    lastclientwidth_ = cw;
    lastclientheight_ = ch;
    if ((scrollh || scrollv) && drawingsizeset) {
        placescrollbars();
        return;
    }
    if (dialog && !(dialogshown && userresize)) return;
    // Only a real change of size is handled (and never inside another).
    if (!changed || resizing) return;
    resizing = true;
    if (back_ && !offscreen_) {
        const bitmapsize now{back_->width(), back_->height()};
        const bitmapsize next = bitmapfollow(now, oldcw, cw, ch);
        if (next.width != now.width || next.height != now.height) {
            if (!back_->resize(next.width, next.height)) showerrorbox("Can't resize \"" + windowTitle() + "\" window");
            PushCurrentGrEnv();
        }
    }
    // With finalresize set, this report is only provisional and resizetimer sends the final one. A
    // resize at any time arms skipnexttick again, so the first tick after it is skipped and the
    // second reports, once the size has stayed unchanged for a whole tick interval.
    reportsize(cw, ch, finalresize);
    if (finalresize) {
        resizepending = true;
        skipnexttick = true;
    }
    resizing = false;
}

void Tgraphwin::reportsize(int32_t width, int32_t height, bool live) {
    if (dialog) {
        dynwinResize(dialog, width, height, live ? 1 : 0);
        return;
    }
    if (!fs.DisplayReady.load()) return;
    if (notavailable) {
        napanel_->setGeometry(rect());
        return;
    }
    // Recorded before the check for a dialog under creation, so the size is stored even when the
    // engine is not told.
    lastsentwidth = width;
    lastsentheight = height;
    if (dialogundercreation() >= 0) return;
    PushCurrentGrEnv();
    // The flag has the opposite sense to the one for dialogs: here 1 marks the final size, while
    // dynwinResize gets 1 for a live one.
    grsetwinsize(width, height, index_, live ? 0 : 1);
}

void Tgraphwin::resizetimer() {
    if (!resizepending || isMinimized() || fs.ShutdownUnderway.load() || fs.QuitAfterRun.load()) return;
    if (skipnexttick) {
        skipnexttick = false;
        return;
    }
    // If the window cannot take the report yet, resizepending stays set and a later tick tries
    // again.
    if (dialog || (fs.DisplayReady.load() && !notavailable)) {
        reportsize(width(), height(), false);
        resizepending = false;
    }
}

// ---- show and close ------------------------------------------------------------------------

void Tgraphwin::showEvent(QShowEvent* e) {
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and leaves the position alone.
    if (!e->spontaneous()) keeponscreen(this);
    QWidget::showEvent(e);
    TForm1* m = TForm1::instance();
    if (dialog) {
        if (m) m->IdlerTimer.start();
        return;
    }
    closingbyprogram = false;
    if (index_ == 0) {
        if (m) {
            if (QAction* a = m->action("Maingraph1")) a->setChecked(true);
        }
        return;
    }
    if (searchwindow || infowindow) return;
    if (!hiddenbyprogram && savedstate == '0') savedstate = '2';
    if (m && m->showhideall) hiddenbyprogram = false;
    napanel_->setVisible(notavailable);
    if (menuitem) menuitem->setChecked(true);
    // The state string holds one character per window: '1' minimized, '2' shown, and '0' written
    // by closeEvent.
    setwindowstatechar(index_, isMinimized() ? '1' : '2');
    bool othershown = false;
    for (int32_t i = 1; i <= kSlotCount; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (w && w != this && !w->dialog && !w->searchwindow && !w->infowindow && w->isVisible()) othershown = true;
    }
    if (!othershown && !(m && m->showhideall)) {
        // The first window shown alone: the others were not open with it,
        // and the next start opens them only when the user does.
        for (int32_t i = 1; i <= kSlotCount; ++i) {
            if (i == index_) continue;
            if (Tgraphwin* w = graphwindow(i); w && !w->dialog) w->savedstate = '0';
            // The string may be shorter than the number of slots, hence the bound check before
            // writing.
            if (static_cast<size_t>(i) < windowstatestring().size()) setwindowstatechar(i, '0');
        }
    }
    if (m) m->SecondaryWindowsOpen = true;
}

void Tgraphwin::closeEvent(QCloseEvent* e) {
    TForm1* m = TForm1::instance();
    if (dialog) {
        if (dynwinCanAutoClose(dialog)) {
            // The engine hears of the close box only when the user closes a visible dialog, not
            // when the program does.
            if (!closingbyprogram && isVisible()) dynwinCloseBoxHit(dialog);
            e->accept();
            endmodal(0);
        } else {
            e->ignore();
        }
        return;
    }
    if (index_ == 0) {
        if (fs.PopulationViewing.load()) {
            e->ignore();
            return;
        }
        if (m) {
            if (QAction* a = m->action("Maingraph1")) a->setChecked(false);
            m->GrOnOff->setChecked(false);
            m->GrResizeBut->setEnabled(false);
        }
        e->accept();
        return;
    }
    e->accept();
    if (searchwindow || infowindow) return;
    bool othershown = false;
    for (int32_t i = 1; i <= kSlotCount; ++i) {
        Tgraphwin* w = graphwindow(i);
        if (w && w != this && !w->dialog && !w->searchwindow && !w->infowindow && w->isVisible()) othershown = true;
    }
    // A hide by the program keeps savedstate and uses up the flag. A close by the user stores '0'
    // only while another window stays open, so the last window closed keeps its open state.
    if (hiddenbyprogram) {
        hiddenbyprogram = false;
    } else if (othershown) {
        savedstate = '0';
    }
    if (menuitem) menuitem->setChecked(false);
    if (!(m && m->showhideall)) {
        if (othershown) setwindowstatechar(index_, '0');
        if (!othershown && m) m->SecondaryWindowsOpen = false;
    }
}

}  // namespace zm
