// Pictures of the main window (window 0): the 2D scene, the 3D scene and
// the profile panel, drawn at a size the user chooses into the host's
// off-screen area for window 0 (2050 x 2200 pixels) and saved by the host.
//
// Every picture hides the colouring-scheme strip and the screen decorations
// while it draws, and puts back every layout value, the decorations flag
// and the drawing device, and frees the off-screen area, on every path
// (a cancelled size dialog saves nothing).
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class chipindi;

void save2dimage(chipindi* indi);
void save3dimage(chipindi* indi);
// The 3D publishing dialog; its "Save as Picture" answer runs save3dimage.
void generate3d(chipindi* indi);
void saveprofilesimage(chipindi* indi);
// The profile panel of the current cluster drawn at width x height and saved
// as a JPEG file through the host (quality index 0 low, 1 medium, 2 high);
// no size prompt.
void saveprofilesjpeg(chipindi* indi, const char* path, int32_t width, int32_t height, int32_t quality);
