# Sourced by tools/test-windows and tools/bench: the Windows build and a Wine session.

# Configures the Windows build in $1 with the MinGW-w64 toolchain, once; further arguments go
# to that configure.
windows_configure() {
  local build="$1"
  shift
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" "$@"
  fi
  if [ -n "${TARVIK_WERROR:-}" ]; then
    cmake "$build" -DTARVIK_WERROR="$TARVIK_WERROR" > /dev/null
  fi
}

# wine_session_start PREFIX: the step's Wine session on the prefix (made once, kept in the
# build): one display, one kept-alive Wine server, ended and waited for when the calling
# script ends. Exports WINEPREFIX, DISPLAY and TARVIK_WINE (the loader).
. "$root/tools/wine-session"
