#!/usr/bin/env bash
# Lists every include in engine/ that runs from a folder to one listed after
# it (a lower layer reaching up).  Exit status 1 when there is one.
cd "$(dirname "$0")/.."
order=(core graphics data stats clustering mixture app clusterview classmarker classmarkerview tree
       explorer publish addons)
rank() { local i; for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo 99; }
status=0
for dir in "${order[@]}"; do
  [ -d "engine/$dir" ] || continue
  mine=$(rank "$dir")
  while IFS=: read -r file _ target; do
    to=$(sed -E 's|.*"engine/([a-z]+)/.*|\1|' <<<"$target")
    if [ "$(rank "$to")" -gt "$mine" ]; then
      echo "$file includes engine/$to"; status=1
    fi
  done < <(grep -Hn '#include "engine/[a-z]*/' engine/"$dir"/*.cpp engine/"$dir"/*.h 2>/dev/null)
done
exit $status
