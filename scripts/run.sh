#!/usr/bin/env bash
# Installs what is missing, builds kelvtorvix and starts it: the start-up
# menu opens, and 起動 goes to the song select with the demo songs (charts
# given as arguments are played at once instead).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVT_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  echo "kelvtorvix: no display (DISPLAY is not set); the program needs a desktop session." >&2
  exit 1
fi
exec build/kelvtorvix "$@"
