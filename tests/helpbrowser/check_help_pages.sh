#!/usr/bin/env bash
# Every help page that the programs' sources name ("Dialogs/Save3D.htm",
# "Title|HowTo/HowToChooseClustParam.htm", "index.htm") has its file in
# help/.  Names of published pages (".html", "Images/") are not help pages.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
missing=0
folders=()
for f in engine frontend helpbrowser setup; do [ -d "$f" ] && folders+=("$f"); done
names=$(grep -rhoE --include='*.cpp' --include='*.h' '[A-Za-z]+/[A-Za-z0-9_()-]+\.htm\b' "${folders[@]}" |
        grep -v '^Images/' | sort -u || true)
[ -f help/index.htm ] || { echo "missing help page: index.htm"; missing=1; }
for n in $names; do
  if [ ! -f "help/$n" ]; then
    echo "missing help page: $n"
    missing=1
  fi
done
[ -n "$names" ] || { echo "no help page names found in the sources"; exit 1; }
# Every picture and link of a help page leads to a file of help/ (outside
# addresses and anchors aside).
while IFS= read -r page; do
  dir=$(dirname "$page")
  for ref in $(grep -oE '(src|href)="[^"]*"' "$page" | sed -E 's/^(src|href)="([^"#]*).*/\2/'); do
    case "$ref" in ''|http://*|https://*|mailto:*) continue ;; esac
    if [ ! -f "$dir/$ref" ]; then
      echo "$page: missing $ref"
      missing=1
    fi
  done
done < <(find help -name '*.htm')
exit $missing
