#!/usr/bin/env bash
# Whether 32-bit Windows programs can run here, for scripts/setup.sh, scripts/test.sh and the
# top CMakeLists.txt.
#   scripts/wine32.sh kernel    32-bit programs start here (the i386 Wine loader answers),
#                               natively or through user-mode emulation
#   scripts/wine32.sh native    they start without emulation
#   scripts/wine32.sh emulated  they start through the qemu-i386 emulator's registration
#   scripts/wine32.sh emulate   registers qemu-i386 for i386 programs where the kernel runs
#                               none itself (root; qemu-user installed), again when registered
#   scripts/wine32.sh fast-emulator  the installed qemu-i386 is 8 or later (7.2 takes minutes to
#                               start each 32-bit Wine process)
#   scripts/wine32.sh prefix    the Wine prefix (WINEPREFIX) runs a 32-bit Windows program
# Exit 0 yes, 1 no (the reason on stderr).
set -u
loader=/usr/lib/wine/wine   # the i386 loader from wine32:i386
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386
# The static emulator: Debian 12's qemu-user-static, or qemu-user 8 and later (static itself).
qemu=/usr/bin/qemu-i386-static
[ -x "$qemu" ] || qemu=/usr/bin/qemu-i386

starts() {
  if [ ! -x "$loader" ]; then echo "no 32-bit Wine loader ($loader): wine32:i386 is not installed" >&2; return 1; fi
  local out
  out=$("$loader" --version 2>&1) && return 0
  echo "this kernel cannot run 32-bit programs ($loader: ${out##*: })" >&2
  return 1
}
emulated() { [ -f "$entry" ] && head -1 "$entry" | grep -qx enabled; }

case "${1:-}" in
  kernel) starts ;;
  native)
    if emulated; then echo "32-bit programs run here only through qemu-i386 emulation" >&2; exit 1; fi
    starts ;;
  emulated) emulated && starts ;;
  fast-emulator)
    if [ ! -x "$qemu" ]; then echo "no i386 emulator: qemu-user is not installed" >&2; exit 1; fi
    v=$("$qemu" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9]*\).*/\1/p')
    if [ "${v:-0}" -lt 8 ]; then echo "$qemu is version ${v:-unknown}; 8 or later is needed" >&2; exit 1; fi ;;
  emulate)
    if [ ! -x "$qemu" ]; then echo "no $qemu: qemu-user is not installed" >&2; exit 1; fi
    if [ "$(id -u)" != 0 ]; then emulated && exit 0; echo "registering the i386 emulator needs root" >&2; exit 1; fi
    # The fix-binary flag keeps the emulator opened at registration: after an upgrade the entry
    # would go on running the old one, so it is always registered afresh.
    [ -f "$entry" ] && { echo -1 >"$entry" || exit 1; }
    if [ ! -f "$binfmt/register" ] &&
       ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
      echo "binfmt_misc cannot be mounted at $binfmt" >&2; exit 1
    fi
    # The i386 ELF executable header, and the fix-binary flag so the emulator is opened now and
    # works inside other mount namespaces too.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    if ! printf '%s' ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register" 2>/dev/null; then
      echo "the i386 emulator could not be registered in $binfmt" >&2; exit 1
    fi
    starts ;;
  prefix)
    # A prefix made before wine32 was installed fails here (kernel32.dll cannot be loaded).
    # Under emulation a 32-bit process takes a minute or more to start, so a prefix that ran
    # one keeps a mark of it.
    mark="${WINEPREFIX:-$HOME/.wine}/.runs-32-bit"
    [ -f "$mark" ] && exit 0
    limit=60; emulated && limit=600
    if WINEDEBUG=-all timeout "$limit" "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1; then
      touch "$mark"; exit 0
    fi
    echo "the Wine prefix ${WINEPREFIX:-~/.wine} runs no 32-bit program" >&2
    exit 1 ;;
  *) echo "usage: $0 kernel|native|emulated|emulate|fast-emulator|prefix" >&2; exit 2 ;;
esac
