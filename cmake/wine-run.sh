#!/usr/bin/env bash
# Runs a Windows program under wine64: wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The wine prefix is made once, under a lock, so that tests started side by side do not each
# try to make it; wine's own messages are silenced. The DLLs the programs need are found through
# the folders listed in the file wine-dll-path beside the prefix (the build's, written by the
# toolchain file), if there is one.
set -euo pipefail
prefix="$1"
shift
wine="${WINE64:-/usr/lib/wine/wine64}"
wineserver="${WINESERVER:-/usr/lib/wine/wineserver}"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      "$wineserver" --wait
    fi
  ) 9>"$prefix.lock"
fi
# After the prefix is made: with the 64-bit DLLs' folders on its path, wineboot leaves the
# prefix without its 32-bit half.
if [ -f "$(dirname "$prefix")/wine-dll-path" ]; then
  WINEPATH="$(cat "$(dirname "$prefix")/wine-dll-path")${WINEPATH:+;$WINEPATH}"
  export WINEPATH
fi
exec "$wine" "$@"
