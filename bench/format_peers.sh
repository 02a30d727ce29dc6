#!/usr/bin/env bash
# Installs the formatter's peers (Debian's pgformatter, the npm sql-formatter in a folder of
# its own) and runs bench_format against them. Usage: bench/format_peers.sh BUILD_DIR [--peers-10mb]
set -euo pipefail
build=${1:-build/native}
shift || true
peers=${QV_PEERS_DIR:-/tmp/qv_format_peers}
command -v pg_format >/dev/null || { apt-get update -qq && apt-get install -y -qq pgformatter; }
if [ ! -x "$peers/node_modules/.bin/sql-formatter" ]; then
  mkdir -p "$peers"
  (cd "$peers" && npm install --no-audit --no-fund --silent sql-formatter)
fi
"$build/bench/bench_format" --sql-formatter "$peers/node_modules/.bin/sql-formatter" --pg-format "$(command -v pg_format)" "$@"
