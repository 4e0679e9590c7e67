/*
 * Cleans up by hand before std::_Exit, which runs no atexit handlers or destructors.
 */
#include "engine/core/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/host_callbacks.h"
#include "engine/core/user_paths.h"

void fatalexit(int code) {
    hostcb.closehelp();
    std::fflush(nullptr);
    removeprivatetempfolder();
    std::_Exit(code);
}
