#!/usr/bin/env bash
# Builds everything and runs every test: the unit, protocol, interoperability and end-to-end
# tests, the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_TYPE=Debug bash "$root/scripts/build.sh" "$root/build-sanitize" -DUPDATER_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" -L unit

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  echo "== fuzz targets, briefly"
  CC=clang CXX=clang++ BUILD_TYPE=Debug bash "$root/scripts/build.sh" "$root/build-fuzz" \
    -DUPDATER_FUZZ=ON -DBUILD_TESTING=OFF
  bash "$root/fuzz/smoke.sh" "$root/build-fuzz"
fi
