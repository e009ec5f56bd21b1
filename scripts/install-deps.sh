#!/usr/bin/env bash
# Installs what building, running and testing Lorvane needs on Debian 12,
# and only what is missing, so repeated `make` calls stay fast.
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(build-essential cmake pkg-config ccache
      libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libfontconfig-dev libcli11-dev
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      libxml2-dev libzip-dev sqlite3 chromium fonts-noto-cjk desktop-file-utils nodejs npm clang-format
      g++-mingw-w64-x86-64-posix wine64 nsis zip tcl lintian librsvg2-bin icoutils appstream python3 curl xz-utils)
# `make fuzz` alone needs clang and its libFuzzer runtime.
if [[ ${LORVANE_FUZZ:-} == 1 ]]; then PKGS+=(clang libclang-rt-dev); fi

missing=()
for p in "${PKGS[@]}"; do
  # node and npm may come from elsewhere than Debian; a working binary is enough.
  if [[ $p == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ $p == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ -f package.json && ( ! -d node_modules || package.json -nt node_modules ) ]]; then
  npm install --no-audit --no-fund --loglevel=error
  touch node_modules
fi
