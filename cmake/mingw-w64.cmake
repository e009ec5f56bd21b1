# Cross-builds the program for 64-bit Windows with Debian's MinGW-w64 (the
# posix thread model, which std::thread and std::mutex need) and runs what it
# builds under Wine. Libraries come only from the staged prefix that
# scripts/fetch-windows-deps.sh fills (LORVANE_WIN_DEPS, by default
# BUILD/deps); the machine's own /usr/include and /usr/lib hold Linux builds
# and are never searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")

# try_compile projects see the same prefix as the build that started them.
if(NOT LORVANE_WIN_DEPS)
  set(LORVANE_WIN_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Staged Windows libraries")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LORVANE_WIN_DEPS LORVANE_WINEPREFIX)

set(CMAKE_FIND_ROOT_PATH ${LORVANE_WIN_DEPS} /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the staged .pc files (sqlite3, cpp-httplib), so the
# build names its libraries as on Linux without ever seeing the Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} "${LORVANE_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The programs carry the C++ runtime, libgcc and winpthread inside, so the
# folder they ship in needs no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here (tests, try_run) run under Wine, in a prefix of the
# build tree's own.
if(NOT LORVANE_WINEPREFIX)
  set(LORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the built programs run in")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${LORVANE_WINEPREFIX}")
