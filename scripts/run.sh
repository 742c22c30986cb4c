#!/usr/bin/env bash
# Installs what is missing, builds kelvtorvix and starts it: the start-up
# menu opens, and 起動 plays the 7-key demo song (or the charts given as
# arguments) with the player's keys.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVT_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  echo "kelvtorvix: no display (DISPLAY is not set); the program needs a desktop session." >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- "$PWD/build/songs/demo_7key/demo_7key.bms"
fi
exec build/kelvtorvix "$@"
