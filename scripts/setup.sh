#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine. Idempotent: packages that
# are already there are not asked for again, so a warm run costs one dpkg query.
#   scripts/setup.sh [build|test]   (test adds Wine, Xvfb and the servers the tests talk to)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what="${1:-test}"

# `file`: SQLite's configure asks for it. iso-codes and hunspell-en-us: the test-data sample library. clang and its runtimes: the fuzzing harnesses
# (libFuzzer under the address and undefined-behaviour sanitizers). perl: the seam check.
build_pkgs=(cmake ninja-build ccache g++ pkg-config googletest file perl
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  libsqlite3-dev libpugixml-dev zlib1g-dev libxlsxwriter-dev libhunspell-dev hunspell-en-us iso-codes tcl dpkg-dev clang libclang-rt-dev)
# python3-openpyxl: the independent reader of the spreadsheet tests' workbooks. clang-format: the
# layout check.
# wine32:i386 runs the 32-bit tests: one 64-bit prefix created after it runs both kinds.
# The i386 driver manager and SQLite driver: the 32-bit tests' SQLite files through ODBC.
test_pkgs=(wine64 wine32:i386 xvfb xauth python3-openpyxl libodbc2:i386 libsqliteodbc:i386 clang-format)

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
  case " $need " in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386 ;;
  esac
  # Another installer may hold dpkg's lock for a while: wait for it rather than fail.
  lock=(-o DPkg::Lock::Timeout=900)
  as_root apt-get "${lock[@]}" update -q >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" install -y -q \
    --no-install-recommends $need >/dev/null
fi

if [ "$what" = test ] && [ "${QV_32BIT_EMULATION:-}" != 0 ] && ! bash "$here/scripts/wine32.sh" native 2>/dev/null; then
  # A kernel that runs no 32-bit program runs the 32-bit tests through user-mode emulation,
  # qemu-i386 registered for i386 programs (QV_32BIT_EMULATION=0 leaves it alone). Where that
  # cannot be done, the test command says so and counts it as a failure.
  # Debian 12's own qemu (7.2) walks the guest's page table page by page on every mapping: a
  # 32-bit Wine process takes three minutes or more to start under it, where qemu 8 and later
  # start it in under a second. The newer one comes from Debian's backports.
  if ! bash "$here/scripts/wine32.sh" fast-emulator 2>/dev/null; then
    echo "setup: installing qemu-user from bookworm-backports (this kernel runs no 32-bit program)"
    bpo=/etc/apt/sources.list.d/quorvane-backports.sources
    if [ ! -f "$bpo" ]; then
      printf '%s\n' "Types: deb" "URIs: http://deb.debian.org/debian" "Suites: bookworm-backports" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | as_root tee "$bpo" >/dev/null
    fi
    as_root apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null || true
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
      --no-install-recommends -t bookworm-backports qemu-user >/dev/null ||
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q \
      --no-install-recommends qemu-user-static >/dev/null || true
    bash "$here/scripts/wine32.sh" fast-emulator ||
      echo "setup: only a slow i386 emulator is installed: the 32-bit tests will take far longer"
  fi
  as_root bash "$here/scripts/wine32.sh" emulate || echo "setup: 32-bit programs cannot run here"
fi

if [ "$what" = test ]; then
  # Wine needs a UTF-8 locale to map non-ASCII file names; C.UTF-8 is always there.
  export LC_ALL=C.UTF-8
  export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A prefix made before the 32-bit loader was installed never gains 32-bit support (its
  # 32-bit programs fail to load kernel32.dll, and `wineboot -u` does not mend it): where the
  # kernel runs 32-bit programs itself, such a prefix is made again. Under emulation that check
  # alone takes minutes: the test command makes it there, in the background.
  if [ -f "$WINEPREFIX/system.reg" ] && bash "$here/scripts/wine32.sh" native 2>/dev/null &&
     ! bash "$here/scripts/wine32.sh" prefix; then
    echo "setup: the Wine prefix has no 32-bit support: creating it again"
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: creating the Wine prefix"
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w || true
  fi
  # A program that crashes must fail its test at once, not wait for someone to close
  # winedbg's dialog until the time-out.
  if [ ! -f "$WINEPREFIX/.no-crash-dialog" ]; then
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1 && touch "$WINEPREFIX/.no-crash-dialog"
  fi
  # A virtual desktop as large as the test display: with no window manager, each new window
  # otherwise waits about 2 s for one. The desktop is read when the wineserver starts, so the
  # server is let go.
  if [ ! -f "$WINEPREFIX/.virtual-desktop-1280x1024" ]; then
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f \
      </dev/null >/dev/null 2>&1 &&
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1280x1024 /f \
      </dev/null >/dev/null 2>&1 && touch "$WINEPREFIX/.virtual-desktop-1280x1024"
    timeout 30 /usr/lib/wine/wineserver -w || /usr/lib/wine/wineserver -k 2>/dev/null || true
  fi
fi
