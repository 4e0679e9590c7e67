// The experiment tree's handlers of graphics window 5, filled by the tree
// when it installs itself; the clustering individual routes window 5's
// events here (chipindi.cpp).
#include "engine/clustering/exptree_events.h"

exptreeeventhookstable exptreeevents;
