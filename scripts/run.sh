#!/usr/bin/env bash
# The main job: builds everything, creates the demo SQLite database on first run, and starts
# the test host under Wine with the engine attached to its editors and connected to that
# database. On the user's display the host stays open; without one it runs on a virtual
# display of its own. Either way a screenshot is saved and its path printed.
#   scripts/run.sh            QV_RUN_NO_BUILD=1 skips the build (after a first run)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
say() { echo "run: $*"; }

if [ -z "${QV_RUN_NO_BUILD:-}" ]; then
  bash scripts/setup.sh test
  bash scripts/deps.sh
  for p in native win64 win32; do
    cmake --preset "$p" >"build/configure-$p.log" 2>&1 || { cat "build/configure-$p.log"; exit 1; }
  done
  cmake --build --preset native --target qv_runprep
  cmake --build --preset win64
  cmake --build --preset win32
fi

data_out="$here/build/win64/data"
engine="$data_out/QuorvanePrefs64.dll"
host="$here/build/win64/tools/testhost/qv_testhost.exe"
for f in "$engine" "$host" "$here/build/native/tools/runprep/qv_runprep"; do
  [ -e "$f" ] || { say "missing $f: run without QV_RUN_NO_BUILD first"; exit 1; }
done

# The demo database lives in the user's data folder; the SQLite ODBC driver that the engine
# reaches through Wine's odbc32 is the machine's own and opens it by its Unix path.
user_data="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane"
db="$user_data/demo.db"
mkdir -p "$user_data"
if [ ! -s "$db" ]; then
  command -v sqlite3 >/dev/null || { say "sqlite3 is needed to create the demo database (apt-get install sqlite3)"; exit 1; }
  sqlite3 "$db.tmp" <data/demo/demo.sql
  mv "$db.tmp" "$db"
  say "created the demo database $db"
fi
driver=$(ls /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so 2>/dev/null || true)
[ -n "$driver" ] || { say "the SQLite ODBC driver is missing (apt-get install libsqliteodbc)"; exit 1; }
odbc="$here/build/run/odbc"
mkdir -p "$odbc"
printf '[SQLite3]\nDriver=%s\n' "$driver" >"$odbc/odbcinst.ini"
: >"$odbc/odbc.ini"
export ODBCSYSINI="$odbc" ODBCINI="$odbc/odbc.ini"

# API mode keeps its options in the data folder: the factory options plus the host's target
# with the demo connection.
"$here/build/native/tools/runprep/qv_runprep" "$data_out/Quorvane.setup.qvs" "$data_out/Quorvane.qvs" "$db"

export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
started=()
cleanup() {
  local s
  for s in "${started[@]}"; do kill "$s" 2>/dev/null || true; done
}
trap cleanup EXIT
own_display=
if [ -z "${DISPLAY:-}" ]; then
  own_display=1
elif command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
  own_display=1
  unset DISPLAY
fi
if [ -n "$own_display" ]; then
  for n in ${QV_DISPLAYS:-$(seq 90 120)}; do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$here/build/run/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xpid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$n" ]; then
      started+=("$xpid"); export DISPLAY=":$n"; break
    fi
  done
  [ -n "${DISPLAY:-}" ] || { say "no virtual display could be started (see build/run/xvfb.log)"; exit 1; }
  say "no display of yours: running on the virtual display $DISPLAY"
fi

winpath() { echo "Z:$1" | sed 's|/|\\|g'; }
shot="$here/build/run/quorvane-demo.png"
rm -f "$shot"
# The engine opens its log when it loads, in the user's folder of the Wine prefix.
log="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Quorvane/9.0/Quorvane.log"
log_lines=$( [ -f "$log" ] && wc -l <"$log" || echo 0)
/usr/lib/wine/wine64 "$host" --title "Quorvane Demo" --engine "$(winpath "$engine")" --api "Quorvane Test Host" \
  --file "$(winpath "$here/data/demo/welcome.sql")" --type "select * from pr" --screenshot "$(winpath "$shot")" \
  </dev/null >"$here/build/run/host.log" 2>&1 &
hpid=$!
for _ in $(seq 300); do
  [ -s "$shot" ] && break
  kill -0 "$hpid" 2>/dev/null || { say "the test host ended early (see build/run/host.log)"; exit 1; }
  sleep 0.1
done
[ -s "$shot" ] || { say "no screenshot after 30 s (see build/run/host.log)"; exit 1; }
sleep 0.5
say "screenshot: $shot"

# The execution demo: a second host with a short script, F5 pressed in its editor; the script
# runs on the worker and the screenshot shows the Messages pane with the run's summary.
run_shot="$here/build/run/quorvane-run.png"
rm -f "$run_shot"
/usr/lib/wine/wine64 "$host" --title "Quorvane Demo: F5" --engine "$(winpath "$engine")" --api "Quorvane Test Host" \
  --file "$(winpath "$here/data/demo/run_demo.sql")" --press 116 --screenshot "$(winpath "$run_shot")" \
  </dev/null >"$here/build/run/host-run.log" 2>&1 &
rpid=$!
for _ in $(seq 300); do
  [ -s "$run_shot" ] && break
  kill -0 "$rpid" 2>/dev/null || break
  sleep 0.1
done
sleep 0.5
kill "$rpid" 2>/dev/null || true
if [ -s "$run_shot" ]; then say "screenshot: $run_shot"; else say "no screenshot of the execution demo (see build/run/host-run.log)"; fi
if [ -f "$log" ]; then
  tail -n +"$((log_lines + 1))" "$log" | grep -E "Target: (Create: Pref|Connected)|Error: " | cut -f3 | sed 's/^/run: engine log: /' || true
fi
if [ -n "$own_display" ]; then
  started+=("$hpid")
  say "done (the host ran on a virtual display and is closed now)"
else
  say "the test host stays open on $DISPLAY; close its window to end"
  wait "$hpid" || true
fi
