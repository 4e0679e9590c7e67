// The floating-point state every engine thread computes in: round to
// nearest, every floating-point exception masked (an unmasked one would end
// the process).  The host's run thread sets it through `initmainthread`, the
// population on the thread that builds it, each slave thread when it starts.
#pragma once

// Puts the calling thread's floating-point unit into the engine's state.
void setenginefpustate();

// Whether the calling thread is in that state (round to nearest, no trap
// enabled).
bool isenginefpustate();
