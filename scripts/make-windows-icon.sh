#!/usr/bin/env bash
# make-windows-icon.sh SVG OUT_ICO: the Windows icon of the program, drawn
# from the launcher's SVG at 16, 32 and 48 pixels (plain bitmaps, which every
# part of Windows reads) and 256 pixels (kept as PNG, as Explorer expects for
# its large views). Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -euo pipefail
svg=$1; out=$2
for tool in rsvg-convert icotool; do
  command -v "$tool" >/dev/null || { echo "make-windows-icon: $tool missing (run make deps)" >&2; exit 1; }
done
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48 256; do rsvg-convert -w "$size" -h "$size" -f png -o "$tmp/$size.png" "$svg"; done
mkdir -p "$(dirname "$out")"
icotool -c -o "$tmp/icon.ico" "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" --raw="$tmp/256.png"
mv -f "$tmp/icon.ico" "$out"
