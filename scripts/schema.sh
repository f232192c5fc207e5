#!/usr/bin/env bash
# Applies the database schema to one database: scripts/schema.sh DBNAME [psql connection options]
# db/schema/*.sql then db/functions/*.sql, each in name order; every file is re-runnable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
db=${1:?database}; shift
for f in "$root"/db/schema/*.sql "$root"/db/functions/*.sql; do
  [ -e "$f" ] || continue
  PGOPTIONS="--client-min-messages=warning" psql -X -q -v ON_ERROR_STOP=1 "$@" -d "$db" -f "$f" >/dev/null
done
