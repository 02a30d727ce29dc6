#!/usr/bin/env bash
# Runs every fuzzing harness (the native-fuzz preset) for the given time each, one after the
# other, starting from its corpus, and prints one line per harness: runs, coverage, crashes.
#   scripts/fuzz.sh [seconds]        default 60; QV_FUZZ_JOBS=N runs N harnesses at once,
#                                    QV_BUILD_JOBS=N builds with N jobs (default 4)
# New inputs go into build/native-fuzz/fuzz/found/<harness>; a crash leaves its input in
# build/native-fuzz/fuzz/crashes/<harness>. Exit 1 when any harness crashed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
secs=${1:-60}
jobs=${QV_FUZZ_JOBS:-1}
bash scripts/setup.sh build || { echo "fuzz: setup failed"; exit 1; }
cmake --preset native-fuzz >build/configure-native-fuzz.log 2>&1 || { cat build/configure-native-fuzz.log; exit 1; }
cmake --build --preset native-fuzz -j "${QV_BUILD_JOBS:-4}" || { echo "fuzz: build failed"; exit 1; }
bin=build/native-fuzz/fuzz
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
  local h=$1 log="$bin/logs/$1.log" found="$bin/found/$1" crashes="$bin/crashes/$1/"
  rm -rf "$crashes"; mkdir -p "$found" "$crashes" "$bin/logs"
  # The regression pass gathers the seeds and fixtures into corpus/<harness>.
  ctest --test-dir build/native-fuzz -R "^fuzz_$h\$" >/dev/null 2>&1
  "$bin/fuzz_$h" -max_total_time="$secs" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes" "$found" "$bin/corpus/$h" >"$log" 2>&1
  local rc=$? runs cov ncrash
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  ncrash=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)   # slow units are no crash
  printf '%-16s runs %-10s coverage %-6s crashes %s%s\n' "$h" "${runs:-?}" "${cov:-?}" "$ncrash" \
    "$([ $rc -ne 0 ] && echo "  (exit $rc, see $log)")"
  [ $rc -eq 0 ] && [ "$ncrash" -eq 0 ]
}

# Every harness the preset built (fuzz/CMakeLists.txt adds them to its list in several places).
harnesses=$(find "$bin" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sed 's/^fuzz_//' | sort)
[ -n "$harnesses" ] || { echo "fuzz: no harness was built in $bin"; exit 1; }
bad=0
if [ "$jobs" -gt 1 ]; then
  export -f run_one; export secs bin
  printf '%s\n' $harnesses | xargs -P "$jobs" -I{} bash -c 'run_one {}' || bad=1
else
  for h in $harnesses; do run_one "$h" || bad=1; done
fi
exit $bad
