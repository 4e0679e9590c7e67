#!/usr/bin/env bash
# What run.sh builds (tools/build_settings.sh `programtargets`) is all that
# `cmake --install` installs from the build tree, and all the program shows
# and writes: the commands that build those targets link the programs and
# the engine's library and make the shipped content (help pages, the web
# sites' pictures, help pages and viewer, the demonstration data, the
# documentation folder).  A piece made only by the full build would be
# missing from the program run.sh builds.
# Usage: check_program_build.sh <source folder> <build folder (Ninja)>
set -euo pipefail
source "$1/tools/build_settings.sh"
# shellcheck disable=SC2086  # the targets are words
commands=$(ninja -C "$2" -t commands $programtargets)
status=0
for made in "-o frontend/zelmarinth" "-o frontend/mirevant" "-o setup/pellisto" "-o engine/libkorvexa.so" \
            "tools/make_preview_html.py" "/ZMJava3DViewer/zm3dviewer.js" "share/zelmarinth/help" \
            "share/zelmarinth/data/demo.csv" "share/zelmarinth/data/demo_classes.zmp" \
            "share/zelmarinth/Doc/guide.md" "share/zelmarinth/Doc/images/"; do
  if ! grep -qF -- "$made" <<<"$commands"; then
    echo "building $programtargets does not make $made" >&2
    status=1
  fi
done
exit "$status"
