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

# Starts a Wine session on the prefix $1 (made once, kept in the build): one Wine server,
# kept alive so that each program starts in milliseconds rather than half a second, ended
# and waited for when the calling script ends. Its helper processes start here, with no
# output attached: started from a test, they would hold the test's output pipe open for as
# long as the server lives. Every Wine run has a time-out.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
wine_session() {
  export WINEPREFIX="$1" WINEDEBUG=-all
  [ -d "$WINEPREFIX/dosdevices" ] || timeout 300 "$wine" wineboot --init > /dev/null 2>&1
  "$wineserver" -p < /dev/null > /dev/null 2>&1 || true
  trap '"$wineserver" -k 2> /dev/null || true; "$wineserver" -w' EXIT
  timeout 120 "$wine" cmd /c exit < /dev/null > /dev/null 2>&1
}
