#!/usr/bin/env bash
# Compares the dynamic symbols a shared library defines with the functions
# its C header declares with KV_API: every declared function must be there,
# and nothing else may be.
set -euo pipefail
lib=$1
header=$2
declared=$("$(dirname "$0")/../engine/list_exports.sh" "$header")
defined=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBWRVi]$/ {print $3}' |
  grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' | sort -u)
status=0
missing=$(comm -23 <(echo "$declared") <(echo "$defined"))
extra=$(comm -13 <(echo "$declared") <(echo "$defined"))
if [ -n "$missing" ]; then echo "declared but not exported:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "exported but not declared:"; echo "$extra"; status=1; fi
echo "$(echo "$declared" | wc -l) exports checked"
exit $status
