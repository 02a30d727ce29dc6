#!/usr/bin/env bash
# The test command: sets up the machine, builds `native` and `win64` (and compiles `win32`),
# starts what the tests need (Xvfb, a wineserver, the database servers), runs every test
# executable, stops only what it started, and ends with the line "N passed, N failed".
#   scripts/test.sh            everything
#   QV_PRESETS="native" scripts/test.sh     a subset of: native native-asan win64 win32
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
presets=(${QV_PRESETS:-native native-asan win64 win32})
started=()           # "kind:pid" of every process this run started
status=0
t0=$(date +%s)

say() { echo "test: $*"; }
has() { local p; for p in "${presets[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
needs_wine() { has win64; }

cleanup() {
  local e pid
  for e in "${started[@]}"; do
    pid=${e#*:}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  if [ -n "${servers_started:-}" ]; then bash scripts/servers.sh stop >/dev/null 2>&1 || true; fi
}
trap cleanup EXIT

bash scripts/setup.sh test || { say "setup failed"; echo "0 passed, 1 failed"; exit 1; }
if has win64 || has win32; then
  bash scripts/deps.sh || { say "building the Windows libraries failed"; echo "0 passed, 1 failed"; exit 1; }
fi

# Sanitizer builds: report every fault as a failure; leaks inside the client libraries that
# are loaded by name are not ours to mend.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/cmake/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if needs_wine; then
  # A display of our own for tests that create windows.
  for n in $(seq 90 120); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { disp=$n; break; }
  done
  Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >"$here/build/xvfb.log" 2>&1 &
  started+=("xvfb:$!")
  export DISPLAY=":$disp"
  # A persistent wineserver keeps each Wine start near 0.1 s. If one already serves this
  # prefix, the new one exits at once and is not ours to stop.
  /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
  started+=("wineserver:$!")
  for _ in $(seq 50); do [ -S /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done
  # The first Wine program of a session starts Wine's own services, which inherit its output
  # handles and live as long as the wineserver: start them here, away from CTest's pipes, or
  # CTest waits for those pipes to close until its time-out.
  /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

if [ -f scripts/servers.sh ]; then
  if bash scripts/servers.sh start; then
    servers_started=1
    # shellcheck disable=SC1091
    [ -f build/servers/env.sh ] && . build/servers/env.sh
  else
    say "starting the database servers failed"; status=1
  fi
fi

passed=0; failed=0
for p in "${presets[@]}"; do
  say "configure and build $p"
  if ! { cmake --preset "$p" >"build/configure-$p.log" 2>&1 || { cat "build/configure-$p.log"; false; }; } ||
     ! cmake --build --preset "$p"; then
    say "build of $p failed"; failed=$((failed + 1)); status=1; continue
  fi
  [ "$p" = win32 ] && continue   # compiled and linked; no 32-bit loader runs here
  results="$here/build/$p/test-results"
  rm -rf "$results"; mkdir -p "$results"
  say "run $p tests"
  # Windows programs see the Unix root as drive Z:.
  out="xml:$results/"; case "$p" in win*) out="xml:Z:$results/";; esac
  GTEST_OUTPUT="$out" ctest --preset "$p" -j"$(nproc)" --timeout 600 \
    --output-junit "$results/ctest.xml" || status=1
  # Count test cases from each executable's own report; an executable that died without
  # one counts as one failure.
  read -r pp ff < <(python3 - "$results" <<'PY'
import sys, glob, os, xml.etree.ElementTree as ET
d = sys.argv[1]
cases = {}   # executable -> (passed, failed) from its own report
for x in glob.glob(os.path.join(d, "*.xml")):
    if os.path.basename(x) == "ctest.xml":
        continue
    try:
        r = ET.parse(x).getroot()
    except ET.ParseError:
        continue
    t, fl, er, sk = (int(r.get(k, 0)) for k in ("tests", "failures", "errors", "disabled"))
    cases[os.path.splitext(os.path.basename(x))[0]] = (t - fl - er - sk, fl + er)
p = f = 0
try:
    units = list(ET.parse(os.path.join(d, "ctest.xml")).getroot().iter("testcase"))
except Exception:
    units = []
    f += 1
for tc in units:
    name, ok = tc.get("name"), tc.get("status") == "run" and tc.find("failure") is None
    cp, cf = cases.get(name, (0, 0))
    p += cp; f += cf
    if name not in cases:
        p, f = (p + 1, f) if ok else (p, f + 1)
    elif not ok and cf == 0:
        f += 1   # the executable failed (a crash, a leak report) with every case passed
print(p, f)
PY
)
  passed=$((passed + pp)); failed=$((failed + ff))
done

say "took $(( $(date +%s) - t0 )) s"
[ $failed -gt 0 ] && status=1
echo "$passed passed, $failed failed"
exit $status
