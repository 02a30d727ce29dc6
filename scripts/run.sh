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
echo "Built. No deliverable program or engine DLL exists yet (the editor path comes later), so"
echo "nothing is started. What there is:"
for p in win64 win32; do
  echo "  $p engine libraries (static, to be linked into the engine DLL):"
  find "build/$p" -path "build/$p/_gtest" -prune -o -path "build/$p/lib" -prune -o \
       -path "build/$p/tools" -prune -o -name 'lib*.a' ! -name '*_tests*' -print | sort | sed 's/^/    /'
done
echo "  Windows client libraries the engine loads by name:"
find build/deps/*/bin -name '*.dll' | sort | sed 's/^/    /'
