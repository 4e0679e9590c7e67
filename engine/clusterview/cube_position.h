// The 3D camera of the cluster view as one line of clipboard text, and the
// hull-opacity choice of the header's T button.
//
// "ZM3DPOSITION %.16f %.16f %.16f %.16f %u %u %u %d %d %.3f": teta1, teta2,
// teta3, dscreen, the X, Y and Z axes, deltax and deltay (truncated toward
// zero) and perspec.  A pasted line is taken whole or not at all: ten fields
// after the keyword, every number finite; an axis not below the axis count
// becomes 0; the zoom is held to 120..3600 and the perspective to 0..1.7,
// the limits the painters and the drags keep.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

class chipindi;

std::string cubepositiontext();
// Reads a cube position line into the view (axes checked against `axes`);
// false, with nothing changed, for a malformed line.
bool parsecubeposition(const char* text, uint32_t axes);

// The popup commands: copy to the clipboard, paste from it (hull list reset
// and a full redraw when taken), reset the camera.
void copycubeposition();
void pastecubeposition(chipindi* indi);
void resetcubeposition(chipindi* indi);
// "Hull opacity": on Apply the edges flag and the opacity are taken.
void choosehullmode(chipindi* indi);
