# Sourced by scripts/test.sh and scripts/bench.sh: the tests' private PostgreSQL cluster on a free
# port with the schema in a template database handed to the program's own role, and a private cupsd
# with one raw queue; testenv_stop (set as the EXIT trap by testenv_start) stops both whatever happened.
#   testenv_start <build folder>   exports VANTRE_PGHOST, VANTRE_PGPORT, VANTRE_PGUSER,
#                                  VANTRE_PGTEMPLATE, VANTRE_PGAPPUSER, VANTRE_PGREPORTUSER, PG*,
#                                  CUPS_SERVER and VANTRE_CUPSDIR
testenv_stop() {
  if [ -n "${testenv_cupsdir:-}" ]; then
    bash "$testenv_root/scripts/cups.sh" stop "$testenv_cupsdir" || true
    rm -rf "$testenv_cupsdir"
    testenv_cupsdir=""
  fi
  if [ -n "${testenv_pgdir:-}" ]; then
    bash "$testenv_root/scripts/pg.sh" stop "$testenv_pgdir" || true
    rm -rf "$testenv_pgdir"
    testenv_pgdir=""
  fi
}

testenv_start() {
  local build=$1 port cupsport
  testenv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  testenv_pgdir=$(mktemp -d /tmp/vantre-pgtest-XXXXXX)
  testenv_cupsdir=$(mktemp -d /tmp/vantre-cupstest-XXXXXX)
  trap testenv_stop EXIT
  port=$(bash "$testenv_root/scripts/freeport.sh")
  bash "$testenv_root/scripts/pg.sh" start "$testenv_pgdir" "$port" test
  export VANTRE_PGHOST=$testenv_pgdir/socket VANTRE_PGPORT=$port VANTRE_PGUSER=postgres VANTRE_PGTEMPLATE=vantre_template
  export PGHOST=$VANTRE_PGHOST PGPORT=$VANTRE_PGPORT PGUSER=postgres
  psql -X -q -d postgres -c "CREATE DATABASE vantre_template" >/dev/null
  (cd "$testenv_root" && bash scripts/schema.sh vantre_template)
  # The template passes to the program's own role, with the reports' SELECT-only role beside it, as
  # at an installation; tests connect as the program's role (the superuser only creates databases).
  "$build/bin/vantre-setup" instalacao --pasta "$testenv_pgdir/setup" >/dev/null
  "$build/bin/vantre-setup" banco --pasta "$testenv_pgdir/setup" --host "$VANTRE_PGHOST" --porta "$port" \
    --banco vantre_template --usuario vantre
  export VANTRE_PGAPPUSER=vantre VANTRE_PGREPORTUSER=vantre_relatorios

  # A private cupsd with one raw queue for the printer-queue tests (never the system's).
  # When it cannot start, the other tests still run and the printer-queue test says why.
  local cupsok=""
  for _ in 1 2 3; do
    cupsport=$(bash "$testenv_root/scripts/freeport.sh")
    if bash "$testenv_root/scripts/cups.sh" start "$testenv_cupsdir" "$cupsport" >/dev/null; then cupsok=1; break; fi
  done
  if [ -n "$cupsok" ]; then
    export CUPS_SERVER=127.0.0.1:$cupsport VANTRE_CUPSDIR=$testenv_cupsdir
  else
    echo "testenv: the private cupsd did not start" >&2
  fi
}
