// Small painters and view operations shared by the scene painters of the
// clustering result window: the background of an empty graphics window, the
// rotation pane of the 3D view, the cluster label box and the automatic
// choice of view axes.
//
// Drawing goes through the engine's drawing state (grenv.h); GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/convex_hull3d.h"

struct clusterscene;

// Background of an empty graphics window on drawing device `device`: grey
// panel with light quarter circles and lines at powers of two, then a host
// repaint.
void grdrawbackground(int32_t width, int32_t height, int32_t device);

// One cluster label: an 80-pixel box (one or two lines) half-translucent in
// the label colour, with the name and/or "%d items" in halo text, clipped to
// the box.  Nothing when the label has neither name nor size.
void grdrawlabel(const hull3dlabel* label);

// The rotation pane at the top left of the 3D scene area (below the header);
// nothing while screen decorations are off.  open: the pane is shown
// (`stripmovevisible`); held: the pressed button 0..4; step its growth.
void drawrotationpane(bool open, int32_t held, int32_t step);

// Best point of view: the three experiments whose cluster means differ most
// over all ordered pairs of distinct visible clusters (pairs where either
// mean is missing are skipped).  With PCA axes 0, 1, 2.  Result in axes[3].
void chooseviewaxes(const clusterscene& scene, bool pca, int32_t axes[3]);
// The same, separating cluster `which` (position) from the other visible
// ones; no fallback when the picks are equal.
void isolatecluster(const clusterscene& scene, bool pca, int32_t which, int32_t axes[3]);
