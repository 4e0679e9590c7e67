#include "engine/core/locks.h"

// Out of line so that the classes' virtual tables live in one object file.

GeneralSync::GeneralSync() = default;
GeneralSync::~GeneralSync() = default;

pyxaindilock::pyxaindilock(void* indi) : indi_(indi) {}
pyxaindilock::~pyxaindilock() = default;

pyxatracelock::pyxatracelock(void* pop) : pop_(pop) {}
pyxatracelock::~pyxatracelock() = default;
