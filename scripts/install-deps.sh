#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tombasil and Orlimbex needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake make pkg-config
  clang libclang-rt-14-dev          # libFuzzer and the sanitizer runtime for the fuzz target
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libeigen3-dev
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins
  libjpeg-dev
  fonts-dejavu-core
  xdg-utils
  xvfb xauth xdotool                # the test that runs Tombasil on a real X server
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
