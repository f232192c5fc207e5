#!/usr/bin/env bash
# Starts Vantre on a local database with demo data: installs what is missing, builds the program,
# starts (or reuses) the local PostgreSQL cluster and the demo's printer, prepares the program folder
# build-run/bin and runs the program.
#   VANTRE_DATA       where the local cluster and the demo's printer live (default /var/lib/vantre as
#                     root, else ~/.local/share/vantre); they are kept between runs.
#   VANTRE_PORT       the cluster's TCP port on 127.0.0.1 (default 54329).
#   VANTRE_CUPS_PORT  the demo printer's cupsd on 127.0.0.1 (default 54330).
#   VANTRE_BUILD_DIR  the build folder (default build-run/: the program alone, no tests or
#                     benchmarks; scripts/test.sh builds everything in build/).
# Setting up needs no display; the program itself does (QT_QPA_PLATFORM=offscreen runs it without one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
build=${VANTRE_BUILD_DIR:-$root/build-run}
# Optimised as the tests' build, without debug information: a third less compiling on a first run.
VANTRE_BUILD_DIR=$build VANTRE_TARGET=programa bash scripts/build.sh -DVANTRE_TESTS=OFF -DVANTRE_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
# A program folder that an earlier run kept in build/bin keeps its installation: the same keys
# still read what the database stores encrypted.
if [ "$build" != "$root/build" ] && [ ! -e "$build/bin/CONF/INSTALACAO.INI" ] && [ -e "$root/build/bin/CONF/INSTALACAO.INI" ]; then
  mkdir -p "$build/bin"
  cp -a "$root/build/bin/CONF" "$build/bin/"
fi
if [ "$(id -u)" -eq 0 ]; then default_data=/var/lib/vantre; else default_data=$HOME/.local/share/vantre; fi
data=${VANTRE_DATA:-$default_data}
port=${VANTRE_PORT:-54329}
cups_port=${VANTRE_CUPS_PORT:-54330}
bash scripts/setup-local.sh "$build/bin" "$data/pg" "$port" "$data/cups" "$cups_port"
echo "Vantre: banco local em 127.0.0.1:$port (pasta $data/pg); pare com: bash scripts/pg.sh stop $data/pg"
echo "Vantre: a impressora de demonstração guarda cada impressão em $data/cups/impressoes; pare com: bash scripts/cups.sh stop $data/cups"
export CUPS_SERVER=127.0.0.1:$cups_port
exec "$build/bin/vantre"
