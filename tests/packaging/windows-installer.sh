#!/usr/bin/env bash
# windows-installer.sh SETUP_EXE: the Windows installer under Wine, in a Wine
# folder and a home of its own, silent as an administrator's tool would run it:
#   1. per user (/CURRENTUSER) into a folder with Chinese letters and a space:
#      the files, the shortcuts and the HKCU entry of "Apps & features";
#   2. its silent uninstall refuses while the program runs, then removes
#      them and keeps the learner's data;
#   3. for every user (Wine's user is an administrator) into Program Files
#      with the HKLM entry; an install over it removes a file the new
#      version no longer ships;
#   4. uninstall /S /REMOVEDATA removes the learner's data too.
# Prints "N passed, N failed" and exits 1 when a check failed.
set -uo pipefail
setup=$(readlink -f "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(head -n1 "$root/VERSION")
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}

work=$(mktemp -d /tmp/lorvane-wi-XXXXXX)
trap 'WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$HOME/Desktop"
unset DISPLAY WAYLAND_DISPLAY

passed=0 failed=0
check() { # check TEXT COMMAND...: one named check, with the command's outcome
  local text=$1; shift
  if "$@"; then passed=$((passed + 1)); return 0; fi
  failed=$((failed + 1)); echo "FAILED: $text" >&2; return 1
}
# run PROGRAM ARGS...: a Windows program, then every process it left
# (an uninstaller goes on in a copy of itself) has ended.
run() { "$wine" "$@" >/dev/null 2>&1; local rc=$?; "$wineserver" -w; return $rc; }
# readentries: takes the uninstall entries of HKCU and HKLM as they are now
# (one Wine start for both); regvalue HKCU|HKLM NAME then gives a value as
# `reg export` writes it, "" when the entry or the value is missing.
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane'
readentries() {
  rm -f "$WINEPREFIX"/drive_c/HK*.reg
  run cmd /c "reg export HKCU\\$key C:\\HKCU.reg /y & reg export HKLM\\$key C:\\HKLM.reg /y"
  for r in HKCU HKLM; do
    if [[ -f $WINEPREFIX/drive_c/$r.reg ]]; then iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/$r.reg" | tr -d '\r'; fi > "$work/$r.reg"
  done
}
regvalue() { sed -n "s/^\"$2\"=//p" "$work/$1.reg"; }

run wineboot -u
user=$(id -un)  # Wine names the Windows user after the Unix one
profile=$WINEPREFIX/drive_c/users/$user
data=$profile/AppData/Roaming/Lorvane
startmenu=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
desktop=$profile/Desktop

# 1. Per user into C:\users\<user>\备考 资料\知行题苑. /D= must come last and
# unquoted: it goes in as two words so Wine puts no quotes around it.
target="$profile/备考 资料/知行题苑"
run "$setup" /S /CURRENTUSER "/D=C:\\users\\$user\\备考" '资料\知行题苑'
check "setup /S /CURRENTUSER returns 0" test $? -eq 0
for f in lorvane.exe lorvane-bank.exe uninstall.exe Data/Maindb.db Menu/help/html/主界面.html; do
  check "installed: $f" test -f "$target/$f"
done
check "start-menu shortcut" test -f "$startmenu/知行题苑.lnk"
check "desktop shortcut" test -f "$desktop/知行题苑.lnk"
readentries
check "DisplayName" test "$(regvalue HKCU DisplayName)" = '"知行题苑"'
check "DisplayVersion" test "$(regvalue HKCU DisplayVersion)" = "\"$version\""
check "InstallLocation" test "$(regvalue HKCU InstallLocation)" = "\"C:\\\\users\\\\$user\\\\备考 资料\\\\知行题苑\""
check "QuietUninstallString" test "$(regvalue HKCU QuietUninstallString)" \
  = "\"\\\"C:\\\\users\\\\$user\\\\备考 资料\\\\知行题苑\\\\uninstall.exe\\\" /S\""
check "DisplayIcon is the program" test "$(regvalue HKCU DisplayIcon)" = "\"C:\\\\users\\\\$user\\\\备考 资料\\\\知行题苑\\\\lorvane.exe,0\""
check "NoModify" test "$(regvalue HKCU NoModify)" = "dword:00000001"
check "EstimatedSize set" test -n "$(regvalue HKCU EstimatedSize)"
check "no HKLM entry for a per-user install" test -z "$(regvalue HKLM DisplayName)"

# 2. While the program runs, the uninstaller (run in place, _?=) gives up
# and leaves everything; a stand-in that only waits plays the program.
printf '#include <windows.h>\nint main() { Sleep(600000); return 0; }\n' > "$work/wait.cpp"
x86_64-w64-mingw32-g++-posix -static -O1 "$work/wait.cpp" -o "$target/lorvane.exe"
# start returns once the process exists, its program file mapped.
"$wine" cmd /c start "" "C:\\users\\$user\\备考 资料\\知行题苑\\lorvane.exe" >/dev/null 2>&1
"$wine" "$target/uninstall.exe" /S "_?=C:\\users\\$user\\备考" '资料\知行题苑' >/dev/null 2>&1
check "uninstall refuses while the program runs" test $? -ne 0
check "nothing removed while the program runs" test -f "$target/lorvane.exe" -a -d "$target/Menu"
"$wineserver" -k; "$wineserver" -w

# Then the silent uninstall keeps the learner's data and a file the learner put there.
mkdir -p "$data/Data" && echo learner > "$data/Data/Maindb.db"
echo mine > "$target/notes.txt"
run "$target/uninstall.exe" /S
check "program removed" test ! -e "$target/lorvane.exe" -a ! -e "$target/Menu" -a ! -e "$target/uninstall.exe"
check "learner's own file in the folder kept" test -f "$target/notes.txt"
check "shortcuts removed" test ! -e "$startmenu/知行题苑.lnk" -a ! -e "$desktop/知行题苑.lnk"
readentries
check "HKCU entry removed" test -z "$(regvalue HKCU DisplayName)"
check "learner's data kept" test -f "$data/Data/Maindb.db"

# 3. For every user, into Program Files; then once more over it.
programs="$WINEPREFIX/drive_c/Program Files/Lorvane"
run "$setup" /S
check "setup /S returns 0" test $? -eq 0
check "installed in Program Files" test -f "$programs/lorvane.exe"
readentries
check "HKLM InstallLocation" test "$(regvalue HKLM InstallLocation)" = '"C:\\Program Files\\Lorvane"'
check "common start-menu shortcut" test -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/知行题苑.lnk"
check "common desktop shortcut" test -f "$WINEPREFIX/drive_c/users/Public/Desktop/知行题苑.lnk"
touch "$programs/Menu/stale-page.html"
run "$setup" /S
check "update removes a page no longer shipped" test ! -e "$programs/Menu/stale-page.html"
check "update keeps the program" test -f "$programs/Menu/help/html/主界面.html"

# 4. /REMOVEDATA removes the learner's data too.
run "$programs/uninstall.exe" /S /REMOVEDATA
check "all-users program removed" test ! -e "$programs"
readentries
check "HKLM entry removed" test -z "$(regvalue HKLM DisplayName)"
check "common shortcuts removed" test ! -e "$WINEPREFIX/drive_c/users/Public/Desktop/知行题苑.lnk"
check "learner's data removed with /REMOVEDATA" test ! -e "$data"

echo "windows-installer: $passed passed, $failed failed"
((failed == 0))
