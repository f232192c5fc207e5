#!/usr/bin/env bash
# The test command: installs what is missing, builds, starts a private PostgreSQL cluster on a free
# port, loads the schema into a template database, runs every test with ctest, and stops the
# cluster whatever happened.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
# The tiers of the folders and the shell's rooms (CONVENTIONS.md), before anything is built.
python3 scripts/layers.py
bash scripts/build.sh
build=${VANTRE_BUILD_DIR:-$root/build}

pgdir=$(mktemp -d /tmp/vantre-pgtest-XXXXXX)
cupsdir=$(mktemp -d /tmp/vantre-cupstest-XXXXXX)
cleanup() {
  bash "$root/scripts/cups.sh" stop "$cupsdir" || true
  rm -rf "$cupsdir"
  bash "$root/scripts/pg.sh" stop "$pgdir" || true
  rm -rf "$pgdir"
}
trap cleanup EXIT
port=$(bash scripts/freeport.sh)
bash scripts/pg.sh start "$pgdir" "$port" test
export VANTRE_PGHOST=$pgdir/socket VANTRE_PGPORT=$port VANTRE_PGUSER=postgres VANTRE_PGTEMPLATE=vantre_template
export PGHOST=$VANTRE_PGHOST PGPORT=$VANTRE_PGPORT PGUSER=postgres
psql -X -q -d postgres -c "CREATE DATABASE vantre_template" >/dev/null
bash scripts/schema.sh vantre_template
# The template passes to the program's own role, with the reports' SELECT-only role beside it, as
# at an installation; tests connect as the program's role (the superuser only creates databases).
"$build/bin/vantre-setup" instalacao --pasta "$pgdir/setup" >/dev/null
"$build/bin/vantre-setup" banco --pasta "$pgdir/setup" --host "$VANTRE_PGHOST" --porta "$port" \
  --banco vantre_template --usuario vantre
export VANTRE_PGAPPUSER=vantre VANTRE_PGREPORTUSER=vantre_relatorios

# A private cupsd with one raw queue for the printer-queue tests (never the system's).
# When it cannot start, the other tests still run and the printer-queue test says why.
cupsok=""
for _ in 1 2 3; do
  cupsport=$(bash scripts/freeport.sh)
  if bash scripts/cups.sh start "$cupsdir" "$cupsport" >/dev/null; then cupsok=1; break; fi
done
if [ -n "$cupsok" ]; then
  export CUPS_SERVER=127.0.0.1:$cupsport VANTRE_CUPSDIR=$cupsdir
else
  echo "test.sh: the private cupsd did not start" >&2
fi

ctest --test-dir "$build" -j "${VANTRE_JOBS:-$(nproc)}" --output-on-failure "$@"
