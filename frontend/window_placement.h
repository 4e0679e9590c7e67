// Keeping the program's windows wholly on the screen they open on, and
// showing the windows nobody asked for without taking the focus.
//
// A window's frame (title bar and borders) is known only once the window
// system has decorated it; before its first showing the frame of a window
// already shown stands in for it, so that a title bar is never placed above
// the screen's top or a bottom border below its foot.
//
// GUI thread only.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace zm {

// The frame `frame` moved (and, when it is larger than `screen`, cut to
// it from the right and the bottom) so that it lies inside `screen`; a
// frame inside already comes back unchanged.
QRect fitwithin(const QRect& frame, const QRect& screen);

// The decoration around `w`'s client area: its own once shown, else that
// of a window already shown, else none.
QMargins framemargins(const QWidget* w);

// Moves `w` so that its frame lies in the free area of the screen it is on
// (the primary screen when it is on none), shrinking it when it is larger
// and its minimum size allows.
void keeponscreen(QWidget* w);

// The text log's first place (no stored bounds): the bottom-left corner of
// the screen's free area, below the main graphics window.
QPoint firstrunlogposition(const QRect& screen, const QSize& frame);

// Shows `w` without taking the focus from the window the user is in.
void showunasked(QWidget* w);

}  // namespace zm
