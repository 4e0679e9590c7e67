// The modifier keys and the left mouse button as the whole program sees
// them, kept from the event loop and published to the engine
// (`setinputstate`), whose key-state query and press loops read them from
// any thread.
//
// `install` puts an event filter on the application (GUI thread).  The
// getters may be called from any thread.
#pragma once

#include <QObject>

#include <cstdint>

namespace zm {

class inputstate : public QObject {
    Q_OBJECT
public:
    static void install();
    static bool leftbuttondown();
    static uint32_t keystate();  // KV_MOD_* bits
    // Sets the state directly (tests, and the start-up's Shift check).
    static void set(uint32_t keystate, bool left);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zm
