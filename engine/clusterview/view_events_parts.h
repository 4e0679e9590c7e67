// The pieces of the clustering result window's event dispatch
// (view_events.h) that its files share.  view_events.cpp routes every event
// by graphics window: windows 1 to 8 go to their owners, window 0 to the
// class-marker tab control in a class-marker analysis and otherwise to
// view_events_cluster_window.cpp; the popup menus of every window and their
// commands live in view_events_popups.cpp.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

namespace viewevents {

// ---- shared helpers (view_events.cpp) ---------------------------------------------------

// Events act on the displayed solution, whichever individual received them;
// null without one.
chipindi* target(chipindi*);
// Keeps the hint text and returns it as the host's hint word (0 for none).
intptr_t hint(const std::string& text);
int32_t header();
int32_t footertop();
void placegenetable();
void drawpanels(chipindi* indi, bool fast);
void drawsidepanes(chipindi* indi, bool fast);
void redrawscene(chipindi* indi, bool fast);
// The first gene whose drawn point lies within 4 pixels, or -1.
int32_t geneat(chipindi* indi, int32_t x, int32_t y);
// The cluster whose hull lies under the point in the 3D view, or -1.
int32_t hullat(int32_t x, int32_t y);
// Window 0 belongs to the class-marker tab control.
bool classmarkerview();

// ---- window 0 of a clustering (view_events_cluster_window.cpp) ------------------------

// Drag mode of window 0 (view_events.h) and the frames of the running
// camera drag, reset by every drag check.
extern int32_t dragmode;
extern int32_t dragsteps;

intptr_t clusterwindowmousedown(chipindi* indi, int32_t x, int32_t y);
bool clusterwindowok4drag(chipindi* indi, int32_t x, int32_t y);
void clusterwindowdrag(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y);
void clusterwindowdrop(chipindi* indi, int32_t x0, int32_t y0, int32_t x, int32_t y);
void clusterwindowwheel(chipindi* indi, int32_t x, int32_t y, int32_t delta);
void clusterwindowkeydown(chipindi* indi, uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
intptr_t clusterwindowhint(int32_t x, int32_t y);

// ---- popup menus of every window (view_events_popups.cpp) -----------------------------

int32_t popup(chipindi* indi, int32_t x, int32_t y, int32_t window, const char** items);
void popupcommand(chipindi* indi, int32_t x, int32_t y, int32_t, int32_t option);

}  // namespace viewevents
