#!/usr/bin/env bash
# Starts and stops the database servers the database-layer tests talk to: PostgreSQL (as its
# own unprivileged user) and MariaDB, each in a data folder under the build tree, on loopback
# ports of their own, plus unixODBC with the PostgreSQL, MariaDB and SQLite drivers, and the test
# mail server (tools/mailserver over Debian's aiosmtpd) with a test certificate authority, and the
# test web server (tools/webserver: HTTPS that files every POST) under the same authority.
#   scripts/servers.sh start   installs what is missing, starts what is not running, writes env.sh
#   scripts/servers.sh stop    stops exactly the processes that start recorded
# start is idempotent and takes well under a second when both servers already answer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root="${QV_BUILD_ROOT:-$here/build}/servers"
# Another work tree on the same machine runs its own pair with QV_PG_PORT / QV_MY_PORT set.
pg_port=${QV_PG_PORT:-55432}
my_port=${QV_MY_PORT:-53306}
# The mail server's five ports (plain, STARTTLS, SMTPS, and two refused certificates) start at
# QV_SMTP_PORT, by default a block of the PostgreSQL port's own, so work trees keep apart.
smtp_port=${QV_SMTP_PORT:-$((20000 + (pg_port % 2000) * 5))}
# The web server's two HTTPS ports (the test authority's certificate, a self-signed one).
https_port=${QV_HTTPS_PORT:-$((12000 + (pg_port % 2000) * 2))}
# The throw-away pairs of the dying-server suites (a build root of their own) start no mail
# server: the work tree's own one keeps its ports, which they would inherit.
with_mail=1
[ -n "${QV_BUILD_ROOT:-}" ] && with_mail=0
smtp_user=qvmail
smtp_pswd='m@il;Pw=1}x'  # a test password, as the database's, with characters worth quoting
pg_user=qvpg            # the system account that owns and runs the PostgreSQL cluster
db_user=qv
db_pswd='qv;Pw=1}x'     # a test password with the characters connection strings must quote
db_name=qvtest
# The ODBC drivers by the machine's own architecture (a query by the bare name is answered by
# whichever copy is there), and the i386 ones for the 32-bit tests, which reach the servers
# through the i386 driver manager. MariaDB's driver package cannot be installed for two
# architectures at once: its i386 build is unpacked into the servers' folder (below), with the
# client library it needs installed.
arch=$(dpkg --print-architecture)
pkgs=(postgresql mariadb-server mariadb-client unixodbc odbc-postgresql:$arch odbc-mariadb:$arch
      libsqliteodbc:$arch poppler-utils zlib1g-dev python3-aiosmtpd openssl)
[ "$arch" = amd64 ] && pkgs+=(libodbc2:i386 odbc-postgresql:i386 libpq5:i386 libsqliteodbc:i386 libmariadb3:i386
                               libodbcinst2:i386)
maodbc32_root="$here/build/odbc-i386"   # shared by every servers' folder of the work tree
maodbc32="$maodbc32_root/usr/lib/i386-linux-gnu/odbc/libmaodbc.so"

log() { echo "servers: $*"; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_pkgs() {
  local need=() p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  log "installing ${need[*]}"
  case " ${need[*]} " in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386 ;;
  esac
  as_root apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
  # policy-rc.d keeps the packages from starting the system's own server instances.
  local prc=/usr/sbin/policy-rc.d made=0
  if [ ! -e $prc ]; then printf '#!/bin/sh\nexit 101\n' | as_root tee $prc >/dev/null; as_root chmod +x $prc; made=1; fi
  # An i386 library must be of the version its amd64 instance has: asked for at the installed
  # version, so that installing it never upgrades the machine's own packages (a running server's
  # among them) along. Where that version is no longer in the archive, the newest is taken.
  local asked=() v
  for p in "${need[@]}"; do
    v=
    case "$p" in *:i386) v=$(dpkg-query -W -f='${Version}' "${p%:i386}:$arch" 2>/dev/null || true) ;; esac
    asked+=("$p${v:+=$v}")
  done
  local inst=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends)
  as_root "${inst[@]}" "${asked[@]}" >/dev/null 2>&1 || as_root "${inst[@]}" "${need[@]}" >/dev/null
  [ $made = 1 ] && as_root rm -f $prc
  return 0
}

# The i386 MariaDB driver, unpacked from its package once into the work tree's build folder.
unpack_maodbc32() {
  [ "$arch" = amd64 ] || return 0
  [ -f "$maodbc32" ] && return 0
  mkdir -p "$here/build"
  local d; d=$(mktemp -d "$here/build/odbc-i386.XXXXXX")
  (cd "$d" && apt-get download -q odbc-mariadb:i386 >/dev/null 2>&1 && dpkg-deb -x ./odbc-mariadb_*_i386.deb "$d/root") ||
    { log "the i386 MariaDB ODBC driver could not be fetched"; rm -rf "$d"; return 1; }
  [ -f "$maodbc32" ] || { rm -rf "$maodbc32_root"; mv "$d/root" "$maodbc32_root"; }
  rm -rf "$d"
}

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

pg_bin() { ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1; }

