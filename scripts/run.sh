#!/usr/bin/env bash
# The main job: builds every deliverable for 64-bit and 32-bit Windows and says where each is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh build
bash scripts/deps.sh
for p in win64 win32; do
  cmake --preset "$p" >"build/configure-$p.log" 2>&1 || { cat "build/configure-$p.log"; exit 1; }
  cmake --build --preset "$p"
done
echo
echo "Deliverables built (the editor path is not there yet, so nothing is started):"
found=0
for p in win64 win32; do
  while IFS= read -r f; do
    echo "  $p: $f"; found=1
  done < <(find "build/$p" -path "build/$p/_gtest" -prune -o -type f \( -name '*.exe' -o -name '*.dll' \) \
             ! -name '*_tests.exe' ! -path '*/tools/*' -print | sort)
done
[ $found = 1 ] || echo "  none yet: the engine's libraries are built as static libraries under build/win64 and build/win32"
