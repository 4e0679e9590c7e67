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
