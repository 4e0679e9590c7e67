// What the clustering result window shows of a solution: the displayed
// solution, the graph display of a solution (`chipgraphdisplay`), the panes
// of the heat-map mode (`drawmainpanes`), the header redraw, the report of a
// run's status (`chipshowstatus`), and the installation of the window's
// painters into the hooks of the individual and the hull painter.
//
// The neighbours these operations dispatch to (cluster panels, profile
// panel, closest-clusters window, 2D painter, header and footer bars,
// raw-data window, classification comparison, experiment tree, project
// notes, information and search tabs, class-marker main control) are
// reached through `clusterwindowhooks`; each neighbour installs its own
// functions there when it is built.  Neighbours not built yet draw nothing.
//
// Threads: `chipshowstatus` runs on the run thread and draws nothing
// itself: it asks the host for one graph request, which the host runs on its
// GUI thread; every other function here runs on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class individual;

// Display state of the result window beside the saved view settings.
struct clusterwindowstatetype {
    // The current cluster: the group number of the cluster whose profiles
    // and gene table are shown, the phantom's number for the unclassified
    // genes, -1 for none.
    int32_t currentcluster = -1;
    // Heat-map contrast and the factor 7 / contrast of the heat colours,
    // stored whenever a solution is displayed.
    float contrast = 1.0f;
    float contrastfactor = 7.0f;
    // The profile panel's enlargement (0 normal, 1 enlarged, 2 reduced) and
    // the horizontal separator saved when it left 0.
    int32_t profileenlarge = 0;
    int32_t profilesavedsplit = 0;
    // Size of the closest-clusters window (kind 1).
    int16_t closestwidth = 0;
    int16_t closestheight = 0;
    // Pixels per gene row of the heat panels (1..25).
    int32_t heatcellheight = 3;
    // The current cluster's member count when it was chosen and one byte
    // per gene marking its members then: the next solution's current
    // cluster is the one that holds most of them.
    uint32_t rememberedcount = 0;
    std::vector<uint8_t> remembered;
};
extern clusterwindowstatetype clusterwindow;

