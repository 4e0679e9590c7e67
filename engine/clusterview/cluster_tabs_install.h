// The information tabs (window 7) and the search tab (window 8) joined to
// the clustering window: their drawing and resizing through
// `clusterwindowhooks`, and their events routed ahead of the window's own
// event operations (`chipeventhooks`, view_events.h), which keep every
// other window.
//
// Threads: GUI thread only.
#pragma once

// Installs the hooks; call after `installviewevents`.
void installclustertabs();
