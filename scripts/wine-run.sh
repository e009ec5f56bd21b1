#!/usr/bin/env bash
# Runs a Windows program under Wine and exits with its exit code.
# Usage: wine-run.sh WINEPREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use (quietly, without the Mono and Gecko
# installers); a lock keeps two first runs from making it at once.
set -euo pipefail
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}
export WINEPREFIX=$1; shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINESERVER
if [[ ! -f $WINEPREFIX/.lorvane-ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [[ ! -f $WINEPREFIX/.lorvane-ready ]]; then
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.lorvane-ready"
  fi
  flock -u 9
  exec 9>&-
fi
# At the first start of a session Wine starts its own services, which keep
# the standard outputs they inherit open for as long as the session lasts: a
# caller reading through pipes (ctest) would wait for them too. Unless these
# are a terminal, the program writes into files that are followed as they
# grow, until the program ends.
if [[ -t 1 && -t 2 ]]; then exec "$WINE" "$@"; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
: >"$out/stdout"
: >"$out/stderr"
"$WINE" "$@" >"$out/stdout" 2>"$out/stderr" &
pid=$!
tail -n +1 -s 0.2 -f --pid="$pid" "$out/stdout" </dev/null &
t1=$!
tail -n +1 -s 0.2 -f --pid="$pid" "$out/stderr" </dev/null >&2 &
t2=$!
rc=0
wait "$pid" || rc=$?
wait "$t1" "$t2" || true
exit "$rc"
