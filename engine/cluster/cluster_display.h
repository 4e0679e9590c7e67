// What the clustering result window shows of a solution: the displayed
// solution, the graph display of a solution (`chipgraphdisplay`) and the
// report of a run's status (`chipshowstatus`), and the installation of the
// window's painters into the hooks of the individual and the hull painter.
//
// Threads: `chipshowstatus` runs on the run thread and draws nothing
// itself: it asks the host for one graph request, which the host runs on its
// GUI thread; every other function here runs on the GUI thread.
#pragma once

#include <cstdint>

class chipindi;
class individual;

// The solution shown in the window, or null.
chipindi* displayedsolution();
// Forgets the displayed solution (it is being freed).
void forgetdisplayedsolution();
// Set while a status report asks for the progress charts alone.
extern uint8_t clusterprogressonly;
// The first display of a new dataset (set by data preparation) is pending.
extern uint8_t clusterfirstdisplay;

// Whether window 0 shows the 3D scene.  Mode 2 is the 3D view; the heat-map
// (0) and 2D (1) views have no painter yet, so until they do those modes
// show the 3D scene as well rather than leaving the window blank.  The
// stored mode (`chipview.mode2d`, saved with projects) is not changed.
bool clustersceneshown();

// Shows the solution: hull list reset when another solution was displayed,
// the solution becomes the displayed one; progress charts alone while
// `clusterprogressonly`; else the view of the current mode (the 3D scene while
// `clustersceneshown`).  Returns 0.
intptr_t chipgraphdisplay(chipindi* indi);
// The run status after the status line: a new best (age below 2) empties
// the hull list; the charts receive the cost, the population's best, mean
// and worst and the ages; then one graph request through the host for the
// progress window.
void chipshowstatus(chipindi* indi);

// "Best point of view" and the isolation of one cluster (by its position)
// on the displayed solution (another individual forwards to it): the axes
// `chipview.selectx/y/z` are chosen (view_background.h), then the solution
// is displayed again and the host asked to repaint.
void chipchooseviewaxes(chipindi* indi);
void chipisolatecluster(chipindi* indi, int32_t position);

// Installs the window's painters: the hull label painter, colouring scheme
// and gene names, and the individual's display hooks (displayed solution,
// display reset).
void installclusterview();
