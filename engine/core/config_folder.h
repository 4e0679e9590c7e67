// The per-user settings folder: $XDG_CONFIG_HOME/zelmarinth (default
// ~/.config/zelmarinth).
//
// Settings files that the original program kept beside itself (the run
// parameters, the GeneSpring column translations) live here, since the
// program folder is read-only once installed.  An XDG variable that is unset,
// empty or not an absolute path counts as unset.
//
// Threads: any thread.
#pragma once

#include <string>

// The folder, created (mode 0700 for the parts made here) when missing.
// Empty when it cannot be made or no home folder is known.
std::string userconfigfolder();
