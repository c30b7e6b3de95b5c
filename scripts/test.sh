#!/usr/bin/env bash
# Builds everything and runs every test: the unit, protocol, interoperability and end-to-end
# tests, the Qt-free parts built for Windows and tested under wine, the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh"

echo "== build and test"
bash "$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

echo "== the Qt-free parts alone"
bash "$root/scripts/build.sh" "$root/build-nogui" -DUPDATER_BUILD_GUI=OFF
ctest --test-dir "$root/build-nogui" --output-on-failure --parallel "$jobs"

echo "== the Qt-free parts for Windows (mingw-w64), tested under wine"
bash "$root/scripts/build.sh" "$root/build-win" -DUPDATER_BUILD_GUI=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
# A test whose process wine fails to start (rare, seen once) gets one more try; a test that
# fails on its own account fails both.
ctest --test-dir "$root/build-win" --output-on-failure --parallel "$jobs" --repeat until-pass:2

echo "== Windows programs under wine with Linux peers"
cmake -S "$root" -B "$root/build-nogui" -DUPDATER_WINDOWS_BUILD="$root/build-win" >/dev/null
ctest --test-dir "$root/build-nogui" --output-on-failure -R '^sim_windows_interop$'

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_TYPE=Debug bash "$root/scripts/build.sh" "$root/build-sanitize" -DUPDATER_SANITIZE=ON \
  -DUPDATER_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" -L unit

if [ -f "$root/fuzz/CMakeLists.txt" ]; then
  echo "== fuzz targets, briefly"
  # Only the fuzz targets and the libraries they reach are built.
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPDATER_FUZZ=ON -DUPDATER_BENCH=OFF -DBUILD_TESTING=OFF
  cmake --build "$root/build-fuzz" --parallel "$jobs" \
    --target fuzz_client_decode fuzz_server_call fuzz_record_reader fuzz_image fuzz_identification
  bash "$root/fuzz/smoke.sh" "$root/build-fuzz" 20
fi
