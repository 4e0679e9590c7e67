// The class-marker view's entry points for the composition root.
#pragma once

class KvMainControl;

// Installs the view: the instance's creation and release hooks, the main
// window's class-marker hooks (resize, draw) and the application layer's
// view seam.  Called once at start-up.
void installclassmarkerview();

// The tab control of the loaded class-marker data, or null.
KvMainControl* classmarkercontrol();
