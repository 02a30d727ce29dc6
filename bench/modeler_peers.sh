#!/usr/bin/env bash
# Installs Graphviz (Debian's graphviz: neato, fdp, dot) when missing and runs bench_modeler
# against it. Usage: bench/modeler_peers.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/native}
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v neato >/dev/null || ! command -v fdp >/dev/null || ! command -v dot >/dev/null; then
  as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends graphviz >/dev/null
fi
"$build/bench/bench_modeler" --neato "$(command -v neato)" --fdp "$(command -v fdp)" --dot "$(command -v dot)"
