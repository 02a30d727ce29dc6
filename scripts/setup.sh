#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine. Idempotent: packages that
# are already there are not asked for again, so a warm run costs one dpkg query.
#   scripts/setup.sh [build|test]   (test adds Wine, Xvfb and the servers the tests talk to)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
what="${1:-test}"

# `file`: SQLite's configure asks for it. iso-codes and hunspell-en-us: the test-data sample library. clang and its runtimes: the fuzzing harnesses
# (libFuzzer under the address and undefined-behaviour sanitizers). perl: the seam check.
# libpcre2-dev: the regular expressions over whole object code and result cells. libdtl-dev: the
# text compare's shortest edit script (header-only: the MinGW builds include the same headers).
# rapidjson-dev: the JSON import's reader (header-only: the MinGW builds include the same headers).
# libcurl4-openssl-dev: the mail sender's SMTP client in the native build (the Windows builds take
# curl's source package, built by scripts/deps.sh over Schannel).
# libsodium-dev: the update check's manifest signature (Ed25519) and the setup's SHA-256 (the
# Windows builds take its source package, built by scripts/deps.sh).
build_pkgs=(cmake ninja-build ccache g++ pkg-config googletest file perl
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  libsqlite3-dev libpugixml-dev zlib1g-dev libminizip-dev libxlsxwriter-dev libhunspell-dev libpcre2-dev libdtl-dev rapidjson-dev libcurl4-openssl-dev libsodium-dev hunspell-en-us iso-codes tcl dpkg-dev clang libclang-rt-dev)
# python3-openpyxl: the independent reader of the spreadsheet tests' workbooks. clang-format: the
# layout check.
# wine32:i386 runs the 32-bit tests: one 64-bit prefix created after it runs both kinds.
# sqlite3: the main job makes its demo database with it.
# subversion and git: the source-control tests make real repositories (svnadmin create, git init
# --bare) and drive the real clients, natively and under Wine through tools/unixclient.
# fp-compiler: Free Pascal, the oracle of the script engine's golden programs.
# sqlite3-tools: sqldiff, the data compare's independent judge and its benchmark's peer.
# python3-aiosmtpd and openssl: the test mail server on loopback (plain, STARTTLS and implicit TLS
# ports) and the test certificate authority it serves from; curl: the mail bench's peer.
test_pkgs=(wine64 wine32:i386 xvfb xauth python3-openpyxl sqlite3 sqlite3-tools clang-format subversion git fp-compiler
  python3-aiosmtpd openssl curl)
# What the product's Windows features need at run time under Wine, for both loaders. Wine only
# recommends these, so an install without recommendations leaves them out:
# - the ODBC driver manager (Wine's odbc32 hands every call to it) and the SQLite driver: the
#   demo database and the tests' SQLite files through ODBC;
# - Wine's own fonts: the caption buttons' glyphs (Marlett), the dialogs' faces;
# - GnuTLS: TLS through Windows' own channel (the MariaDB client, HTTPS).
wine_runtime_pkgs=(libodbc2 libodbc2:i386 libsqliteodbc libsqliteodbc:i386 fonts-wine libgnutls30 libgnutls30:i386)

# A bare name means the machine's own architecture (or a package for all): with only the i386
# instance installed, dpkg answers "installed" for the bare name too.
native_arch=$(dpkg --print-architecture)
missing() {
  local p
  for p in "$@"; do
    case "$p" in
      *:*) dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p" ;;
      *) dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null |
           grep -Eq "^install ok installed ($native_arch|all)\$" || echo "$p" ;;
    esac
  done
}
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
# The Debian mirror the machine's own apt sources use: the address of their first deb entry
# outside the security suite (as scripts/deps.sh derives its source entries), so a machine
# behind any configured mirror takes other suites from it too. Empty when none is found.
debian_mirror() {
  local f
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      case "$f" in */quorvane-*) continue ;; esac
      [ -f "$f" ] && awk 'BEGIN { RS = "" }
        /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/-security/ && match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/) {
          u = substr($0, RSTART, RLENGTH); sub(/^\n?URIs:[ \t]*/, "", u); print u }' "$f"
    done
    [ -f /etc/apt/sources.list ] && sed -n 's/^deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?\([^ \t]\+\).*/\2/p' /etc/apt/sources.list |
      grep -v -- '-security'
  } 2>/dev/null | head -n 1
}

pkgs=("${build_pkgs[@]}")
[ "$what" = test ] && pkgs+=("${test_pkgs[@]}" "${wine_runtime_pkgs[@]}")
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
    mirror=$(debian_mirror)
    want=$(printf '%s\n' "Types: deb" "URIs: ${mirror:-http://deb.debian.org/debian}" "Suites: bookworm-backports" \
      "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg")
    if [ "$(cat "$bpo" 2>/dev/null)" != "$want" ]; then echo "$want" | as_root tee "$bpo" >/dev/null; fi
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
  # Wine draws caption buttons, scroll arrows and check marks with its own Marlett font
  # (fonts-wine), but Debian's Wine 8 builds a path to its data fonts that it then refuses
  # ("Z:\usr\share\wine\../fonts"), so it never reads them there; the prefix's Fonts folder it
  # reads whole. Only Marlett goes there: Tahoma, the face Wine maps the dialogs to, would change
  # every text's metrics from the fontconfig faces the tests were measured with.
  marlett=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$marlett" ] && ! cmp -s "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"; then
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" && cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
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
