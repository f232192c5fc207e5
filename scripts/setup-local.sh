#!/usr/bin/env bash
# Prepares a program folder to run against a local PostgreSQL cluster:
#   scripts/setup-local.sh PROGRAM_FOLDER DATA_FOLDER PORT
# - the cluster in DATA_FOLDER (kept between runs), started on 127.0.0.1:PORT, password login over TCP;
# - PROGRAM_FOLDER/CONF/INSTALACAO.INI created at the first run (random scrambler key, default database
#   password and business key), through vantre-setup;
# - the database user's password set to the installation's default database password;
# - database "vantre" with the schema (re-applied every run, every file is re-runnable) and, when the
#   database is new, the demo data;
# - PROGRAM_FOLDER/CONF/SERVER.XML pointing at 127.0.0.1:PORT.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=${1:?program folder}
data=${2:?data folder}
port=${3:?port}
setup="$prog/vantre-setup"
[ -x "$setup" ] || { echo "setup-local: $setup not found (build first)" >&2; exit 1; }

bash "$root/scripts/pg.sh" start "$data" "$port" local
sock="$data/socket"
export PGOPTIONS="--client-min-messages=warning"
psql_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- psql -X -q -h "$sock" -p "$port" -U postgres "$@"
  else psql -X -q -h "$sock" -p "$port" -U postgres "$@"; fi
}

"$setup" instalacao --pasta "$prog"
# The default database password never appears on a command line: vantre-setup sets it over the socket.
"$setup" senha-banco --pasta "$prog" --host "$sock" --porta "$port" --usuario postgres

new=0
if [ "$(psql_owner -d postgres -Atc "SELECT 1 FROM pg_database WHERE datname='vantre'")" != 1 ]; then
  psql_owner -d postgres -c "CREATE DATABASE vantre" >/dev/null
  new=1
fi
for f in "$root"/db/schema/*.sql "$root"/db/functions/*.sql; do
  [ -e "$f" ] || continue
  psql_owner -v ON_ERROR_STOP=1 -d vantre -f "$f" >/dev/null
done
if [ "$new" = 1 ]; then
  version=$("$setup" versao)
  for f in "$root"/db/demo/*.sql; do
    [ -e "$f" ] || continue
    psql_owner -v ON_ERROR_STOP=1 -v versao="$version" -d vantre -f "$f" >/dev/null
  done
fi
"$setup" servidor --pasta "$prog" --servidor 127.0.0.1 --porta "$port" --banco vantre --usuario postgres
