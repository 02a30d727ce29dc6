#!/usr/bin/env bash
# Runs one share of a GoogleTest program for CTest, so the parallel runner can spread a slow
# program's cases: GoogleTest's own sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) picks the
# cases, and a report folder in GTEST_OUTPUT ("xml:DIR/", as scripts/test.sh gives it) becomes
# this share's own file named as its CTest entry, so two shares never take each other's report.
#   gtest-shard.sh ENTRY INDEX TOTAL PROGRAM [ARGS...]   (PROGRAM may be cmake/wine-run.sh EXE)
set -u
entry=$1 index=$2 total=$3
shift 3
export GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$index
case "${GTEST_OUTPUT:-}" in xml:*/) export GTEST_OUTPUT="${GTEST_OUTPUT}${entry}.xml" ;; esac
exec "$@"
