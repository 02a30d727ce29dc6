#!/usr/bin/env bash
# The test command: sets up the machine, builds `native`, `native-asan`, `win64`, `win32` and
# `native-fuzz`, starts what the tests need (Xvfb, a wineserver, the database servers), runs
# every test executable (32-bit ones under Wine's i386 loader, each fuzzing harness over its
# corpus once), stops only what it started, and ends with the line "N passed, N failed".
#   scripts/test.sh            everything
#   QV_PRESETS="native" scripts/test.sh     a subset of: native native-asan win64 win32 native-fuzz
#   QV_SEAMCHECK=report scripts/test.sh     the seam check lists its findings without failing on them
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
presets=(${QV_PRESETS:-native native-asan win64 win32 native-fuzz})
started=()           # "kind:pid" of every process this run started
status=0
t0=$(date +%s)

say() { echo "test: $*"; }
has() { local p; for p in "${presets[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }
needs_wine() { has win64 || has win32; }

cleanup() {
  local e pid
  for e in "${started[@]}"; do
    pid=${e#*:}
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  if [ -n "${servers_started:-}" ]; then bash scripts/servers.sh stop >/dev/null 2>&1 || true; fi
  # The throw-away pairs of the dying-server suites: a suite that died keeps its pair running.
  for e in build/*/dying*/servers; do
    [ -d "$e" ] && QV_BUILD_ROOT="${e%/servers}" bash scripts/servers.sh stop >/dev/null 2>&1
  done
  return 0
}
trap cleanup EXIT

# Prints "passed failed" for one preset's results folder: GoogleTest's report of each
# executable gives its cases; CTest's JUnit report says which executables ran and how they
# ended (one without a report of its own counts as one case). Fails when CTest's report is
# missing or holds no suite.
count_results() {
  local d=$1 x
  [ -s "$d/ctest.xml" ] || return 1
  local reports=()
  for x in "$d"/*.xml; do [ "${x##*/}" = ctest.xml ] || reports+=("$x"); done
  awk '
    function attr(t, k,   m) {
      if (!match(t, "[ \t\n]" k "=\"[^\"]*\"")) return ""
      m = substr(t, RSTART + 1, RLENGTH - 1)
      sub(/^[^"]*"/, "", m); sub(/"$/, "", m)
      return m
    }
    function endcase(   cp, cf) {
      if (name == "") return
      if (name in cp_of) {
        cp = cp_of[name]; cf = cf_of[name]
        p += cp; f += cf
        if (!ok && cf == 0) f++     # it failed (a crash, a leak report) with every case passed
      } else if (ok) p++; else f++
      name = ""
    }
    BEGIN { RS = "<"; p = f = 0; suites = 0 }
    FNR == 1 { base = FILENAME; sub(/.*\//, "", base); sub(/\.xml$/, "", base); ctest = (base == "ctest") }
    {
      tag = $0; sub(/>.*/, "", tag)
      if (!ctest) {
        if (tag ~ /^testsuites[ \t\n]/ && !(base in cp_of)) {
          t = attr(tag, "tests") + 0; fl = attr(tag, "failures") + 0
          er = attr(tag, "errors") + 0; sk = attr(tag, "disabled") + 0
          cp_of[base] = t - fl - er - sk; cf_of[base] = fl + er
        }
        next
      }
      if (tag ~ /^testsuite[ \t\n>]/ || tag == "testsuite") suites++
      if (tag ~ /^testcase[ \t\n]/) {
        endcase()
        name = attr(tag, "name"); ok = (attr(tag, "status") == "run")
        if (tag ~ /\/$/) endcase()
      } else if (tag ~ /^failure([ \t\n\/]|$)/) {
        # The first failure of a case, on one line: where it failed and what was expected.
        ok = 0
        if (why == "") {
          why = attr(tag, "message")
          gsub(/&#x0A;|&#10;/, " | ", why); gsub(/&quot;/, "\"", why); gsub(/&apos;/, "\047", why)
          gsub(/&lt;/, "<", why); gsub(/&gt;/, ">", why); gsub(/&amp;/, "\\&", why)
          if (length(why) > 400) why = substr(why, 1, 400) "..."
        }
      }
      else if (tag ~ /^\/testcase/) endcase()
    }
    END { endcase(); if (!suites) exit 1; print p, f }
  ' "${reports[@]}" "$d/ctest.xml"
}

# Prints one line per failure in a preset's results folder: "program Suite.Case" for each
# failed case, "program (ended badly)" for a program that failed without a failed case. The
# run's last lines name them, so a log cut to its tail still says what failed.
list_failures() {
  local d=$1 x
  local reports=()
  for x in "$d"/*.xml; do [ "${x##*/}" = ctest.xml ] || reports+=("$x"); done
  [ -s "$d/ctest.xml" ] || return 0
  awk '
    function attr(t, k,   m) {
      if (!match(t, "[ \t\n]" k "=\"[^\"]*\"")) return ""
      m = substr(t, RSTART + 1, RLENGTH - 1)
      sub(/^[^"]*"/, "", m); sub(/"$/, "", m)
      return m
    }
    function endcase() {
      if (name == "") return
      if (ctest) { if (!ok && !(name in named)) print name " (ended badly)" }
      else if (!ok) { print base " " cls "." name (why != "" ? ": " why : ""); named[base] = 1 }
      name = ""; why = ""
    }
    BEGIN { RS = "<" }
    FNR == 1 { endcase(); base = FILENAME; sub(/.*\//, "", base); sub(/\.xml$/, "", base); ctest = (base == "ctest") }
    {
      tag = $0; sub(/>.*/, "", tag)
      if (tag ~ /^testcase[ \t\n]/) {
        endcase()
        name = attr(tag, "name"); cls = attr(tag, "classname")
        ok = ctest ? (attr(tag, "status") == "run") : 1
        if (tag ~ /\/$/) endcase()
      } else if (tag ~ /^failure([ \t\n\/]|$)/) {
        # The first failure of a case, on one line: where it failed and what was expected.
        ok = 0
        if (why == "") {
          why = attr(tag, "message")
          gsub(/&#x0A;|&#10;/, " | ", why); gsub(/&quot;/, "\"", why); gsub(/&apos;/, "\047", why)
          gsub(/&lt;/, "<", why); gsub(/&gt;/, ">", why); gsub(/&amp;/, "\\&", why)
          if (length(why) > 400) why = substr(why, 1, 400) "..."
        }
      }
      else if (tag ~ /^\/testcase/) endcase()
    }
    END { endcase() }
  ' "${reports[@]}" "$d/ctest.xml"
}

# The compiler cache is shared by every clone on the machine: paths under the clone are hashed
# relative to the build folder and the build folder itself is left out of the hash, so a clone at
# another path (CI's clean clone, another work tree) hits what one built before.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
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
# Nobody answers a window here: errors the tests cause on purpose are logged, never a dialog.
export QV_UNATTENDED=1
# Wine maps non-ASCII file names only under a UTF-8 locale; C.UTF-8 is always present.
export LC_ALL=C.UTF-8
if needs_wine; then
  # A display of our own for tests that create windows. A free lock file proves nothing: an X
  # server in another root on this machine holds its socket in the abstract namespace, where
  # no file shows it. So each candidate is started and kept only if it comes up.
  # QV_DISPLAYS="142 143" limits the candidates (each work tree on a machine has its own).
  disp=
  for n in ${QV_DISPLAYS:-$(seq 90 120)}; do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$here/build/xvfb.log" 2>&1 &
    xpid=$!
    up=
    for _ in $(seq 50); do
      kill -0 "$xpid" 2>/dev/null || break
      # A stale socket file may be there before the server: it must also stay up.
      [ -S /tmp/.X11-unix/X$n ] && { sleep 0.3; kill -0 "$xpid" 2>/dev/null && up=1; break; }
      sleep 0.1
    done
    if [ -n "$up" ]; then disp=$n; started+=("xvfb:$xpid"); break; fi
    kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
  done
  if [ -z "$disp" ]; then
    say "no Xvfb display started on any of: ${QV_DISPLAYS:-90 to 120} (see build/xvfb.log)"
    echo "0 passed, 1 failed"; exit 1
  fi
  export DISPLAY=":$disp"
  # A persistent wineserver keeps each Wine start near 0.1 s. If one already serves this
  # prefix, the new one exits at once and is not ours to stop.
  /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
  started+=("wineserver:$!")
  # The first Wine program of a session starts Wine's own services, which inherit its output
  # handles and live as long as the wineserver: start them here, away from CTest's pipes, or
  # CTest waits for those pipes to close until its time-out.
  /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  # Under emulation the prefix's first 32-bit program sets up Wine's 32-bit side, which takes
  # minutes under a qemu before 8: it starts now, in the background, beside the native builds.
  prefix32_pid=
  if has win32 && [ "${QV_32BIT_EMULATION:-}" != 0 ] && bash scripts/wine32.sh emulated 2>/dev/null; then
    bash scripts/wine32.sh prefix </dev/null >build/wine32-prefix.log 2>&1 &
    prefix32_pid=$!; started+=("prefix32:$prefix32_pid")
  fi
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

passed=0; failed=0; notes=(); failures=()
# Where the time went, printed at the end beside the total: set-up, then each preset's build
# and its tests.
times=("set-up $(( $(date +%s) - t0 )) s")
say "free disk: $(df -h --output=avail . | tail -n 1 | tr -d ' ')"
# QV_PRUNE_BUILDS=1 (CI's clean clone): a preset's objects, libraries and programs are deleted
# once its tests are counted, so five builds never hold the disk at once. The secrets scanner
# stays: the last check runs it. Left unset, builds stay for the next incremental run.
prune_preset() {
  [ "${QV_PRUNE_BUILDS:-}" = 1 ] || return 0
  local d="build/$1"
  find "$d" -path "$d/tools/secretscan" -prune -o -type f \( -name '*.o' -o -name '*.obj' -o -name '*.a' \
    -o -name '*.exe' -o -name '*.dll' -o -name '*.so' -o \( -perm -u+x -size +1M \) \) -print0 | xargs -0 -r rm -f
}
# Child programs of the tests (the stand-ins of outside tools) record their command lines here
# for the secrets check at the end.
export QV_RECORD_DIR="$here/build/test-records"
rm -rf "$QV_RECORD_DIR"; mkdir -p "$QV_RECORD_DIR"

# Secrets in files the tests delete themselves: the tests' temporary folder is one of ours
# (build/test-tmp/<preset>; Wine's is under its user folders), and a watch started before the
# tests searches every file written there when it is closed, also one deleted right after.
scan=build/native/tools/secretscan/secretscan
secrets=()
if [ -n "${QV_PG_PSWD:-}" ]; then secrets=(--secret "$QV_PG_PSWD" --secret "$QV_MY_PSWD" --secret 'p"w d&x|y'); fi
run_tmp="$here/build/test-tmp"
rm -rf "$run_tmp"; mkdir -p "$run_tmp"
watch_pid=
if has native && [ ${#secrets[@]} -gt 0 ]; then
  if cmake --preset native >build/configure-native.log 2>&1 && cmake --build --preset native --target secretscan >/dev/null; then
    wdirs=(--watch "$run_tmp"); needs_wine && [ -d "$WINEPREFIX/drive_c/users" ] && wdirs+=(--watch "$WINEPREFIX/drive_c/users")
    rm -f build/secretscan-watch.ready
    "$scan" "${wdirs[@]}" "${secrets[@]}" --ready build/secretscan-watch.ready >build/secretscan-watch.log 2>&1 &
    watch_pid=$!; started+=("secretscan:$watch_pid")
    for _ in $(seq 50); do [ -f build/secretscan-watch.ready ] || ! kill -0 $watch_pid 2>/dev/null && break; sleep 0.1; done
  fi
  if [ -z "$watch_pid" ] || ! [ -f build/secretscan-watch.ready ]; then
    say "the watch over the temporary folders did not start:"; cat build/secretscan-watch.log 2>/dev/null
    failed=$((failed + 1)); status=1; watch_pid=
  fi
fi

# Adds one preset's results to the totals: the cases of each executable's own report; an
# executable that died without one counts as one failure. A run that cannot be counted fails.
count_preset() {
  local p=$1 results="$here/build/$1/test-results" counts pp ff line
  if [ "$p" = native-fuzz ]; then
    notes+=("fuzzing: $(grep -c '<testcase' "$results/ctest.xml" 2>/dev/null || echo 0) harnesses ran over their corpora (scripts/fuzz.sh runs them for a time)")
  fi
  counts=$(count_results "$results") || counts=
  if ! [[ "$counts" =~ ^[0-9]+\ [0-9]+$ ]]; then
    say "counting the results of $p failed (no readable build/$p/test-results/ctest.xml)"
    counts="0 1"; status=1
  fi
  read -r pp ff <<<"$counts"
  passed=$((passed + pp)); failed=$((failed + ff))
  if [ "$ff" != 0 ]; then
    while IFS= read -r line; do failures+=("$p: $line"); done < <(list_failures "$results")
  fi
}

# The 32-bit tests run natively where the kernel runs 32-bit programs, else under qemu-i386
# emulation: every executable with qemu 8 or later (a process starts in under a second), slower,
# beside the presets that follow; Debian 12's own qemu 7.2 takes minutes to start each process,
# so there only the chosen suites of the first four executables run.
kSlowEmulatedExes="attach_tests:foundation_tests:ui_tests:vtv_tests"
kSlowEmulatedSuites="TargetCompleteHost.*Sqlite*:ModuleClasses.*:HookTest.*:SmallWnd.*:PaneWindow.*:Docking.*:TreeView.*:VirtualTree.*:TreeSaver.*"
# Cases that fail only because of the emulator, each with its reason:
# - CrashHook.RealUnhandled…: qemu-i386 leaves the trap number of a fault's signal context unset,
#   so Wine takes the crash child's null write for an illegal instruction (C000001D), not an
#   access violation (C0000005); the 64-bit run checks the same path.
kEmulatedLeftOut="CrashHook.RealUnhandledExceptionsAreLoggedAndEndTheProcessSilently"

# Sets how the 32-bit tests run here (select, filter, limit, emulated) and says so in notes;
# returns 1 when they are not run at all (with the reason in notes or failures).
plan_win32() {
  local why
  # QV_32BIT_EMULATION=0 leaves them out where only emulation would run them, and says so.
  if [ "${QV_32BIT_EMULATION:-}" = 0 ] && ! bash scripts/wine32.sh native 2>/dev/null; then
    notes+=("32-bit tests not run: QV_32BIT_EMULATION=0, and 32-bit programs run here only under emulation")
    return 1
  fi
  # Where no 32-bit program can start (the kernel runs none and the emulator could not be
  # registered), that is a failure.
  if ! why=$(bash scripts/wine32.sh kernel 2>&1); then
    say "32-bit tests cannot run: $why"; failures+=("win32: no 32-bit program starts here ($why)")
    failed=$((failed + 1)); status=1; return 1
  fi
  [ -n "${prefix32_pid:-}" ] && wait "$prefix32_pid" 2>/dev/null
  if ! why=$(bash scripts/wine32.sh prefix 2>&1); then
    say "$why"; notes+=("32-bit tests not run: $why"); failed=$((failed + 1)); status=1; return 1
  fi
  bash scripts/wine32.sh emulated 2>/dev/null || return 0
  emulated=1
  if bash scripts/wine32.sh fast-emulator 2>/dev/null; then
    limit=1200; filter="-$kEmulatedLeftOut"
    notes+=("32-bit tests ran under qemu-i386 emulation, without ${kEmulatedLeftOut//:/ }")
  else
    limit=2400; select=(-R "^(${kSlowEmulatedExes//:/|})\$"); filter=$kSlowEmulatedSuites
    notes+=("32-bit tests ran under a slow qemu-i386 (before 8): only ${kSlowEmulatedSuites//:/ }")
  fi
}

# The CPU time of a preset's build since a moment (seconds since the epoch): the summed
# durations of the jobs ninja ran for it, from its log (an output written since then, one line
# per job), compiles apart from the rest. On a shared or two-core machine the wall time alone
# says little about what a change saved.
job_seconds() {
  local log="build/$1/.ninja_log"
  [ -f "$log" ] || return 0
  awk -v since="$2" -F'\t' 'NR > 1 && $3 >= since * 1e9 && !seen[$1 " " $2 " " $5]++ {
      d = ($2 - $1) / 1000; if ($4 ~ /\.(o|obj|gch)$/) c += d; else o += d }
    END { printf "%d job-s: compile %d, other %d", c + o, c, o }' "$log"
}

for p in "${presets[@]}"; do
  say "configure and build $p"
  tb=$(date +%s)
  if ! { cmake --preset "$p" >"build/configure-$p.log" 2>&1 || { cat "build/configure-$p.log"; false; }; } ||
     ! cmake --build --preset "$p"; then
    say "build of $p failed (free disk: $(df -h --output=avail . | tail -n 1 | tr -d ' '))"
    failed=$((failed + 1)); status=1; continue
  fi
  times+=("$p build $(( $(date +%s) - tb )) s ($(job_seconds "$p" "$tb"))")
  filter=; select=(); limit=600; emulated=
  if [ "$p" = win32 ]; then plan_win32 || continue; fi
  # The stand-ins answer "Excel.Application" and "Word.Application" in the test prefix: each
  # Windows build registers its own in-process servers (the 32-bit ones in the 32-bit view).
  case "$p" in win64|win32)
    loader=/usr/lib/wine/wine64; [ "$p" = win32 ] && loader=/usr/lib/wine/wine
    for dll in "build/$p/tools/sheetstandin/qvsheetstandin.dll" "build/$p/tools/wordstandin/qvwordstandin.dll"; do
      if [ -f "$dll" ] && ! LC_ALL=C.UTF-8 "$loader" regsvr32 /s "Z:$(echo "$here/$dll" | tr / '\\')" </dev/null >/dev/null 2>&1; then
        say "registering the stand-in $(basename "$dll") for $p failed"; failed=$((failed + 1)); status=1
      fi
    done;;
  esac
  results="$here/build/$p/test-results"
  rm -rf "$results"; mkdir -p "$results"
  say "run $p tests"
  # Windows programs see the Unix root as drive Z:.
  out="xml:$results/"; case "$p" in win*) out="xml:Z:$results/";; esac
  mkdir -p "$run_tmp/$p"
  run_ctest() {
    env ${filter:+GTEST_FILTER="$filter"} ${emulated:+QV_TEST_WAIT_SCALE=30} GTEST_OUTPUT="$out" TMPDIR="$run_tmp/$p" \
      TEST_TMPDIR="$run_tmp/$p/" ctest --preset "$p" "${select[@]}" -j"$(nproc)" --timeout "$limit" \
      --output-junit "$results/ctest.xml"
  }
  if [ -n "$emulated" ]; then
    # The emulated processes are slow to start and need no native core of their own for long:
    # they run beside the presets that follow (none of which uses Wine), and are counted at the
    # end. Their output goes to a file of their own, printed when they end.
    run_ctest >"$results/ctest.log" 2>&1 &
    deferred_pid=$!; deferred_preset=$p; deferred_t0=$(date +%s); started+=("ctest32:$deferred_pid")
    continue
  fi
  tt=$(date +%s)
  run_ctest || status=1
  times+=("$p tests $(( $(date +%s) - tt )) s")
  count_preset "$p"
  prune_preset "$p"
done
if [ -n "${deferred_pid:-}" ]; then
  say "waiting for the $deferred_preset tests under emulation"
  tw=$(date +%s)
  wait "$deferred_pid" || status=1
  times+=("$deferred_preset tests $(( $(date +%s) - deferred_t0 )) s (waited $(( $(date +%s) - tw )) s after the rest)")
  cat "$here/build/$deferred_preset/test-results/ctest.log"
  count_preset "$deferred_preset"
  prune_preset "$deferred_preset"
fi

# Secrets: nothing the run wrote (logs, option and forms files, results, the Wine user's
# folders, the recorded command lines) may hold a test password in any coding. The throw-away
# servers' own data folders are the servers', not ours.
if [ -n "$watch_pid" ]; then
  kill -TERM "$watch_pid"; wait "$watch_pid"; wrc=$?
  if [ $wrc = 0 ]; then
    passed=$((passed + 1))
  else
    say "secrets check of the files written while the tests ran failed:"; cat build/secretscan-watch.log
    failed=$((failed + 1)); status=1
  fi
fi
if has native && [ -x "$scan" ] && [ ${#secrets[@]} -gt 0 ]; then
  dirs=("$QV_RECORD_DIR" "$run_tmp")
  for p in "${presets[@]}"; do [ -d "build/$p" ] && dirs+=("build/$p"); done
  [ -d build/wineprefix/drive_c/users ] && dirs+=(build/wineprefix/drive_c/users)
  excl=(); for d in build/*/dying*/; do [ -d "$d" ] && excl+=(--exclude "${d%/}"); done
  if "$scan" "${secrets[@]}" "${excl[@]}" "${dirs[@]}" >build/secretscan.log 2>&1; then
    passed=$((passed + 1))
  else
    say "secrets check failed:"; cat build/secretscan.log; failed=$((failed + 1)); status=1
  fi
fi

# The seam check (scripts/seamcheck): empty catch-alls, case folds, command numbers and class
# registration found outside their one home, each named by file and line; one counted case,
# its self-test first. It fails on any finding; QV_SEAMCHECK=report only lists them. A failing
# self-test fails in both modes.
seam_mode=${QV_SEAMCHECK:-enforce}
if ! perl scripts/seamcheck/seamcheck.pl --self-test >build/seamcheck-selftest.log 2>&1; then
  say "seam check self-test failed:"; cat build/seamcheck-selftest.log
  failed=$((failed + 1)); status=1; failures+=("seam check: self-test (build/seamcheck-selftest.log)")
else
  perl scripts/seamcheck/seamcheck.pl >build/seamcheck.log 2>&1; seam_rc=$?
  seam_summary=$(tail -n 1 build/seamcheck.log)
  if [ $seam_rc = 0 ]; then
    passed=$((passed + 1))
  elif [ $seam_rc = 1 ] && [ "$seam_mode" = report ]; then
    passed=$((passed + 1))
    say "seam check findings (reported, not failed: QV_SEAMCHECK=report):"; sed '$d' build/seamcheck.log
    notes+=("$seam_summary; reported only (QV_SEAMCHECK=report), list in build/seamcheck.log")
  else
    say "seam check failed:"; cat build/seamcheck.log
    failed=$((failed + 1)); status=1
    while IFS= read -r line; do failures+=("seam check: $line"); done < <(sed '$d' build/seamcheck.log)
  fi
fi

# The layout check (scripts/layoutcheck.sh): every source of the tree but third-party code laid
# out by the tree's .clang-format; one counted case that fails on any file off the layout.
if bash scripts/layoutcheck.sh >build/layoutcheck.log 2>&1; then
  passed=$((passed + 1))
else
  say "layout check failed (bash scripts/layoutcheck.sh --fix lays the files out):"; cat build/layoutcheck.log
  failed=$((failed + 1)); status=1
  while IFS= read -r line; do failures+=("layout check: $line"); done < <(sed '$d' build/layoutcheck.log)
fi

for n in "${notes[@]}"; do say "$n"; done
for n in "${failures[@]}"; do say "failed: $n"; done
say "took $(( $(date +%s) - t0 )) s: $(IFS=';'; echo "${times[*]}" | sed 's/;/; /g')"
[ $failed -gt 0 ] && status=1
echo "$passed passed, $failed failed"
exit $status
