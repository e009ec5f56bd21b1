#!/usr/bin/env bash
# check-format.sh ROOT: every C++ file of the program, its tests and its
# benches keeps the layout of ROOT/.clang-format. Prints clang-format's own
# account of each place that strays (file:line) and exits 1; run as a test,
# so the layout stays one layout. `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "${1:-.}"
mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! out=$(clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1); then
  printf '%s\n' "$out" | head -n 60
  echo "not in the layout of .clang-format: run clang-format -i on the files named above"
  exit 1
fi
