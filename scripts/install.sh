#!/usr/bin/env bash
# Installs the built program in a packaged layout:
#   PREFIX/bin/lorvane, PREFIX/bin/lorvane-bank
#   PREFIX/share/lorvane/{Menu,Data}        the shipped pages and bank (read-only use)
#   PREFIX/share/applications/lorvane.desktop and the icon, for the desktop menu
# DESTDIR is put in front of every path (for packaging); the launcher names
# the program by its final path. Learners' data never lives here: the program
# keeps it in the learner's own data folder (~/.local/share/lorvane).
set -euo pipefail
BUILD=$1; SHIPPED=$2; PREFIX=$3; DESTDIR=${4:-}
root="$DESTDIR$PREFIX"
install -Dm755 "$BUILD/lorvane" "$root/bin/lorvane"
install -Dm755 "$BUILD/lorvane-bank" "$root/bin/lorvane-bank"
share="$root/share/lorvane"
rm -rf "$share/Menu"
mkdir -p "$share/Data"
cp -r "$SHIPPED/Menu" "$share/Menu"
install -m644 "$SHIPPED/Data/Maindb.db" "$SHIPPED/Data/Maindb.edition" "$share/Data/"
mkdir -p "$root/share/applications"
sed "s|@BINDIR@|$PREFIX/bin|" desktop/lorvane.desktop.in > "$root/share/applications/lorvane.desktop"
chmod 644 "$root/share/applications/lorvane.desktop"
install -Dm644 desktop/lorvane.svg "$root/share/icons/hicolor/scalable/apps/lorvane.svg"
# Desktop menus pick the new launcher up at once where the caches exist.
if [[ -z $DESTDIR ]]; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$root/share/applications" || true
  command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$root/share/icons/hicolor" || true
fi
echo "installed in $root (start: $PREFIX/bin/lorvane, or 知行题苑 in the desktop menu)"
