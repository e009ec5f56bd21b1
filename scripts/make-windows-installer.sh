#!/usr/bin/env bash
# make-windows-installer.sh DIST_DIR OUT_DIR: from the Windows build's
# folder (lorvane.exe, lorvane-bank.exe, Menu\, Data\ and whatever else it
# holds) makes in OUT_DIR
#   知行题苑-<version>-setup.exe      the installer (NSIS, packaging/windows/installer.nsi)
#   知行题苑-<version>-portable.zip   the same files in a folder 知行题苑, to unpack and run
# <version> is the line of VERSION. Names in the zip are UTF-8 and marked
# so, which Windows' own unpacker and the usual archivers honour.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(cd "$1" && pwd); mkdir -p "$2"; out=$(cd "$2" && pwd)
version=$(head -n1 "$root/VERSION")
[[ -f $dist/lorvane.exe ]] || { echo "make-windows-installer: $dist/lorvane.exe missing" >&2; exit 1; }
for tool in makensis python3; do
  command -v "$tool" >/dev/null || { echo "make-windows-installer: $tool missing (run make deps)" >&2; exit 1; }
done
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

bash "$root/scripts/make-windows-icon.sh" "$root/desktop/lorvane.svg" "$tmp/lorvane.ico"

# What the uninstaller (and an update) removes: exactly the top-level entries
# of the folder, so nothing else in the install folder is ever deleted.
{
  echo '!macro RemoveShippedFiles'
  while IFS= read -r -d '' entry; do
    name=${entry##*/}
    name=${name//\$/\$\$}
    if [[ -d $entry ]]; then echo "  RMDir /r \"\$INSTDIR\\$name\""; else echo "  Delete \"\$INSTDIR\\$name\""; fi
  done < <(find "$dist" -mindepth 1 -maxdepth 1 -print0 | sort -z)
  echo '!macroend'
} > "$tmp/files.nsh"

setup="$out/知行题苑-$version-setup.exe"
# makensis reads the script and the folder's names in the locale's charset.
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DDIST=$dist" "-DOUTFILE=$setup" "-DICON=$tmp/lorvane.ico" "-DFILES_NSH=$tmp/files.nsh" \
  "$root/packaging/windows/installer.nsi"

portable="$out/知行题苑-$version-portable.zip"
python3 - "$dist" "$portable" <<'PY'
import os, sys, zipfile
dist, target = sys.argv[1], sys.argv[2]
top = "知行题苑"
tmp = target + ".tmp"
# zipfile marks every non-ASCII name as UTF-8 (flag bit 11).
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(dist):
        dirs.sort()
        rel = os.path.relpath(folder, dist)
        base = top if rel == "." else top + "/" + rel.replace(os.sep, "/")
        z.write(folder, base + "/")
        for f in sorted(files):
            z.write(os.path.join(folder, f), base + "/" + f)
os.replace(tmp, target)
PY
echo "made $setup"
echo "made $portable"