start_pg() {
  local dir="$root/pg" bin; bin=$(pg_bin)
  if alive "$root/pg.pid" && "$bin/pg_isready" -q -h 127.0.0.1 -p $pg_port; then return 0; fi
  # The server runs as its own unprivileged account, which the kernel refuses ports below 1024
  # ("could not bind ... Permission denied").
  if ! [ "$pg_port" -ge 1024 ] 2>/dev/null || [ "$pg_port" -gt 65535 ]; then
    log "PostgreSQL port '$pg_port' is not one $pg_user may listen on (1024 to 65535)"; return 1
  fi
  id -u $pg_user >/dev/null 2>&1 || as_root useradd --system --no-create-home --shell /usr/sbin/nologin $pg_user
  mkdir -p "$root"
  if [ ! -f "$dir/PG_VERSION" ]; then
    rm -rf "$dir"; mkdir -p "$dir"; chown $pg_user "$dir"; chmod 700 "$dir"
    # The parent folders must be passable for the server's account.
    local d="$dir"; while d=$(dirname "$d"); [ "$d" != / ]; do chmod o+x "$d" 2>/dev/null || true; done
    local pw="$root/pg-pw"; echo postgres > "$pw"; chown $pg_user "$pw"
    runuser -u $pg_user -- "$bin/initdb" -D "$dir" -A scram-sha-256 -U postgres -E UTF8 --locale=C.UTF-8 \
      --pwfile="$pw" >"$root/pg-initdb.log" 2>&1
    rm -f "$pw"
  fi
  runuser -u $pg_user -- "$bin/pg_ctl" -D "$dir" -w -t 30 -l "$dir/server.log" \
    -o "-p $pg_port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=300 -c max_locks_per_transaction=512" start >/dev/null
  head -n 1 "$dir/postmaster.pid" > "$root/pg.pid"
  PGPASSWORD=postgres "$bin/psql" -q -h 127.0.0.1 -p $pg_port -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -v u="$db_user" -v p="$db_pswd" -v d="$db_name" >/dev/null <<'SQL'
SELECT format('CREATE ROLE %I LOGIN SUPERUSER PASSWORD %L', :'u', :'p')
  WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'u') \gexec
SELECT format('CREATE DATABASE %I OWNER %I', :'d', :'u')
  WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'d') \gexec
SQL
}

start_my() {
  local dir="$root/my"
  if alive "$root/my.pid" && mariadb-admin --protocol=tcp -h 127.0.0.1 -P $my_port -u root --password=root ping >/dev/null 2>&1; then
    return 0
  fi
  mkdir -p "$root"
  if [ ! -d "$dir/data/mysql" ]; then
    rm -rf "$dir"; mkdir -p "$dir/data"
    mariadb-install-db --user=root --datadir="$dir/data" --auth-root-authentication-method=normal \
      --skip-test-db >"$root/my-install.log" 2>&1
  fi
  # Its temporary tables go to a folder of its own, not the machine's shared /tmp.
  mkdir -p "$dir/tmp"
  mariadbd --no-defaults --user=root --datadir="$dir/data" --port=$my_port --bind-address=127.0.0.1 \
    --socket="$dir/sock" --pid-file="$dir/mariadb.pid" --log-error="$dir/server.log" --tmpdir="$dir/tmp" \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci >/dev/null 2>&1 &
  echo $! > "$root/my.pid"
  local i
  for i in $(seq 1 150); do
    [ -S "$dir/sock" ] && mariadb-admin --socket="$dir/sock" -u root ping >/dev/null 2>&1 && break
    alive "$root/my.pid" || { log "MariaDB did not start:"; tail -n 20 "$dir/server.log"; return 1; }
    sleep 0.2
  done
  local q="'${db_pswd//\'/\'\'}'"
  mariadb --socket="$dir/sock" -u root <<SQL
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY 'root';
GRANT ALL ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS '$db_user'@'127.0.0.1' IDENTIFIED BY $q;
CREATE DATABASE IF NOT EXISTS $db_name CHARACTER SET utf8mb4;
CREATE DATABASE IF NOT EXISTS ${db_name}2 CHARACTER SET utf8mb4;
GRANT ALL ON *.* TO '$db_user'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
}

# The test authority and the mail server's certificates, made once: "server" for 127.0.0.1 and
# localhost, "wrongname" by the same authority for another name, "selfsigned" by none.
make_mail_certs() {
  local d="$root/mail-certs"
  [ -f "$d/ca.pem" ] && [ -f "$d/server.pem" ] && [ -f "$d/wrongname.pem" ] && [ -f "$d/selfsigned.pem" ] && return 0
  rm -rf "$d"; mkdir -p "$d"
  local o=(-sha256 -days 3650)
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$d/ca.key" -out "$d/ca.pem" "${o[@]}" \
    -subj "/CN=Quorvane Test Mail CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" >/dev/null 2>&1
  local n san
  for n in server wrongname; do
    san="IP:127.0.0.1,DNS:localhost"; [ $n = wrongname ] && san="DNS:wrong.invalid"
    openssl req -newkey rsa:2048 -nodes -keyout "$d/$n.key" -out "$d/$n.csr" -subj "/CN=$n" >/dev/null 2>&1
    printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$san" > "$d/$n.ext"
    openssl x509 -req -in "$d/$n.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial -out "$d/$n.pem" \
      "${o[@]}" -extfile "$d/$n.ext" >/dev/null 2>&1
  done
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$d/selfsigned.key" -out "$d/selfsigned.pem" "${o[@]}" \
    -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" >/dev/null 2>&1
  [ -f "$d/selfsigned.pem" ] || { log "the mail server's certificates could not be made"; return 1; }
}

