#!/usr/bin/env bash
# Builds the libraries the Windows program links, for MinGW-w64, into
# WIN_BUILD/deps (the prefix cmake/mingw-w64.cmake searches):
#   sqlite3   static, compiled from the amalgamation of Debian's sources
#   httplib   the single header, from Debian's sources
#   libxml2   static, every optional part off
#   zlib      static, the library alone (what libzip inflates with)
#   libzip    static, every optional part off (no bzip2, lzma, zstd, crypto)
#   gtest     GoogleTest/GoogleMock from /usr/src/googletest
#   nlohmann-json, CLI11   header-only, copied from /usr/include
# Debian's source packages are fetched once with a private apt configuration
# under WIN_BUILD/deps-src (the machine's own apt setup is never touched) and
# kept across rebuilds; each library is built once (a stamp file per library).
# Usage: fetch-windows-deps.sh WIN_BUILD
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WIN_BUILD=$(mkdir -p "${1:?usage: $0 WIN_BUILD}" && cd "$1" && pwd)
SRC=$WIN_BUILD/deps-src
PREFIX=$WIN_BUILD/deps
STAMPS=$PREFIX/.stamps
HOST=x86_64-w64-mingw32
CC=$HOST-gcc-posix
CXX=$HOST-g++-posix
JOBS=${JOBS:-$(nproc)}
mkdir -p "$SRC" "$PREFIX/include" "$PREFIX/lib" "$STAMPS"

# Seconds each step took, printed at the end.
timings=()
step() { # step NAME FUNCTION: runs FUNCTION once, unless NAME's stamp exists
  local name=$1 fn=$2 t0
  [[ -f $STAMPS/$name ]] && return 0
  t0=$(date +%s)
  echo "windows deps: $name..."
  "$fn"
  touch "$STAMPS/$name"
  timings+=("$name $(($(date +%s) - t0))s")
}

# --- Debian's sources, through apt with its own lists, cache and sources ---
APT_DIR=$SRC/apt
apt_opts=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache"
  -o "Dir::State::extended_states=$APT_DIR/extended_states")
# apt drops root to its sandbox user for downloads, who cannot write into a
# build tree of root's; the files come signed from the archive either way.
[[ $(id -u) -eq 0 ]] && apt_opts+=(-o APT::Sandbox::User=root)

