#!/usr/bin/env bash
# Prints the names of the functions engine/korvexa.h declares with KV_API,
# one a line, sorted.  With --version-script FILE, writes a linker version
# script that exports exactly those names.
set -euo pipefail
header=$1
names=$(${CC:-cc} -E -P -DKV_API=KV_EXPORT_MARK -x c "$header" |
  tr '\n' ' ' | grep -o 'KV_EXPORT_MARK[^(;]*(' |
  sed -E 's/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\($/\1/' | sort -u)
if [ "${2:-}" = "--version-script" ]; then
  {
    echo "{ global:"
    for n in $names; do echo "  $n;"; done
    echo "local: *; };"
  } > "$3"
else
  echo "$names"
fi
