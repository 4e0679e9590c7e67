#!/bin/sh
# The shipped class-marker demonstration project is what the project writer
# makes of the classed demonstration dataset today (regenerate it with
# data/make_demo.py --project <zm_make_demo_project> when the writer changes).
# Usage: check_demo_project.sh <zm_make_demo_project> <source folder> <work folder>
set -eu
writer=$1 source=$2 work=$3
mkdir -p "$work"
XDG_CONFIG_HOME=/dev/null/none XDG_DATA_HOME=/dev/null/none "$writer" "$source/data/demo_classes.csv" "$work/demo_classes.zmp" >/dev/null
cmp "$work/demo_classes.zmp" "$source/data/demo_classes.zmp"
