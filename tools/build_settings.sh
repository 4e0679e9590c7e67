#!/usr/bin/env bash
# Build settings shared by run.sh, test.sh and the test of the programs'
# build.  Sourced; sets:
#   programtargets  the programs (zelmarinth with its help browser and the
#                   content it ships, and the setup program): what run.sh
#                   builds, everything `cmake --install` installs
#   cores           the number of cores
#   buildjobs       compiles at once: one per core, but no more than the
#                   free memory holds (a large test file, sanitized, takes
#                   over a gigabyte); ZM_JOBS overrides it
programtargets="zelmarinth pellisto"
cores=$(nproc)
memgb=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)
buildjobs=$((memgb * 2 / 3))
[ "$buildjobs" -lt 2 ] && buildjobs=2
[ "$buildjobs" -gt "$cores" ] && buildjobs=$cores
buildjobs=${ZM_JOBS:-$buildjobs}
