#!/usr/bin/env bash
# Lays out the files the program ships with (what `make install` copies to
# PREFIX/share/lorvane, and what the built program in BUILD finds as
# BUILD/home): Menu/ copied from the sources with the chart library from
# node_modules, and Data/Maindb.db built from the demo bank sources with
# Data/Maindb.edition naming its content. No learner works in this folder:
# the program copies it into the learner's own data folder and carries the
# learner's data over when the edition changes.
set -euo pipefail
BUILD=$1; HOME_DIR=$2
mkdir -p "$HOME_DIR/Data"
rm -rf "$HOME_DIR/Menu"
cp -r Menu "$HOME_DIR/Menu"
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
  if [[ ! -f $db ]] || [[ -n $(find bank/demo "$BUILD/lorvane-bank" -newer "$db" -print -quit) ]]; then
    # Pictures named by image marks live in Menu/TestImages (or bank/demo/images).
    "$BUILD/lorvane-bank" build bank/demo "$db.tmp" --images Menu/TestImages
    # The same content keeps its file, so the edition (and every learner's
    # bank made from it) stays as it is after a mere relink of the tool.
    if [[ -f $db ]] && cmp -s "$db.tmp" "$db"; then rm -f "$db.tmp"; touch "$db"; else mv -f "$db.tmp" "$db"; fi
  fi
  edition="$HOME_DIR/Data/Maindb.edition"
  if [[ ! -f $edition || $db -nt $edition ]]; then sha256sum "$db" | cut -d' ' -f1 > "$edition"; fi
fi
if ls bank/demo/images/* >/dev/null 2>&1; then cp bank/demo/images/* "$HOME_DIR/Menu/TestImages/"; fi
