// What the tree's data intake reads of a class-marker page: the page's
// sample groups, samples and, on a result tab, its markers grouped by class
// block, copied into the plain record of tree_intake_sources.h.
#pragma once

#include "engine/tree/tree_intake_sources.h"

class Display3;

// False for a null page.  GUI thread.
bool readclassmarkertab(const Display3* page, treeclassmarkertab& out);
