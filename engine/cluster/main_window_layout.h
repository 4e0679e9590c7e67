// The main graphics window of a clustering result (window kind 0): its panes
// and the two draggable separators, and the dispatch of a resize of any
// window kind to the object that draws it.
//
// Layout values live in `resultlayout` (result_window_parts.h): W =
// `splitx` (the vertical separator, W..W+5; the cluster panels take
// 0..W-16 and their scroll bar W-16..W), S = `splity` (the horizontal
// separator S..S+5 between the profile panel and the gene table), and the
// window size `drawwidth` x `drawheight`.  Header and footer heights come
// from the header and footer bands.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class chipindi;

// Window kinds of a clustering analysis.
enum : int32_t {
    kv_winmain = 0,
    kv_winclosest = 1,
    kv_winrawdata = 2,
    kv_winprogress = 3,
    kv_wincompare = 4,
    kv_winexptree = 5,
    kv_winnotes = 6,
    kv_wininfotabs = 7,
    kv_winsearchtabs = 8,
};

// Pane rectangles of the last layout (left, top, right, bottom).
struct mainpanestype {
    int32_t panelscroll[4] = {0, 0, 0, 0};  // the cluster panels' scroll bar
    int32_t genetable[4] = {0, 0, 0, 0};    // the gene table (x, y, width, height)
};
extern mainpanestype mainpanes;

// The horizontal separator's position within its limits for a window of
// height h: raised to 160, then lowered to h - 105 (the second limit wins).
// The separator drag uses the same limits.
int32_t clampsplity(int32_t s, int32_t h);

// Places the panes of the main window of size w x h.
void layoutpanes(int32_t w, int32_t h);
void drawvseparator();
void drawhseparator();
// Strict hit tests of the two separators.
bool onvseparator(int32_t x, int32_t y);
bool onhseparator(int32_t x, int32_t y);
// The gene-table pane's background, then the table when one is shown.
void drawgenetablepane(bool hascurrentcluster);

// A graphics window of kind `kind` was resized (interim: the user is still
// dragging).  Ignored during an abort or without genes; passed on to the
// displayed solution when that is another one.
void clusterwinsize(chipindi* indi, int32_t kind, int32_t w, int32_t h, bool interim);
