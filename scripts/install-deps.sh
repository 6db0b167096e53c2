#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Idempotent: asks apt
# only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev libbrotli-dev nettle-dev libsquish-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  libwxgtk3.2-dev libgtk-3-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick xdotool x11-utils
  dpkg-dev file desktop-file-utils appstream shared-mime-info libglib2.0-bin libxml2-utils
  librsvg2-bin
  nlohmann-json3-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
