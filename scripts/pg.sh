#!/usr/bin/env bash
# A private PostgreSQL cluster: scripts/pg.sh start|stop|status|env DATADIR [PORT] [test|local]
#
#   start DIR PORT MODE  initialises DIR when empty and starts the server on 127.0.0.1:PORT and on a
#                        Unix socket in DIR/socket. MODE "test" trusts every connection (tests
#                        only: fsync off); MODE "local" asks a password over TCP (scram-sha-256) and
#                        lets in over the socket only who can reach its folder (the owner and root: mode 0700).
#   stop DIR             stops it (fast shutdown); nothing when it is not running.
#   status DIR           exit 0 when running.
#   env DIR              prints the VANTRE_PG* variables of a running cluster.
# DIR must be reachable by the `postgres` system user when run as root (PostgreSQL refuses to run
# as root): use a folder under /tmp or /var/lib, never one inside the clone.
set -euo pipefail

cmd=${1:?usage: pg.sh start|stop|status|env DATADIR [PORT] [test|local]}
dir=${2:?data folder}
PGBIN=/usr/lib/postgresql/15/bin
[ -x "$PGBIN/pg_ctl" ] || PGBIN=$(dirname "$(command -v pg_ctl)")

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
  start)
    port=${3:?port}
    mode=${4:-test}
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
    chmod 0700 "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      as_owner mkdir -p "$dir/data" "$dir/socket"
      if [ "$mode" = test ]; then
        as_owner "$PGBIN/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
      else
        as_owner "$PGBIN/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
          -E UTF8 --locale=C.UTF-8 >/dev/null
      fi
    fi
    as_owner mkdir -p "$dir/socket"
    opts="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir/socket -c unix_socket_permissions=0700 -c max_connections=300"
    if [ "$mode" = test ]; then
      opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    fi
    if ! as_owner "$PGBIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$opts" start >/dev/null
    fi
    ;;
  stop)
    if [ -f "$dir/data/PG_VERSION" ] && as_owner "$PGBIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null
    fi
    ;;
  status)
    as_owner "$PGBIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
    ;;
  env)
    port=$(sed -n 4p "$dir/data/postmaster.pid" 2>/dev/null || true)
    echo "export VANTRE_PGHOST=$dir/socket VANTRE_PGPORT=$port VANTRE_PGUSER=postgres VANTRE_PGTEMPLATE=vantre_template"
    ;;
  *)
    echo "usage: pg.sh start|stop|status|env DATADIR [PORT] [test|local]" >&2
    exit 2
    ;;
esac
