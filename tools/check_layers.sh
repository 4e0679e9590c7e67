#!/usr/bin/env bash
# The engine's layers: a folder may reach only the folders listed before it
# in `order`.  Two checks, each listing what breaks the rule; exit status 1
# when anything does.
#
# 1. Includes: every include in engine/ that runs from a folder to one listed
#    after it.
# 2. Link order, when object files are given: every undefined symbol of a
#    folder's objects that only a folder listed after it defines.  The
#    arguments are groups "FOLDER:" followed by that folder's object files
#    (the test passes each folder library's objects).  A symbol that the
#    folder itself or one below it also defines (an inline function or
#    template emitted in both) is no reach upwards.
#
#   tools/check_layers.sh [core: a.o b.o ... graphics: c.o ...]
cd "$(dirname "$0")/.."
order=(core graphics data stats clustering mixture app clusterview classmarker classmarkerview tree
       explorer publish addons)
rank() { local i; for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo 99; }
status=0

includes=$(for dir in "${order[@]}"; do
             [ -d "engine/$dir" ] && grep -Hn '#include "engine/[a-z]*/' engine/"$dir"/*.cpp engine/"$dir"/*.h 2>/dev/null
           done | awk -v layers="${order[*]}" '
  BEGIN { n = split(layers, l, " "); for (i = 1; i <= n; ++i) r[l[i]] = i }
  { split($1, p, "/"); from = p[2]; to = $0; sub(/^[^"]*"engine\//, "", to); sub(/\/.*/, "", to)
    file = $0; sub(/:.*/, "", file)
    if (!(to in r) || r[to] > r[from]) print file " includes engine/" to }')
if [ -n "$includes" ]; then
  echo "$includes"; status=1
fi

[ $# -eq 0 ] && exit $status

# One line per global symbol of every object: rank, folder, U (undefined)
# or D (defined), the object's source file, the symbol.
symbols() {
  local folder= arg
  local -a objects=()
  flush() {
    [ ${#objects[@]} -gt 0 ] || return 0
    nm -A -P -g "${objects[@]}" | awk -v r="$(rank "$folder")" -v f="$folder" '
      { file = $1; sub(/:$/, "", file); sub(/^.*\//, "", file); sub(/\.o$/, "", file)
        src = "engine/" f "/" file; s = $2; t = $3 }
      t == "U" { print r, f, "U", src, s; next }
      t ~ /^[TDBRVWiu]$/ { print r, f, "D", src, s }'
    objects=()
  }
  for arg in "$@"; do
    case "$arg" in
      *:) flush; folder=${arg%:} ;;
      *)
        [ -n "$folder" ] || { echo "check_layers.sh: $arg before any FOLDER:" >&2; exit 2; }
        objects+=("$arg") ;;
    esac
  done
  flush
}

upward=$(symbols "$@" | awk '
  $3 == "D" { if (!($5 in low) || $1 < low[$5]) { low[$5] = $1; where[$5] = $4 }; next }
  { use[NR] = $0 }
  END {
    for (k in use) {
      split(use[k], u, " ")
      if ((u[5] in low) && low[u[5]] > u[1]) print u[4], where[u[5]], u[5]
    }
  }' | sort -u)
if [ -n "$upward" ]; then
  status=1
  while read -r from to symbol; do
    echo "$from uses $(c++filt <<<"$symbol") of $to"
  done <<<"$upward"
fi
exit $status
