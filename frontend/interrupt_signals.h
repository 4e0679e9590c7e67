// SIGINT and SIGTERM: a run the program was started to do without a user
// (save and quit, -q) stops on the first one as on the user's Stop, saves
// the best result so far and says so; the exit status is then 128 + the
// signal's number (130 for SIGINT, 143 for SIGTERM), or 1 when the save
// failed.  With no run going the program closes without questions.  A
// second signal ends the process at once with 128 + its number.
//
// The handler only writes the signal's number into a pipe; the GUI thread
// reads it and does the rest.  Installed once, by the program's main().
#pragma once

#include <csignal>

namespace zm {

void installinterruptsignals();

// The first signal received (0 none): main() turns it into the exit status.
int interruptsignal();

}  // namespace zm
