#include "frontend/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zm {

QRect fitwithin(const QRect& frame, const QRect& screen) {
    QRect r(frame.topLeft(), QSize(std::min(frame.width(), screen.width()), std::min(frame.height(), screen.height())));
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

namespace {

QMargins ownmargins(const QWidget* w) {
    const QRect frame = w->frameGeometry(), client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

QMargins framemargins(const QWidget* w) {
    // Until the window system has decorated it, a window reports none.
    if (const QMargins own = ownmargins(w); !own.isNull()) return own;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == w || !other->isVisible() || other->windowType() != Qt::Window) continue;
        const QMargins m = ownmargins(other);
        if (!m.isNull()) return m;
    }
    return {};
}

void keeponscreen(QWidget* w) {
    if (!w || !w->isWindow()) return;
    const QMargins m = framemargins(w);
    // A window's position is its frame's corner, also before the window
    // system has decorated it (its client area is then taken to start
    // there).
    const QRect frame(w->pos(), w->size().grownBy(m));
    QScreen* s = QGuiApplication::screenAt(frame.center());
    if (!s) s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect free = s->availableGeometry();
    QRect fitted = fitwithin(frame, free);
    if (fitted == frame) return;
    // A window that cannot be as small as the screen stays at its least
    // size, its top-left corner (title bar and close box) on the screen.
    const QSize least = w->minimumSize().grownBy(m);
    fitted.setSize(fitted.size().expandedTo(least));
    const QSize client = fitted.size().shrunkBy(m);
    if (client != w->size()) w->resize(client);
    w->move(fitted.topLeft());
}

QPoint firstrunlogposition(const QRect& screen, const QSize& frame) {
    return {screen.left(), std::max(screen.top(), screen.bottom() + 1 - frame.height())};
}

void showunasked(QWidget* w) {
    if (w->isVisible()) return;
    const bool was = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, was);
    // The platform window keeps the request; a later show by the user (the
    // Window menu) activates the window again.
    if (QWindow* h = w->windowHandle()) h->setProperty("_q_showWithoutActivating", QVariant());
}

}  // namespace zm
