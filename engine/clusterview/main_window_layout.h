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

// Places the panes of the main window of size w x h: the profile panel
// leaves its enlargement, S is kept within its limits, the cluster panels'
// scroll bar (W - 16, header) - (W, h - footer) and the gene table get
// their bounds, and the header and footer the width.
void layoutpanes(int32_t w, int32_t h);
// The separators; after each, an open colouring-scheme strip of the
// heat-map mode that has no room left is closed and the profile panel
// drawn again (vertical: width - 210 < W + 10; horizontal: S < header +
// strip height + 60).
void drawvseparator();
void drawhseparator();
// Strict hit tests of the two separators.
bool onvseparator(int32_t x, int32_t y);
bool onhseparator(int32_t x, int32_t y);
// The gene-table pane's background, then the table when there is a
// current cluster.
void drawgenetablepane();

// A graphics window of kind `kind` was resized (interim: the user is still
// dragging).  Ignored during an abort or without genes; passed on to the
// displayed solution when that is another one.  The window's device is
// selected during the dispatch and device 0 afterwards:
//  0  the pixel buffer (exactly w x h when final, only grown while
//     interim); in class-marker mode the main control is resized; else the
//     layout, then by view mode: heat map (only with a current cluster) the
//     panes, header strip and footer; 2D the 2D view and the header; 3D the
//     footer, header and 3D scene; each with a repaint;
//  1  the closest-clusters window's size, refresh flag, refresh, repaint;
//  2  raw data, 4 comparison (each with a repaint), 5 experiment tree,
//  6  project notes, 8 search tables: resized when they exist;
//  3  the three progress charts stacked in thirds, drawn, a repaint;
//  7  nothing.
void clusterwinsize(chipindi* indi, int32_t kind, int32_t w, int32_t h, bool interim);
