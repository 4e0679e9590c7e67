#include "engine/core/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/host_callbacks.h"

void fatalexit(int code) {
    hostcb.closehelp();
    std::fflush(nullptr);
    std::_Exit(code);
}
