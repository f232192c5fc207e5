#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vantre needs.
# Idempotent: when everything is present it prints nothing and returns at once.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config git
  # screens (Qt Charts' cmake files need the OpenGL module's development files, which Debian 12
  # does not pull in)
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n adwaita-icon-theme
  # database
  postgresql-15 postgresql-client-15 libpq-dev
  # XML, crypto, TLS, HTTPS, SMTP, JSON
  libxml2-dev libssl-dev libcurl4-openssl-dev nlohmann-json3-dev xmlsec1
  # compression, archives, spreadsheets
  zlib1g-dev libzip-dev libxlsxwriter-dev
  # reports and images
  libcairo2-dev libpango1.0-dev fonts-liberation2 fonts-dejavu libzint-dev libjpeg-dev libpng-dev
  # devices
  libusb-1.0-0-dev libbluetooth-dev libdbus-1-dev libcups2-dev cups
  # formatting
  libfmt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev poppler-utils zbar-tools python3 python3-openpyxl libxml2-utils openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The cluster of the Debian package is never used: ours are private (scripts/pg.sh).
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
