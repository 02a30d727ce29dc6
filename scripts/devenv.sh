#!/usr/bin/env bash
# A developer's test environment for running single suites by hand in this work tree: the
# Wine prefix, an Xvfb display, a wineserver and the database servers, as scripts/test.sh
# starts them, left running until "stop". Several work trees on one machine each pass their
# own display and ports.
#   QV_DISPLAY=131 QV_PG_PORT=55501 QV_MY_PORT=53501 bash scripts/devenv.sh start
#   . build/devenv.env; ctest --test-dir build/win64 -R attach_tests    (or run a .exe through cmake/wine-run.sh)
#   bash scripts/devenv.sh stop
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
envf=build/devenv.env
pids=build/devenv.pids

case "${1:-}" in
start)
  bash scripts/setup.sh test
  mkdir -p build
  export WINEPREFIX="$here/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8 QV_UNATTENDED=1
  disp=${QV_DISPLAY:?set QV_DISPLAY to a display number of this work tree}
  : > "$pids"
  # A socket left by a display that died proves nothing: its lock names the server's process.
  if [ -S /tmp/.X11-unix/X$disp ] && ! kill -0 "$(tr -dc 0-9 </tmp/.X$disp-lock 2>/dev/null)" 2>/dev/null; then
    rm -f /tmp/.X11-unix/X$disp /tmp/.X$disp-lock
  fi
  if ! [ -S /tmp/.X11-unix/X$disp ]; then
    Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >build/devenv-xvfb.log 2>&1 &
    echo $! >> "$pids"
    for _ in $(seq 50); do [ -S /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done
    [ -S /tmp/.X11-unix/X$disp ] || { echo "devenv: Xvfb :$disp did not start (build/devenv-xvfb.log)"; exit 1; }
  fi
  export DISPLAY=":$disp"
  /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
  echo $! >> "$pids"
  /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  bash scripts/servers.sh start
  for dll in build/win64/tools/sheetstandin/qvsheetstandin.dll build/win64/tools/wordstandin/qvwordstandin.dll; do
    [ -f "$dll" ] && /usr/lib/wine/wine64 regsvr32 /s "Z:$(echo "$here/$dll" | tr / '\\')" </dev/null >/dev/null 2>&1 || true
  done
  {
    echo "export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=C.UTF-8 QV_UNATTENDED=1"
    echo "export DISPLAY=':$disp'"
    cat build/servers/env.sh
  } > "$envf"
  echo "devenv: ready; . $envf"
  ;;
stop)
  if [ -f "$pids" ]; then
    while read -r p; do kill "$p" 2>/dev/null || true; done < "$pids"
    rm -f "$pids"
  fi
  bash scripts/servers.sh stop || true
  ;;
*) echo "usage: scripts/devenv.sh start|stop"; exit 2 ;;
esac
