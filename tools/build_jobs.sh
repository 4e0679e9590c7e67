#!/usr/bin/env bash
# How many compiles run at once: one per core, but no more than the free
# memory holds (a large test file, sanitized, takes over a gigabyte).
# Sourced by run.sh and test.sh; ZM_JOBS overrides it.  Sets `cores` and
# `buildjobs`.
cores=$(nproc)
memgb=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo)
buildjobs=$((memgb * 2 / 3))
[ "$buildjobs" -lt 2 ] && buildjobs=2
[ "$buildjobs" -gt "$cores" ] && buildjobs=$cores
buildjobs=${ZM_JOBS:-$buildjobs}
