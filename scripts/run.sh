#!/usr/bin/env bash
# Installs what is missing, builds kelvtorvix and starts it on the demo songs.
# Until the game's own screens exist, "starting" means the auto-play demo:
# the 7-key demo song (or a chart given as argument) plays itself in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVT_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -x build/kelvtorvix ]; then
  exec build/kelvtorvix "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "kelvtorvix: no display (DISPLAY is not set); the demo needs a desktop session." >&2
  exit 1
fi
exec build/kvt_autoplay "$@"
