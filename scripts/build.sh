#!/usr/bin/env bash
# Configures and builds Vantre in build/ (Ninja, ccache when present; RelWithDebInfo by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTRE_BUILD_DIR:-$root/build}
type=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
jobs=${VANTRE_JOBS:-$(nproc)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
fi
cmake --build "$build" -j "$jobs"
