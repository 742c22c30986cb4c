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
# The picture and sound seeds: the generated bitmaps and system sounds of
# the fuzz build, and PNG, JPEG, GIF and MPEG files written for the purpose,
# so that every decoder is reached.
PICTURE_SEEDS=$(mktemp -d)
SOUND_SEEDS=$(mktemp -d)
trap 'rm -rf "$PICTURE_SEEDS" "$SOUND_SEEDS"' EXIT
if [ -x "$BUILD/kvt_fuzz_seeds" ]; then
  "$BUILD/kvt_fuzz_seeds" pictures "$PICTURE_SEEDS"
  "$BUILD/kvt_fuzz_seeds" sounds "$SOUND_SEEDS"
else
  echo "fuzz: $BUILD/kvt_fuzz_seeds is missing; the picture and sound targets get bitmaps and WAV files only"
fi
find "$BUILD/_kvtfiles" -maxdepth 1 -type f -iname '*.bmp' -exec cp {} "$PICTURE_SEEDS"/ \; 2>/dev/null || true
find "$BUILD/_kvtfiles/wav" -type f -iname '*.wav' -exec cp {} "$SOUND_SEEDS"/ \; 2>/dev/null || true

run_target fuzz_chart "$SHARED_CHARTS" '*.bm[sel]'
run_target fuzz_skin data/kvtfiles '*.brd'
run_target fuzz_sound "$SOUND_SEEDS" '*'
run_target fuzz_picture "$PICTURE_SEEDS" '*'
# List and course files and the chart header scan: the test charts and a
# few list and course files of both forms.
run_target fuzz_library "$SHARED_CHARTS" '*.bm[se]'
# Score and replay record files: only the seeds of fuzz/seeds.
run_target fuzz_score '' '*'
run_target fuzz_replay '' '*'
# Titles through the romanizer with the default dictionary.
run_target fuzz_romanize fuzz/seeds/fuzz_romanize '*.txt'
# The network battle: byte streams a peer might send, from the seeds only.
run_target fuzz_net fuzz/seeds/fuzz_net '*'

