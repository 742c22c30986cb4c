#!/usr/bin/env bash
# Installs what kelvtorvix needs to build, run and test on Debian 12.
# Runs as root, or through sudo when it is there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "setup: run as root or install sudo" >&2; exit 1; fi
else
  SUDO=
fi

PKGS=(
  build-essential cmake pkg-config ninja-build git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-vlgothic
  libmpg123-dev libkakasi2-dev libfltk1.3-dev libasound2-dev
  libgtest-dev libgmock-dev
)
# Tests also want the sanitizer and fuzzer runtimes, a headless X server and
# python3 for the layer check.
if [ "${1:-}" = "--test" ]; then
  PKGS+=(clang libclang-rt-dev xvfb xdotool x11-apps imagemagick python3)
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
