#!/usr/bin/env bash
# Whether 32-bit Windows programs can run here, for scripts/setup.sh and scripts/test.sh.
#   scripts/wine32.sh kernel   this kernel runs 32-bit programs (the i386 Wine loader starts)
#   scripts/wine32.sh prefix   the Wine prefix (WINEPREFIX) runs a 32-bit Windows program
# Exit 0 yes, 1 no (the reason on stderr).
set -u
loader=/usr/lib/wine/wine   # the i386 loader from wine32:i386
case "${1:-}" in
  kernel)
    if [ ! -x "$loader" ]; then echo "no 32-bit Wine loader ($loader): wine32:i386 is not installed" >&2; exit 1; fi
    out=$("$loader" --version 2>&1) && exit 0
    echo "this kernel cannot run 32-bit programs ($loader: ${out##*: })" >&2
    exit 1 ;;
  prefix)
    # A prefix made before wine32 was installed fails here (kernel32.dll cannot be loaded).
    WINEDEBUG=-all timeout 60 "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1 && exit 0
    echo "the Wine prefix ${WINEPREFIX:-~/.wine} runs no 32-bit program" >&2
    exit 1 ;;
  *) echo "usage: $0 kernel|prefix" >&2; exit 2 ;;
esac
