#!/usr/bin/env bash
# Configures and builds Vantre in build/ (Ninja, ccache when present; RelWithDebInfo by default).
#   VANTRE_BUILD_DIR  the build folder (default build/)
#   VANTRE_TARGET     builds these targets only, separated by blanks (default: everything)
#   VANTRE_JOBS       build jobs (default: the number of cores)
# Extra arguments go to the first configure of a build folder (-DVANTRE_TESTS=OFF ...).
# The compiler cache (cmake/Speed.cmake) is shared by every clone on the machine; when its folder
# cannot be written, the build goes on uncached and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTRE_BUILD_DIR:-$root/build}
type=${CMAKE_BUILD_TYPE:-RelWithDebInfo}
jobs=${VANTRE_JOBS:-$(nproc)}
if command -v ccache >/dev/null; then
  cache=$(ccache -k cache_dir 2>/dev/null || true)
  if [ -z "$cache" ] || ! mkdir -p "$cache" 2>/dev/null || ! touch "$cache/.vantre-write-test" 2>/dev/null; then
    echo "build.sh: the compiler cache folder ${cache:-?} cannot be written; building without the cache"
    export CCACHE_DISABLE=1
  else
    rm -f "$cache/.vantre-write-test"
  fi
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
fi
# The hit rate that scripts/test.sh prints is this build's.
rm -f "$build/ccache-stats.log"
if [ -n "${VANTRE_TARGET:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target $VANTRE_TARGET
else
  cmake --build "$build" -j "$jobs"
fi
