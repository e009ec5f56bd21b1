#!/usr/bin/env bash
# lorvane-wine.sh ARGS...: the Windows build's lorvane.exe under Wine, as the
# browser suite starts a program ($LORVANE_WIN_DIST/lorvane.exe, a prefix in
# $LORVANE_WINEPREFIX made on first use). A path such as /tmp/x reaches the
# program as it is and names Z:\tmp\x, the same folder.
set -euo pipefail
: "${LORVANE_WIN_DIST:?the folder of lorvane.exe}" "${LORVANE_WINEPREFIX:?a Wine prefix}"
export WINEPREFIX=$LORVANE_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
export WINESERVER
if [[ ! -f $WINEPREFIX/.lorvane-ready ]]; then
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.lorvane-ready"
fi
# The session's services start with the first program of a session and keep
# the standard outputs they inherit open as long as it lasts: a test that
# reads a program's output through pipes would wait for them. So the session
# is started here without them; the program joins it while it lingers.
"$WINE" wineboot </dev/null >/dev/null 2>&1
exec "$WINE" "$LORVANE_WIN_DIST/lorvane.exe" "$@"
