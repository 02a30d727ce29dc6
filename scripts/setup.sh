#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine. Idempotent: packages that
# are already there are not asked for again, so a warm run costs one dpkg query.
#   scripts/setup.sh [build|test]   (test adds Wine, Xvfb and the servers the tests talk to)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what="${1:-test}"

build_pkgs=(cmake ninja-build ccache g++ pkg-config googletest
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  libsqlite3-dev libpugixml-dev zlib1g-dev tcl dpkg-dev)
# No wine32: the kernels of these machines run no 32-bit ELF programs, so the i386 Wine
# loader cannot start. The i686 build is compiled and linked; its tests run under wine64 only
# where they are 64-bit.
test_pkgs=(wine64 xvfb xauth)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p"
  done
}
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

pkgs=("${build_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}")
need=$(missing "${pkgs[@]}" | xargs)
if [ -n "$need" ]; then
  echo "setup: installing $need"
  as_root apt-get update -q >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $need >/dev/null
fi

if [ "$what" = test ]; then
  export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: creating the Wine prefix"
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w || true
  fi
  # A program that crashes must fail its test at once, not wait for someone to close
  # winedbg's dialog until the time-out.
  if [ ! -f "$WINEPREFIX/.no-crash-dialog" ]; then
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1 && touch "$WINEPREFIX/.no-crash-dialog"
  fi
fi
