// The add-on subsystem's place in the engine: the one registry (made at the
// first use of the launcher, kept until unload), and the installation of
// the launcher, the command, the spawner and the read-back behind the
// application's add-on seam, and of the runner behind the expression-data
// instance's tool 1.
#pragma once

class ExtAddOns;

// The registry, made (and its folder scanned) on the first call; null when
// it could not be made.
ExtAddOns* addonregistry();
// Replaces the registry (tests: one over a folder of their own); takes
// ownership; null frees it.
void setaddonregistry(ExtAddOns* registry);

void installaddons();
