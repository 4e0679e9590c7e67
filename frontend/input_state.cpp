/*
 * Tracks modifier keys and the left button by watching the application's events, and passes each
 * change on to the engine. The values live in file-wide atomics, so the static getters need
 * neither the filter object nor a lock, and set works before install.
 */
#include "frontend/input_state.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <atomic>

#include "engine/korvexa.h"
#include "frontend/key_translation.h"

namespace zm {
namespace {

std::atomic<uint32_t> keys{0};
std::atomic<bool> left{false};
inputstate* filter = nullptr;

void publish() { setinputstate(keys.load(), left.load() ? KV_BUTTON_LEFT : 0u); }

}  // namespace

void inputstate::install() {
    // A second filter would handle each event twice.
    if (filter) return;
    filter = new inputstate();
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // Hands over the starting state, including one stored earlier by set.
    publish();
}

bool inputstate::leftbuttondown() { return left.load(); }
uint32_t inputstate::keystate() { return keys.load(); }

void inputstate::set(uint32_t keystate, bool leftdown) {
    keys.store(keystate);
    left.store(leftdown);
    publish();
}

bool inputstate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const uint32_t k = keystatebits(static_cast<QKeyEvent*>(event)->modifiers());
            // Publishes on a change alone, as mouse moves arrive in great numbers.
            if (k != keys.load()) {
                keys.store(k);
                publish();
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            // buttons() describes the state after the event, so a release of the left button
            // already reads as up.
            const bool l = (m->buttons() & Qt::LeftButton) != 0;
            const uint32_t k = keystatebits(m->modifiers());
            if (l != left.load() || k != keys.load()) {
                left.store(l);
                keys.store(k);
                publish();
            }
            break;
        }
        default: break;
    }
    // The base class returns false, so watched events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

}  // namespace zm
