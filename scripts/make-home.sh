#!/usr/bin/env bash
# Lays out an installation folder: Menu/ copied from the sources (keeping a
# learner's css/main.css) with the chart library from node_modules, and
# Data/Maindb.db built from the demo bank sources.
set -euo pipefail
BUILD=$1; HOME_DIR=$2
mkdir -p "$HOME_DIR/Data"
if [[ -f "$HOME_DIR/Menu/css/main.css" ]]; then
  keep=$(mktemp); cp "$HOME_DIR/Menu/css/main.css" "$keep"
fi
rm -rf "$HOME_DIR/Menu"
cp -r Menu "$HOME_DIR/Menu"
if [[ -n ${keep:-} ]]; then cp "$keep" "$HOME_DIR/Menu/css/main.css"; rm -f "$keep"; fi
# The chart library of the analysis window comes from npm (node_modules), not
# from the sources; it goes beside the views, where the pages may load scripts.
chartjs=node_modules/chart.js/dist/chart.umd.js
if [[ -f $chartjs ]]; then
  mkdir -p "$HOME_DIR/Menu/js/lib"
  cp "$chartjs" "$HOME_DIR/Menu/js/lib/chart.umd.js"
else
  echo "make-home: $chartjs missing (run npm install): the analysis window will have no chart" >&2
fi
if [[ -x "$BUILD/lorvane-bank" && -d bank/demo ]]; then
  db="$HOME_DIR/Data/Maindb.db"
  # Rebuild only when a source changed: the bank carries the learner's data.
  if [[ ! -f $db ]] || [[ -n $(find bank/demo "$BUILD/lorvane-bank" -newer "$db" -print -quit) ]]; then
    # Pictures named by image marks live in Menu/TestImages (or bank/demo/images).
    "$BUILD/lorvane-bank" build bank/demo "$db" --images Menu/TestImages
    if ls bank/demo/images/* >/dev/null 2>&1; then cp bank/demo/images/* "$HOME_DIR/Menu/TestImages/"; fi
  fi
fi
