#!/usr/bin/env bash
# Runs one Windows executable under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR).
# scripts/test.sh sets WINEPREFIX and keeps a wineserver running, so a start is ~0.1 s.
# The loader is picked by the program's machine and called directly: the i386 loader for a
# 32-bit program, else the 64-bit one (/usr/bin/wine prefers the i386 loader when installed).
#
# The program writes into a file, not into CTest's pipe: Wine starts helper processes of its
# own (the desktop, console hosts) that inherit the handles of the program that needed them
# and outlive it, and CTest would wait for such a pipe to close until its time-out.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exe="$1"; shift
out=$(mktemp "${TMPDIR:-/tmp}/qv-wine.XXXXXX")
loader=/usr/lib/wine/wine64
case "$(file -b "$exe" 2>/dev/null)" in *"Intel 80386"*) loader=/usr/lib/wine/wine ;; esac
# Non-ASCII file names need a UTF-8 locale in Wine.
LC_ALL=C.UTF-8 "$loader" "$exe" "$@" </dev/null >"$out" 2>&1
rc=$?
# A program that crashed is ended by Wine's debugger with exit code 0: its note makes it a failure.
if [ "$rc" = 0 ] && grep -q '^wine: Unhandled' "$out"; then rc=134; fi
cat "$out"
rm -f "$out"
exit $rc
