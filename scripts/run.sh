#!/usr/bin/env bash
# Starts Vantre on a local database with demo data: installs what is missing, builds, starts (or
# reuses) the local PostgreSQL cluster, prepares the program folder build/bin and runs the program.
#   VANTRE_DATA  where the local cluster lives (default /var/lib/vantre as root, else
#                ~/.local/share/vantre); it is kept between runs.
#   VANTRE_PORT  its TCP port on 127.0.0.1 (default 54329).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh
build=${VANTRE_BUILD_DIR:-$root/build}
if [ "$(id -u)" -eq 0 ]; then default_data=/var/lib/vantre; else default_data=$HOME/.local/share/vantre; fi
data=${VANTRE_DATA:-$default_data}
port=${VANTRE_PORT:-54329}
bash scripts/setup-local.sh "$build/bin" "$data/pg" "$port"
echo "Vantre: banco local em 127.0.0.1:$port (pasta $data/pg); pare com: bash scripts/pg.sh stop $data/pg"
exec "$build/bin/vantre"
