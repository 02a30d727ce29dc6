#!/usr/bin/env bash
# The main job: builds everything, creates the demo SQLite database on first run, and starts
# the product's tabbed SQL editor under Wine, its documents attached to the engine and
# connected to that database. On the user's display the editor stays open; without one it runs on a virtual
# display of its own. Either way a screenshot is saved and its path printed.
#   scripts/run.sh            QV_RUN_NO_BUILD=1 skips the build (after a first run)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
say() { echo "run: $*"; }

# The compiler cache is shared by every clone on the machine: paths under the clone are hashed
# relative to the build folder and the build folder itself is left out of the hash, so a clone at
# another path (CI's clean clone, another work tree) hits what one built before.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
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
editor="$here/build/win64/Scrivlet64.exe"
demo="$here/build/win64/tools/editordemo/qv_editordemo.exe"
for f in "$engine" "$editor" "$demo" "$here/build/native/tools/runprep/qv_runprep"; do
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

export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# The tabbed editor keeps the engine's options in the user's folder of the Wine prefix: the
# factory options plus the demo connection and the editor target's keys (Ctrl+Space, F5).
user_ver="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Quorvane/9.0"
mkdir -p "$user_ver"
"$here/build/native/tools/runprep/qv_runprep" "$data_out/Quorvane.setup.qvs" "$user_ver/Quorvane.qvs" "$db"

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
run_shot="$here/build/run/quorvane-run.png"
rm -f "$shot" "$run_shot"
# The engine opens its log when it loads, in the user's folder of the Wine prefix.
log="$user_ver/Quorvane.log"
log_lines=$( [ -f "$log" ] && wc -l <"$log" || echo 0)
# The tabbed editor with three scripts, connected to the demo database by the stored
# connection's name (no password on the command line).
/usr/lib/wine/wine64 "$editor" "-c:Quorvane Demo (SQLite)" "$(winpath "$here/data/demo/welcome.sql")" \
  "$(winpath "$here/data/demo/run_demo.sql")" "$(winpath "$here/data/demo/orders.sql")" \
  </dev/null >"$here/build/run/editor.log" 2>&1 &
epid=$!
# A user at the keyboard: opens the database explorer beside the welcome script, types until
# completion opens (first screenshot), takes the choice with Enter and runs the script with F5
# (second: the rows below the text, the explorer beside it).
demo_rc=0
/usr/lib/wine/wine64 "$demo" --window --sleep 2500 --doc 1 --command 61080 --sleep 2500 --doc 1 --end \
  --type "select * from pr" --popup 15000 --shot "$(winpath "$shot")" --press 13 --sleep 500 --press 116 \
  --sleep 4000 --shot "$(winpath "$run_shot")" </dev/null >"$here/build/run/demo.log" 2>&1 || demo_rc=$?
kill -0 "$epid" 2>/dev/null || { say "the editor ended early (see build/run/editor.log)"; exit 1; }
[ "$demo_rc" = 0 ] || say "the demo stopped at its step $demo_rc (see build/run/demo.log)"
for f in "$shot" "$run_shot"; do
  if [ -s "$f" ]; then say "screenshot: $f"; else say "no screenshot $f"; fi
done
if [ -f "$log" ]; then
  tail -n +"$((log_lines + 1))" "$log" | grep -E "Target: Create: Pref|Error: |SetConnInfo" | cut -f3 | sed 's/^/run: engine log: /' || true
fi
if [ -n "$own_display" ]; then
  started+=("$epid")
  say "done (the editor ran on a virtual display and is closed now)"
else
  say "the editor stays open on $DISPLAY; close its window to end"
  wait "$epid" || true
fi