start_mail() {
  local dir="$root/mail"
  if alive "$root/mail.pid" && [ -f "$dir/ready" ]; then return 0; fi
  make_mail_certs
  mkdir -p "$dir"; rm -f "$dir/ready"
  QV_SMTP_PSWD="$smtp_pswd" /usr/bin/python3 "$here/tools/mailserver/qvmailserver.py" --base $smtp_port \
    --dir "$dir" --cert "$root/mail-certs" --user $smtp_user >"$root/mail.log" 2>&1 &
  echo $! > "$root/mail.pid"
  local i
  for i in $(seq 1 100); do
    [ -f "$dir/ready" ] && return 0
    alive "$root/mail.pid" || break
    sleep 0.1
  done
  log "the mail server did not start:"; tail -n 20 "$root/mail.log"; return 1
}

start_web() {
  local dir="$root/web"
  if alive "$root/web.pid" && [ -f "$dir/ready" ]; then return 0; fi
  make_mail_certs
  mkdir -p "$dir"; rm -f "$dir/ready"
  /usr/bin/python3 "$here/tools/webserver/qvwebserver.py" --base $https_port --dir "$dir" \
    --cert "$root/mail-certs" >"$root/web.log" 2>&1 &
  echo $! > "$root/web.pid"
  local i
  for i in $(seq 1 100); do
    [ -f "$dir/ready" ] && return 0
    alive "$root/web.pid" || break
    sleep 0.1
  done
  log "the web server did not start:"; tail -n 20 "$root/web.log"; return 1
}

write_env() {
  local odbc="$root/odbc"
  mkdir -p "$odbc"
  # Own driver and source lists, so the tests neither need nor change the machine's /etc files.
  # A 64-bit driver manager reads Driver64 before Driver; a 32-bit one (the 32-bit Windows
  # tests' SQLite files) reads Driver only.
  local l64=/usr/lib/x86_64-linux-gnu/odbc l32=/usr/lib/i386-linux-gnu/odbc
  cat > "$odbc/odbcinst.ini" <<EOF
[PostgreSQL Unicode]
Driver64=$(ls $l64/psqlodbcw.so)
Driver=$(ls $l32/psqlodbcw.so 2>/dev/null || ls $l64/psqlodbcw.so)
[MariaDB Unicode]
Driver64=$(ls $l64/libmaodbc.so)
Driver=$(ls "$maodbc32" 2>/dev/null || ls $l64/libmaodbc.so)
[SQLite3]
Driver64=$(ls $l64/libsqlite3odbc.so)
Driver=$(ls $l32/libsqlite3odbc.so 2>/dev/null || ls $l64/libsqlite3odbc.so)
EOF
  : > "$odbc/odbc.ini"
  local sq="'${db_pswd//\'/\'\\\'\'}'"
  cat > "$root/env.sh" <<EOF
export QV_PG_HOST=127.0.0.1 QV_PG_PORT=$pg_port QV_PG_USER=$db_user QV_PG_DB=$db_name
export QV_PG_PSWD=$sq
export QV_MY_HOST=127.0.0.1 QV_MY_PORT=$my_port QV_MY_USER=$db_user QV_MY_DB=$db_name
export QV_MY_PSWD=$sq
export QV_PG_BIN=$(pg_bin)
export ODBCSYSINI=$odbc ODBCINI=$odbc/odbc.ini
EOF
  [ $with_mail = 1 ] || return 0
  cat >> "$root/env.sh" <<EOF
# By name: Schannel's check of the host (curl 7.88) matches DNS names only, not IP addresses.
export QV_SMTP_HOST=localhost QV_SMTP_PORT=$smtp_port QV_SMTP_USER=$smtp_user QV_SMTP_PSWD='$smtp_pswd'
export QV_SMTP_DIR=$root/mail QV_SMTP_CA=$root/mail-certs/ca.pem
export QV_HTTPS_HOST=localhost QV_HTTPS_PORT=$https_port QV_HTTPS_DIR=$root/web
EOF
}

stop_one() {
  local f=$1 pid
  [ -f "$f" ] || return 0
  pid=$(cat "$f")
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    local i; for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$f"
}

case "${1:-}" in
  start) install_pkgs; unpack_maodbc32; start_pg; start_my; [ $with_mail = 0 ] || { start_mail; start_web; }; write_env; log "running (env in $root/env.sh)" ;;
  stop) stop_one "$root/pg.pid"; stop_one "$root/my.pid"; stop_one "$root/mail.pid"; stop_one "$root/web.pid"; log "stopped" ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
