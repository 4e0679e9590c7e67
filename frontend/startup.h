// The start-up of zelmarinth, run once all windows exist: safe mode, the
// preferences, the command line in two passes around the engine's start-up
// (program options before "@", the engine's parameters after it), the
// first task, the wizard bar's layout and the first wizard state.
//
// GUI thread, before the event loop runs.
#pragma once

namespace zm {

class TForm1;

// Returns false when the engine's environment could not be prepared (the
// program then ends as soon as its event loop runs).
bool runstartup(TForm1& main);

}  // namespace zm
