#!/usr/bin/env bash
# Installs what is missing, builds kelvtorvix and starts it on the demo songs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVT_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -x build/kelvtorvix ]; then
  exec build/kelvtorvix "$@"
else
  echo "kelvtorvix: the game program is not built yet; the build made the libraries and tools only."
fi
