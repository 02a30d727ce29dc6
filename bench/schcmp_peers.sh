#!/usr/bin/env bash
# Installs Debian's apgdiff (with its Java runtime) when missing and runs bench_schcmp against it
# on the test server. Usage: bench/schcmp_peers.sh [BUILD_DIR] [bench_schcmp options]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/native}
[ $# -gt 0 ] && shift
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v apgdiff >/dev/null; then
  as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    apgdiff default-jre-headless >/dev/null
fi
[ -f "$here/build/servers/env.sh" ] || bash "$here/scripts/servers.sh" start
# shellcheck disable=SC1091
. "$here/build/servers/env.sh"
"$build/bench/bench_schcmp" --apgdiff "$(command -v apgdiff)" "$@"
