// Starting a program that runs on its own: the help browser from the front
// end, the desktop's opener (xdg-open) from the help browser.
//
// The program is started with `posix_spawnp` and an argument vector, never
// through a shell; no descriptor beyond the standard three is inherited.  A
// detached thread waits for its end so that it leaves no zombie.
//
// Threads: any.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace helpproto {

// argv[0] is the program (searched on the PATH when it holds no '/').
// Returns the child's process id, or -1 when it could not be started.
pid_t spawndetached(const std::vector<std::string>& argv);

// Opens an address in the desktop's web browser: "xdg-open" with the
// address as its one argument.  False when it could not be started.
bool openoutside(const std::string& address);

}  // namespace helpproto
