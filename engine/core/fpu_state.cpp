/*
 * Sets and checks the calling thread's rounding mode; traps are masked and checked only under
 * glibc, elsewhere rounding alone decides.
 */
#include "engine/core/fpu_state.h"

#include <cfenv>

void setenginefpustate() {
    std::fesetround(FE_TONEAREST);
#if defined(__GLIBC__) && defined(FE_ALL_EXCEPT)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}

bool isenginefpustate() {
    if (std::fegetround() != FE_TONEAREST) return false;
#if defined(__GLIBC__)
    if (fegetexcept() != 0) return false;
#endif
    return true;
}
