#!/usr/bin/env bash
# Configures and builds Vantre in build/ (Ninja, ccache when present; RelWithDebInfo by default).
#   VANTRE_BUILD_DIR  the build folder (default build/)
#   VANTRE_TARGET     builds that target only (default: everything)
#   VANTRE_JOBS       build jobs (default: the number of cores)
# Extra arguments go to the first configure of a build folder (-DVANTRE_TESTS=OFF ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTRE_BUILD_DIR:-$root/build}
type=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
jobs=${VANTRE_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
fi
if [ -n "${VANTRE_TARGET:-}" ]; then
  cmake --build "$build" -j "$jobs" --target "$VANTRE_TARGET"
else
  cmake --build "$build" -j "$jobs"
fi
