// Fit colours of the genes: how clearly each gene belongs to its own
// cluster, shown by the "Fit Color" option of the 3D view and the profile
// panel.
//
// With own the gene's distance to its own cluster centre and near its
// distance to the nearest other cluster:
//   f = 255 x (near - own) / (near + own), 0 when near + own is not above 0
//       (both distances 0: no information) or the quotient is not a number;
//   v = f truncated toward zero, clamped to 0..255 (a gene nearer another
//       cluster than its own is shown as the worst fit, not as a colour
//       whose channels overflow);
//   colour = v x 256 + (255 - v)   (COLORREF: red 255 - v, green v, blue 0)
//   size   = ((255 - v) >> 3) + 16 (16..47: the renderer's green-to-red ramp
//            colour number of the marker).
//
// Threads: GUI thread (the painters); reads the individual.
#pragma once

#include <cstdint>

class chipindi;

// The colour of one gene; its size (ramp colour number) in *size.
uint32_t fitcolour(double own, double near, int32_t* size);

// Fills colours[i] and sizes[i] for every gene of the individual (its gene
// count entries each).  The nearest other clusters are brought up to date
// first.  A gene in no cluster, or in a cluster without a nearest other one,
// takes near = 1e30.  The Gaussian-mixture individual colours by its
// densities instead (zm2indi::fitcolors).
void fitcolors(chipindi* indi, uint32_t* colours, int32_t* sizes);
