#!/usr/bin/env bash
# Runs every fuzz target for a fixed time on a seed corpus; a crash fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-60}
SHARED_CHARTS=../shared/testdata/charts

# run_target TARGET SEED_FOLDER PATTERN: seeds are the files of the folder
# whose names match the pattern (case ignored), and the files of
# fuzz/seeds/TARGET where there is one.
run_target() {
  local target=$1 seeds=$2 pattern=$3
  [ -x "$BUILD/$target" ] || return 0
  local corpus
  corpus=$(mktemp -d)
  if [ -d "$seeds" ]; then
    find "$seeds" -type f -iname "$pattern" -exec cp {} "$corpus"/ \; 2>/dev/null || true
  fi
  if [ -d "fuzz/seeds/$target" ]; then
    cp fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== fuzz $target for ${SECONDS_EACH}s ($(ls "$corpus" | wc -l) seeds)"
  ASAN_OPTIONS=detect_leaks=0 "$BUILD/$target" -max_total_time="$SECONDS_EACH" -max_len=262144 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
  rm -rf "$corpus"
}

if [ ! -d "$SHARED_CHARTS" ]; then
  echo "fuzz: $SHARED_CHARTS is absent; the chart fuzzer starts from an empty corpus"
fi
run_target fuzz_chart "$SHARED_CHARTS" '*.bm[sel]'
run_target fuzz_skin data/kvtfiles '*.brd'
# The generated system sounds and select pictures of the fuzz build.
run_target fuzz_sound "$BUILD/_kvtfiles/wav" '*.wav'
run_target fuzz_picture "$BUILD/_kvtfiles" '*.bmp'
# List and course files and the chart header scan: the test charts and a
# few list and course files of both forms.
run_target fuzz_library "$SHARED_CHARTS" '*.bm[se]'
# The network battle: byte streams a peer might send, from the seeds only.
run_target fuzz_net fuzz/seeds/fuzz_net '*'

