// `CMGraphFooter`: the band along the bottom of a class-marker page
// (`Display3`): Find, Preferences, Experiment Tree and Publish, and the run
// signal (three lamps and a state box) that the idle tick keeps blinking
// while a marker search runs.  Each page owns its footer; the page draws it
// in the 20 pixels it keeps free below its tables and hands it the presses
// that fall there.  GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include "engine/clusterview/view_parts.h"

class Display3;
class KvButton;

class CMGraphFooter {
public:
    CMGraphFooter(int32_t width, Display3* page);
    ~CMGraphFooter();
    CMGraphFooter(const CMGraphFooter&) = delete;
    CMGraphFooter& operator=(const CMGraphFooter&) = delete;
    int32_t Height() const { return 20; }
    // The band's top: the page height less the band.
    int32_t Top() const { return height - Height(); }

    // A new page size: the band follows the bottom and the buttons move with
    // it, so presses and hints find them before the next drawing.
    void SetSize(int32_t w, int32_t h);
    // Band, buttons and the full state.
    void Draw();
    // True when something was drawn (the idle tick then asks a repaint).
    bool DrawState(bool idle);
    void Tick() { ++ticks; }
    // True when a button took the press.
    bool MouseDown(int32_t x, int32_t y);
    const char* MouseHint(int32_t x, int32_t y) const;
    // 0 waiting, 1 stopping, 2 running: a search on hold shows as running.
    static int32_t RunState();

    int32_t ticks = 0;
    int32_t width;
    int32_t laststate = -1;
    // The page height; 300 until the page lays itself out.
    int32_t height = 300;
    std::unique_ptr<KvButton> find, preferences, publish, exptree;
    Display3* page;
};
