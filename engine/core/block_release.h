// How the process's allocator treats large blocks once slave threads work.
//
// Every engine thread that runs jobs allocates in an allocator pool of its
// own, and the jobs' per-call tables at 200,000 genes are megabytes each (a
// local search's move records, a sort's merge buffer, a trial's rows).  By
// default the allocator raises its threshold for taking such a block from
// the system each time one is freed, so that later ones come from the
// thread's pool instead - where a freed block stays with the process - and
// every job thread ends up holding the largest tables it ever made at once,
// whether or not it runs a job.  With the threshold fixed, a block of at
// least `kv_releasedblock` bytes comes from the system and goes back to it
// when freed: a thread holds only what it uses.  Fixing it also fixes the
// free room a pool keeps at its end before giving it back; that is set to
// `kv_keptpoolend`, as the default grows it, so that the smaller tables a
// job makes and frees again and again keep their pages.
//
// Threads: any; process-wide, idempotent (the slave threads' start calls it).
#pragma once

#include <cstddef>

constexpr size_t kv_releasedblock = size_t(1) << 20;
constexpr size_t kv_keptpoolend = size_t(32) << 20;

// Fixes the allocator's thresholds; false when the allocator has no such
// settings.
bool releaselargeblocks();
