#!/usr/bin/env bash
# Builds the programs and runs zelmarinth on the demonstration dataset
# data/demo.csv.
#   It asks for the data's six clusters (parameter file below).
#   With a display: opens the main window, loads the dataset and starts the
#   clustering.
#   Without one: runs headless, loads, clusters and saves the result (start
#   on load, save and quit), then says where it saved it.
#   ./run.sh [dataset.csv] [more zelmarinth options]
#   A dataset named first is opened instead of data/demo.csv; with a display
#   the "Analysis Selection" dialog then offers the analyses: for example
#   ./run.sh data/demo_classes.csv, then "Class Marking and Prediction" and
#   Start, shows its three tissues in the class-marker view.
set -euo pipefail
cd "$(dirname "$0")"

source tools/ensure_packages.sh
source tools/build_settings.sh

# The demonstration data ship with the program: made before the build.
data="$PWD/data/demo.csv"
if [ ! -f "$data" ] || [ ! -f "$PWD/data/demo_classes.csv" ]; then
  python3 data/make_demo.py "$data"
fi

# The programs: zelmarinth (with its help browser, help pages, web-site
# content, documentation and demonstration data) and the setup program, so
# that `cmake --install build --prefix DIR` finds everything it installs.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086  # the targets are words
cmake --build build --target $programtargets -j "$buildjobs"

case "${1:-}" in
  *.csv | *.txt)
    [ -f "$1" ] || { echo "no such dataset: $1" >&2; exit 1; }
    data="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    shift
    ;;
esac
program="$PWD/build/frontend/zelmarinth"

# The demonstration data hold six profile shapes: the run asks for six
# clusters, on log-transformed values (they are expression ratios), through
# a parameter file of its own.  The editor (with a display) shows these
# values and keeps what the user changes for this run in that file.
outdir="${XDG_DATA_HOME:-$HOME/.local/share}/zelmarinth"
mkdir -p "$outdir"
params="$outdir/demo_zelprm.txt"
printf '%s\n' "PARnbrgroups 6" "PARlogfirst Yes" "PARdisttype Pearson Coefficient" \
  "PARgrptype Closest (minimal total variance)" >"$params"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Window placement and stay-on-top need the X11 platform (XWayland too).
  if [ -n "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=xcb
  fi
  # The help browser's web engine will not start its sandbox as root; a root
  # session (a container, say) runs it without one rather than showing nothing.
  if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
    export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
  fi
  exec "$program" -r "$@" "-l$data" @ "-f$params"
fi

out="$outdir/demo_clusters.csv"
echo "no display: running headless on $data"
status=0
# No one sees a start-up screen here: -b skips its four seconds.
QT_QPA_PLATFORM=offscreen "$program" -r -b "-q$out" "$@" "-l$data" @ "-f$params" || status=$?
if [ "$status" -eq 0 ] && [ -f "$out" ]; then
  echo "clustering result (one line per gene with its cluster) saved to $out"
else
  echo "the run did not produce a clustering result (exit status $status); see the messages above" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
