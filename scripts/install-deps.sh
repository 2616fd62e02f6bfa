#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests are built with.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3 python3-pyftpdlib ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libgles-dev
  libopenal-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libbullet-dev
  libenet-dev
  liblua5.1-0-dev
  libcurl4-openssl-dev
  libdevil-dev
  libfreetype-dev fonts-liberation fonts-dejavu-core fonts-urw-base35
  xvfb xauth
  clang libclang-rt-14-dev clang-format lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
