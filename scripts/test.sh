#!/usr/bin/env bash
# The test command: installs what is missing, checks the layers, builds, starts a private PostgreSQL
# cluster on a free port with the schema in a template database, runs every test with ctest, stops
# the cluster whatever happened, and once the tests passed compiles the benchmarks (no run) in
# build-bench/. It prints the wall time of each phase, the five longest test entries and the
# compiler cache's hit rate. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VANTRE_BUILD_DIR:-$root/build}

inicio=$(date +%s)
marca=$inicio
fases=()
fase() {
  local agora
  agora=$(date +%s)
  fases+=("$(printf '%-30s %4d:%02d' "$1" $(((agora - marca) / 60)) $(((agora - marca) % 60)))")
  marca=$agora
}
resumo() {
  local rc=$?
  echo
  echo "test.sh: phase times (wall, min:s)"
  printf '  %s\n' "${fases[@]}"
  local total=$(($(date +%s) - inicio))
  printf '  %-30s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
  if [ -s "$build/ctest.log" ]; then
    echo "test.sh: the five longest test entries"
    grep -E 'Test +#[0-9]+: ' "$build/ctest.log" |
      sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec.*/\2 \1/' | sort -rn | head -5 |
      awk '{ printf "  %-40s %7.1f s\n", $2, $1 }'
  fi
  if [ -f "$build/ccache-stats.log" ] && command -v ccache >/dev/null; then
    echo "test.sh: compiler cache of this build: $(CCACHE_STATSLOG="$build/ccache-stats.log" ccache --show-log-stats |
      grep -E '^ *Hits:' | head -1 | sed -E 's/^ *//')"
  fi
  testenv_stop
  exit $rc
}
source "$root/scripts/testenv.sh"
trap resumo EXIT

bash scripts/deps.sh
fase "packages"
# The tiers of the folders and the rooms (CONVENTIONS.md), and the sources that compile outside the
# unity batches (scripts/unity_clashes.py), before anything is built.
python3 scripts/layers.py
python3 scripts/unity_clashes.py --check
fase "layer check"
# The benchmarks are not part of the test build: they build apart, after the tests (below).
VANTRE_BUILD_DIR=$build bash scripts/build.sh -DVANTRE_BENCH=OFF
fase "configure and build"

testenv_start "$build"
trap resumo EXIT
set +e
# Twice as many test programs as cores: they wait on the database, the loopback peers and their
# pseudo-terminals a good part of the time (on 2 cores the tests took 7:33 one per core, 6:17 two).
ctest --test-dir "$build" -j "${VANTRE_JOBS:-$((2 * $(nproc)))}" --output-on-failure "$@" | tee "$build/ctest.log"
rc=${PIPESTATUS[0]}
set -e
fase "tests"
testenv_stop
[ "$rc" -eq 0 ] || exit "$rc"

# The benchmarks compile (no run) so that they cannot rot; the libraries come from the compiler cache.
bash scripts/bench.sh --build-only
fase "benchmarks (build only)"
