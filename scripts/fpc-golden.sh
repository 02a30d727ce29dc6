#!/usr/bin/env bash
# The oracle of the script engine's golden programs: each script/tests/data/golden/*.pas is
# built by Free Pascal in its Delphi Unicode mode and run; its output becomes X.pas.expected,
# which the engine's tests compare their own runs with (from source and from IL, natively
# and under Wine). Run after adding or changing a golden program:
#   scripts/fpc-golden.sh [--check]     --check compares instead of writing
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/script/tests/data/golden"
check=0
[ "${1:-}" = --check ] && check=1
command -v fpc >/dev/null || { echo "fpc-golden: fpc is missing (scripts/setup.sh installs fp-compiler)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rc=0
for src in "$dir"/*.pas; do
  name=$(basename "$src" .pas)
  if ! fpc -Mdelphiunicode -O2 -FE"$tmp" -o"$tmp/$name" "$src" > "$tmp/$name.log" 2>&1; then
    echo "fpc-golden: $name does not build with fpc:"; tail -5 "$tmp/$name.log"; rc=1; continue
  fi
  "$tmp/$name" > "$tmp/$name.out" 2>&1 || true
  if [ $check = 1 ]; then
    cmp -s "$tmp/$name.out" "$src.expected" || { echo "fpc-golden: $name differs from its .expected"; rc=1; }
  else
    cp "$tmp/$name.out" "$src.expected"
  fi
done
exit $rc
