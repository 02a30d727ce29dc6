#!/usr/bin/env bash
# Runs one Windows executable under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR).
# scripts/test.sh sets WINEPREFIX and keeps a wineserver running, so a start is ~0.1 s.
# The 64-bit loader is called directly: /usr/bin/wine prefers the i386 loader when one is installed.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exe="$1"; shift
exec /usr/lib/wine/wine64 "$exe" "$@"
