#!/usr/bin/env bash
# The long fuzz run of the fiscal printers' reply handling (src/ecf/drivers/tests/fuzz): builds its
# test program in a folder of its own (build-fuzz/) under the address and undefined-behaviour
# sanitizers, then runs every brand side by side, the operations with long time-outs included,
# each brand for VANTRE_FUZZ_ECF_SEGUNDOS (default 600) or VANTRE_FUZZ_ECF_RODADAS operations
# (default 5000), from seed VANTRE_FUZZ_ECF_SEMENTE (default 1). A fault, a hang or a sanitizer
# report fails the run and names the seed of its operation, which runs it again. Extra arguments
# go to the test program (--gtest_filter='*/SwedaSTX' runs one brand). Each brand's output is in
# build-fuzz/fuzz/<brand>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTRE_FUZZ_BUILD_DIR:-$root/build-fuzz}
sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
bash "$root/scripts/deps.sh"
VANTRE_BUILD_DIR=$build VANTRE_TARGET=vantre_ecf_drivers_fuzz_tests bash "$root/scripts/build.sh" \
  -DVANTRE_BENCH=OFF "-DCMAKE_CXX_FLAGS=$sanitizers" "-DCMAKE_C_FLAGS=$sanitizers" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"

export VANTRE_FUZZ_ECF_SEGUNDOS=${VANTRE_FUZZ_ECF_SEGUNDOS:-600}
export VANTRE_FUZZ_ECF_RODADAS=${VANTRE_FUZZ_ECF_RODADAS:-5000}
export VANTRE_FUZZ_ECF_LONGAS=${VANTRE_FUZZ_ECF_LONGAS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen VANTRE_SOURCE_DIR=$root VANTRE_BINARY_DIR=$build
programa=$build/bin/vantre_ecf_drivers_fuzz_tests
mkdir -p "$build/fuzz"
cd "$build"
# One process per brand, all at once: the waits are the printers', not the processor's.
marcas=$("$programa" --gtest_list_tests "$@" | sed -n 's|^  [A-Za-z]*/\([A-Za-z]*\).*|\1|p')
declare -A pids
for marca in $marcas; do
  "$programa" --gtest_filter="*/$marca" >"$build/fuzz/$marca.log" 2>&1 &
  pids[$marca]=$!
done
falhas=0
for marca in $marcas; do
  if wait "${pids[$marca]}"; then
    grep -h '^\[ fuzz' "$build/fuzz/$marca.log" || true
  else
    falhas=$((falhas + 1))
    echo "fuzz_ecf.sh: $marca failed (build-fuzz/fuzz/$marca.log):"
    grep -hE -A12 'Failure|Operação presa|ERROR: AddressSanitizer|runtime error|LeakSanitizer' "$build/fuzz/$marca.log" | head -40 || true
  fi
done
[ "$falhas" -eq 0 ] && echo "fuzz_ecf.sh: no hang, no fault, no sanitizer report" || exit 1
