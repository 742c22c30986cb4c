#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build, and one with AddressSanitizer and UndefinedBehaviorSanitizer. In
# each build every test program also runs once more with its tests in a
# random order, so a test that leans on what another left behind fails
# here. When clang is there, the fuzz targets then run for a while on the
# test charts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --test

JOBS=${KVT_JOBS:-$(nproc)}
FUZZ_SECONDS=${KVT_FUZZ_SECONDS:-60}

# Every test program of a build folder once, shuffled. The seed is shown,
# so that a failing order can be repeated (KVT_SHUFFLE_SEED fixes it).
run_shuffled() {
  local dir=$1 t failed=0 seed
  seed=${KVT_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
  while IFS= read -r t; do
    echo "-- $(basename "$t") --gtest_shuffle --gtest_random_seed=$seed"
    (cd "$dir" && "./$(basename "$t")" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) || failed=1
  done < <(find "$dir" -maxdepth 1 -type f -name 'test_*' ! -name '*.cmake' -perm -u+x | sort)
  return "$failed"
}

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS")
run_shuffled build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVT_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$JOBS")
run_shuffled build-asan

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz build"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVT_FUZZ=ON -DKVT_TESTS=OFF
  cmake --build build-fuzz -j "$JOBS"
  bash scripts/fuzz.sh build-fuzz "$FUZZ_SECONDS"
else
  echo "== fuzz: clang is not installed, fuzz targets skipped"
fi
