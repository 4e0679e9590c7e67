// The publishing dialogs as plain functions, for the openers outside this
// folder (the save dialog, the result window, the class-marker footer, the
// publish chooser).  Each runs its dialog modally and frees it.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

class chipindi;

// The cluster web site: "Save as website" (400 x 232), then the pages into
// the chosen folder or the preview folder.  True when the user chose
// Preview, so that the caller opens it again (the options come back).
bool publishclusterwebsite(chipindi* grouping);

// "Generate 3D" (400 x 250) for the clustering's 3D view.  Close code:
// 0 Cancel, 1 "Save as Picture" (the caller saves the picture), 2 a page
// was saved.
int32_t publish3d(chipindi* grouping);

// "Generate 3D" (400 x 250) for a class-marker 3D view (the view handle of
// classmarker_view_seam.h).  Close codes as `publish3d`.
int32_t publish3dcm(intptr_t view);

// Fills the seams that open these dialogs (the save dialog's HTML site, the
// result window's 3D publishing, the information pages of "Save HTML?").
void installpublishing();
