// The class-marker view's entry points for the composition root.
#pragma once

#include <cstdint>

class Display3;
class KvMainControl;

// Installs the view: the instance's creation and release hooks, the main
// window's class-marker hooks (resize, draw) and the application layer's
// view seam.  Called once at start-up.
void installclassmarkerview();

// The tab control of the loaded class-marker data, or null.
KvMainControl* classmarkercontrol();

// The hand-over of a finished class-marker task on the GUI thread: the
// reserved page becomes the new, current result tab; without a result the
// page is given back and the current page's header redrawn.
void showcmresult(int32_t job, Display3* page);

// Window 0 in class-marker mode, for the graphics window's event slots:
// presses, keys and hints go through the tab control (strip: select or
// rename a tab, hint of a tab; page: the current page's handlers), wheel
// turns straight to the current page.  Without class-marker data: nothing
// (0, null, false).
intptr_t classmarkermousedown(int32_t x, int32_t y);
int32_t classmarkerkeydown(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
const char* classmarkermousehint(int32_t x, int32_t y);
bool classmarkermousewheel(int32_t x, int32_t y, int32_t delta);