# Each package is fetched when its folder is missing, so a build tree fetched
# before a package joined the list gets just that one.
SOURCE_PKGS=(sqlite3 cpp-httplib libxml2 zlib libzip)
fetch_sources() {
  local missing=() p
  for p in "${SOURCE_PKGS[@]}"; do
    compgen -G "$SRC/pkgs/$p-[0-9]*" >/dev/null || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "windows deps: sources of ${missing[*]}..."
  mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$SRC/pkgs"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$APT_DIR/sources.list"
  apt-get "${apt_opts[@]}" -qq update
  rm -rf "$SRC/pkgs.tmp" && mkdir -p "$SRC/pkgs.tmp"
  # dpkg-source unpacks each package and applies Debian's patches.
  (cd "$SRC/pkgs.tmp" && apt-get "${apt_opts[@]}" -qq source "${missing[@]}" >/dev/null)
  mv "$SRC/pkgs.tmp"/* "$SRC/pkgs/"
  rm -rf "$SRC/pkgs.tmp"
}
fetch_sources

write_pc() { # write_pc NAME VERSION LIBS [CFLAGS]: a .pc file of the prefix, as the Linux build finds it
  local libs=""
  [[ -n $3 ]] && libs="-L\${libdir} $3"
  mkdir -p "$PREFIX/lib/pkgconfig"
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<PC
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for Windows, staged by fetch-windows-deps.sh
Version: $2
Libs: $libs
Cflags: -I\${includedir}${4:+ $4}
PC
}

srcdir() { # srcdir PACKAGE: the unpacked source folder of PACKAGE
  local d
  d=$(find "$SRC/pkgs" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | sort | tail -n 1)
  [[ -n $d ]] || { echo "windows deps: no source of $1 in $SRC/pkgs" >&2; exit 1; }
  echo "$d"
}

# --- SQLite: the amalgamation made with the native tools (tclsh), then
# compiled by MinGW with the options Debian's package builds with. ---
build_sqlite() {
  local s b
  s=$(srcdir sqlite3)
  b=$SRC/sqlite-amalgamation
  if [[ ! -f $b/sqlite3.c ]]; then
    rm -rf "$b" && mkdir -p "$b"
    (cd "$b" && "$s/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  # debian/rules' CFLAGS, and what its configure switches (threadsafe,
  # load-extension, json, fts4, fts5, and math by default) turn on.
  local defs=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
    -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB
    -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_ENABLE_LOAD_EXTENSION
    -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1
    -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25
    -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5
    -DSQLITE_ENABLE_MATH_FUNCTIONS)
  $CC "${defs[@]}" -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  rm -f "$PREFIX/lib/libsqlite3.a"
  $HOST-ar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$PREFIX/include/"
  write_pc sqlite3 "$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$b/sqlite3.h")" "-lsqlite3"
}
step sqlite build_sqlite

# --- cpp-httplib: one header, whole, from the package's sources. ---
stage_httplib() {
  local s
  s=$(srcdir cpp-httplib)
  cp "$s/httplib.h" "$PREFIX/include/httplib.h"
  write_pc cpp-httplib "$(sed -n 's/^#define CPPHTTPLIB_VERSION *"\(.*\)"/\1/p' "$s/httplib.h")" ""
}
step httplib stage_httplib

# --- libxml2: static, nothing optional. ---
build_libxml2() {
  local s b
  s=$(srcdir libxml2)
  b=$SRC/libxml2-build
  rm -rf "$b"
  cmake -S "$s" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DLORVANE_WIN_DEPS="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
    -DLIBXML2_WITH_THREADS=ON -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_MODULES=OFF >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
}
step libxml2 build_libxml2

# --- zlib: the library's own sources compiled into a static library, as
# for SQLite (Debian's source drops zlib's Windows makefiles). ---
build_zlib() {
  local s b f
  s=$(srcdir zlib)
  b=$SRC/zlib-build
  rm -rf "$b" && mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    $CC -O2 -Wall -D_LARGEFILE64_SOURCE=1 -c "$s/$f.c" -o "$b/$f.o"
  done
  rm -f "$PREFIX/lib/libz.a"
  $HOST-ar rcs "$PREFIX/lib/libz.a" "$b"/*.o
  cp "$s/zlib.h" "$s/zconf.h" "$PREFIX/include/"
  write_pc zlib "$(sed -n 's/^#define ZLIB_VERSION *"\(.*\)"/\1/p' "$s/zlib.h")" "-lz"
}
step zlib build_zlib

# --- libzip: static over that zlib, nothing optional (no other compression,
# no encryption, no tools). ZIP_STATIC keeps its header from declaring DLL
# imports. ---
build_libzip() {
  local s b
  s=$(srcdir libzip)
  b=$SRC/libzip-build
  rm -rf "$b"
  cmake -S "$s" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DLORVANE_WIN_DEPS="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
  # Its own package file names no static dependencies; this one does.
  write_pc libzip "$(sed -n 's/^#define LIBZIP_VERSION *"\(.*\)"/\1/p' "$PREFIX/include/zipconf.h")" "-lzip -lz" \
    "-DZIP_STATIC"
}
step libzip build_libzip

# --- GoogleTest and GoogleMock from Debian's own copy of their sources. ---
build_gtest() {
  local b=$SRC/googletest-build
  rm -rf "$b"
  cmake -S /usr/src/googletest -B "$b" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DLORVANE_WIN_DEPS="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$b" -j "$JOBS" >/dev/null
  cmake --install "$b" >/dev/null
}
step gtest build_gtest

# --- Header-only libraries: their folders, never /usr/include itself. ---
stage_headers() {
  rm -rf "$PREFIX/include/nlohmann" "$PREFIX/include/CLI"
  cp -r /usr/include/nlohmann /usr/include/CLI "$PREFIX/include/"
  # Package files that give the targets the Linux build uses.
  local pkg target
  for pkg in nlohmann_json:nlohmann_json::nlohmann_json CLI11:CLI11::CLI11; do
    target=${pkg#*:}
    pkg=${pkg%%:*}
    mkdir -p "$PREFIX/lib/cmake/$pkg"
    cat >"$PREFIX/lib/cmake/$pkg/${pkg}Config.cmake" <<CFG
# Header-only, staged by fetch-windows-deps.sh.
if(NOT TARGET $target)
  get_filename_component(_inc "\${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
  add_library($target INTERFACE IMPORTED)
  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "\${_inc}")
endif()
CFG
  done
}
step headers stage_headers

if ((${#timings[@]})); then echo "windows deps built in: ${timings[*]}"; fi
