#!/usr/bin/env bash
# The layout check: every C and C++ source of the tree is laid out as the tree's own
# .clang-format says (third-party code, build folders and the seam check's samples excepted). scripts/test.sh runs it as
# one counted case; the build's `format` target runs it with --fix.
#
#   bash scripts/layoutcheck.sh [--fix] [ROOT]
#
# Output: one line "path: off the layout" per file, then "layout check: N of M files off the
# layout". Exit 0 when none is, 1 when some are, 2 when clang-format is missing. --fix lays the
# files out in place instead ("path: laid out").
set -u
fix=0
[ "${1:-}" = --fix ] && { fix=1; shift; }
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
cf=$(command -v clang-format || command -v clang-format-14) || { echo "layout check: clang-format is missing"; exit 2; }
list=$(mktemp); found=$(mktemp)
trap 'rm -f "$list" "$found"' EXIT
find . \( -path ./thirdparty -o -path ./scripts/seamcheck/tests -o -path './build*' -o -path ./.git \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) -print0 |
  sort -z >"$list"
# Four files at a time: the machine is shared.
CF="$cf" FIX=$fix xargs -0 -P 4 -n 16 bash -c '
  for f; do
    "$CF" --style=file "$f" | cmp -s - "$f" && continue
    if [ "$FIX" = 1 ]; then "$CF" -i --style=file "$f"; echo "${f#./}: laid out"; else echo "${f#./}: off the layout"; fi
  done' _ <"$list" | sort >"$found"
cat "$found"
total=$(tr -cd '\0' <"$list" | wc -c); off=$(wc -l <"$found")
echo "layout check: $off of $total files off the layout"
[ $fix = 1 ] || [ "$off" = 0 ]
