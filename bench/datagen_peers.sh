#!/usr/bin/env bash
# Installs the test-data generator's peer (@faker-js/faker, pinned, in a folder of its own, with
# the machine's Node.js) and runs bench_datagen against it and against COPY, LOAD DATA and a
# psql | mariadb pipe. Usage: bench/datagen_peers.sh BUILD_DIR [--part generate|insert|transfer]...
# Needs the servers: source build/servers/env.sh (or build/devenv.env) first.
set -euo pipefail
build=${1:-build/native}
shift || true
peers=${QV_PEERS_DIR:-/tmp/qv_datagen_peers}
faker_version=8.4.1
if [ ! -f "$peers/node_modules/@faker-js/faker/package.json" ] ||
   ! grep -q "\"version\": \"$faker_version\"" "$peers/node_modules/@faker-js/faker/package.json"; then
  mkdir -p "$peers"
  (cd "$peers" && npm install --no-audit --no-fund --silent "@faker-js/faker@$faker_version")
fi
"$build/bench/bench_datagen" --faker "$peers" "$@"
