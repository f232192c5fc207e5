#!/usr/bin/env bash
# Builds the benchmark programs (one per subsystem, build-bench/bin/vantre_bench_*) and runs them on a
# private PostgreSQL cluster like the tests'. Usage:
#   bash scripts/bench.sh [filter]       runs every benchmark whose name matches the regular
#                                        expression (Google Benchmark's --benchmark_filter; default all)
#   bash scripts/bench.sh --build-only   builds them and runs nothing (scripts/test.sh does this)
#   VANTRE_BENCH_BUILD_DIR               the build folder (default build-bench/)
# Extra Google Benchmark options can go in VANTRE_BENCH_ARGS (e.g. --benchmark_repetitions=3); with
# VANTRE_BENCH_PLANOS=1 the benchmarks that log their plans do, into build-bench/planos.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VANTRE_BENCH_BUILD_DIR:-$root/build-bench}
bash scripts/deps.sh
# The same options as the test build, so that the libraries come from the compiler cache.
VANTRE_BUILD_DIR=$build VANTRE_TARGET="vantre_benches vantre-setup" bash scripts/build.sh -DVANTRE_BENCH=ON
if [ "${1:-}" = "--build-only" ]; then
  exit 0
fi
filtro=${1:-.}
source "$root/scripts/testenv.sh"
testenv_start "$build"
psql -X -q -d postgres -c "CREATE DATABASE vantre_bench TEMPLATE vantre_template" >/dev/null
if [ -n "${VANTRE_BENCH_PLANOS:-}" ]; then
  # The benchmarks that log their plans (EXPLAIN ANALYZE, auto_explain) connect as the program's
  # role: the module is loaded for it and its settings are its to change; the server's log is kept.
  psql -X -q -d postgres -c "ALTER ROLE $VANTRE_PGAPPUSER SET session_preload_libraries = 'auto_explain'" \
    -c "GRANT SET ON PARAMETER auto_explain.log_min_duration, auto_explain.log_analyze, auto_explain.log_buffers TO $VANTRE_PGAPPUSER"
fi
export VANTRE_PGDATABASE=vantre_bench VANTRE_SOURCE_DIR=$root VANTRE_BINARY_DIR=$build \
  QT_QPA_PLATFORM=offscreen
cd "$build"
rc=0
for programa in bin/vantre_bench_*; do
  echo "== $(basename "$programa")"
  # shellcheck disable=SC2086
  "$programa" --benchmark_filter="$filtro" ${VANTRE_BENCH_ARGS:-} || rc=1
done
if [ -n "${VANTRE_BENCH_PLANOS:-}" ]; then
  cp "$testenv_pgdir/server.log" "$build/planos.log"
  echo "== the plans: $build/planos.log"
fi
exit $rc
