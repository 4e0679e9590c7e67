// The selection operations the views of the result window share: the
// current cluster chosen by a click, the selected gene, the heat panes
// scrolled to a cluster, and a cluster sent to the closest-clusters window.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class chipindi;

// Makes cluster `number` (the phantom's number for the unassigned genes)
// current when it is not already: its members remembered, the heat panes
// scrolled to it, the gene table refilled with the selected gene's row
// selected and scrolled into view.  True when the cluster changed.
bool selectcluster(chipindi* indi, int32_t number);
// Scrolls the heat panes to the block of cluster `number`.
void scrolltocluster(chipindi* indi, int32_t number);
// `selectedgene` becomes gene (-1 none); a gene's cluster becomes current
// and the header strip is scrolled to it; the raw-data window shows it.
void selectgene(chipindi* indi, int32_t gene);
// Shows cluster `number` as the reference of the closest-clusters window
// (with `gene` as its selected gene, -1 none) and shows that window.
void sendtoclosest(chipindi* indi, int32_t number, int32_t gene);
// Every cluster visible (A), or every visibility flipped (I); the hull list
// is reset and a full redraw requested when anything changed.
void showallclusters(chipindi* indi);
void invertclusters(chipindi* indi);
// Asks the host for a full redraw of the cluster display.
void requestfullredraw(chipindi* indi);
