#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its screenshots need.
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libqcustomplot-dev libgsl-dev libgtest-dev
          xvfb xauth x11-apps imagemagick fonts-dejavu-core clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
