#include "engine/core/block_release.h"

#include <cstdlib>  // the C library's own macros

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool releaselargeblocks() {
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD)
    // Setting the thresholds also ends their growth with every freed block.
    return mallopt(M_MMAP_THRESHOLD, int(kv_releasedblock)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, int(kv_keptpoolend)) == 1;
#else
    return false;
#endif
}