// The neighbours of the result window.  Every entry is a plain function
// pointer, never null; `resetclusterwindowhooks` restores the defaults.
struct clusterwindowhookstable {
    // ---- window 0 outside class-marker mode ----
    // Below the header in the heat-map mode: the cluster panels at x 0, the
    // profile panel, the separators and the gene table; fast while dragging.
    void (*heatpanes)(chipindi* indi, bool fast);
    // The profile panel alone (redrawn after a separator closed the
    // colouring-scheme strip).
    void (*profilepanel)(chipindi* indi);
    // The 2D scene on the axes sx, sy (scene2d.h).
    void (*draw2dview)(chipindi* indi, int32_t sx, int32_t sy, bool fast);
    // The header bar of the displayed solution: all of it, or its strip;
    // the footer bar.
    void (*headerdrawall)();
    void (*headerdrawstrip)();
    void (*footerdraw)();
    // Keeps or chooses the current cluster when a solution is displayed.
    // Default: the cluster holding most of the remembered members
    // (cluster_panels.h).
    void (*keepcurrentcluster)(chipindi* indi);
    // ---- window 1: closest clusters ----
    // Refreshes the window (when its refresh flag is set; closest_clusters.h).
    void (*closestclusters)(chipindi* indi, bool fast);
    // ---- window 2: raw data (called only when the window exists) ----
    void (*rawresize)(int32_t w, int32_t h);
    void (*rawdraw)();
    void (*rawshowgene)(int32_t gene, int32_t flag);
    // ---- window 4: classification comparison (only when it exists) ----
    void (*compareresize)(int32_t w, int32_t h, bool interim);
    // Whether it asks for a redraw; the drawing of it and its toolbar, which
    // clears the request.
    bool (*comparewantsredraw)();
    void (*comparedraw)();
    // Its events; the defaults take nothing (0, no hint, no drag, no menu).
    intptr_t (*comparemousedown)(chipindi* indi, int32_t x, int32_t y);
    intptr_t (*comparemousehint)(int32_t x, int32_t y);
    void (*comparekeydown)(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    bool (*compareok4drag)(int32_t x, int32_t y);
    void (*comparedrag)(int32_t x0, int32_t y0, int32_t x, int32_t y, bool drop);
    void (*comparewheel)(int32_t x, int32_t y, int32_t delta);
    int32_t (*comparepopup)(chipindi* indi, int32_t x, int32_t y, const char** items);
    void (*comparepopupcommand)(chipindi* indi, int32_t option);
    // ---- window 5: experiment tree; window 6: project notes ----
    void (*exptreeresize)(int32_t w, int32_t h, bool interim, bool redraw);
    void (*exptreedraw)();
    void (*notesresize)(int32_t w, int32_t h, bool interim);
    // ---- windows 7 and 8: information and search tabs ----
    void (*infotabsdraw)();
    // refresh: the search results are to be refreshed first.
    void (*searchtabsdraw)(bool refresh);
    void (*searchtabsresize)(int32_t w, int32_t h);
    // ---- window 0 in class-marker mode: the class-marker main control ----
    void (*mainctrlresize)(int32_t w, int32_t h, bool interim);
    void (*mainctrldraw)();
    // Its events in the heat-map mode (presses, keys, hints, wheel); the
    // defaults take nothing (0, null, false).
    intptr_t (*cmmousedown)(int32_t x, int32_t y);
    int32_t (*cmkeydown)(uint8_t key, uint8_t modifiers, int32_t x, int32_t y);
    const char* (*cmmousehint)(int32_t x, int32_t y);
    bool (*cmmousewheel)(int32_t x, int32_t y, int32_t delta);
    // The idle tick of the current tab's footer; true when it drew.
    bool (*cmspendtime)();
    // Drags of the current class-marker page: whether one starts at the
    // point, the moves and the release.
    bool (*cmmouseok4drag)(int32_t x, int32_t y);
    void (*cmmousedrag)(int32_t x0, int32_t y0, int32_t x, int32_t y);
    void (*cmmousedrop)(int32_t x0, int32_t y0, int32_t x, int32_t y);
    // The popup of the current class-marker page: its option texts (false:
    // no menu) and the chosen option.
    bool (*cmpopup)(int32_t x, int32_t y, std::vector<std::string>& texts);
    void (*cmpopupcommand)(int32_t x, int32_t y, int32_t option);
};
extern clusterwindowhookstable clusterwindowhooks;
void resetclusterwindowhooks();

// The solution shown in the window, or null.
chipindi* displayedsolution();
// Forgets the displayed solution (it is being freed).
void forgetdisplayedsolution();
// `clusterprogressonly` (result_window_parts.h): set while a status report
// asks for the progress charts alone.
// The first display of a new dataset (set by data preparation) is pending.
extern uint8_t clusterfirstdisplay;

// The raw-data window, when it exists, shows the values of `gene` (called
// after every gene selection).
void rawwinshowgene(int32_t gene, int32_t flag);
// Shows the search tabs' window (kind 8) and brings it to the front.
void showsearchwindow();
// Redraws the whole header bar (its mode follows `chipview.mode2d`).
void refreshheader();
// The window in the heat-map mode: header, panes (fast passed on), the
// raw-data window told to show `chipview.selectedgene`; device 0 is
// selected at the end.
void drawmainpanes(chipindi* indi, bool fast);

// Shows the solution (below).  Returns 0.
//  1. Outside class-marker mode another solution displayed before empties
//     the hull list; 2. the solution becomes the displayed one and the
//     contrast factor is stored; 3. a pending first display draws the
//     progress charts, shows the selected gene in the raw-data window, draws
//     the experiment tree and sizes the project notes to their window;
//  4. a pending comparison redraw; 5. the information and search tabs (the
//     search results refreshed after a new best); 6. while
//     `clusterprogressonly` only the progress charts; 7. the closest
//     clusters and the current cluster (the unclassified group when there is
//     none but a gene is selected); 8. the view of `chipview.mode2d`.
intptr_t chipgraphdisplay(chipindi* indi);
// The run status after the status line: a new best (age below 2) empties
// the hull list and marks the closest clusters for a refresh; the charts
// receive the cost, the population's best, mean and worst and the ages;
// then one graph request through the host for the progress window.
void chipshowstatus(chipindi* indi);

// "Best point of view" and the isolation of one cluster (by its position)
// on the displayed solution (another individual forwards to it): the axes
// `chipview.selectx/y/z` are chosen (view_background.h), then the solution
// is displayed again and the host asked to repaint.
void chipchooseviewaxes(chipindi* indi);
void chipisolatecluster(chipindi* indi, int32_t position);

// Installs the window's painters: the hull label painter, colouring scheme
// and gene names, the individual's display hooks (displayed solution,
// display reset) and the window's parts for prepared data
// (`installresultparts`, view_parts.h).
void installclusterview();
