// The events of the clustering result window: mouse presses, drags, wheel,
// keys, hints, popup menus and the idle tick of graphics windows 0..8, as
// the clustering individual receives them from the graphics-window exports
// (`chipeventhooks`).  An event for an individual that is not the displayed
// one acts on the displayed one.
//
// Window 0 routes by area: the header above its height, the footer in the
// bottom 22 pixels, then the mode's panes (heat map: profile panel, gene
// table, cluster panels, separators; 2D/3D: rotation pane, hulls, genes).
// Drags move the separators (vertical 100..500, horizontal 180..height -
// 100) or the 3D camera (plain: rotate half a degree per pixel; Shift: move
// the centre, snapping to 0 within 10 pixels; Alt: perspective, 0..1.7,
// exactly 1 within 0.05 of it).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;

// Installs the event operations into `chipeventhooks`.
void installviewevents();

// Drag modes of window 0: 0 none, 1 vertical separator, 2 horizontal
// separator, 3 gene table, 4 both separators (the corner box).
int32_t currentdragmode();

// The scene popup's items for a point of the 2D or 3D view (kind 0 a gene
// of a cluster, 1 nothing, 2 a hull, 3 an unassigned gene).
std::vector<std::string> scenepopupitems(int32_t kind, bool threed);

// The text window 2's popup puts on the clipboard for gene g.
std::string rawvaluestext(chipindi* indi, int32_t gene);
