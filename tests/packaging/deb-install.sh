#!/usr/bin/env bash
# deb-install.sh DEB: the Debian package as a learner's machine gets it. As
# root: apt-get installs it with its dependencies; the installed program
# starts on a fresh home (no window), makes the learner's folder from the
# shipped files, serves its main page to the printed address and ends on
# SIGTERM; apt-get purge removes every file the package brought. Refuses to
# run where lorvane is installed already, so a real install is never purged.
# Prints "N passed, N failed" and exits 1 when a check failed.
set -uo pipefail
deb=$(readlink -f "$1")
[[ $(id -u) -eq 0 ]] || { echo "deb-install: must run as root (apt-get install)" >&2; exit 1; }
if dpkg-query -W -f='${Status}' lorvane 2>/dev/null | grep -q "ok installed"; then
  echo "deb-install: lorvane is installed on this machine already; not touching it" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d /tmp/lorvane-deb-XXXXXX)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  dpkg-query -W -f='${Status}' lorvane 2>/dev/null | grep -q "ok installed" && apt-get purge -y -qq lorvane >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() { # check TEXT COMMAND...: one named check, with the command's outcome
  local text=$1; shift
  if "$@"; then passed=$((passed + 1)); return 0; fi
  failed=$((failed + 1)); echo "FAILED: $text" >&2; return 1
}

apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1
check "apt-get install" test $? -eq 0 || cat "$work/apt.log" >&2
files=$(dpkg -L lorvane 2>/dev/null)
for f in /usr/bin/lorvane /usr/bin/lorvane-bank /usr/share/lorvane/Data/Maindb.db /usr/share/lorvane/Menu \
  /usr/share/applications/lorvane.desktop /usr/share/icons/hicolor/scalable/apps/lorvane.svg \
  /usr/share/metainfo/lorvane.metainfo.xml /usr/share/doc/lorvane/copyright /usr/share/doc/lorvane/changelog.Debian.gz; do
  check "package holds $f" test -e "$f" -a -n "$(grep -Fx "$f" <<<"$files")"
done
check "launcher starts /usr/bin/lorvane" grep -qx 'Exec=/usr/bin/lorvane' /usr/share/applications/lorvane.desktop

# The installed program on a learner's fresh home, with no display.
home=$work/home
mkdir -p "$home/run" && chmod 700 "$home/run"
exec 3< <(exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 \
  /usr/bin/lorvane --no-browser --port 0 2>&1)
pid=$!
url=
# The address line comes once the server listens; the read gives up when the
# program ends (or prints nothing for a minute).
while IFS= read -r -t 60 line <&3; do
  printf '%s\n' "$line" >> "$work/program.log"
  if [[ $line =~ address:\ +(http://127\.0\.0\.1:[0-9]+/\?key=[^[:space:]]+) ]]; then url=${BASH_REMATCH[1]}; break; fi
done
check "program prints its address" test -n "$url" || cat "$work/program.log" >&2
check "learner's folder made from the shipped files" test -f "$home/.local/share/lorvane/Data/Maindb.db"
if [[ -n $url ]]; then
  # The key is taken once and kept in a cookie; the address then answers without it.
  code=$(curl -sS -L -c "$work/cookies" -b "$work/cookies" -o "$work/main.html" -w '%{http_code}' "$url")
  check "main page answers 200 (got $code)" test "$code" = 200
  check "main page is the program's main window" grep -q '<title>知行题苑' "$work/main.html"
  code=$(curl -sS -o /dev/null -w '%{http_code}' "${url%%\?*}")
  check "without the key the page is refused (got $code)" test "$code" != 200
fi
kill -TERM "$pid"
wait "$pid"
check "program ends on SIGTERM with 0" test $? -eq 0
pid=
exec 3<&-

apt-get purge -y -qq lorvane > "$work/purge.log" 2>&1
check "apt-get purge" test $? -eq 0
check "purge removes the program and the shipped files" test ! -e /usr/bin/lorvane -a ! -e /usr/share/lorvane
check "purge leaves no package state" test -z "$(dpkg-query -W -f='${Status}' lorvane 2>/dev/null | grep installed)"

echo "deb-install: $passed passed, $failed failed"
((failed == 0))
