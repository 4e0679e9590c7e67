// The "Closest Clusters" window (graphics window 1): a chosen cluster in the
// left column and, right of it, a run of the clusters whose means lie
// nearest to its mean, each a profile plot of its members with its mean; a
// gene under the pointer (`selobjclo`) is followed through every column with
// its distance to each column's centre.  A 22-pixel toolbar steps the
// chosen cluster and the closest range; two buttons in the chosen column add
// and remove columns.
//
// State: `chipview.index1clo` (position of the chosen cluster in the
// solution's order, -1 none), `index2clo` (first closest position shown,
// from 1), `nofshownclo` (closest columns shown), `selobjclo` (the hot
// gene); `resultview.closestrefresh` asks for the next refresh; the window
// size is `clusterwindow.closestwidth/height`.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

// Repaints the window when its refresh flag is set (the flag is cleared);
// fast: member curves left out.
void refreshclosestclusters(chipindi* indi, bool fast);
// A press in the window: toolbar and column buttons, else the hot gene
// under the pointer; the hint to show (possibly empty).
std::string closestclustersclick(chipindi* indi, int32_t x, int32_t y);
void closestclusterswheel(chipindi* indi, int32_t x, int32_t y, int32_t delta);
void closestclusterskey(chipindi* indi, uint8_t key);
std::string closestclustershint(chipindi* indi, int32_t x, int32_t y);
// "Save Image Area" of window 1.
void saveclosestimage(chipindi* indi);
