// Installs the experiment tree into the layers below: the window 5 object
// of prepared data, its draw and resize in the result window's hooks, and
// window 5's mouse events.
#pragma once

void installexperimenttree();
